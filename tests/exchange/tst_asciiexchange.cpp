// A base written into the pipe-delimited text file and read back, without a
// window.

#include "coreenv.h"

#include "bases/basereplace.h"
#include "bases/fields.h"
#include "exchange/asciiexchange.h"
#include "exchange/asciifile.h"
#include "platform/basestore.h"
#include "platform/collation.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstring>

using namespace testenv;

namespace {

QStringList captions()
{
    QStringList c;
    for (int s = 1; s <= 24; ++s)
        c << QStringLiteral("C%1").arg(s);
    return c;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A base file holding the records, open on the program's connection.
class OpenBase
{
public:
    explicit OpenBase(const QList<Record> &records)
    {
        path = dir.filePath(QStringLiteral("COLLECT1.DB"));
        if (!basestore::createBaseFile(path, QStringLiteral("COLLECT1")))
            qFatal("cannot create a base");
        insertRecords(path, 1, records);
        basestore::Connection::instance().open(path);
    }
    ~OpenBase() { basestore::Connection::instance().close(); }
    QSqlDatabase db() const { return basestore::Connection::instance().database(); }
    exchange::AsciiExport write(const QString &target, const exchange::StopAfter &stop = {}) const
    {
        return exchange::writeAsciiFile(db(), QStringLiteral("COLLECT1"), captions(), target, stop);
    }

    QTemporaryDir dir;
    QString path;
};

QList<CollectionRecord> importBytes(QByteArray bytes, exchange::AsciiImport *result = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<CollectionRecord> records;
    const exchange::AsciiImport r = exchange::readAsciiFile(
        buffer,
        [&](const bases::StoredRecord &stored) {
            CollectionRecord rec;
            for (int i = 0; i < fields::TableFieldCount; ++i)
                rec.values[i] = stored.numbers[i] ? QVariant(*stored.numbers[i]) : QVariant(QString::fromUtf8(stored.texts[i]));
            records << rec;
        },
        {});
    if (result)
        *result = r;
    return records;
}

// The bytes a field of a record holds once the file is imported into a new
// base: "text:" and the text's bytes, or the type and the SQL literal of
// any other value.
QByteArray storedAfterImport(QByteArray bytes, int record, const char *field)
{
    QTemporaryDir dir;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    bases::NewBaseFile out(dir.path(), 1);
    exchange::readAsciiFile(
        buffer, [&out](const bases::StoredRecord &r) { out.add(r); }, {});
    out.finish();

    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(out.path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql =
        QByteArray("SELECT typeof(\"") + field + "\"), \"" + field + "\", quote(\"" + field + "\") FROM COLLECT1 WHERE rowid = ?";
    sqlite3_stmt *select = nullptr;
    QByteArray result = "<no record>";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(select, 1, record);
        if (sqlite3_step(select) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)));
            const int column = type == "text" ? 1 : 2;
            const auto *value = static_cast<const char *>(sqlite3_column_blob(select, column));
            result = type + ':' + QByteArray(value, sqlite3_column_bytes(select, column));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return result;
}

// A text file made as it is read, never held whole: head, then fill bytes
// of one kind, then tail. It counts the bytes it gives, and stands for the
// user's Stop from the moment they reach stopAfter (never when negative).
class MadeFile : public QIODevice
{
public:
    MadeFile(QByteArray head, qint64 fill, char byte, QByteArray tail)
        : m_head(std::move(head)), m_fill(fill), m_byte(byte), m_tail(std::move(tail))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_head.size() + m_fill + m_tail.size(); }
    bool stopPressed() const { return stopAfter >= 0 && delivered >= stopAfter; }

    qint64 delivered = 0;
    qint64 stopAfter = -1;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        qint64 at = pos();
        const qint64 n = qMin(most, size() - at);
        for (qint64 i = 0; i < n;) {
            qint64 part;
            if (at < m_head.size()) {
                part = qMin(n - i, m_head.size() - at);
                std::memcpy(data + i, m_head.constData() + at, size_t(part));
            } else if (at < m_head.size() + m_fill) {
                part = qMin(n - i, m_head.size() + m_fill - at);
                std::memset(data + i, m_byte, size_t(part));
            } else {
                part = n - i;
                std::memcpy(data + i, m_tail.constData() + (at - m_head.size() - m_fill), size_t(part));
            }
            i += part;
            at += part;
        }
        delivered += qMax<qint64>(n, 0);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    qint64 m_fill;
    char m_byte;
    QByteArray m_tail;
};

