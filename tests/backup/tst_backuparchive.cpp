// The backup archive of one base: what it holds, that it is a consistent
// copy, that a failed write leaves nothing, and that the restore's reading
// refuses every archive that is not one of ours before writing anything
// outside its temporary folder.

#include "backupfixture.h"

#include "backup/backuparchive.h"
#include "backup/labelsfile.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace testenv;
using namespace backupfixture;

namespace {

// Unlike the fixture's records, each also has a fractional Quantity and a Note broken by CR LF,
// values a faithful copy must bring back unchanged.
QList<Record> records(int count, const QString &prefix = QStringLiteral("Poste"))
{
    QList<Record> out;
    for (int i = 1; i <= count; ++i)
        out << Record{{QStringLiteral("IndexUn"), i},
                      {QStringLiteral("Reference"), QStringLiteral("%1 %2").arg(prefix).arg(i)},
                      {QStringLiteral("Quantity"), 2.5},
                      {QStringLiteral("Note"), QStringLiteral("ligne 1\r\nligne 2")}};
    return out;
}

// A base file of base n holding the records.
QString makeBase(const QString &folder, int n, const QList<Record> &content, const QString &name = QString())
{
    // A given name only renames the file: the table inside always takes base n's name.
    const QString path = QDir(folder).filePath(name.isEmpty() ? basestore::baseFileName(n) : name);
    QString error;
    // A base that cannot be made stops the whole test run.
    if (!basestore::createBaseFile(path, basestore::tableName(n), &error))
        qFatal("%s", qPrintable(error));
    insertRecords(path, n, content);
    return path;
}

// Seven labels records, record n naming "Base n" with 24 captions "Champ n"; the restore test
// reads record 3 back.
QByteArray labelsWithNames()
{
    QByteArray file;
    for (int n = 1; n <= 7; ++n)
        file += backup::labelsRecord(QStringLiteral("Base %1").arg(n), QStringList(24, QStringLiteral("Champ %1").arg(n)));
    return file;
}

} // namespace

class BackupArchiveTest : public QObject
{
    Q_OBJECT
private slots:
    void archiveHoldsCommittedBaseAndLabels();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void restoreReadsGoodArchive();
    void restoreRefusesForeignArchives_data();
    void restoreRefusesForeignArchives();
};

void BackupArchiveTest::archiveHoldsCommittedBaseAndLabels()
{
    QTemporaryDir dir;
    const QString base = makeBase(dir.path(), 2, records(3));
    // Another connection is in the middle of a change: the archive holds
    // the base as committed, not a half-written file.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(base);
        QVERIFY(db.open());
        // The row added next stays uncommitted while the archive is written.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO COLLECT2 (IndexUn, Reference) VALUES (99, 'pas encore')")));

        const QString archive = dir.filePath(QStringLiteral("Vitrorama_AutoSave2.zip"));
        const QStringList before = listing(dir.path());
        backup::writeBaseArchive(base, 2, labelsWithNames(), archive);
        // Both listings are taken with the writer's transaction open, so whatever it keeps in the
        // folder is in both; the write may add only the archive.
        QCOMPARE(listing(dir.path()), QStringList(before) << QStringLiteral("Vitrorama_AutoSave2.zip"));
        db.rollback();
        db.close();

        const auto content = entries(archive);
        // Exactly two entries, the base under its upper-case file name first and the labels file
        // second.
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].first, QStringLiteral("COLLECT2.DB"));
        QCOMPARE(content[1].first, QStringLiteral("Labels_1-6.txt"));
        QCOMPARE(content[1].second, labelsWithNames());
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        writeFile(copy, content[0].second);
        backup::checkCollectionBase(copy, 2);
        QCOMPARE(readRecords(copy, 2), readRecords(base, 2));
        // Three records: the uncommitted row 99 is not in the copy.
        QCOMPARE(readRecords(copy, 2).size(), 3);

        // Collectors open their backups with whatever zip tool they have.
        // The strongest level ("Defl:X") costs three times the time of the
        // normal one for no smaller archive.
        for (const QString &option : {QStringLiteral("-tqq"), QStringLiteral("-v")}) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {option, archive});
            QVERIFY2(unzip.waitForFinished(30000), "unzip did not run");
            const QString output = QString::fromUtf8(unzip.readAllStandardOutput());
            QVERIFY2(unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0, qPrintable(output));
            // Only the verbose listing names each entry's method; both entries must show the
            // normal deflation level.
            if (option == QLatin1String("-v"))
                QCOMPARE(output.count(QStringLiteral("Defl:N")), 2);
        }
    }
    // Removed only after the block, once the connection's handle is gone; Qt warns if a connection
    // still in use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

