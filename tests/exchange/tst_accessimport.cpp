// Access databases read through libmdb in the helper process, the helper's
// answers and failures, and a table's columns and rows as the captions and
// records of a base.

#include "coreenv.h"

#include "bases/fields.h"
#include "exchange/accessimport.h"
#include "platform/accessdb.h"
#include "platform/childreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests that need one of these two files call SKIP_WITHOUT_ACCESS_FIXTURE on its name first, so
// they skip rather than fail where the file is absent.
const QString Jet = QStringLiteral("DateTestDatabase.mdb");
const QString Ace = QStringLiteral("ASampleDatabase.accdb");

// Gives the path testenv::copyAccessFixture returns for the named file under dir; several tests
// call it again on the same dir and name to reach the same file.
QString fixture(const QTemporaryDir &dir, const QString &name)
{
    return testenv::copyAccessFixture(dir.path(), name);
}

// A table of any shape, without a database.
class FakeTable : public accessdb::TableReader
{
public:
    // Column names run Col1 to ColN and each cell names its 1-based row and column, e.g.
    // FakeTable(2, 2) holds the rows {"r1c1", "r1c2"} and {"r2c1", "r2c2"}; tests then overwrite
    // entries of m_columns or m_rows to plant values.
    FakeTable(int columns, int rows)
    {
        for (int c = 1; c <= columns; ++c)
            m_columns << QStringLiteral("Col%1").arg(c);
        for (int r = 1; r <= rows; ++r) {
            QStringList row;
            for (int c = 1; c <= columns; ++c)
                row << QStringLiteral("r%1c%2").arg(r).arg(c);
            m_rows << row;
        }
    }
    QStringList columns() const override { return m_columns; }
    // Reports all rows, however many next has already handed out; stopsWhenAsked uses it as the
    // total of its percentages.
    qint64 recordCount() const override { return m_rows.size(); }
    // Hands rows out in order and returns false once m_next has passed the last; nothing resets
    // m_next, so a FakeTable can be read through once only.
    bool next(QStringList &values) override
    {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows.at(m_next++);
        return true;
    }
    // Every cell here is text, so the count is always zero.
    int valuesWithoutText() const override { return 0; }

    // Public, so a test can change names and values after construction and before the import reads
    // them.
    QStringList m_columns;
    QList<QStringList> m_rows;
    int m_next = 0;
};

// Pairs the summary readAccessTable returns with every record its callback delivered, in delivery
// order.
struct Imported {
    exchange::AccessImport result;
    QList<CollectionRecord> records;
};