QByteArray captionLine()
{
    return captions().join(QLatin1Char('|')).toLatin1() + "\r\n";
}

} // namespace

class AsciiExchangeTest : public QObject
{
    Q_OBJECT
private slots:
    void exportIsByteExact();
    void exportWritesOddStoredValuesAsBefore();
    void exportThenImportGivesTheRecordsBack();
    void ownFileReadsBackWhateverTheBaseHolds_data();
    void ownFileReadsBackWhateverTheBaseHolds();
    void largeBaseComesOutInTheCollectorsOrder();
    void longCaptionsAreCutToTheirFieldWidth();
    void importStoresTheBytesOfEachValue_data();
    void importStoresTheBytesOfEachValue();
    void aLineOfAGigabyteIsReadInBoundedMemory();
    void stopEndsTheReadingInsideAHugeLine_data();
    void stopEndsTheReadingInsideAHugeLine();
    void abortOrFailureLeavesTheOldFile();
    void exportRemovesWhatAKilledExportLeft();
};

void AsciiExchangeTest::exportIsByteExact()
{
    OpenBase base({
        {{"IndexUn", 1}, {"Reference", "B"}, {"Quantity", 12.0}},
        {{"IndexUn", 2}, {"Reference", "A"}, {"Alias", QStringLiteral("é€œ")}, {"Note", "a\r\nb"}, {"Quantity", 3.0}},
        {{"IndexUn", 3}, {"Reference", "C"}, {"Country", "x|y"}, {"Schema2", "c:\\doc.pdf"}, {"Quantity", 2.5}},
    });
    const QString target = base.dir.filePath(QStringLiteral("Vitrorama_1.txt"));
    const exchange::AsciiExport result = base.write(target);
    QCOMPARE(result.records, 3);
    QCOMPARE(result.changedValues, 1);

    QByteArray expected = "C1|C2|C3|C4|C5|C6|C7|C8|C9|C10|C11|C12|C13|C14|C15|C16|C17|C18|C19|C20|C21|C22|C23|C24\r\n";
    // Reference, Alias, then 17 empty values to Quantity, three more, Note.
    expected += "A|\xE9\x80\x9C" "|" + QByteArray(17, '|') + "3|||" "|a \nb\r\n";
    expected += "B||" + QByteArray(17, '|') + "12|||" "|\r\n";
    expected += "C||x\xA6y" + QByteArray(17, '|') + "2.5|||c:\\doc.pdf|\r\n";
    QCOMPARE(readAll(target), expected);
}

