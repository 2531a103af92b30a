// The pipe-delimited text file: the bytes the writer makes of a line and how
// the reader splits files into lines and values.

#include "exchange/asciifile.h"

#include <QBuffer>
#include <QTest>

namespace {

// 24 values: the given ones at their slots (1-based), the rest empty.
QString line(const QMap<int, QString> &bySlot)
{
    // Builds the 24-value line the reader is expected to return. Each map key is a 1-based slot,
    // so key k fills index k-1 and every other value stays empty. Joining 24 values puts 23 pipes
    // between them: {1,"c1"},{24,"c2"} gives "c1", 22 empty values and "c2". Keys must lie from 1
    // to ValueCount.
    QStringList v(ascii::ValueCount);
    for (auto it = bySlot.cbegin(); it != bySlot.cend(); ++it)
        v[it.key() - 1] = it.value();
    return v.join(QLatin1Char('|'));
}

// Makes prefix1 through prefixN joined by pipes, such as "a1|a2|…|a24". reader_data builds 24
// captions and expects them to equal allValues("C"), so those rows rely on ValueCount being 24.
QString allValues(const QString &prefix)
{
    QStringList v;
    for (int i = 1; i <= ascii::ValueCount; ++i)
        v << prefix + QString::number(i);
    return v.join(QLatin1Char('|'));
}

// Every string passed here is ASCII, so each character becomes exactly one byte.
QByteArray bytes(const QString &latin1)
{
    return latin1.toLatin1();
}

} // namespace

// Each slot named X_data adds rows, and QTest runs X once for every row, fetching its columns with
// QFETCH.
class AsciiFileTest : public QObject
{
    Q_OBJECT
private slots:
    void lineBytes_data();
    void lineBytes();
    void brokenUtf8IsLeftToTheCaller_data();
    void brokenUtf8IsLeftToTheCaller();
    void reader_data();
    void reader();
    void lineEndAcrossReadChunks();
    void classifyRefusesEmptyAndBinaryFiles();
    void classifyTellsUtf8FromTheCodePage_data();
    void classifyTellsUtf8FromTheCodePage();
    void quantityKeepsItsDecimals_data();
    void quantityKeepsItsDecimals();
};

