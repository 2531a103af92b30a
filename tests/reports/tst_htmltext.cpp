// Stored UTF-8 written as HTML text: the bytes must be those of the same
// text decoded first, whatever the value holds.

#include "reports/htmltext.h"

#include <QTest>

class HtmlTextTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row's bytes go through both functions, so any difference in escaping, line breaks or
    // the handling of malformed sequences shows up as unequal output.
    void utf8GivesTheBytesOfTheDecodedText_data();
    void utf8GivesTheBytesOfTheDecodedText();
};

void HtmlTextTest::utf8GivesTheBytesOfTheDecodedText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("plain") << QByteArray("Philips 830A");
    QTest::newRow("markup and quotes") << QByteArray("<b>\"a\" & 'b'</b>");
    QTest::newRow("line breaks") << QByteArray("a\r\nb\rc\nd\r\n\r\re\r");
    // The explicit length 3 keeps the zero byte; the one-argument constructor would stop at it and
    // leave only "a".
    QTest::newRow("zero byte") << QByteArray("a\0b", 3);
    QTest::newRow("code page letters") << QByteArray("Très bon état, œuvre, 5 €");
    QTest::newRow("accent after a long plain run")
        << QByteArray("abcdefghijklmnopqrstuvwxyz 0123456789 <&> é, then plain again & <more>");
    QTest::newRow("beyond the code page") << QByteArray("Ω № 日本 😀 \xC2\x80\xC2\x81\xC2\x9D");
    QTest::newRow("edges of each length") << QByteArray("\x7F\xC2\xA0\xC3\xBF\xC4\x80\xDF\xBF\xE0\xA0\x80"
                                                        "\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF\xF0\x90\x80\x80"
                                                        "\xF4\x8F\xBF\xBF");
    // The literal is split so that the hex escape ends where intended; written as one escape, the
    // following c and d would be read as hex digits too, as a would be in the row below.
    QTest::newRow("stray continuation byte") << QByteArray("ab\x80" "cd");
    QTest::newRow("byte never in UTF-8") << QByteArray("\xFF\xFE<x>");
    QTest::newRow("sequence cut at the end") << QByteArray("abc\xE2\x82");
    QTest::newRow("sequence cut by ASCII") << QByteArray("\xC3" "a&b");
    QTest::newRow("overlong forms") << QByteArray("\xC0\xAF\xE0\x80\xAF");
    QTest::newRow("surrogates") << QByteArray("\xED\xA0\x80\xED\xB0\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80 after");
    QTest::newRow("valid, then broken, then valid") << QByteArray("é\xFF" "é<");
}

void HtmlTextTest::utf8GivesTheBytesOfTheDecodedText()
{
    QFETCH(QByteArray, utf8);
    // Both buffers start with the same text, so the comparison also checks that each function
    // appends rather than replacing what is already there.
    QByteArray direct = "kept";
    reports::appendHtmlUtf8(direct, utf8.constData(), utf8.size());
    QByteArray decoded = "kept";
    // QString::fromUtf8 decides what invalid bytes turn into, so the direct path must replace them
    // exactly the same way.
    reports::appendHtmlText(decoded, QString::fromUtf8(utf8));
    QCOMPARE(direct, decoded);
}

QTEST_GUILESS_MAIN(HtmlTextTest)
#include "tst_htmltext.moc"