// Values as a base from outside may hold them: texts that are no valid
// UTF-8, a binary value, a text in the number field, a zero byte, every
// kind of line break, characters beyond the code page. The bytes are those
// the export has always written, but for the zero byte, now a blank, and
// the note's LF alone, now after a blank.
void AsciiExchangeTest::exportWritesOddStoredValuesAsBefore()
{
    OpenBase base({
        {{"IndexUn", 1}, {"Reference", QStringLiteral("école")}, {"Quantity", 2.5}, {"Country", "a|b|c"},
         {"Alias", QStringLiteral("é€œ日😀ÿ\u0081\u0080¦")}, {"Note", "n1\r\nn2\rn3\nn4|"}},
        {{"IndexUn", 2}, {"Reference", "Ecole"}, {"Quantity", 0.0}, {"Year2", ""},
         {"Descriptio", "l1\r\nl2\rl3\nl4\r"}},
        {{"IndexUn", 3}, {"Reference", "ECOLE"}, {"Quantity", 1e20}},
        {{"IndexUn", 4}, {"Reference", "edison"}, {"Quantity", -1.0 / 3}},
        {{"IndexUn", 5}, {"Builder", QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789é")},
         {"Mode", QStringLiteral("éabc")}},
        {{"IndexUn", 6}, {"Reference", ""}, {"Picture1", "C:\\photos\\x.jpg"}, {"Note", ""}},
        {{"IndexUn", 7}, {"Reference", QStringLiteral("œuvre")}, {"Quantity", 1234567.125},
         {"Alias", "\t tab, trailing blank "}},
        {{"IndexUn", 8}, {"Reference", QStringLiteral("Zèbre")}, {"Quantity", 7.0}, {"Note", "\n\r"}},
    });
    const char *const raw[] = {
        "UPDATE COLLECT1 SET Tubes = CAST(X'41FF42C3' AS TEXT), Weight = CAST(X'C0AF' AS TEXT),"
        " Range = CAST(X'EDA080' AS TEXT), Doc = CAST(X'EFBFBEEFBFBDF4908080' AS TEXT) WHERE IndexUn = 3",
        "UPDATE COLLECT1 SET Type = X'41C3A97C0D0A', Power = CAST(X'610062' AS TEXT) WHERE IndexUn = 4",
        "UPDATE COLLECT1 SET Quantity = 'abc', Etat = CAST(X'F09F9880' AS TEXT) WHERE IndexUn = 5",
        "UPDATE COLLECT1 SET Quantity = X'31' WHERE IndexUn = 7",
        "UPDATE COLLECT1 SET Quantity = NULL WHERE IndexUn = 6",
    };
    for (const char *sql : raw)
        basestore::exec(base.db(), QLatin1String(sql));

    const QString target = base.dir.filePath(QStringLiteral("odd.txt"));
    const exchange::AsciiExport result = base.write(target);
    QCOMPARE(result.records, 8);
    // Two of the broken texts, the binary value and five other values
    // could not be written as stored.
    QCOMPARE(result.changedValues, 11);

    // In the collector's order: no reference, the empty one, then "Ecole"
    // and "ECOLE" (equal, so by row) before "école".
    const char records[] =
        "|||||||||\xE9" "abc|abcdefghijklmnopqrstuvwxyz0123456789\xE9||||||||?|abc||||\r\n"
        "||||||||||||||||||||C:\\photos\\x.jpg|||\r\n"
        "Ecole||||||l1 l2 l3 l4 |||||||||||||0||||\r\n"
        "ECOLE|||||A?B?|||||||||?|?|???|||1e+20||||\r\n"
        "\xE9" "cole|\xE9\x80\x9C??\xFF\x81?\xA6|a\xA6" "b\xA6" "c|||||||||||||||||2.5||||n1 \nn2 n3 \nn4\xA6\r\n"
        "edison|||||||A\xE9\xA6 ||||||a b||||||-0.333333333333333||||\r\n"
        "\x9Cuvre|\t tab, trailing blank ||||||||||||||||||1||||\r\n"
        "Z\xE8" "bre|||||||||||||||||||7|||| \n \r\n";
    const QByteArray expected = captions().join(QLatin1Char('|')).toLatin1() + "\r\n"
                                + QByteArray(records, sizeof records - 1);
    QCOMPARE(readAll(target), expected);
}

void AsciiExchangeTest::exportThenImportGivesTheRecordsBack()
{
    const auto quantityOf = [](int i) { return i % 2 ? i + 0.5 : double(i); };
    QList<Record> records;
    for (int i = 0; i < 5; ++i) {
        // Every other quantity is a decimal one: it comes back whole.
        Record r{{"IndexUn", 10 + i}, {"Quantity", quantityOf(i)}};
        for (const fields::Slot &s : fields::SlotOrder)
            if (QLatin1String(s.field) != QLatin1String("Quantity"))
                r.insert(QLatin1String(s.field), QStringLiteral("%1 %2 à l'œil").arg(QLatin1String(s.field)).arg(i));
        records << r;
    }
    records[2]["Note"] = QStringLiteral("one\r\ntwo");
    OpenBase base(records);
    const QString target = base.dir.filePath(QStringLiteral("round.txt"));
    QCOMPARE(base.write(target).records, 5);

    exchange::AsciiImport result;
    const QList<CollectionRecord> back = importBytes(readAll(target), &result);
    QCOMPARE(result.captions, captions());
    QCOMPARE(back.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(back[i].indexUn(), double(i + 1));
        for (const fields::Slot &s : fields::SlotOrder) {
            const QString field = QLatin1String(s.field);
            QString want =
                field == QLatin1String("Quantity") ? QString::number(quantityOf(i)) : records[i].value(field).toString();
            if (want == QLatin1String("one\r\ntwo"))
                want = QStringLiteral("one two"); // the file's note rule
            QCOMPARE(back[i].text(field), want);
        }
    }
}

// Values stored by another program (a NUL from a foreign base): the file the
// export writes is a text file the import takes, and each value comes back in
// its own field, as close to what was stored as the file can carry it.
void AsciiExchangeTest::ownFileReadsBackWhateverTheBaseHolds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("storedHex"); // the stored text's UTF-8
    QTest::addColumn<QString>("back");
    QTest::newRow("NUL in a text field") << "Alias" << "6E756C00616674657200" << "nul after ";
    QTest::newRow("NUL alone") << "Reference" << "00" << " ";
    QTest::newRow("NUL in the note") << "Note" << "610062" << "a b";
    // Words never touch, whatever the note's line breaks.
    QTest::newRow("LF alone in the note")
        << "Note" << QString::fromLatin1(QStringLiteral("noyer verni.\nRemplacé").toUtf8().toHex()) << "noyer verni. Remplacé";
    QTest::newRow("LF, CR LF and CR in the note")
        << "Note" << QString::fromLatin1(QByteArray("\na\nb\r\nc\rd\n").toHex()) << " a b c d ";
}