// The expected bytes include the CR LF that ends the line. changed counts the values that encoding
// altered. encodeLine writes only the values it is given, with no padding to ValueCount, and
// treats the last one as the note.
void AsciiFileTest::lineBytes_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("changed");

    // Accented characters become single code page bytes. In the note, CR LF becomes a blank and
    // LF, so the line break survives and does not count as a change.
    QTest::newRow("code page bytes and the note's CR LF")
        << QStringList{QStringLiteral("é€œ"), QString(), QStringLiteral("a\r\nb")}
        << QByteArray("\xE9\x80\x9C||a \nb\r\n") << 0;
    // A pipe in any value, the note included, becomes byte A6 so it cannot split the line. Each
    // value that held one counts.
    QTest::newRow("a pipe in any value, the note included")
        << QStringList{QStringLiteral("A|B"), QStringLiteral("n|ote")}
        << QByteArray("A\xA6" "B|n\xA6ote\r\n") << 2;
    // Outside the note, CR LF, LF and CR each collapse to one blank. The last value, "g", is the
    // note and stays as it is, which gives 3 changed values.
    QTest::newRow("line breaks outside the note become one blank")
        << QStringList{QStringLiteral("a\r\nb"), QStringLiteral("c\nd"), QStringLiteral("e\rf"), QStringLiteral("g")}
        << QByteArray("a b|c d|e f|g\r\n") << 3;
    // A character missing from the code page becomes '?'. The emoji is one code point made of two
    // UTF-16 units, and it yields a single '?'.
    QTest::newRow("characters the code page lacks")
        << QStringList{QStringLiteral("x\u2192y"), QString::fromUcs4(U"\U0001F4FB"), QStringLiteral("ok")}
        << QByteArray("x?y|?|ok\r\n") << 2;
    // U+0081 and U+009D are written as the bytes 81 and 9D and are not counted as changed.
    QTest::newRow("unassigned bytes go back as they came")
        << QStringList{QString(QChar(0x81)) + QChar(0x9D)} << QByteArray("\x81\x9D\r\n") << 0;
    // The values test the boundary code points. U+7F, U+A0 and U+FF keep their byte, while U+80,
    // U+100, U+7FF, U+800, U+FFFD, U+FFFF and both 4-byte values give '?'. All three values count
    // as changed.
    QTest::newRow("the edges of each UTF-8 length")
        << QStringList{QString(QChar(0x7F)) + QChar(0x80) + QChar(0xA0) + QChar(0xFF) + QChar(0x100),
                       QString(QChar(0x7FF)) + QChar(0x800) + QChar(0xFFFD) + QChar(0xFFFF),
                       QString::fromUcs4(U"\U00010000\U0010FFFF")}
        << QByteArray("\x7F?\xA0\xFF?|????|??\r\n") << 3;
    // A lone LF in the note is written as a blank and LF, like CR LF. Only the first value, whose
    // LF became a blank, counts as changed.
    QTest::newRow("the note's LF alone takes a blank before it")
        << QStringList{QStringLiteral("x\ny"), QStringLiteral("\nverni.\nRemplacé\r\nfin")}
        << QByteArray("x y| \nverni. \nRemplac\xE9 \nfin\r\n") << 1;
    // A NUL becomes a blank in every value, and here the note counts as changed too.
    QTest::newRow("a NUL becomes a blank, the note's too")
        << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString(QChar(0))}
        << QByteArray("a b| \r\n") << 2;
    // The first value's trailing lone CR becomes a blank before the separator. The note's leading
    // and trailing CR LF each become a blank and LF, and its pipe becomes A6.
    QTest::newRow("a long plain run, then breaks and pipes at the ends")
        << QStringList{QStringLiteral("|abcdefghijklmnopqrstuvwxyz 0123456789 é\r"), QStringLiteral("\r\nnote|\r\n")}
        << QByteArray("\xA6" "abcdefghijklmnopqrstuvwxyz 0123456789 \xE9 | \nnote\xA6 \n\r\n") << 2;
}

// Each row is checked twice: once through encodeLine, and once value by value through
// appendUtf8Value. Both must give the same bytes and the same change count.
void AsciiFileTest::lineBytes()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, expected);
    QFETCH(int, changed);
    ascii::ValueChanges changes;
    QCOMPARE(ascii::encodeLine(values, &changes), expected);
    QCOMPARE(changes.values, changed);

    // The same line from the values' UTF-8, as the export reads them.
    QByteArray fromUtf8 = "kept";
    int changedFromUtf8 = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            fromUtf8 += '|';
        const QByteArray utf8 = values.at(i).toUtf8();
        // The last flag marks the note, whose line breaks are kept as a blank and LF rather than
        // collapsed.
        const ascii::Encoded e = ascii::appendUtf8Value(fromUtf8, utf8.constData(), utf8.size(), i == values.size() - 1);
        QVERIFY(e != ascii::Encoded::NotUtf8);
        changedFromUtf8 += e == ascii::Encoded::Changed;
    }
    fromUtf8 += "\r\n";
    QCOMPARE(fromUtf8, "kept" + expected);
    QCOMPARE(changedFromUtf8, changed);
}

void AsciiFileTest::brokenUtf8IsLeftToTheCaller_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("stray continuation byte") << QByteArray("ab\x80");
    QTest::newRow("byte never in UTF-8") << QByteArray("\xFF");
    QTest::newRow("sequence cut at the end") << QByteArray("abc\xE2\x82");
    QTest::newRow("sequence cut by ASCII") << QByteArray("\xC3" "a");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
}

// On NotUtf8 nothing is appended, not even the valid "ab" that comes before the bad byte, so the
// caller can handle the whole value some other way.
void AsciiFileTest::brokenUtf8IsLeftToTheCaller()
{
    QFETCH(QByteArray, bytes);
    QByteArray out = "kept|";
    QCOMPARE(ascii::appendUtf8Value(out, bytes.constData(), bytes.size(), false), ascii::Encoded::NotUtf8);
    QCOMPARE(out, QByteArray("kept|"));
}

