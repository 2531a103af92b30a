// The rich-text reader of the help pages.

#include "platform/rtfreader.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

class RtfReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void formatRuns();
    void notRichTextLeavesTheDocument();
    void windows1252();
    void helpPagesRead();
};

namespace {

// The format of the character at a position of the document's plain text.
QTextCharFormat formatAt(QTextDocument &doc, const QString &needle)
{
    // Takes the first match in the plain text. A needle that is not there aborts the whole run
    // through qFatal.
    const int at = doc.toPlainText().indexOf(needle);
    if (at < 0)
        qFatal("no %s", qPrintable(needle));
    QTextCursor c(&doc);
    // A cursor reports the format of the character before its position, so one past the match
    // start gives the needle's first character.
    c.setPosition(at + 1);
    return c.charFormat();
}

} // namespace

void RtfReaderTest::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("plain");
    // Each \par ends a paragraph. The CR LF after the second one is only source layout and adds no
    // text.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 one\\par two\\par\r\nthree}") << QStringLiteral("one\ntwo\nthree");
    QTest::newRow("line breaks in the source are not text")
        << QByteArray("{\\rtf1 ab\r\ncd}") << QStringLiteral("abcd");
    // The font, colour, style and information groups are destinations whose content never reaches
    // the text, so only "body" after them does.
    QTest::newRow("tables skipped")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret}}\\f0 body}")
        << QStringLiteral("body");
    // A group that opens with \* is skipped whole when its destination is not known.
    QTest::newRow("ignorable destination") << QByteArray("{\\rtf1 a{\\*\\generator Writer 1.0;}b}") << QStringLiteral("ab");
    QTest::newRow("hex bytes in Windows-1252")
        << QByteArray("{\\rtf1 r\\'e9f\\'e9rence \\'80 \\'9c\\'ff}") << QStringLiteral("référence € œÿ");
    QTest::newRow("unicode with its stand-in skipped")
        << QByteArray("{\\rtf1 a\\u8364?b\\u233\\'e9c}") << QStringLiteral("a€béc");
    // The number is a signed 16-bit value: -3971 + 65536 = 61565, which is 0xF07D.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-3971?}") << QString(QChar(0xF07D));
    QTest::newRow("uc0 keeps the next character")
        << QByteArray("{\\rtf1\\uc0 \\u8364 x}") << QStringLiteral("€x");
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u8364 xyz}") << QStringLiteral("€z");
    // \~ is a no-break space, and \- is an optional hyphen that adds no character.
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{a\\}\\\\b\\~c\\-d}") << QStringLiteral("{a}\\b\u00A0cd");
    QTest::newRow("tab and line") << QByteArray("{\\rtf1 a\\tab b\\line c}")
                                  << QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c");
    // In "\b  two" the first space ends the control word and the second is kept as text. "\b0 "
    // and "\i0 " each use up one space in the same way.
    QTest::newRow("space after a word is its delimiter")
        << QByteArray("{\\rtf1\\b  two\\b0 \\i0  x}") << QStringLiteral(" two x");
    // \bin3 takes the next three bytes "}{x" as data, so neither brace nor x is read as syntax.
    // The "}" after them closes the blip group.
    QTest::newRow("binary data jumped over")
        << QByteArray("{\\rtf1 a{\\*\\blip\\bin3 }{x}b}") << QStringLiteral("ab");
    // The stray brace after the outer group is ignored, and the text after it is still read.
    QTest::newRow("unbalanced closing braces")
        << QByteArray("{\\rtf1 a}}b") << QStringLiteral("ab");
}

void RtfReaderTest::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, plain);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, doc));
    // The raw text keeps no-break spaces and line separators.
    const QString got = doc.toRawText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    QCOMPARE(got, plain);
}

void RtfReaderTest::formatRuns()
{
    QTextDocument doc;
    // Nested groups carry bold into "both" and end it when they close. \plain resets the character
    // formats, while \pard resets the paragraph and undoes \qc for "left".
    QVERIFY(rtf::read("{\\rtf1 plain {\\b bold {\\i both}} \\ul under\\ulnone  back \\i it\\i0  \\fs28 big\\plain  end\\par"
                      "\\qc centre\\par\\pard left}",
                      doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("plain bold both under back it big end\ncentre\nleft"));
    QCOMPARE(formatAt(doc, QStringLiteral("plain")).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(!formatAt(doc, QStringLiteral("bold")).fontItalic());
    QCOMPARE(formatAt(doc, QStringLiteral("both")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(doc, QStringLiteral("both")).fontItalic());
    QVERIFY(formatAt(doc, QStringLiteral("under")).fontUnderline());
    QCOMPARE(formatAt(doc, QStringLiteral("under")).fontWeight(), int(QFont::Normal));
    QVERIFY(!formatAt(doc, QStringLiteral("back")).fontUnderline());
    QVERIFY(formatAt(doc, QStringLiteral("it")).fontItalic());
    // \fs is counted in half-points, so 28 gives 14.
    QCOMPARE(formatAt(doc, QStringLiteral("big")).fontPointSize(), 14.0);
    // After \plain no size is set, and a character format reports an unset size as zero.
    QCOMPARE(formatAt(doc, QStringLiteral("end")).fontPointSize(), 0.0);
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void RtfReaderTest::notRichTextLeavesTheDocument()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    // Text that does not start with the rich-text header, and empty input, both fail. Neither
    // failed read changes the document.
    QVERIFY(!rtf::read("plain text {\\rtf1 later}", doc));
    QVERIFY(!rtf::read(QByteArray(), doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("before"));
    QVERIFY(rtf::isRtf("\r\n {\\rtf1}"));
}

void RtfReaderTest::windows1252()
{
    // Bytes in the range where Windows-1252 places symbols map to those symbols, not to the
    // control codes at the same values.
    QCOMPARE(rtf::fromWindows1252("caf\xe9 \x80\x85\x99"), QStringLiteral("café €…™"));
}

// The help pages installed with the program read as rich text, with no
// control word left in their text.
void RtfReaderTest::helpPagesRead()
{
    QDir data(QStringLiteral(VITRO_DATA_DIR));
    // Six tabs, each with a French page and an _Eng page, make twelve files in all.
    for (int k = 0; k < 6; ++k) {
        for (const QString &name : {QStringLiteral("HelpTab%1.rtf").arg(k), QStringLiteral("HelpTab%1_Eng.rtf").arg(k)}) {
            QFile f(data.filePath(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            QTextDocument doc;
            QVERIFY2(rtf::read(f.readAll(), doc), qPrintable(name));
            const QString text = doc.toPlainText();
            // The 200-character floor rules out a page that was read as nearly empty. Only tab 0's
            // pages must start with the program's name.
            QVERIFY2(text.size() > 200, qPrintable(name));
            QVERIFY2(!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('{')), qPrintable(name));
            QVERIFY2(text.startsWith(QLatin1String("Vitrorama")) || k > 0, qPrintable(name));
        }
    }
}

QTEST_MAIN(RtfReaderTest)
#include "tst_rtfreader.moc"