void AsciiExchangeTest::ownFileReadsBackWhateverTheBaseHolds()
{
    QFETCH(QString, field);
    QFETCH(QString, storedHex);
    QFETCH(QString, back);
    OpenBase base({{{"IndexUn", 1}, {"Reference", "R"}, {"Builder", "Philips"}}});
    basestore::exec(base.db(), QStringLiteral("UPDATE COLLECT1 SET \"%1\" = CAST(X'%2' AS TEXT)").arg(field, storedHex));
    const QString target = base.dir.filePath(QStringLiteral("own.txt"));
    QCOMPARE(base.write(target).records, 1);

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(ascii::classify(&file).kind, ascii::Kind::Text);
    const QList<CollectionRecord> records = importBytes(file.readAll());
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text(field), back);
    QCOMPARE(records[0].text(QStringLiteral("Builder")), QStringLiteral("Philips"));
}

// A base too large for SQLite to sort in memory: the sort spills into
// several runs, merged by helper threads that call the collector's order
// themselves. Every record comes out once, references in that order,
// equal ones by row; and the connection sorts alone again afterwards.
void AsciiExchangeTest::largeBaseComesOutInTheCollectorsOrder()
{
    constexpr int Records = 30000;
    OpenBase base({});
    // Twelve references that tie or nearly tie in the collector's order,
    // spread over the rows; each note names its row and fills the row.
    basestore::exec(base.db(), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO COLLECT1 (IndexUn, Reference, Note) SELECT i, "
        "CASE (i * 7919) % 12 WHEN 0 THEN 'école' WHEN 1 THEN 'Ecole' WHEN 2 THEN 'ECOLE' WHEN 3 THEN 'edison' "
        "WHEN 4 THEN 'Zèbre' WHEN 5 THEN 'zebre' WHEN 6 THEN 'œuvre' WHEN 7 THEN 'Œuvre' WHEN 8 THEN 'a' "
        "WHEN 9 THEN '' WHEN 10 THEN 'B' ELSE 'b' END, "
        "printf('%06d ', i) || hex(zeroblob(150)) FROM n").arg(Records));
    sqlite3 *handle = basestore::Connection::instance().handle();
    const int sortThreadsBefore = sqlite3_limit(handle, SQLITE_LIMIT_WORKER_THREADS, -1);

    const QString target = base.dir.filePath(QStringLiteral("large.txt"));
    QCOMPARE(base.write(target).records, Records);
    QCOMPARE(sqlite3_limit(handle, SQLITE_LIMIT_WORKER_THREADS, -1), sortThreadsBefore);

    const QList<QByteArray> lines = readAll(target).split('\n');
    QCOMPARE(lines.size(), Records + 2); // the captions, the records, nothing after the last line end
    QVERIFY(lines.last().isEmpty());
    QStringDecoder cp1252("windows-1252");
    QString previous;
    int previousRow = 0;
    QList<bool> seen(Records + 1, false);
    for (int l = 1; l <= Records; ++l) {
        const QByteArray line = lines[l].chopped(1); // the CR
        const QString reference = cp1252.decode(line.left(line.indexOf('|')));
        const int row = line.mid(line.lastIndexOf('|') + 1, 6).toInt();
        QVERIFY2(row >= 1 && row <= Records && !seen[row], line.left(40).constData());
        seen[row] = true;
        if (l > 1) {
            const int order = collation::compare(previous, reference);
            QVERIFY2(order < 0 || (order == 0 && previousRow < row),
                     qPrintable(QStringLiteral("row %1 \"%2\" after row %3 \"%4\"").arg(row).arg(reference).arg(previousRow).arg(previous)));
        }
        previous = reference;
        previousRow = row;
    }
}