// Captions and each record are compared joined by pipes, and a file with no caption line gives an
// empty string. overlong is the expected count of lines that held more values than ValueCount.
void AsciiFileTest::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("overlong");

    QByteArray own;
    {
        QStringList captions, first, second;
        for (int i = 1; i <= 24; ++i) {
            captions << QStringLiteral("C%1").arg(i);
            first << QStringLiteral("a%1").arg(i);
            second << QStringLiteral("b%1").arg(i);
        }
        first[23] = QStringLiteral("line 1\r\nline 2");
        own = ascii::encodeLine(captions) + ascii::encodeLine(first) + ascii::encodeLine(second);
    }
    QString firstBack = allValues(QStringLiteral("a"));
    firstBack.replace(QStringLiteral("a24"), QStringLiteral("line 1 line 2"));
    QTest::newRow("the writer's own file") << own << allValues(QStringLiteral("C"))
                                           << QStringList{firstBack, allValues(QStringLiteral("b"))} << 0;

    // A short line fills slots from 1, except that its last value always goes to slot 24, the
    // note. The slots in between stay empty.
    QTest::newRow("ten captions: the tenth goes to the note")
        << bytes(QStringLiteral("1|2|3|4|5|6|7|8|9|10\r\n"))
        << line({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}, {9, "9"}, {24, "10"}})
        << QStringList{} << 0;

    // This line has two values beyond the 24. They are dropped, the record still ends at this
    // line's CR LF, and the line is counted once as overlong.
    QByteArray overlong = bytes(allValues(QStringLiteral("x")) + QStringLiteral("|extra|more\r\n"));
    QTest::newRow("24 separators end at their own line end")
        << bytes(allValues(QStringLiteral("C")) + QStringLiteral("\r\n")) + overlong + bytes(allValues(QStringLiteral("y")) + QStringLiteral("\r\n"))
        << allValues(QStringLiteral("C"))
        << QStringList{allValues(QStringLiteral("x")), allValues(QStringLiteral("y"))} << 1;

    // The last line is complete even without a line end.
    QTest::newRow("last line without CR LF")
        << bytes(QStringLiteral("c1|c2\r\nr1|n1\r\nr2|n2")) << line({{1, "c1"}, {24, "c2"}})
        << QStringList{line({{1, "r1"}, {24, "n1"}}), line({{1, "r2"}, {24, "n2"}})} << 0;

    QTest::newRow("lines ended by LF alone")
        << bytes(QStringLiteral("c1|c2\nr1|n1\nr2|n2\n")) << line({{1, "c1"}, {24, "c2"}})
        << QStringList{line({{1, "r1"}, {24, "n1"}}), line({{1, "r2"}, {24, "n2"}})} << 0;

    // In a file whose lines end with CR LF, an LF without a CR is a break inside a value. It is
    // removed and the blank the writer put before it stays.
    QTest::newRow("a CR LF file drops a lone LF inside a value")
        << bytes(QStringLiteral("c1|c2\r\nr1|a \nb\r\n")) << line({{1, "c1"}, {24, "c2"}})
        << QStringList{line({{1, "r1"}, {24, "a b"}})} << 0;

    QTest::newRow("empty file") << QByteArray() << QString() << QStringList{} << 0;

    // The first line is always taken as captions, so a one-line file has captions and no records.
    QTest::newRow("caption line reaching the end of the file")
        << bytes(QStringLiteral("c1|c2")) << line({{1, "c1"}, {24, "c2"}}) << QStringList{} << 0;

    // An empty line is not skipped: it gives a record of 24 empty values.
    QTest::newRow("an empty middle line is an empty record")
        << bytes(QStringLiteral("c\r\nr1\r\n\r\nr3\r\n")) << line({{24, "c"}})
        << QStringList{line({{24, "r1"}}), line({}), line({{24, "r3"}})} << 0;

    // These bytes are not valid UTF-8, so the file is read as the code page: 80 becomes €, 9C
    // becomes œ and E9 becomes é.
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("c\r\n\x80\x9C\xE9|x\r\n") << line({{24, "c"}})
        << QStringList{line({{1, QStringLiteral("€œé")}, {24, "x"}})} << 0;
    // A file is one encoding: bytes that are valid UTF-8 throughout read as
    // UTF-8, even the rare code page text that happens to be ("é€œ" and
    // nothing else is the bytes of one ideograph).
    QTest::newRow("code page bytes that are valid UTF-8")
        << QByteArray("c\r\n\xE9\x80\x9C|x\r\n") << line({{24, "c"}})
        << QStringList{line({{1, QStringLiteral("\u901C")}, {24, "x"}})} << 0;

    // The byte-order mark selects UTF-8 and is not part of the first caption.
    QTest::newRow("a byte-order mark means UTF-8")
        << QByteArray("\xEF\xBB\xBF" "c\r\n\xC3\xA9\xE2\x82\xAC|x\r\n") << line({{24, "c"}})
        << QStringList{line({{1, QStringLiteral("é€")}, {24, "x"}})} << 0;

    QTest::newRow("UTF-8 without a byte-order mark")
        << QByteArray("R\xC3\xA9" "f\xC3\xA9rence|Note\r\n\xC3\xA9\xE2\x82\xAC\xC5\x93|x\r\n")
        << line({{1, QStringLiteral("Référence")}, {24, "Note"}})
        << QStringList{line({{1, QStringLiteral("é€œ")}, {24, "x"}})} << 0;
}