void BackupArchiveTest::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("base file missing") << "missing";
    QTest::newRow("base file not a base") << "text";
    QTest::newRow("archive folder missing") << "folder";
}

void BackupArchiveTest::failedWriteLeavesNothing()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("COLLECT1.DB"));
    QString archive = dir.filePath(QStringLiteral("out.zip"));
    // 28 bytes repeated 200 times: a 5600-byte file that is not a base.
    if (kind == QLatin1String("text"))
        writeFile(base, QByteArray("not a base at all, only text").repeated(200));
    if (kind == QLatin1String("folder")) {
        base = makeBase(dir.path(), 1, records(2));
        // A sound base, but the archive's folder does not exist.
        archive = dir.filePath(QStringLiteral("none/out.zip"));
    }
    const QStringList before = listing(dir.path());
    QVERIFY_THROWS_EXCEPTION(VitroError, backup::writeBaseArchive(base, 1, labelsWithNames(), archive));
    // The failed write must leave no partial archive or temporary file behind.
    QCOMPARE(listing(dir.path()), before);
}

void BackupArchiveTest::restoreReadsGoodArchive()
{
    QTemporaryDir dir;
    const QString base = makeBase(dir.path(), 3, records(5), QStringLiteral("source.db"));
    const QString archive = dir.filePath(QStringLiteral("foreign.zip"));
    // Made by another zip program, with the entry names in lower case.
    makeZip(archive, {{QStringLiteral("collect3.db"), readFile(base)}, {QStringLiteral("Labels_1-6.txt"), labelsWithNames()}});
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    {
        // Kept in a block: the test expects the temporary folder to be gone from work once the
        // source is destroyed.
        const backup::RestoreSource source = backup::readRestoreArchive(archive, 3, work);
        QVERIFY(source.folder->path().startsWith(work));
        QCOMPARE(readRecords(source.baseFile, 3), readRecords(base, 3));
        QVERIFY(source.labels);
        QCOMPARE(source.labels->name, QStringLiteral("Base 3"));
        QCOMPARE(source.labels->captions, QStringList(24, QStringLiteral("Champ 3")));
    }
    QCOMPARE(listing(work), QStringList());

    // A labels file too short for record 3 gives the base without captions.
    makeZip(archive, {{QStringLiteral("COLLECT3.DB"), readFile(base)},
                      {QStringLiteral("Labels_1-6.txt"), labelsWithNames().left(2 * 416 + 100)}});
    const backup::RestoreSource shortLabels = backup::readRestoreArchive(archive, 3, work);
    // A short labels file is not a refusal: only the captions are missing.
    QVERIFY(!shortLabels.labels);
    QCOMPARE(readRecords(shortLabels.baseFile, 3).size(), 5);
}

