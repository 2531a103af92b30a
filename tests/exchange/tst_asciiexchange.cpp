// A base written into the pipe-delimited text file and read back, without a
// window.

#include "coreenv.h"

#include "bases/fields.h"
#include "exchange/asciiexchange.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        buffer, [&](const CollectionRecord &rec) { records << rec; }, {});
    if (result)
        *result = r;
    return records;
}

} // namespace

class AsciiExchangeTest : public QObject
{
    Q_OBJECT
private slots:
    void exportIsByteExact();
    void exportWritesOddStoredValuesAsBefore();
    void exportThenImportGivesTheRecordsBack();
    void longCaptionsAreCutToTheirFieldWidth();
    void abortOrFailureLeavesTheOldFile();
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
// the export has always written.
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
    // Two of the broken texts, the binary value and four other values
    // could not be written as stored.
    QCOMPARE(result.changedValues, 10);

    // In the collector's order: no reference, the empty one, then "Ecole"
    // and "ECOLE" (equal, so by row) before "école".
    const char records[] =
        "|||||||||\xE9" "abc|abcdefghijklmnopqrstuvwxyz0123456789\xE9||||||||?|abc||||\r\n"
        "||||||||||||||||||||C:\\photos\\x.jpg|||\r\n"
        "Ecole||||||l1 l2 l3 l4 |||||||||||||0||||\r\n"
        "ECOLE|||||A?B?|||||||||?|?|???|||1e+20||||\r\n"
        "\xE9" "cole|\xE9\x80\x9C??\xFF\x81?\xA6|a\xA6" "b\xA6" "c|||||||||||||||||2.5||||n1 \nn2 n3\nn4\xA6\r\n"
        "edison|||||||A\xE9\xA6 ||||||a\x00" "b||||||-0.333333333333333||||\r\n"
        "\x9Cuvre|\t tab, trailing blank ||||||||||||||||||1||||\r\n"
        "Z\xE8" "bre|||||||||||||||||||7||||\n \r\n";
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

QTEST_GUILESS_MAIN(AsciiExchangeTest)
#include "tst_asciiexchange.moc"