// Every record must come back with exactly ValueCount values, however many the line held.
void AsciiFileTest::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, captions);
    QFETCH(QStringList, records);
    QFETCH(int, overlong);

    const ascii::ParsedFile parsed = ascii::parse(file);
    QCOMPARE(parsed.captions.isEmpty() ? QString() : parsed.captions.join(QLatin1Char('|')), captions);
    QStringList got;
    for (const QStringList &r : parsed.records) {
        QCOMPARE(r.size(), ascii::ValueCount);
        got << r.join(QLatin1Char('|'));
    }
    QCOMPARE(got, records);
    QCOMPARE(parsed.overlongLines, overlong);
}

void AsciiFileTest::lineEndAcrossReadChunks()
{
    // The reader reads 1 MiB at a time: a CR that ends one read and its LF
    // that starts the next make one line end, and a value longer than a
    // read comes whole.
    const int chunk = 1 << 20;
    QByteArray file = "c\r\n";
    // The caption line takes 3 bytes, so chunk-4 'a's put this line's CR at byte chunk-1, the last
    // byte of the first read, and its LF at the first byte of the second read.
    QByteArray first(chunk - file.size() - 1, 'a');
    file += first + "\r\n";
    QCOMPARE(file.at(chunk - 1), '\r');
    // This value is 1000 bytes longer than a whole read, so it spans at least two reads.
    QByteArray long1(chunk + 1000, 'b');
    file += long1 + "\r\nz\r\n";

    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    ascii::Reader reader(&device);
    QStringList v;
    // The first call reads the caption line "c". A line with a single value puts it at index 23,
    // the note.
    QVERIFY(reader.readLine(v));
    QVERIFY(reader.readLine(v));
    QCOMPARE(v[23].size(), first.size());
    QVERIFY(reader.readLine(v));
    QCOMPARE(v[23], QString::fromLatin1(long1));
    QVERIFY(reader.readLine(v));
    QCOMPARE(v[23], QStringLiteral("z"));
    // After the last line readLine returns false, and bytesRead then matches the whole file.
    QVERIFY(!reader.readLine(v));
    QCOMPARE(reader.bytesRead(), qint64(file.size()));
}

void AsciiFileTest::classifyRefusesEmptyAndBinaryFiles()
{
    // The PNG header holds NUL bytes. In the last case the only NUL sits at offset 3 MiB, past the
    // first three 1 MiB reads, and it still makes the file Binary.
    const QList<QPair<QByteArray, ascii::Kind>> cases = {
        {QByteArray(), ascii::Kind::Empty},
        {QByteArray("c|d\r\n"), ascii::Kind::Text},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ascii::Kind::Binary},
        {QByteArray(3 << 20, 'a') + QByteArray(1, '\0'), ascii::Kind::Binary},
    };
    for (const auto &c : cases) {
        QByteArray data = c.first;
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        QCOMPARE(ascii::classify(&device).kind, c.second);
        // classify must leave the device at position 0 so that reading can start from the first
        // byte.
        QCOMPARE(device.pos(), qint64(0));
    }
}