void AsciiExchangeTest::longCaptionsAreCutToTheirFieldWidth()
{
    // A first line of megabytes would become captions that every start
    // puts on the window: each is cut to its field's width.
    QStringList line = captions();
    line[0] = QString(2 << 20, QLatin1Char('r'));  // Reference, 150
    line[20] = QString(300, QLatin1Char('p'));     // Picture1, 200
    line[19] = QString(300, QLatin1Char('q'));     // Quantity, a number: 150
    line[23] = QString(300, QLatin1Char('n'));     // Note, a memo: 150
    exchange::AsciiImport result;
    importBytes(line.join(QLatin1Char('|')).toLatin1() + "\r\nR1|a\r\n", &result);
    QCOMPARE(result.captions.size(), 24);
    QCOMPARE(result.captions[0], QString(150, QLatin1Char('r')));
    QCOMPARE(result.captions[20], QString(200, QLatin1Char('p')));
    QCOMPARE(result.captions[19], QString(150, QLatin1Char('q')));
    QCOMPARE(result.captions[23], QString(150, QLatin1Char('n')));
    QCOMPARE(result.captions[1], QStringLiteral("C2"));
    QCOMPARE(result.records, 1);
}

void AsciiExchangeTest::importStoresTheBytesOfEachValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("record");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("stored");

    const QByteArray head = captions().join(QLatin1Char('|')).toLatin1();
    const QByteArray crlf = "\r\n";
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray a150(150, 'a');
    const QByteArray euro150 = QByteArray("\x80").repeated(150);
    const QByteArray euro150utf8 = QByteArray("\xE2\x82\xAC").repeated(150);
    QTest::newRow("plain") << head + crlf + QByteArray("R1|al") + QByteArray(22, '|') + "\r\n" << 1 << QByteArray("Alias") << QByteArray("text:al");
    QTest::newRow("accents") << head + crlf + QByteArray("\xE9\xE8\xFF\xA0\xC7|\r\n") << 1 << QByteArray("Reference")
                             << QByteArray("text:\xC3\xA9\xC3\xA8\xC3\xBF\xC2\xA0\xC3\x87");
    QTest::newRow("code page 80-9F") << head + crlf + QByteArray("\x80\x85\x8A\x92\x9C\x9F|\r\n") << 1 << QByteArray("Reference")
                                     << QByteArray("text:\xE2\x82\xAC\xE2\x80\xA6\xC5\xA0\xE2\x80\x99\xC5\x93\xC5\xB8");
    QTest::newRow("undefined bytes") << head + crlf + QByteArray("x\x81\x8D\x8F\x90\x9Dy|\r\n") << 1 << QByteArray("Reference")
                                     << QByteArray("text:x\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9Dy");
    QTest::newRow("control and zero bytes") << head + crlf + QByteArray("a\x01\x7F\tb|\r\n") << 1 << QByteArray("Reference")
                                            << QByteArray("text:a\x01\x7F\tb");
    QTest::newRow("cut at width") << head + crlf + a150 + "bc|\r\n" << 1 << QByteArray("Reference") << "text:" + a150;
    QTest::newRow("cut counts characters, not bytes") << head + crlf + euro150 + "\xE9|\r\n" << 1 << QByteArray("Reference")
                                                      << "text:" + euro150utf8;
    QTest::newRow("cut inside accents") << head + crlf + QByteArray(149, 'a') + "\xE9\xE8|\r\n" << 1 << QByteArray("Reference")
                                        << "text:" + QByteArray(149, 'a') + "\xC3\xA9";
    QTest::newRow("exactly the width") << head + crlf + a150 + "|\r\n" << 1 << QByteArray("Reference") << "text:" + a150;
    QTest::newRow("picture width") << head + crlf + QByteArray(20, '|') + QByteArray(201, 'p') + "|||\r\n" << 1 << QByteArray("Picture1")
                                   << "text:" + QByteArray(200, 'p');
    QTest::newRow("note whole") << head + crlf + QByteArray(23, '|') + QByteArray("\xE9").repeated(400) + "\r\n" << 1
                                << QByteArray("Note") << "text:" + QByteArray("\xC3\xA9").repeated(400);
    QTest::newRow("CRLF file drops LF in the note") << head + crlf + QByteArray(23, '|') + "a\nb\r\n" << 1 << QByteArray("Note")
                                                  << QByteArray("text:ab");
    QTest::newRow("empty value") << head + crlf + QByteArray("R||C\r\n") << 1 << QByteArray("Alias") << QByteArray("text:");
    QTest::newRow("missing values stored empty") << head + crlf + QByteArray("R\r\n") << 1 << QByteArray("Alias") << QByteArray("text:");
    // A line of fewer values has always put its last one into the note.
    QTest::newRow("short line's last value") << head + crlf + QByteArray("R|x\r\n") << 1 << QByteArray("Note")
                                             << QByteArray("text:x");
    QTest::newRow("separator at line end") << head + crlf + QByteArray("R|\r\n") << 1 << QByteArray("Alias") << QByteArray("text:");
    QTest::newRow("values beyond the 24th") << head + crlf + QByteArray(23, '|') + "n|x|y\r\n" << 1 << QByteArray("Note")
                                            << QByteArray("text:n");
    QTest::newRow("quantity") << head + crlf + QByteArray(19, '|') + "3||||\r\n" << 1 << QByteArray("Quantity") << QByteArray("real:3.0");
    QTest::newRow("decimal quantity") << head + crlf + QByteArray(19, '|') + "2,5||||\r\n" << 1 << QByteArray("Quantity")
                                      << QByteArray("real:2.5");
    QTest::newRow("quantity not a number") << head + crlf + QByteArray(19, '|') + "tr\xE8s||||\r\n" << 1 << QByteArray("Quantity")
                                           << QByteArray("real:0.0");
    QTest::newRow("quantity empty") << head + crlf + QByteArray("R\r\n") << 1 << QByteArray("Quantity") << QByteArray("real:0.0");
    QTest::newRow("index is the record's number") << head + crlf + QByteArray("R\r\nS\r\n") << 2 << QByteArray("IndexUn")
                                                  << QByteArray("real:2.0");
    QTest::newRow("LF lines") << head + QByteArray("\nR|\nS|\n") << 2 << QByteArray("Reference") << QByteArray("text:S");
    QTest::newRow("CR ends an LF line too") << head + QByteArray("\nR|\nS|\rT|\n") << 3 << QByteArray("Reference")
                                            << QByteArray("text:T");
    QTest::newRow("last line without its end") << head + crlf + QByteArray("R|\r\nS|") << 2 << QByteArray("Reference")
                                               << QByteArray("text:S");
    QTest::newRow("CR lines drop LF") << head + QByteArray("\rR\nS|\rT|\n") << 1 << QByteArray("Reference") << QByteArray("text:RS");
    QTest::newRow("cut after LF dropped") << head + "\r" + QByteArray(149, 'a') + "\n\nbc|\r" << 1 << QByteArray("Reference")
                                          << "text:" + QByteArray(149, 'a') + 'b';
    // The CR of the first record's end is the last byte of the first read.
    QTest::newRow("CR line end across reads") << head + crlf + QByteArray((1 << 20) - 89, 'a') + "|\r\nS|\r\n" << 2
                                              << QByteArray("Reference") << QByteArray("text:S");
    QTest::newRow("UTF-8 file") << bom + head + "\r\ncaf\xC3\xA9|\xE2\x82\xAC|\r\n" << 1 << QByteArray("Alias")
                                << QByteArray("text:\xE2\x82\xAC");
    QTest::newRow("UTF-8 cut counts UTF-16 units") << bom + head + "\r\n" + QByteArray(149, 'a') + "\xF0\x9F\x98\x80|\r\n" << 1
                                                   << QByteArray("Reference") << "text:" + QByteArray(149, 'a');
    QTest::newRow("UTF-8 file, byte not UTF-8") << bom + head + "\r\nx\xE9y|\r\n" << 1 << QByteArray("Reference")
                                                << QByteArray("text:x\xEF\xBF\xBDy");
    QTest::newRow("blank line") << head + crlf + QByteArray("R\r\n\r\nS\r\n") << 2 << QByteArray("Reference") << QByteArray("text:");
    // A file saved as UTF-8 by a spreadsheet or an editor has no mark.
    QTest::newRow("UTF-8 file without a byte-order mark") << head + crlf + "\xC3\xA9\xE2\x82\xAC\xC5\x93|x\r\n" << 1
                                                          << QByteArray("Reference") << QByteArray("text:\xC3\xA9\xE2\x82\xAC\xC5\x93");
    QTest::newRow("UTF-8 without a mark, cut at width") << head + crlf + QByteArray(149, 'a') + "\xC3\xA9\xE2\x82\xAC|\r\n" << 1
                                                       << QByteArray("Reference") << "text:" + QByteArray(149, 'a') + "\xC3\xA9";
    // Values of many reads: each keeps what its field keeps, the line goes on.
    const QByteArray longAlias = head + crlf + "R|" + QByteArray(3 << 20, 'b') + "|c|" + QByteArray(3 << 20, 'd') + "\r\nS|\r\n";
    QTest::newRow("a value of many reads keeps its width") << longAlias << 1 << QByteArray("Alias") << "text:" + QByteArray(150, 'b');
    QTest::newRow("the value after it in its place") << longAlias << 1 << QByteArray("Country") << QByteArray("text:c");
    QTest::newRow("a last value of many reads is the note") << longAlias << 1 << QByteArray("Note")
                                                           << "text:" + QByteArray(3 << 20, 'd');
    QTest::newRow("the line after it") << longAlias << 2 << QByteArray("Reference") << QByteArray("text:S");
    QTest::newRow("LF dropped over many reads") << head + "\rR|" + QByteArray(3 << 20, '\n') + "ab|c\r" << 1 << QByteArray("Alias")
                                                << QByteArray("text:ab");
    QTest::newRow("values beyond the 24th over many reads")
        << head + crlf + QByteArray(23, '|') + "n|" + QByteArray(3 << 20, 'x') + "\r\nS|\r\n" << 2 << QByteArray("Reference")
        << QByteArray("text:S");
    QTest::newRow("a note beyond its bound") << head + crlf + QByteArray(23, '|') + QByteArray(ascii::NoteChars + 10, 'n') + "\r\n"
                                             << 1 << QByteArray("Note") << "text:" + QByteArray(ascii::NoteChars, 'n');
    QTest::newRow("a UTF-8 note beyond its bound")
        << bom + head + crlf + QByteArray(23, '|') + QByteArray("\xE2\x82\xAC").repeated(ascii::NoteChars + 1) + "\r\n" << 1
        << QByteArray("Note") << "text:" + QByteArray("\xE2\x82\xAC").repeated(ascii::NoteChars);
    QTest::newRow("a quantity of many reads") << head + crlf + QByteArray(19, '|') + "7" + QByteArray(3 << 20, ' ') + "||||\r\n"
                                              << 1 << QByteArray("Quantity") << QByteArray("real:7.0");
}