// A copy of the Jet fixture whose first memo ("Hello", stored inside its
// row) is made a memo of many pages: its header then points to a chain of
// long-value pages appended to the file, each holding the next chunk of
// the text in UCS-2 behind the number of the next page's row.
QString withLongMemo(const QTemporaryDir &dir, const QString &text)
{
    // Each failure returns an empty path, which readsALongMemoWhole checks before opening the
    // file.
    QFile in(fixture(dir, Jet));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray file = in.readAll();
    // Appended pages are numbered from file.size() / pageSize on, counting whole pages of this
    // size.
    const int pageSize = 4096;
    // The header sits 12 bytes before the stored text; data < 12 also covers indexOf returning -1,
    // and a header that does not start with the expected four bytes means the file is not laid out
    // as assumed, so nothing is written.
    const int data = file.indexOf(QByteArray("\xFF\xFEHello", 7));
    const int header = data - 12;
    if (data < 12 || file.mid(header, 4) != QByteArray("\x07\x00\x00\x80", 4))
        return QString();

    // Writes v low byte first over four bytes, e.g. v = 0x0102 becomes the bytes 02 01 00 00.
    auto put32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Two bytes per UTF-16 unit, low byte first: "é" gives E9 00. The test's 40000 characters give
    // 80000 bytes.
    QByteArray ucs2;
    for (QChar c : text) {
        ucs2 += char(c.unicode() & 0xFF);
        ucs2 += char(c.unicode() >> 8);
    }
    // At most 4000 bytes of text per page, so 80000 bytes need (80000 + 3999) / 4000 = 20 pages.
    const int chunk = 4000;
    const int firstPage = file.size() / pageSize;
    const int pages = int((ucs2.size() + chunk - 1) / chunk);
    for (int p = 0; p < pages; ++p) {
        const QByteArray part = ucs2.mid(qsizetype(p) * chunk, chunk);
        // Each page starts zero-filled, with the same fixed bytes at 0 and 1 and the tag "LVAL" at
        // 4 to 7.
        QByteArray page(pageSize, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        page.replace(4, 4, "LVAL");
        page[12] = 1; // one row
        // The page's single row lies at its end, 4 bytes of pointer then the chunk: a full
        // 4000-byte chunk gives rowStart = 4096 - 4 - 4000 = 92, stored low byte first at 14 and
        // 15.
        const int rowStart = pageSize - 4 - int(part.size());
        page[14] = char(rowStart & 0xFF);
        page[15] = char(rowStart >> 8);
        // The last page gets 0, which ends the chain; every other page points to the page appended
        // after it, its number shifted left by 8 with the low byte left 0.
        put32(page, rowStart, p + 1 < pages ? quint32(firstPage + p + 1) << 8 : 0);
        page.replace(rowStart + 4, part.size(), part);
        file += page;
    }
    // The header is changed only after all pages are appended, since they go at the end and leave
    // its offset where it was: its first word becomes the text's byte length (80000 in the test),
    // its second the first chain page, in the same shifted form.
    put32(file, header, quint32(ucs2.size()));
    put32(file, header + 4, quint32(firstPage) << 8);

    // Written under a new name, so the unchanged file stays beside it.
    const QString target = dir.filePath(QStringLiteral("LongMemo.mdb"));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return QString();
    return target;
}

// Collects every record readAccessTable passes to the callback; without a stop test an empty
// StopAfter is passed.
Imported importAll(accessdb::TableReader &source, const exchange::StopAfter &stop = {})
{
    Imported out;
    out.result = exchange::readAccessTable(
        source, [&](const CollectionRecord &r) { out.records << r; }, stop);
    return out;
}

// Slot numbers are 1-based, as the tests use them: slot 1 is Reference in
// cutsFallBetweenCharacters_data.
QString slotText(const CollectionRecord &r, int slot)
{
    return r.text(QLatin1String(fields::slot(slot).field));
}

// Returns an empty path when the file cannot be opened or is not written in full.
QString writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return path;
}