void AsciiFileTest::classifyTellsUtf8FromTheCodePage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("utf8");

    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray utf8Accents = QStringLiteral("Référence|Note\r\nPoste é€œ|x\r\n").toUtf8();
    const qsizetype read = 1 << 20; // the bytes of one read
    // Pure ASCII is reported as not UTF-8.
    QTest::newRow("plain ASCII") << QByteArray("Reference|Note\r\nR1|x\r\n") << false;
    QTest::newRow("UTF-8 accents") << utf8Accents << true;
    QTest::newRow("a byte-order mark, whatever follows") << bom + "c\r\nx\xE9y\r\n" << true;
    QTest::newRow("code page accents") << QByteArray("R\xE9" "f\xE9rence|Note\r\nPoste \xE9\x80\x9C|x\r\n") << false;
    // The bytes of "Ã©" are those of "é" in UTF-8: the next accent tells.
    QTest::newRow("code page bytes that begin like UTF-8") << QByteArray("\xC3\xA9 puis \xE9t\xE9\r\n") << false;
    // The 3-byte euro sign starts at the last byte of the first read and ends in the next one. It
    // is still judged valid UTF-8.
    QTest::newRow("a sequence cut by the end of a read") << QByteArray(read - 1, 'a') + "\xE2\x82\xAC\r\n" << true;
    // The first two reads are entirely valid UTF-8. The stray E9 near the end still turns the
    // verdict to the code page, so classify checks past the first read.
    QTest::newRow("a byte out of place after a read of UTF-8")
        << QByteArray("\xC3\xA9").repeated(read) + "|\xE9\r\n" << false;
    // A file that ends partway through a sequence is not UTF-8.
    QTest::newRow("a file that ends inside a sequence") << QByteArray("\xC3\xA9|\xE2\x82") << false;
    QTest::newRow("an overlong form") << QByteArray("\xC3\xA9|\xC0\xAF\r\n") << false;
    QTest::newRow("a surrogate") << QByteArray("\xC3\xA9|\xED\xA0\x80\r\n") << false;

    // The program's own file, whatever accents the base holds.
    QStringList values;
    for (const QString &v : {QStringLiteral("é"), QStringLiteral("à l'œil"), QStringLiteral("€ 12"), QStringLiteral("Ü"),
                             QStringLiteral("Ã©"), QStringLiteral("naïve ç")})
        values << v;
    // The writer's own code page output must classify as not UTF-8, even though "Ã©" encodes to
    // the bytes C3 A9, which are UTF-8 for é, because the other accents are bytes that do not form
    // UTF-8.
    QTest::newRow("the program's own export") << ascii::encodeLine(values) + ascii::encodeLine(values) << false;
}

void AsciiFileTest::classifyTellsUtf8FromTheCodePage()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, utf8);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    const ascii::FileKind kind = ascii::classify(&device);
    QCOMPARE(kind.kind, ascii::Kind::Text);
    QCOMPARE(kind.utf8, utf8);
    QCOMPARE(device.pos(), qint64(0));
}

// A point or a comma is accepted as the decimal mark, and blanks around the number are ignored.
// Text that mixes both marks, has trailing words, is infinite or is empty gives 0.
void AsciiFileTest::quantityKeepsItsDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("quantity");
    QTest::newRow("12") << "12" << 12.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("decimal point") << "12.5" << 12.5;
    QTest::newRow("decimal comma") << "2,5" << 2.5;
    QTest::newRow("blanks around") << " 7,25 " << 7.25;
    QTest::newRow("comma and point") << "1,234.5" << 0.0;
    QTest::newRow("word") << "douze" << 0.0;
    QTest::newRow("number then word") << "12 tubes" << 0.0;
    QTest::newRow("infinite") << "inf" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void AsciiFileTest::quantityKeepsItsDecimals()
{
    QFETCH(QString, text);
    QFETCH(double, quantity);
    QCOMPARE(ascii::importedQuantity(text), quantity);
}

// Creates a QCoreApplication rather than a GUI application and runs every slot. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(AsciiFileTest)
#include "tst_asciifile.moc"