void BackupArchiveTest::restoreRefusesForeignArchives_data()
{
    QTest::addColumn<QString>("kind");
    // Twelve kinds; "missing" has no branch below, so no archive is ever written for it.
    for (const char *kind : {"missing", "empty file", "truncated", "bad checksum", "no labels file", "dot-dot base",
                             "extra dot-dot entry", "other base's entry", "text as base", "base without its table",
                             "base missing a field", "damaged base"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void BackupArchiveTest::restoreRefusesForeignArchives()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    // 300 records make a base of several pages, as the damaged case needs, and put "Poste 150" in
    // it.
    const QString good = makeBase(sources, 1, records(300));
    const QByteArray base = readFile(good);
    const QByteArray labels = labelsWithNames();
    const QString archive = dir.filePath(QStringLiteral("Vitrorama_AutoSave1.zip"));
    const QPair<QString, QByteArray> labelsEntry{QStringLiteral("Labels_1-6.txt"), labels};

    if (kind == QLatin1String("empty file")) {
        writeFile(archive, QByteArray());
    } else if (kind == QLatin1String("truncated")) {
        backup::writeBaseArchive(good, 1, labels, archive);
        writeFile(archive, readFile(archive).left(int(QFileInfo(archive).size() / 2)));
    } else if (kind == QLatin1String("bad checksum")) {
        // Stored, not deflated, so the record's text stands in the archive's bytes; one changed
        // letter keeps the zip's layout but no longer matches the entry's checksum.
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), base}, labelsEntry}, true);
        QByteArray bytes = readFile(archive);
        const int at = bytes.indexOf("Poste 150");
        QVERIFY(at > 0);
        bytes[at] = 'p';
        writeFile(archive, bytes);
    } else if (kind == QLatin1String("no labels file")) {
        // Unlike a short labels file, a missing one refuses the archive.
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), base}});
    } else if (kind == QLatin1String("dot-dot base")) {
        makeZip(archive, {{QStringLiteral("../COLLECT1.DB"), base}, labelsEntry});
    } else if (kind == QLatin1String("extra dot-dot entry")) {
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), base}, labelsEntry, {QStringLiteral("../x"), "x"}});
    } else if (kind == QLatin1String("other base's entry")) {
        makeZip(archive, {{QStringLiteral("COLLECT2.DB"), readFile(makeBase(sources, 2, records(3)))}, labelsEntry});
    } else if (kind == QLatin1String("text as base")) {
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), "IndexUn|Reference\n1|Ducretet\n"}, labelsEntry});
    } else if (kind == QLatin1String("base without its table")) {
        // A sound base, but of base 2, renamed.
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), readFile(makeBase(sources, 2, records(3)))}, labelsEntry});
    } else if (kind == QLatin1String("base missing a field")) {
        const QString other = QDir(sources).filePath(QStringLiteral("narrow.db"));
        // A table of the right name with only two of its columns.
        QVERIFY(execOnFile(other, QStringLiteral("CREATE TABLE COLLECT1 (IndexUn REAL, Reference TEXT)")));
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), readFile(other)}, labelsEntry});
    } else if (kind == QLatin1String("damaged base")) {
        // The header of the table's first page overwritten.
        QByteArray damaged = base;
        QVERIFY(damaged.size() > 3 * 4096);
        // Eight bytes from offset 4096, the start of the file's second 4096-byte page, are
        // overwritten.
        damaged.replace(4096, 8, QByteArray(8, '\x55'));
        makeZip(archive, {{QStringLiteral("COLLECT1.DB"), damaged}, labelsEntry});
    }

    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QStringList before = listing(dir.path());
    // Kept to check that reading leaves the archive unchanged.
    const QByteArray archiveBytes = readFile(archive);
    try {
        backup::readRestoreArchive(archive, 1, work);
        QFAIL("the archive was taken");
    } catch (const VitroError &e) {
        // The refusal must carry a message to show.
        QVERIFY(!e.message().isEmpty());
    }
    // Nothing is left in work, nothing is added beside the archive, and the archive is untouched.
    QCOMPARE(listing(work), QStringList());
    QCOMPARE(listing(dir.path()), before);
    QCOMPARE(readFile(archive), archiveBytes);
    // The "../x" entry, written from work, would land here.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(BackupArchiveTest)
#include "tst_backuparchive.moc"
