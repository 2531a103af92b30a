// The restore of the open base from its automatic archive: a good archive
// puts back the base, its captions and its name; an archive that is
// missing, damaged or not one of ours leaves the open base as it was.

#include "backupfixture.h"
#include "testenv.h"

#include "backup/backupcommands.h"
#include "backup/labelsfile.h"
#include "platform/ziparchive.h"
#include "bases/datamodule.h"
#include "shell/appstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace testenv;
using namespace backupfixture;

namespace {

// Base 3 open, saved in its automatic archive under the name "Lampes rares"
// and the caption "Modèle" for its first field, then changed: one more
// record, another name and another caption, for bases 3 and 1.
struct Restorable : Session {
    explicit Restorable(const QString &language = QStringLiteral("F"))
    {
        setLanguage(language);
        insert(3, records(4, QStringLiteral("Ancien")));
        setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes rares"));
        setString(QStringLiteral("3L01"), QStringLiteral("Modèle"));
        setDword(QStringLiteral("LastUsed"), 3);
        start();
        backup::backUpAllBases(install.databaseFolder());
        archive = install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave3.zip");
        insert(3, {Record{{QStringLiteral("IndexUn"), 5}, {QStringLiteral("Reference"), QStringLiteral("Nouveau")}}});
        setString(QStringLiteral("NameBase3"), QStringLiteral("Nom changé"));
        setString(QStringLiteral("3L01"), QStringLiteral("Autre"));
        setString(QStringLiteral("NameBase1"), QStringLiteral("Postes revus"));
        click(form(), "BitBtn34");
        click(form(), "BitBtn35");
        form().setActivePage(QStringLiteral("_Gestion"));
        prompter.clear();
    }
    QString archive;
};

QString warningFr(const QString &name)
{
    return QStringLiteral("ATTENTION !!! La base de données \"%1\" va être détruite\npour être remplacée par la sauvegarde "
                          "plus ancienne.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES.")
        .arg(name);
}

QStringList references(const QString &baseFile, int n)
{
    QStringList out;
    for (const Record &r : readRecords(baseFile, n))
        out << r.value(QStringLiteral("Reference")).toString();
    return out;
}

} // namespace

class RestoreTest : public QObject
{
    Q_OBJECT
private slots:
    void goodArchivePutsBaseCaptionsAndNameBack();
    void closingBoxSaysWhereTheOldBaseWent_data();
    void closingBoxSaysWhereTheOldBaseWent();
    void abortAtWarningChangesNothing();
    void badArchiveLeavesBaseOpenAndUnchanged_data();
    void badArchiveLeavesBaseOpenAndUnchanged();
    void shortLabelsKeepCurrentCaptions();
    void archivedBaseComesOutWhole_data();
    void archivedBaseComesOutWhole();
    void craftedBaseIsNeverInstalledAsIs_data();
    void craftedBaseIsNeverInstalledAsIs();
    void baseLargerThanItsPagesIsRefusedBeforeItIsInflated_data();
    void baseLargerThanItsPagesIsRefusedBeforeItIsInflated();
    void baseWithoutRoomOnTheDiskIsRefused();
    void diskFillingDuringTheRestoreLeavesTheBase_data();
    void diskFillingDuringTheRestoreLeavesTheBase();
};