// An empty array when the file cannot be opened.
QByteArray fixtureBytes(const QTemporaryDir &dir, const QString &name)
{
    QFile in(fixture(dir, name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Frames as the helper writes them, in a file.
QString framesFile(const QTemporaryDir &dir, const QList<QByteArray> &payloads)
{
    // The name is fixed, so each directory holds one frames file; it is written through
    // FrameWriter on the QFile's handle and closed when out goes out of scope.
    const QString path = dir.filePath(QStringLiteral("frames.bin"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    childreader::FrameWriter writer(out.handle());
    for (const QByteArray &p : payloads)
        if (!writer.write(p))
            return QString();
    return path;
}

} // namespace

// Many slots start testenv::FakeReader with a shell script in the helper's place, so the helper's
// output and its end are chosen by the test.
class AccessImportTest : public QObject
{
    Q_OBJECT
private slots:
    void listsUserTablesWithTheirCounts();
    void readsTheJetDatabase();
    void readsTheAceDatabase();
    void readsALongMemoWhole();
    void refusesFilesThatAreNotWholeAccessDatabases();
    void columnsMapToSlots_data();
    void columnsMapToSlots();
    void cutsFallBetweenCharacters_data();
    void cutsFallBetweenCharacters();
    void stopsWhenAsked();
    void valuesComeAsTyped_data();
    void valuesComeAsTyped();
    void damagedDatabasesEndWithAnAnswer_data();
    void damagedDatabasesEndWithAnAnswer();
    void helperFailuresAreReported_data();
    void helperFailuresAreReported();
    void framesCarryAnyBytes();
    void aStopEndsTheWait();
    void aStopEndsTheOpening_data();
    void aStopEndsTheOpening();
    void abortWhileARowIsAwaited();
};

// Compares the tables' names and record counts in the order listTables gives them, for both files.
void AccessImportTest::listsUserTablesWithTheirCounts()
{
    SKIP_WITHOUT_ACCESS_FIXTURE(Jet);
    SKIP_WITHOUT_ACCESS_FIXTURE(Ace);
    QTemporaryDir dir;
    const QList<QPair<QString, QList<accessdb::TableEntry>>> cases = {
        {Jet, {{QStringLiteral("DateTest"), 6}}},
        {Ace, {{QStringLiteral("Asset Items"), 65}}},
    };
    for (const auto &c : cases) {
        const QList<accessdb::TableEntry> tables = accessdb::listTables(fixture(dir, c.first));
        // The whole list is compared, so an extra table fails on the size alone.
        QCOMPARE(tables.size(), c.second.size());
        for (int i = 0; i < tables.size(); ++i) {
            QCOMPARE(tables[i].name, c.second[i].name);
            QCOMPARE(tables[i].records, c.second[i].records);
        }
    }
}

void AccessImportTest::readsTheJetDatabase()
{
    SKIP_WITHOUT_ACCESS_FIXTURE(Jet);
    QTemporaryDir dir;
    auto table = accessdb::openTable(fixture(dir, Jet), QStringLiteral("DateTest"), 24);
    const Imported in = importAll(*table);
    // Only the first seven captions are checked: the six columns, then the empty caption of the
    // first slot without a column.
    QCOMPARE(in.result.captions.mid(0, 7),
             (QStringList{"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol", ""}));
    QCOMPARE(in.records.size(), 6);
    // Both the records delivered and the count in the summary must be six.
    QCOMPARE(in.result.records, 6);
    // Dates in one form, also those the library itself cannot write.
    QCOMPARE(slotText(in.records[0], 2), QStringLiteral("2021-12-02"));
    QCOMPARE(slotText(in.records[1], 2), QStringLiteral("9999-01-01"));
    QCOMPARE(slotText(in.records[2], 2), QStringLiteral("1898-01-01"));
    QCOMPARE(slotText(in.records[3], 4), QStringLiteral("0634-01-01"));
    // A memo with a line break, numbered rows, the empty slots beyond.
    QCOMPARE(slotText(in.records[5], 5), QStringLiteral("New line\r\nin field"));
    // indexUn numbers the records from 1 in delivery order, so the sixth record gets 6, here also
    // its IDCol value in slot 1.
    QCOMPARE(in.records[5].indexUn(), 6.0);
    QCOMPARE(slotText(in.records[5], 1), QStringLiteral("6"));
    // Slot 7 has no column behind it and stays empty.
    QCOMPARE(slotText(in.records[5], 7), QString());
}

void AccessImportTest::readsTheAceDatabase()
{
    SKIP_WITHOUT_ACCESS_FIXTURE(Ace);
    QTemporaryDir dir;
    auto table = accessdb::openTable(fixture(dir, Ace), QStringLiteral("Asset Items"), 24);
    // Thirteen columns, so captions[12] is the last named one and captions[13], slot 14, is empty.
    QCOMPARE(table->columns().size(), 13);
    const Imported in = importAll(*table);
    QCOMPARE(in.records.size(), 65);
    QCOMPARE(in.result.captions[0], QStringLiteral("Asset No"));
    QCOMPARE(in.result.captions[12], QStringLiteral("Comments"));
    QCOMPARE(in.result.captions[13], QString());
    const CollectionRecord &first = in.records.first();
    QCOMPARE(slotText(first, 1), QStringLiteral("30050"));
    QCOMPARE(slotText(first, 3), QStringLiteral("GEO Rocket"));
    QCOMPARE(slotText(first, 8), QStringLiteral("1997-09-02")); // a date
    QCOMPARE(slotText(first, 9), QStringLiteral("1995.5"));     // currency
    QCOMPARE(slotText(first, 13), QString());                            // a NULL memo
    // A NULL value still counts as having text here, since the count stays zero.
    QCOMPARE(in.result.valuesWithoutText, 0);
}

void AccessImportTest::readsALongMemoWhole()
{
    // Far beyond the library's own 16 KiB for one value.
    SKIP_WITHOUT_ACCESS_FIXTURE(Jet);
    QTemporaryDir dir;
    // Ten characters repeated 4000 times make 40000; "é" is one UTF-16 unit, so the read value
    // must also hold 40000 units.
    const QString memo = QStringLiteral("abcdéfghij").repeated(4000);
    const QString path = withLongMemo(dir, memo);
    QVERIFY(!path.isEmpty());
    auto table = accessdb::openTable(path, QStringLiteral("DateTest"), 24);
    QStringList row;
    // The table is read directly, not through readAccessTable, so the memo comes back as the
    // reader gives it, with no field width applied.
    QVERIFY(table->next(row));
    QCOMPARE(row[4].size(), memo.size());
    QCOMPARE(row[4], memo);
    // The short text next to the memo still reads "Hello", so only the memo's header and the
    // appended pages changed.
    QCOMPARE(row[5], QStringLiteral("Hello"));
    // The other five rows must still read after the rewritten one, six in all.
    int rows = 1;
    while (table->next(row))
        ++rows;
    QCOMPARE(rows, 6);
}

void AccessImportTest::refusesFilesThatAreNotWholeAccessDatabases()
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.mdb")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Reference|Alias\r\nthis is a text file\r\n");
    text.close();

    // listTables must throw AccessError with the given reason; returning normally fails the test
    // with the path in the message.
    const auto refuses = [](const QString &path, accessdb::AccessError::Reason reason) {
        try {
            accessdb::listTables(path);
            QFAIL(qPrintable(path + QStringLiteral(" was read")));
        } catch (const accessdb::AccessError &e) {
            QCOMPARE(e.reason(), reason);
        }
    };
    refuses(text.fileName(), accessdb::AccessError::NotAccess);
    refuses(dir.filePath(QStringLiteral("none.mdb")), accessdb::AccessError::Missing);
    // QFAIL and QCOMPARE inside the lambda return only from the lambda, so the test checks
    // currentTestFailed itself before going on.
    if (QTest::currentTestFailed())
        return;

    // A cut database and a table it lacks need a real one.
    SKIP_WITHOUT_ACCESS_FIXTURE(Jet);
    QFile original(fixture(dir, Jet));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray whole = original.readAll();
    QFile cut(dir.filePath(QStringLiteral("cut.mdb")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Half of the file plus 100 bytes is kept.
    cut.write(whole.left(whole.size() / 2 + 100));
    cut.close();
    refuses(cut.fileName(), accessdb::AccessError::Damaged);
    if (QTest::currentTestFailed())
        return;
    // A table name the intact file lacks must throw NoTable rather than open an empty reader.
    try {
        accessdb::openTable(original.fileName(), QStringLiteral("NoSuchTable"), 24);
        QFAIL("a missing table was opened");
    } catch (const accessdb::AccessError &e) {
        QCOMPARE(e.reason(), accessdb::AccessError::NoTable);
    }
}

// More columns than the 24 captions, fewer, and none at all.
void AccessImportTest::columnsMapToSlots_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("30 columns") << 30;
    QTest::newRow("5 columns") << 5;
    QTest::newRow("no column") << 0;
}

void AccessImportTest::columnsMapToSlots()
{
    QFETCH(int, columns);
    FakeTable table(columns, 3);
    // Only a number survives in the Quantity slot: the planted "12" becomes 12.0, and the "r%1c20"
    // text of the other rows becomes 0.0.
    if (columns >= 20)
        table.m_rows[1][19] = QStringLiteral("12");
    const Imported in = importAll(table);

    // Always 24 captions, padded with empty strings; with 30 columns Col25 to Col30 get no
    // caption.
    QCOMPARE(in.result.captions.size(), 24);
    for (int s = 1; s <= 24; ++s)
        QCOMPARE(in.result.captions[s - 1], s <= columns ? QStringLiteral("Col%1").arg(s) : QString());
    QCOMPARE(in.records.size(), 3);
    for (int r = 0; r < 3; ++r) {
        const CollectionRecord &rec = in.records[r];
        QCOMPARE(rec.indexUn(), double(r + 1));
        for (int s = 1; s <= 24; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            if (field == QLatin1String("Quantity"))
                QCOMPARE(rec.value(field).toDouble(), r == 1 && columns >= 20 ? 12.0 : 0.0);
            else
                QCOMPARE(rec.text(field), s <= columns ? QStringLiteral("r%1c%2").arg(r + 1).arg(s) : QString());
        }
    }

    // Each column appears as "N  ColN, ", the last one included, e.g. two columns give "1  Col1, 2
    // Col2, "; all 30 columns are listed, not just 24, and no column gives an empty string.
    QString expected;
    for (int c = 1; c <= columns; ++c)
        expected += QStringLiteral("%1  Col%1, ").arg(c);
    QCOMPARE(exchange::columnList(table.columns()), expected);
}

void AccessImportTest::cutsFallBetweenCharacters_data()
{
    // A value past its field's width, and a column's name past its
    // caption's, are cut there, and a character of two UTF-16 units across
    // the cut is left out whole. The cut once kept its first half alone,
    // which the base stores as "?".
    QTest::addColumn<int>("slot");
    QTest::newRow("Reference, 150 units") << 1;
    QTest::newRow("Picture1, 200 units") << 21;
}

void AccessImportTest::cutsFallBetweenCharacters()
{
    QFETCH(int, slot);
    const int width = fields::fieldWidth(QLatin1String(fields::slot(slot).field));
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two units
    // For Reference, of width 150: across is 149 'a' plus a two-unit character whose second unit
    // would be the 151st, within is 148 'a' plus the same character, ending at unit 150.
    const QString across = QString(width - 1, QLatin1Char('a')) + grin;
    const QString within = QString(width - 2, QLatin1Char('a')) + grin;
    // SlotCount columns, so every slot has a column and the chosen one gets the planted name.
    FakeTable table(fields::SlotCount, 2);
    table.m_columns[slot - 1] = across;
    table.m_rows[0][slot - 1] = across;
    table.m_rows[1][slot - 1] = within;
    const Imported in = importAll(table);

    // The column's name is cut the same way as the value, to width - 1 units.
    QCOMPARE(in.result.captions.value(slot - 1), QString(width - 1, QLatin1Char('a')));
    QCOMPARE(in.records.size(), 2);
    QCOMPARE(slotText(in.records[0], slot), QString(width - 1, QLatin1Char('a')));
    // A character that ends at the width is kept.
    QCOMPARE(slotText(in.records[1], slot), within);
    // Only the first row's value counts as cut: the caption's cut is not counted and the value
    // that fits is not cut.
    QCOMPARE(in.result.cutValues, 1);
}

void AccessImportTest::stopsWhenAsked()
{
    // Ten rows: the stop test is asked with done 0, 1, 2 and 3 of a total of 10, giving 0, 10, 20
    // and 30; it answers true on the fourth call, and the fourth record, already read, is still
    // delivered.
    FakeTable table(3, 10);
    QList<qint64> seen;
    const Imported in = importAll(table, [&](qint64 done, qint64 total) {
        seen << done * 100 / total;
        return seen.size() == 4;
    });
    QVERIFY(in.result.aborted);
    QCOMPARE(in.records.size(), 4); // the record in hand is complete
    QCOMPARE(seen, (QList<qint64>{0, 10, 20, 30}));
}

void AccessImportTest::valuesComeAsTyped_data()
{
    // Dates without a time of day and currency without its padding zeros,
    // as a user types them.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    const QString jet = QStringLiteral("DateTestDatabase.mdb");
    const QString ace = QStringLiteral("ASampleDatabase.accdb");
    // row counts the next calls from 0, column indexes into the values; currency comes without
    // trailing zeros.
    QTest::newRow("date at midnight") << jet << "DateTest" << 0 << 1 << "2021-12-02";
    QTest::newRow("whole currency") << ace << "Asset Items" << 1 << 8 << "2450";
    QTest::newRow("currency of a row further") << ace << "Asset Items" << 2 << 8 << "244";
}

void AccessImportTest::valuesComeAsTyped()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    SKIP_WITHOUT_ACCESS_FIXTURE(file);
    QTemporaryDir dir;
    auto reader = accessdb::openTable(fixture(dir, file), table, 24);
    QStringList values;
    // next is called row + 1 times, so values holds the row-th row, counted from 0.
    for (int r = 0; r <= row; ++r)
        QVERIFY(reader->next(values));
    // value() gives an empty string past the end, so a short row fails the comparison instead of
    // reading out of range.
    QCOMPARE(values.value(column), text);
}

void AccessImportTest::damagedDatabasesEndWithAnAnswer_data()
{
    // Cut or changed copies of the fixtures, on which libmdb loops or
    // crashes: the reading ends with an error instead of hanging.
    QTest::addColumn<QString>("file");
    // keep is how many leading bytes survive, spoilAt where a 4096-byte run of 0xFF is written, -1
    // for none; both rows only cut the file.
    QTest::addColumn<qsizetype>("keep");
    QTest::addColumn<qsizetype>("spoilAt");
    QTest::newRow("ACE cut at a page end") << "ASampleDatabase.accdb" << qsizetype(438272) << qsizetype(-1);
    QTest::newRow("Jet cut in half") << "DateTestDatabase.mdb" << qsizetype(137216) << qsizetype(-1);
}

void AccessImportTest::damagedDatabasesEndWithAnAnswer()
{
    QFETCH(QString, file);
    QFETCH(qsizetype, keep);
    QFETCH(qsizetype, spoilAt);
    SKIP_WITHOUT_ACCESS_FIXTURE(file);
    QTemporaryDir dir;
    QByteArray bytes = fixtureBytes(dir, file).left(keep);
    if (spoilAt >= 0)
        bytes.replace(spoilAt, 4096, QByteArray(4096, '\xFF'));
    // The damaged copy keeps the original extension, .mdb or .accdb.
    const QString path = writeBytes(dir, QStringLiteral("damaged") + file.mid(file.lastIndexOf(QLatin1Char('.'))), bytes);
    testenv::ReaderLimits limits(10000);

    // A full read, an AccessError of Damaged or NotAccess, or a ChildFailure of Silent or Stopped
    // all count as an answer; any other exception leaves the test and fails it.
    bool answered = false;
    try {
        const QList<accessdb::TableEntry> tables = accessdb::listTables(path);
        // A list that could be read: its tables end with an answer too.
        for (const accessdb::TableEntry &t : tables) {
            auto reader = accessdb::openTable(path, t.name, 24);
            QStringList values;
            while (reader->next(values)) {
            }
        }
        answered = true;
    } catch (const accessdb::AccessError &e) {
        answered = e.reason() == accessdb::AccessError::Damaged || e.reason() == accessdb::AccessError::NotAccess;
    } catch (const childreader::ChildFailure &e) {
        answered = e.reason() == childreader::ChildFailure::Silent || e.reason() == childreader::ChildFailure::Stopped;
    }
    QVERIFY(answered);
    QCOMPARE(fixtureBytes(dir, file).left(keep).size(), keep); // the copy read is the one damaged
}

void AccessImportTest::helperFailuresAreReported_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("reason");
    // detail is compared only when not -1; for the crash it is the signal named in the script, for
    // "exit 3" the exit status.
    QTest::addColumn<int>("detail"); // -1: any
    // The wait for a frame: short where the helper says nothing, long
    // where it ends by itself.
    using F = childreader::ChildFailure;
    QTest::newRow("silent") << QByteArray("exec sleep 60") << int(F::Silent) << 2;
    QTest::newRow("flooding its error output")
        << QByteArray("while :; do echo 'page 12 beyond the end of the file' >&2; done") << int(F::Silent) << 2;
    QTest::newRow("crashing") << QByteArray("kill -SEGV $$") << int(F::Stopped) << 11;
    QTest::newRow("failing") << QByteArray("exit 3") << int(F::Stopped) << 3;
    QTest::newRow("taking memory without bound")
        << QByteArray("exec tail /dev/zero") << int(F::Stopped) << -1;
    // A length prefix that is never met, and one whose frame the output ends before filling, are
    // both bad output.
    QTest::newRow("garbled length") << QByteArray("printf '\\377\\377\\377\\377abcd'; exec sleep 60") << int(F::BadOutput) << 0;
    QTest::newRow("cut frame") << QByteArray("printf '\\010\\000\\000\\000abc'") << int(F::BadOutput) << 0;
    // A helper that exits 0 without sending its end frame counts as Stopped, detail 0.
    QTest::newRow("no end frame") << QByteArray("exit 0") << int(F::Stopped) << 0;
}

void AccessImportTest::helperFailuresAreReported()
{
    QFETCH(QByteArray, script);
    QFETCH(int, reason);
    QFETCH(int, detail);
    SKIP_WITHOUT_ACCESS_FIXTURE(Jet);
    QTemporaryDir dir;
    const QString path = fixture(dir, QStringLiteral("DateTestDatabase.mdb"));
    const QByteArray before = fixtureBytes(dir, QStringLiteral("DateTestDatabase.mdb"));
    testenv::FakeReader helper(dir.path(), script);
    // Silent cases get a short frame wait so they end quickly; the others a long one, so the
    // helper ends by itself first.
    testenv::ReaderLimits limits(reason == childreader::ChildFailure::Silent ? 2000 : 60000, qint64(64) << 20);
    try {
        accessdb::listTables(path);
        QFAIL("the helper's failure was taken for a list");
    } catch (const childreader::ChildFailure &e) {
        QCOMPARE(int(e.reason()), reason);
        if (detail >= 0)
            QCOMPARE(e.detail(), detail);
    }
    // Whatever the helper did, the database file's bytes are the same as before.
    QCOMPARE(fixtureBytes(dir, QStringLiteral("DateTestDatabase.mdb")), before);

    // The error output kept is short, however much the child wrote.
    childreader::ChildRun run({});
    try {
        QByteArray payload;
        while (run.next(payload)) {
        }
    } catch (const childreader::ChildFailure &) {
    }
    QVERIFY(run.errorOutput().size() <= 4096);
}

void AccessImportTest::framesCarryAnyBytes()
{
    QTemporaryDir dir;
    // Empty, separators, line breaks, a NUL, several-byte UTF-8, a lone surrogate, bytes shaped
    // like a frame header, and a value of about three million characters.
    const QStringList values = {
        QString(),
        QStringLiteral("a|b;c\tdone"),
        QStringLiteral("line\r\nbreak\n"),
        QString(QChar(0)) + QStringLiteral("after a NUL"),
        QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x93\xBB \xC3\xA9"),
        QString(QChar(0xFFFF)) + QChar(0xD800), // not even valid UTF-16
        QString::fromLatin1(QByteArray("\x04\x00\x00\x00ZZZZ", 8)), // what looks like a frame
        QStringLiteral("x").repeated(3 << 20),
    };
    QList<QByteArray> payloads;
    for (const QString &v : values) {
        QByteArray p;
        QDataStream out(&p, QIODevice::WriteOnly);
        // Each payload is the kind byte 'R' then a list holding the value twice, as QDataStream
        // writes them; FrameReader reads them back below.
        out << quint8('R') << QStringList{v, v};
        payloads << p;
    }
    payloads << QByteArray(); // an empty frame
    const QString file = framesFile(dir, payloads);
    QVERIFY(!file.isEmpty());
    // cat makes the child's output exactly the frames in the file, then it ends.
    testenv::FakeReader helper(dir.path(), "exec cat '" + QFile::encodeName(file) + "'");

    childreader::ChildRun run({});
    QByteArray payload;
    for (const QString &v : values) {
        QVERIFY(run.next(payload));
        childreader::FrameReader in(payload);
        quint8 kind = 0;
        QStringList got;
        in >> kind >> got;
        // The reader must report complete after the kind and the list, with nothing left over or
        // missing.
        QVERIFY(in.complete());
        QCOMPARE(got, (QStringList{v, v}));
    }
    // The empty frame comes back as a successful next with an empty payload; only then does next
    // return false.
    QVERIFY(run.next(payload));
    QVERIFY(payload.isEmpty());
    QVERIFY(!run.next(payload));
}

void AccessImportTest::aStopEndsTheWait()
{
    QTemporaryDir dir;
    testenv::FakeReader helper(dir.path(), "exec sleep 60");
    testenv::ReaderLimits limits(60000);
    childreader::ChildRun run({});
    int asked = 0;
    QByteArray payload;
    // Without the stop the wait would end only with the silence limit.
    QVERIFY_THROWS_EXCEPTION(childreader::Stopped, run.next(payload, [&] { return ++asked == 3; }));
    QCOMPARE(asked, 3);
}

void AccessImportTest::aStopEndsTheOpening_data()
{
    QTest::addColumn<bool>("listing"); // else the opening of a table
    QTest::newRow("table list") << true;
    QTest::newRow("table's columns") << false;
}

// A database on which the library works long without an answer: the list
// and the opening of a table hear the stop test as the rows do.
void AccessImportTest::aStopEndsTheOpening()
{
    QFETCH(bool, listing);
    QTemporaryDir dir;
    testenv::FakeReader helper(dir.path(), "exec sleep 60");
    testenv::ReaderLimits limits(60000);
    // The path is never created: the fake helper ignores it and only sleeps.
    const QString path = dir.filePath(QStringLiteral("any.mdb"));
    int asked = 0;
    const auto stop = [&asked] { return ++asked == 3; };
    QElapsedTimer clock;
    clock.start();
    if (listing)
        QVERIFY_THROWS_EXCEPTION(childreader::Stopped, accessdb::listTables(path, stop));
    else
        QVERIFY_THROWS_EXCEPTION(childreader::Stopped, accessdb::openTable(path, QStringLiteral("T"), 24, stop));
    QCOMPARE(asked, 3);
    // Well under the helper's 60-second sleep and the 60000 wait, so the stop, not a limit, ended
    // the call.
    QVERIFY(clock.elapsed() < 10000);
}

void AccessImportTest::abortWhileARowIsAwaited()
{
    // The helper gives the columns and one row, then nothing: the stop test
    // of the import is heard while the next row is awaited.
    QTemporaryDir dir;
    // Streams every argument in order into one payload through a fold over QDataStream's
    // operator<<.
    auto frame = [](auto... values) {
        QByteArray p;
        QDataStream out(&p, QIODevice::WriteOnly);
        (out << ... << values);
        return p;
    };
    // A 'C' frame with two column names and the qint64 5, then one 'R' row; afterwards the helper
    // sleeps without ending.
    const QString file = framesFile(dir, {frame(quint8('C'), QStringList{"A", "B"}, qint64(5)),
                                          frame(quint8('R'), QStringList{"1", "2"})});
    testenv::FakeReader helper(dir.path(), "cat '" + QFile::encodeName(file) + "'; exec sleep 60");
    testenv::ReaderLimits limits(60000);
    auto table = accessdb::openTable(dir.filePath(QStringLiteral("any.mdb")), QStringLiteral("T"), 24);
    QCOMPARE(table->columns(), (QStringList{"A", "B"}));
    int asked = 0;
    // The stop test answers true from its sixth call on; the one row sent is delivered, and the
    // wait for the next row hears the stop.
    const Imported in = importAll(*table, [&](qint64, qint64) { return ++asked > 5; });
    QVERIFY(in.result.aborted);
    // Only the row the helper sent reaches the records.
    QCOMPARE(in.records.size(), 1);
}

QTEST_GUILESS_MAIN(AccessImportTest)
#include "tst_accessimport.moc"