void AsciiExchangeTest::importStoresTheBytesOfEachValue()
{
    QFETCH(QByteArray, file);
    QFETCH(int, record);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, stored);
    QCOMPARE(storedAfterImport(file, record, field.constData()), stored);
}

// A line of a gigabyte, most of it the note: the import stores the
// record with the note cut to its bound, in memory that does not grow with
// the line. The child has far less room than the line.
void AsciiExchangeTest::aLineOfAGigabyteIsReadInBoundedMemory()
{
    constexpr qint64 Line = qint64(1) << 30;
    constexpr qint64 Room = qint64(256) << 20;     // address space the child may add
    constexpr qint64 MostGrowth = qint64(64) << 20; // resident memory the import may add
    QTemporaryDir dir;
    const testenv::CappedRun run = testenv::runUnderMemoryCap(Room, [&] {
        MadeFile file(captionLine() + "R|", Line, 'x', "\r\n");
        bases::NewBaseFile out(dir.path(), 1);
        qint64 note = -1;
        const exchange::AsciiImport read = exchange::readAsciiFile(
            file,
            [&](const bases::StoredRecord &r) {
                note = r.texts[fields::tableIndexOf(QStringLiteral("Note"))].size();
                out.add(r);
            },
            {});
        out.finish();
        return read.records == 1 && read.cutNotes == 1 && note == ascii::NoteChars && !read.aborted;
    });
    QVERIFY2(run.passed, "the import of the line failed in the room given");
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    QVERIFY2(run.peakGrowthBytes >= 0 && run.peakGrowthBytes < MostGrowth,
             qPrintable(QStringLiteral("peak growth %1 MiB").arg(run.peakGrowthBytes >> 20)));
}