void RestoreTest::goodArchivePutsBaseCaptionsAndNameBack()
{
    Restorable s;
    QCOMPARE(::app().base().mainList().rowCount(), 5);
    const QByteArray before = readFile(s.install.baseFile(3));
    // The name box as the user left it, not yet saved.
    s.form().ctl<QLineEdit>(QStringLiteral("Edit54"))->setText(QStringLiteral("tapé à l'instant"));
    ::app().base().mainList().setCurrentRow(3);
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.questions, QStringList{warningFr(QStringLiteral("tapé à l'instant"))});
    QCOMPARE(s.prompter.errors, QStringList());
    const QDir trash(s.install.root() + QStringLiteral("/xdg-data/Trash/files"));
    const QStringList trashed = trash.entryList({QStringLiteral("COLLECT3.DB.*.bak")}, QDir::Files);
    QCOMPARE(trashed.size(), 1);
    QCOMPARE(s.prompter.messages,
             QStringList{QStringLiteral("Restauration de la sauvegarde\n\n\"%1\" \n\ncorrectement effectuée."
                                        "\n\nL'ancienne base est dans la corbeille :\n%2")
                             .arg(s.archive, trashed.first())});
    QCOMPARE(references(s.install.baseFile(3), 3),
             (QStringList{QStringLiteral("Ancien 1"), QStringLiteral("Ancien 2"), QStringLiteral("Ancien 3"), QStringLiteral("Ancien 4")}));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Lampes rares"));
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Modèle"));
    // Only base 3's values are written.
    QCOMPARE(s.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes revus"));

    QVERIFY(::app().base().table().isOpen());
    QCOMPARE(::app().base().mainList().rowCount(), 4);
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Lampes rares"));
    QCOMPARE(s.form().ctl<QLineEdit>(QStringLiteral("Edit54"))->text(), QStringLiteral("Lampes rares"));
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Modèle"));
    QCOMPARE(s.form().activePageName(), QStringLiteral("_Fiche"));
    // Shown from its first record.
    QCOMPARE(::app().base().mainList().currentRow(), 0);
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Ancien 1"));
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(s.form().ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 3);
    // The replaced base went whole to the trash, under its dated name; the
    // folder holds no leftover.
    QCOMPARE(readFile(trash.filePath(trashed.first())), before);
    QStringList expected;
    for (int n = 1; n <= 7; ++n)
        expected << QStringLiteral("COLLECT%1.DB").arg(n) << QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
    // The running program's lock.
    expected << QStringLiteral("Vitrorama.lock");
    expected.sort();
    QCOMPARE(listing(s.install.databaseFolder()), expected);
}

void RestoreTest::closingBoxSaysWhereTheOldBaseWent_data()
{
    QTest::addColumn<bool>("trash");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("where");
    QTest::newRow("kept beside the bases") << false << "F" << "L'ancienne base est gardée dans le dossier des bases :";
    QTest::newRow("kept beside the bases, English") << false << "E" << "The old database is kept in the database folder:";
    QTest::newRow("in the trash, English") << true << "E" << "The old database is in the trash:";
}

void RestoreTest::closingBoxSaysWhereTheOldBaseWent()
{
    // The box ends with where the old base went, then its file's name on a
    // line of its own; the file is there under that name.
    QFETCH(bool, trash);
    QFETCH(QString, language);
    QFETCH(QString, where);
    Restorable s(language);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString trashFiles = QString::fromLocal8Bit(dataHome) + QStringLiteral("/Trash/files");
    if (!trash)
        qputenv("XDG_DATA_HOME", (s.install.root() + QStringLiteral("/missing/data")).toLocal8Bit());
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(s.prompter.messages.size(), 1);
    const QStringList there =
        QDir(trash ? trashFiles : s.install.databaseFolder()).entryList({QStringLiteral("COLLECT3.DB.*.bak")}, QDir::Files);
    QCOMPARE(there.size(), 1);
    const QStringList lines = s.prompter.messages[0].split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 4 && lines[lines.size() - 3].isEmpty(), qPrintable(s.prompter.messages[0]));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{where, there[0]}));
}

void RestoreTest::abortAtWarningChangesNothing()
{
    Restorable s(QStringLiteral("E"));
    const QByteArray before = readFile(s.install.baseFile(3));
    click(s.form(), "BitBtn19");
    QCOMPARE(s.prompter.questions,
             QStringList{QStringLiteral("WARNING !!! The database \"Nom changé\" will be destroyed\nto be replaced by the "
                                        "backup which is older.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST.")});
    QCOMPARE(s.prompter.beeps, 1);
    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QVERIFY(::app().base().table().isOpen());
    QCOMPARE(::app().base().mainList().rowCount(), 5);
    QCOMPARE(s.form().activePageName(), QStringLiteral("_Gestion"));
}

void RestoreTest::badArchiveLeavesBaseOpenAndUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"missing", "truncated", "no labels file", "dot-dot entry", "other base's entry", "not a base"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void RestoreTest::badArchiveLeavesBaseOpenAndUnchanged()
{
    QFETCH(QString, kind);
    Restorable s;
    const auto good = entries(s.archive);
    const QPair<QString, QByteArray> labels = good[1];
    if (kind == QLatin1String("missing"))
        QFile::remove(s.archive);
    else if (kind == QLatin1String("truncated"))
        writeFile(s.archive, readFile(s.archive).left(int(QFileInfo(s.archive).size()) - 40));
    else if (kind == QLatin1String("no labels file"))
        makeZip(s.archive, {good[0]});
    else if (kind == QLatin1String("dot-dot entry"))
        makeZip(s.archive, {{QStringLiteral("../COLLECT3.DB"), good[0].second}, labels});
    else if (kind == QLatin1String("other base's entry"))
        makeZip(s.archive, {entries(s.install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave2.zip"))[0], labels});
    else if (kind == QLatin1String("not a base"))
        makeZip(s.archive, {{QStringLiteral("COLLECT3.DB"), "IndexUn|Reference\n1|Ducretet\n"}, labels});

    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList folder = listing(s.install.databaseFolder());
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY2(s.prompter.errors[0].startsWith(QStringLiteral("Il y a eu un problème durant la restauration de la "
                                                            "sauvegarde\n\n\"%1.\n\n").arg(s.archive)),
             qPrintable(s.prompter.errors[0]));
    // The archive library's reason, in the user's language when it is a
    // common one.
    if (kind == QLatin1String("missing"))
        QVERIFY2(s.prompter.errors[0].endsWith(s.archive + QStringLiteral(": fichier ou dossier introuvable")),
                 qPrintable(s.prompter.errors[0]));
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(listing(s.install.databaseFolder()), folder);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Nom changé"));
    QVERIFY(::app().base().table().isOpen());
    QCOMPARE(::app().base().mainList().rowCount(), 5);
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Nom changé"));
}

void RestoreTest::shortLabelsKeepCurrentCaptions()
{
    Restorable s;
    const auto good = entries(s.archive);
    makeZip(s.archive, {good[0], {good[1].first, good[1].second.left(3 * 416 - 1)}});
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");
    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(::app().base().mainList().rowCount(), 4);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Nom changé"));
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Autre"));
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Nom changé"));
}

namespace {

// The archived base changed by statements run on a copy of it, one a line,
// through one connection (a pragma holds for the lines after it).
QByteArray alteredBase(const QByteArray &base, const QString &sql)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crafted.db"));
    writeFile(file, base);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        qWarning("cannot open %s", qPrintable(file));
    for (const QString &statement : sql.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("statement refused: %s (%s)", qPrintable(statement), sqlite3_errmsg(db));
    sqlite3_close(db);
    return readFile(file);
}

// The first line of SQLite's full check of a file, "ok" when sound.
QString integrity(const QString &baseFile)
{
    QString first;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(baseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return first;
}

// The Reference of the record with this IndexUn, looked up through the
// base's index as the program's own statements do.
QString referenceAt(const QString &baseFile, int n, int indexUn)
{
    const QString connection = QStringLiteral("lookup");
    QString reference;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(baseFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Reference FROM COLLECT%1 WHERE IndexUn = ?").arg(n));
            q.addBindValue(indexUn);
            if (q.exec() && q.next())
                reference = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return reference;
}

// Sets the uncompressed size that an archive states for one entry, in its
// local header and in its central directory.
void stateSize(const QString &archive, const QString &entry, quint32 size)
{
    QByteArray zip = readFile(archive);
    const QByteArray name = entry.toUtf8();
    auto put = [&zip](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (int at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        if (zip.mid(at + 30, name.size()) == name)
            put(at + 22, size);
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        if (zip.mid(at + 46, name.size()) == name)
            put(at + 24, size);
    writeFile(archive, zip);
}

// Writes a zip archive of files with python's zipfile at the strongest
// level, as "zip -9" does: each file read from disk under its entry name,
// so a sparse file of any size costs neither memory nor disk.
void zipFiles(const QString &archive, const QList<QPair<QString, QString>> &files)
{
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import sys, zipfile\n"
                                         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
                                         "    for i in range(2, len(sys.argv), 2):\n"
                                         "        z.write(sys.argv[i + 1], sys.argv[i])\n"),
                          archive};
    for (const auto &[name, path] : files)
        arguments << name << path;
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qFatal("python3 zipfile failed: %s", python.readAllStandardError().constData());
}

// The pages an SQLite file's header counts as free.
quint32 freePages(const QString &baseFile)
{
    const QByteArray head = readFile(baseFile).left(40);
    return head.size() < 40 ? 0xFFFFFFFF
                            : (quint32(quint8(head[36])) << 24) | (quint32(quint8(head[37])) << 16)
                                  | (quint32(quint8(head[38])) << 8) | quint32(quint8(head[39]));
}

QStringList schemaTypes(const QString &baseFile)
{
    QStringList out;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
    db.setDatabaseName(baseFile);
    if (db.open()) {
        QSqlQuery q(QStringLiteral("SELECT type || ' ' || name FROM sqlite_schema ORDER BY 1"), db);
        while (q.next())
            out << q.value(0).toString();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    return out;
}

} // namespace

void RestoreTest::archivedBaseComesOutWhole_data()
{
    // What the archive's base is like, and whether it can come out as it
    // was archived or only its rows can, into a fresh base.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("asArchived");
    QTest::newRow("the program's own base") << "" << true;
    // The quick check does not read an index against its table: this one
    // claims to order IndexUn but holds the References.
    QTest::newRow("an index that does not match its rows")
        << "PRAGMA writable_schema = ON\n"
           "DROP INDEX COLLECT3_IndexUn\n"
           "CREATE INDEX \"COLLECT3_IndexUn\" ON \"COLLECT3\" (\"Reference\")\n"
           "UPDATE sqlite_schema SET sql = 'CREATE INDEX \"COLLECT3_IndexUn\" ON \"COLLECT3\" (\"IndexUn\")' "
           "WHERE name = 'COLLECT3_IndexUn'"
        << false;
    QTest::newRow("write-ahead journal") << "PRAGMA journal_mode = WAL" << false;
    // Pages freed by deleted records stay in the file, empty: the rows
    // alone come out, in a base no larger than they need.
    QTest::newRow("free pages of deleted records")
        << "WITH RECURSIVE k(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM k WHERE i < 2000) "
           "INSERT INTO COLLECT3 (IndexUn, Reference, Note) SELECT i, 'r', hex(randomblob(500)) FROM k\n"
           "DELETE FROM COLLECT3 WHERE IndexUn >= 5"
        << false;
}

void RestoreTest::archivedBaseComesOutWhole()
{
    QFETCH(QString, sql);
    QFETCH(bool, asArchived);
    Restorable s;
    const auto good = entries(s.archive);
    const QByteArray archived = sql.isEmpty() ? good[0].second : alteredBase(good[0].second, sql);
    makeZip(s.archive, {{good[0].first, archived}, good[1]});
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(::app().base().mainList().rowCount(), 4);
    const QString installed = s.install.baseFile(3);
    ::app().base().closeBaseDatasets();
    if (asArchived)
        QCOMPARE(readFile(installed), archived);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("archived.db")), good[0].second);
    QCOMPARE(rawRows(installed, 3), rawRows(dir.filePath(QStringLiteral("archived.db")), 3));
    QCOMPARE(integrity(installed), QStringLiteral("ok"));
    QCOMPARE(freePages(installed), 0u);
    QCOMPARE(referenceAt(installed, 3, 2), QStringLiteral("Ancien 2"));
    // A rollback journal, as every base of the folder has.
    QCOMPARE(int(readFile(installed).at(18)), 1);
    QCOMPARE(schemaTypes(installed), (QStringList{QStringLiteral("index COLLECT3_IndexUn"), QStringLiteral("table COLLECT3")}));
}

void RestoreTest::craftedBaseIsNeverInstalledAsIs_data()
{
    // What an archive's base may carry besides its rows, and whether the
    // restore goes on with the rows alone or refuses it (with the reason).
    QTest::addColumn<QString>("sql");
    QTest::addColumn<quint32>("statedSize");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("trigger emptying the table on any edit")
        << "CREATE TRIGGER wipe AFTER UPDATE ON COLLECT3 BEGIN DELETE FROM COLLECT3; END" << 0u << "";
    QTest::newRow("another table, a view and an index")
        << "CREATE TABLE spy (x)\nCREATE VIEW peek AS SELECT * FROM COLLECT3\nCREATE INDEX byref ON COLLECT3 (Reference)"
        << 0u << "";
    QTest::newRow("the table is a view")
        << "ALTER TABLE COLLECT3 RENAME TO hidden\nCREATE VIEW COLLECT3 AS SELECT * FROM hidden" << 0u
        << "COLLECT3 is no plain table";
    QTest::newRow("4 GB stated for a few kilobytes") << "" << 0xF0000000u << "3840 Mo";
}

void RestoreTest::craftedBaseIsNeverInstalledAsIs()
{
    QFETCH(QString, sql);
    QFETCH(quint32, statedSize);
    QFETCH(QString, refusal);
    Restorable s;
    const auto good = entries(s.archive);
    makeZip(s.archive, {{good[0].first, sql.isEmpty() ? good[0].second : alteredBase(good[0].second, sql)}, good[1]});
    if (statedSize)
        stateSize(s.archive, good[0].first, statedSize);
    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList folder = listing(s.install.databaseFolder());
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    if (!refusal.isEmpty()) {
        QCOMPARE(s.prompter.messages, QStringList());
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY2(s.prompter.errors[0].contains(refusal), qPrintable(s.prompter.errors[0]));
        QCOMPARE(readFile(s.install.baseFile(3)), before);
        QCOMPARE(listing(s.install.databaseFolder()), folder);
        QCOMPARE(::app().base().mainList().rowCount(), 5);
        return;
    }
    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(s.prompter.messages.size(), 1);
    // Only the table and the program's own index came over, with every row.
    QCOMPARE(schemaTypes(s.install.baseFile(3)),
             (QStringList{QStringLiteral("index COLLECT3_IndexUn"), QStringLiteral("table COLLECT3")}));
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("archived.db")), good[0].second);
    const QList<RawRow> archived = rawRows(dir.filePath(QStringLiteral("archived.db")), 3);
    QCOMPARE(archived.size(), 4);
    QCOMPARE(rawRows(s.install.baseFile(3), 3), archived);
    // An edit of a record leaves every other one in place.
    ::app().base().closeBaseDatasets();
    QVERIFY(execOnFile(s.install.baseFile(3), QStringLiteral("UPDATE COLLECT3 SET Alias = 'x' WHERE IndexUn = 1")));
    QCOMPARE(references(s.install.baseFile(3), 3).size(), 4);
}

void RestoreTest::baseLargerThanItsPagesIsRefusedBeforeItIsInflated_data()
{
    // Bytes past the pages its header counts, as "truncate -s" leaves after
    // a base: zeros that deflate packs a thousand to one, so that neither
    // the archive's ratio nor the disk's room gives them away. The rule is
    // exact, not a proportion: a byte too many is refused as a gigabyte is,
    // so a few megabytes show the case without filling the disk.
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<QString>("pagesFill");
    QTest::newRow("one byte") << qint64(1) << "12 Ko";
    QTest::newRow("one page") << qint64(4096) << "12 Ko";
    QTest::newRow("64 MB of zeros") << qint64(64) * 1024 * 1024 << "12 Ko";
}

void RestoreTest::baseLargerThanItsPagesIsRefusedBeforeItIsInflated()
{
    QFETCH(qint64, padding);
    QFETCH(QString, pagesFill);
    Restorable s;
    const auto good = entries(s.archive);
    QTemporaryDir dir;
    const QString padded = dir.filePath(QStringLiteral("padded.db"));
    const QString labels = dir.filePath(QStringLiteral("labels"));
    writeFile(padded, good[0].second);
    writeFile(labels, good[1].second);
    QVERIFY(QFile::resize(padded, good[0].second.size() + padding));
    zipFiles(s.archive, {{good[0].first, padded}, {good[1].first, labels}});
    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList folder = listing(s.install.databaseFolder());
    s.prompter.answers << true;
    {
        // No file may grow past the archived base: inflating the padding
        // would meet this limit.
        FileSizeLimit nothingInflated(good[0].second.size() + 1024);
        QVERIFY(nothingInflated.ok());
        click(s.form(), "BitBtn19");
    }

    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY2(s.prompter.errors[0].contains(QStringLiteral("alors que ses pages n'en occupent que %1 : l'archive est "
                                                          "endommagée. La base n'a pas été modifiée.")
                                               .arg(pagesFill)),
             qPrintable(s.prompter.errors[0]));
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(listing(s.install.databaseFolder()), folder);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QVERIFY(::app().base().table().isOpen());
    QCOMPARE(::app().base().mainList().rowCount(), 5);
}

void RestoreTest::baseWithoutRoomOnTheDiskIsRefused()
{
    Restorable s;
    const QString folder = s.install.databaseFolder();
    const qint64 baseSize = ziparchive::Reader(s.archive).size(0);
    SmallDisk disk(folder, 8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("no right to mount a small file system here");
    // Room for the base once, not for the copy the restore makes of it.
    writeFile(folder + QStringLiteral("other files"), QByteArray(int(disk.bytesFree() - baseSize * 3 / 2), 'x'));
    QVERIFY(disk.bytesFree() < 2 * baseSize);
    QVERIFY(disk.bytesFree() > baseSize);
    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList listed = listing(folder);
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY2(s.prompter.errors[0].contains(QLatin1String("Place insuffisante sur le disque")), qPrintable(s.prompter.errors[0]));
    QVERIFY2(s.prompter.errors[0].contains(QStringLiteral("La base n'a pas été modifiée.")), qPrintable(s.prompter.errors[0]));
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(listing(folder), listed);
}

void RestoreTest::diskFillingDuringTheRestoreLeavesTheBase_data()
{
    // Where the disk fills while the archived base's rows go into a fresh
    // base: at the fresh base's own first pages, or among its rows.
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("atFirstPages");
    QTest::addColumn<QString>("diskFull");
    QTest::addColumn<QString>("unchanged");
    const char *fr = "Le disque est plein : la sauvegarde n'a pas été restaurée.";
    const char *en = "The disk is full: the backup was not restored.";
    QTest::newRow("first pages") << "F" << true << fr << "La base n'a pas été modifiée.";
    QTest::newRow("among the rows") << "F" << false << fr << "La base n'a pas été modifiée.";
    QTest::newRow("among the rows, English") << "E" << false << en << "The database has not been changed.";
}

void RestoreTest::diskFillingDuringTheRestoreLeavesTheBase()
{
    // The room check passes, yet the disk fills while the restore writes:
    // the archived base has no index on IndexUn, so the fresh base its rows
    // go into (which has one) is larger than the archived file the check
    // counted.
    QFETCH(QString, language);
    QFETCH(bool, atFirstPages);
    QFETCH(QString, diskFull);
    QFETCH(QString, unchanged);
    Restorable s(language);
    const auto good = entries(s.archive);
    const QByteArray bare = alteredBase(good[0].second, QStringLiteral(
        "DROP INDEX COLLECT3_IndexUn\n"
        "WITH RECURSIVE k(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM k WHERE i < 30000) "
        "INSERT INTO COLLECT3 (IndexUn, Reference) SELECT i, 'r' FROM k\n"
        "VACUUM"));
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("bare.db")), bare);
        QCOMPARE(schemaTypes(dir.filePath(QStringLiteral("bare.db"))), QStringList{QStringLiteral("table COLLECT3")});
    }
    makeZip(s.archive, {{good[0].first, bare}, good[1]});
    const QString folder = s.install.databaseFolder();
    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList listed = listing(folder);
    s.prompter.answers << true;
    {
        // The base taken out of the archive fits; the fresh base does not
        // get past its first page, or past the archived base's size.
        FullDisk full(qint64(1) << 40, atFirstPages ? 4096 : bare.size());
        QVERIFY(full.ok());
        click(s.form(), "BitBtn19");
        QVERIFY(full.refusedEngineWrites() > 0);
    }

    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    const QString error = s.prompter.errors[0];
    QVERIFY2(error.contains(diskFull + QLatin1Char(' ') + unchanged + QLatin1Char('\n')), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("endommag")) && !error.contains(QLatin1String("damaged"))
                 && !error.contains(QLatin1String("pas une base")) && !error.contains(QLatin1String("not a Vitrorama base")),
             qPrintable(error));
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(listing(folder), listed);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QVERIFY(::app().base().table().isOpen());
    QCOMPARE(::app().base().mainList().rowCount(), 5);
    QCOMPARE(references(s.install.baseFile(3), 3).size(), 5);
}

QTEST_MAIN(RestoreTest)
#include "tst_restore.moc"