// The user presses Stop while the import goes through one huge line: in the
// pass that tells the file's encoding, or in the reading of the line. The
// import ends after at most one more read, not at the line's end.
void AsciiExchangeTest::stopEndsTheReadingInsideAHugeLine_data()
{
    QTest::addColumn<qint64>("pressedAt"); // bytes given by then, both passes counted
    constexpr qint64 Value = qint64(64) << 20;
    QTest::newRow("telling the encoding") << Value / 4;
    QTest::newRow("reading the line") << Value + Value / 4;
}

void AsciiExchangeTest::stopEndsTheReadingInsideAHugeLine()
{
    QFETCH(qint64, pressedAt);
    constexpr qint64 Value = qint64(64) << 20;
    constexpr qint64 OneRead = qint64(1) << 20;
    MadeFile file(captionLine() + "R|", Value, 'x', "|note\r\n");
    file.stopAfter = pressedAt;
    int added = 0;
    const exchange::AsciiImport read =
        exchange::readAsciiFile(file, [&](const bases::StoredRecord &) { ++added; }, [&](qint64, qint64) { return file.stopPressed(); });
    QVERIFY(read.aborted);
    QCOMPARE(added, 0);
    QVERIFY2(file.delivered <= pressedAt + 2 * OneRead,
             qPrintable(QStringLiteral("read %1 MiB after the Stop").arg((file.delivered - pressedAt) >> 20)));
}

void AsciiExchangeTest::abortOrFailureLeavesTheOldFile()
{
    OpenBase base({{{"IndexUn", 1}, {"Reference", "A"}}, {{"IndexUn", 2}, {"Reference", "B"}}});
    const QString target = base.dir.filePath(QStringLiteral("old.txt"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("what was there\r\n");
    old.close();

    const exchange::AsciiExport aborted = base.write(target, [](qint64, qint64) { return true; });
    QVERIFY(aborted.aborted);
    QCOMPARE(readAll(target), QByteArray("what was there\r\n"));
    QCOMPARE(QDir(base.dir.path()).entryList(QDir::Files).size(), 2); // the base and old.txt

    QVERIFY_THROWS_EXCEPTION(VitroError, base.write(base.dir.filePath(QStringLiteral("no/such/folder/x.txt"))));

    // A disk that fills up half-way through the export.
    {
        testenv::FileSizeLimit nearlyFull(100);
        QVERIFY(nearlyFull.ok());
        QVERIFY_THROWS_EXCEPTION(VitroError, base.write(target));
    }
    QCOMPARE(readAll(target), QByteArray("what was there\r\n"));
    QCOMPARE(QDir(base.dir.path()).entryList(QDir::Files).size(), 2);
}

// An export killed before its rename leaves its new file beside the
// user's; the next export to that name takes it away, and nothing else.
void AsciiExchangeTest::exportRemovesWhatAKilledExportLeft()
{
    OpenBase base({{{"IndexUn", 1}, {"Reference", "A"}}});
    const QString target = base.dir.filePath(QStringLiteral("Vitrorama_1.txt"));
    const QStringList users = {QStringLiteral("Vitrorama_1.txt.backup"), QStringLiteral("Vitrorama_1.txt.~old"),
                               QStringLiteral("Vitrorama_2.txt.~Ab12Cd")};
    for (const QString &name : users + QStringList{QStringLiteral("Vitrorama_1.txt.~Ab12Cd")}) {
        QFile file(base.dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left");
    }
    base.write(target);
    QStringList expected = users + QStringList{QStringLiteral("Vitrorama_1.txt")};
    expected.sort();
    QStringList found = QDir(base.dir.path()).entryList(QStringList{QStringLiteral("Vitrorama_*")}, QDir::Files);
    found.sort();
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(AsciiExchangeTest)
#include "tst_asciiexchange.moc"
