// The automatic backup of every base when the program closes, and the
// manual backup of the open base.

#include "backupfixture.h"
#include "testenv.h"

#include "backup/archivestamp.h"
#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "backup/labelsfile.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "shell/ui/questionform.h"
#include "shell/appstate.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <sqlite3.h>
#include <thread>

using namespace testenv;
using namespace backupfixture;

namespace {

// Helpers and Qt test slots that check the backup run for every base (at window close or by
// `backup::backUpAllBases`) and the manual backup of the open base to a chosen zip file. Each test
// builds a temporary install, changes bases, archives or free disk space, runs a backup, and then
// checks the folder listing, archive contents and file identities, and what the scripted prompter
// was asked or shown. Exit archives are named by base number in the database folder, and failures
// are reported against the `_tmp` archive path. The folder string is joined to the name with no
// separator, so it must already end in one.
QString archivePath(const TempInstall &install, int n)
{
    return install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
}

QStringList baseFiles()
{
    QStringList names;
    // Base n is stored as COLLECT<n>.DB, giving COLLECT1.DB to COLLECT7.DB for the seven bases.
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("COLLECT%1.DB").arg(n);
    return names;
}

// What the folder holds while the program runs: its lock too.
QStringList whileRunning(QStringList names)
{
    names << QStringLiteral("Vitrorama.lock");
    // Sorted so that the comparison with `listing` does not depend on the order in which names
    // were added.
    names.sort();
    return names;
}

QStringList withArchives()
{
    // After a backup of all seven bases, the folder holds the seven bases and the seven exit
    // archives, sorted, with no lock file.
    QStringList names = baseFiles();
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
    names.sort();
    return names;
}

// The records of the base held in an archive.
QList<Record> archivedRecords(const QString &archive, int n)
{
    // The first archive entry is the base file. Its bytes are written to a scratch copy so that
    // `readRecords` can open it as a database. The temporary directory is removed only after the
    // return value has been built.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    writeFile(copy, entries(archive).value(0).second);
    return readRecords(copy, n);
}

int clickButton(QDialog &dialog, const char *name)
{
    // The button is found by object name. The returned value is the dialog's result after the
    // click, which a scripted dialog answer hands back.
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    return dialog.result();
}

// Records whose texts pack badly, so that their archive is not much
// smaller than their base.
QList<Record> unpackable(int count, const QString &prefix)
{
    QList<Record> out;
    // Record i gets the Reference "prefix i" (for example "Poste 2" for prefix "Poste" and i = 2).
    // Its Descriptio is the 64-character hex SHA-256 of prefix plus i. Digits like these compress
    // poorly.
    for (int i = 1; i <= count; ++i)
        out << Record{{QStringLiteral("IndexUn"), i},
                      {QStringLiteral("Reference"), QStringLiteral("%1 %2").arg(prefix).arg(i)},
                      {QStringLiteral("Descriptio"),
                       QString::fromLatin1(QCryptographicHash::hash(prefix.toUtf8() + QByteArray::number(i),
                                                                    QCryptographicHash::Sha256)
                                               .toHex())}};
    return out;
}

// Lets the file clock pass the last change: a base changed a moment before
// its stamps are read is archived whatever they say.
void settle()
{
    // Three times the backup's settle interval, so that a change made just before a backup is not
    // archived only because of its timing.
    QThread::msleep(3 * backup::BaseSettleMs);
}

// An archive as it lies on the disk: which file, its bytes and its time.
struct ArchiveFile {
    QByteArray identity;
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const ArchiveFile &o) const
    {
        // Two snapshots are equal only if the file identity, the bytes and the modification time
        // all match. So a rewrite with the same bytes still counts as a change.
        return identity == o.identity && bytes == o.bytes && modified == o.modified;
    }
};

ArchiveFile archiveFile(const QString &path)
{
    // `basestore::fileIdentity` tells apart a file replaced by a new one from the same file
    // rewritten in place.
    return {basestore::fileIdentity(path), readFile(path), QFileInfo(path).lastModified()};
}

// Checks that the archive of base n holds the base's file exactly, as the
// restore takes it out, and the labels file as the settings hold it now.
void checkHoldsTheBase(const QString &archive, int n, const QString &baseFile)
{
    QTemporaryDir work;
    // The archive is opened the way a restore opens it and extracted into a scratch folder, so the
    // check covers what a restore would really get.
    const backup::RestoreSource source = backup::readRestoreArchive(archive, n, work.path());
    QCOMPARE(rawRows(source.baseFile, n), rawRows(baseFile, n));
    // The second entry must equal the labels file built from the settings at check time, not at
    // backup time.
    QCOMPARE(entries(archive).value(1).second, backup::currentLabelsFile());
}

// Runs a python script with arguments; the test program stops when it fails.
void python(const char *script, const QStringList &arguments)
{
    QProcess p;
    // With `-c`, the arguments after the script become `sys.argv[1]` onward, so the first argument
    // is the file path the scripts read.
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // A 30-second timeout or a nonzero exit aborts the whole test run through `qFatal`, not just
    // the current test.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("python3 failed: %s", p.readAllStandardError().constData());
}

// The ways a base and its archive part, and what the next exit must write.
enum class Change {
    // Each value is a way a base and its archive can drift apart. The data table pairs it with the
    // bases whose archives the next exit must rewrite.
    Nothing,              // the program run, every base opened in turn
    RecordEdited,         // a record changed through the program
    CaptionSaved,         // a caption of the base saved in the program
    NameSaved,            // the base's name saved in the program
    OtherBaseRenamed,     // the name of base 5 changed in the settings
    ImportInstalled,      // an import put a new file in place, same rows and captions
    RestoreInstalled,     // the restore put the archived base back
    OtherProgramWrote,    // the sqlite3 module of python, the file's size kept
    BytesPatchedTimesSet, // the file's bytes edited, its size and times put back
    JournalBeside,        // a journal left beside the base
    ArchiveDeleted,
    ArchiveOverwritten,   // another archive's bytes written into its file
    ArchiveMovedIn,       // base 5's archive moved to base 3's name
    ArchiveEditedTimesSet // a byte of it changed, its size and times put back
};

} // namespace

// Needed so that `Change` can be a `QTest` data column and be read back with `QFETCH`.
Q_DECLARE_METATYPE(Change)

namespace {

// The question asked before a smaller archive replaces base 2's. %1 is the previous archive's size
// in bytes and %2 the new one's.
const QString SmallerFr = QStringLiteral(
    "La sauvegarde de la base n° 2 est de taille inferieure à celle de la précédente sauvegarde\n\n"
    "  - Précédente sauvegarde : %1 octets\n  - Nouvelle sauvegarde : %2 octets\n\nEcraser la précédente sauvegarde ?");

} // namespace

// Each `_data` slot fills the table of rows for the slot of the same name, which runs once per
// row.
class BackupCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void closingSavesEveryBase();
    void closingWithOptionOffChangesNothing();
    void smallerArchiveAsksFirst_data();
    void smallerArchiveAsksFirst();
    void failingBaseKeepsItsArchiveAndOthersGoOn();
    void baseAnotherProgramWritesIsWaitedFor_data();
    void baseAnotherProgramWritesIsWaitedFor();
    void manualBackupProposesNameAndMayBeCancelled_data();
    void manualBackupProposesNameAndMayBeCancelled();
    void manualBackupOverExistingArchive_data();
    void manualBackupOverExistingArchive();
    void manualBackupFailureIsReported();
    void fullDiskKeepsThePreviousArchive_data();
    void fullDiskKeepsThePreviousArchive();
    void everyArchiveHoldsItsBaseByteForByte();
    void onlyChangedBasesGetFreshArchives_data();
    void onlyChangedBasesGetFreshArchives();
    void diskWithoutRoomForAllAtOnceStillGetsEveryArchive_data();
    void diskWithoutRoomForAllAtOnceStillGetsEveryArchive();
};

void BackupCommandsTest::closingSavesEveryBase()
{
    Session s;
    s.setLanguage(QStringLiteral("F"));
    s.insert(1, records(4, QStringLiteral("Poste")));
    s.insert(5, records(2, QStringLiteral("Lampe")));
    s.setString(QStringLiteral("NameBase5"), QStringLiteral("Lampes"));
    s.start();
    const QString folder = s.install.databaseFolder();
    // Left by an earlier run that stopped half-way.
    writeFile(folder + QStringLiteral("Vitrorama_AutoSave3_tmp.zip"), "partial");
    // The exit-backup option is on by default. The next test turns it off through the same check
    // box.
    QVERIFY(s.form().ctl<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked());

    QVERIFY(s.form().close());
    // While the exit backup runs, the window title is the waiting notice preceded by 73 spaces.
    QCOMPARE(s.form().windowTitle(),
             QString(73, QLatin1Char(' ')) + QStringLiteral("************ ATTENDRE : SAUVEGARDE EN COURS ************"));
    QCOMPARE(s.prompter.all(), QStringList());
    // After closing, the folder holds the seven bases, their seven archives and the lock file, and
    // no `_tmp` leftovers.
    QCOMPARE(listing(folder), whileRunning(withArchives()));
    const QByteArray labels = backup::currentLabelsFile();
    for (int n = 1; n <= 7; ++n) {
        const auto content = entries(archivePath(s.install, n));
        // Every archive holds exactly two entries: the base file under its own name, then the
        // labels file.
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].first, QStringLiteral("COLLECT%1.DB").arg(n));
        QCOMPARE(content[1], qMakePair(QStringLiteral("Labels_1-6.txt"), labels));
    }
    // The 32 bytes at offset 4 * 416 (1664) must be the field `labelsField` builds from "Lampes",
    // the name set for base 5.
    QCOMPARE(labels.mid(4 * 416, 32), backup::labelsField(QStringLiteral("Lampes"), 32));
    QCOMPARE(archivedRecords(archivePath(s.install, 1), 1), readRecords(s.install.baseFile(1), 1));
    QCOMPARE(archivedRecords(archivePath(s.install, 5), 5), readRecords(s.install.baseFile(5), 5));
}

void BackupCommandsTest::closingWithOptionOffChangesNothing()
{
    Session s(QStringLiteral("E"));
    // With the exit-backup option cleared, closing must leave the folder with only the bases and
    // the lock, and every base byte-identical.
    s.form().ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(false);
    const QString folder = s.install.databaseFolder();
    const QString title = s.form().windowTitle();
    QList<QByteArray> before;
    for (int n = 1; n <= 7; ++n)
        before << readFile(s.install.baseFile(n));

    QVERIFY(s.form().close());
    QCOMPARE(listing(folder), whileRunning(baseFiles()));
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(readFile(s.install.baseFile(n)), before[n - 1]);
    QCOMPARE(s.form().windowTitle(), title);
    // Closing also closes the open base's table, whether or not a backup ran.
    QVERIFY(!app().base().table().isOpen());
}

void BackupCommandsTest::smallerArchiveAsksFirst_data()
{
    // A positive value makes the previous archive larger than the new one, which makes the new one
    // the smaller and triggers the question. For example, with size 1000 and previousExtra 1, the
    // question reads 1001 then 1000.
    QTest::addColumn<int>("previousExtra"); // bytes the previous archive of base 2 has beyond the new one
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("equal size") << 0 << false << false << true;
    QTest::newRow("new one larger") << -1 << false << false << true;
    QTest::newRow("one byte smaller, Cancel") << 1 << false << true << false;
    QTest::newRow("one byte smaller, Yes") << 1 << true << true << true;
}

void BackupCommandsTest::smallerArchiveAsksFirst()
{
    QFETCH(int, previousExtra);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    TempInstall install;
    ScriptedPrompter prompter;
    insertRecords(install.baseFile(2), 2, records(50, QStringLiteral("Ancien")));
    const QString folder = install.databaseFolder();
    // The first run writes all seven archives. The size of base 2's archive then serves as the
    // expected size of its next archive, since base 2 is not changed afterwards.
    backup::backUpAllBases(folder);
    const QString two = archivePath(install, 2);
    const qint64 size = QFileInfo(two).size();

    // The previous archive of base 2 made larger or smaller than the next one
    // will be; the content it reads back stays a sound archive either way.
    QByteArray previous = readFile(two);
    // Zero bytes are appended to grow the file, or trailing bytes are chopped to shrink it.
    if (previousExtra > 0)
        previous += QByteArray(previousExtra, '\0');
    else if (previousExtra < 0)
        previous.chop(-previousExtra);
    writeFile(two, previous);
    const QByteArray sixBefore = readFile(archivePath(install, 6));
    // Base 6 gains records, so its archive must be rewritten whatever answer is given about base
    // 2.
    insertRecords(install.baseFile(6), 6, records(3, QStringLiteral("Nouveau")));

    prompter.answers << answer;
    backup::backUpAllBases(folder);
    QCOMPARE(prompter.questions,
             asked ? QStringList{SmallerFr.arg(size + previousExtra).arg(size)} : QStringList());
    QCOMPARE(prompter.errors, QStringList());
    QCOMPARE(listing(folder), withArchives());
    // Replacing brings the archive back to its original size. Refusing leaves the altered bytes
    // exactly as written.
    if (replaced)
        QCOMPARE(QFileInfo(two).size(), size);
    else
        QCOMPARE(readFile(two), previous);
    // The bases after it are saved all the same.
    QVERIFY(readFile(archivePath(install, 6)) != sixBefore);
    QCOMPARE(archivedRecords(archivePath(install, 6), 6).size(), 3);
}

void BackupCommandsTest::failingBaseKeepsItsArchiveAndOthersGoOn()
{
    TempInstall install;
    ScriptedPrompter prompter;
    language::setCode(QLatin1Char('E'));
    const QString folder = install.databaseFolder();
    backup::backUpAllBases(folder);
    const QByteArray fourBefore = readFile(archivePath(install, 4));
    // Fifteen bytes repeated 100 times (1500 bytes) that are not a database, so backing up base 4
    // must fail.
    writeFile(install.baseFile(4), QByteArray("this is no base").repeated(100));
    insertRecords(install.baseFile(7), 7, records(2, QStringLiteral("Après")));

    backup::backUpAllBases(folder);
    QCOMPARE(prompter.errors.size(), 1);
    // The error names the `_tmp` archive of base 4, followed by a period, in English as set above.
    QVERIFY2(prompter.errors[0].startsWith(QStringLiteral("There was a problem while trying to back-up database\n\n\"")
                                           + folder + QStringLiteral("Vitrorama_AutoSave4_tmp.zip.")),
             qPrintable(prompter.errors[0]));
    // The failure leaves base 4's earlier archive intact, and base 7, handled after it, is still
    // archived with its new records.
    QCOMPARE(readFile(archivePath(install, 4)), fourBefore);
    QCOMPARE(archivedRecords(archivePath(install, 7), 7).size(), 2);
    // No `_tmp` file is left behind by the failed base.
    QCOMPARE(listing(folder), withArchives());
}

void BackupCommandsTest::baseAnotherProgramWritesIsWaitedFor_data()
{
    QTest::addColumn<bool>("letsGo"); // whether the writer lets go within the wait
    QTest::newRow("lock held for a moment") << true;
    QTest::newRow("lock held beyond the wait") << false;
}

// Another program holds the writer's lock on base 3 as the exit backup
// begins: the backup waits for it as the program's own statements do.
void BackupCommandsTest::baseAnotherProgramWritesIsWaitedFor()
{
    QFETCH(bool, letsGo);
    TempInstall install;
    ScriptedPrompter prompter;
    language::setCode(QLatin1Char('F'));
    const QString folder = install.databaseFolder();
    insertRecords(install.baseFile(3), 3, records(5, QStringLiteral("Poste")));
    backup::backUpAllBases(folder);
    const QByteArray threeBefore = readFile(archivePath(install, 3));
    insertRecords(install.baseFile(3), 3, records(2, QStringLiteral("Lampe")));
    // Seven records (5 then 2), read before the other connection deletes them inside its
    // uncommitted transaction.
    const QList<Record> stored = readRecords(install.baseFile(3), 3);

    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(install.baseFile(3)).constData(), &writer), SQLITE_OK);
    // The exclusive transaction holds base 3's lock, and its DELETE is later rolled back, so the
    // stored rows survive either way.
    QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE; DELETE FROM COLLECT3", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo;
    if (letsGo)
        letGo = std::thread([writer] {
            // Releases the lock after a quarter of the busy wait, well within the time the backup
            // keeps retrying.
            QThread::msleep(basestore::BusyWaitMs / 4);
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        });
    backup::backUpAllBases(folder);
    // Without the thread, the lock is held through the whole backup and is released only
    // afterwards.
    if (letGo.joinable())
        letGo.join();
    else
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    if (letsGo) {
        QCOMPARE(prompter.all(), QStringList());
        // Once the writer lets go, the archive holds the rows as committed, not the uncommitted
        // deletion.
        QCOMPARE(archivedRecords(archivePath(install, 3), 3), stored);
    } else {
        QCOMPARE(prompter.errors.size(), 1);
        // If the lock outlasts the wait, the error is reported in French against base 3's `_tmp`
        // archive, and the previous archive stays byte-identical.
        QVERIFY2(prompter.errors[0].startsWith(QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base "
                                                              "de données\n\n\"")
                                               + folder + QStringLiteral("Vitrorama_AutoSave3_tmp.zip.")),
                 qPrintable(prompter.errors[0]));
        QCOMPARE(readFile(archivePath(install, 3)), threeBefore);
    }
    // Either way, the rolled-back DELETE leaves base 3's records as they were.
    QCOMPARE(readRecords(install.baseFile(3), 3), stored);
    QCOMPARE(listing(folder), withArchives());
}

void BackupCommandsTest::manualBackupProposesNameAndMayBeCancelled_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("French") << "F" << QStringLiteral("Nom du fichier Zip à créer");
    QTest::newRow("English") << "E" << QStringLiteral("Zip file to create");
}

void BackupCommandsTest::manualBackupProposesNameAndMayBeCancelled()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    Session s(language);
    // Base n's button is BitBtn(32 + n), so BitBtn36 opens base 4 and the proposed manual name
    // ends in 4.
    click(s.form(), "BitBtn36");
    const QStringList before = listing(s.install.databaseFolder());
    // No file is queued in `prompter.files`, so the save request gets no file, and nothing may
    // appear in the folder.
    click(s.form(), "BitBtn66");
    QCOMPARE(s.prompter.fileRequests.size(), 1);
    const prompts::FileDialogRequest &r = s.prompter.fileRequests[0];
    QCOMPARE(r.fileName, QStringLiteral("Vitrorama_ManualSave4.zip"));
    QCOMPARE(r.folder, s.install.databaseFolder());
    // The proposed name, folder, extension and localized title are all taken from the single
    // recorded file request.
    QCOMPARE(r.defaultExtension, QStringLiteral("zip"));
    QCOMPARE(r.title, title);
    QCOMPARE(s.prompter.all(), QStringList());
    QCOMPARE(listing(s.install.databaseFolder()), before);
}

void BackupCommandsTest::manualBackupOverExistingArchive_data()
{
    QTest::addColumn<QString>("answer"); // the button of the question form, or none for its close box
    QTest::addColumn<bool>("replaced");
    // A null answer means no archive exists yet. An empty but non-null answer queues no dialog
    // reply, which the column comment names the close box.
    QTest::newRow("no archive yet") << QString() << true;
    QTest::newRow("overwrite") << "BitBtn01" << true;
    QTest::newRow("cancel") << "BitBtn02" << false;
    QTest::newRow("close box") << "" << false;
}

void BackupCommandsTest::manualBackupOverExistingArchive()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    Session s(QStringLiteral("F"), records(6, QStringLiteral("Poste")));
    // Saved outside the database folder; the open base stays open.
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath(QStringLiteral("mes postes.zip"));
    // Only the null answer marks the no-archive row. The other three rows first put an older
    // archive at the chosen path.
    const bool exists = !answer.isNull();
    if (exists)
        writeFile(archive, "an older archive");
    if (!answer.isEmpty())
        s.prompter.dialogAnswers << [answer](QDialog &d) { return clickButton(d, answer.toLatin1().constData()); };
    const QStringList before = listing(s.install.databaseFolder());
    s.prompter.files << archive;

    click(s.form(), "BitBtn66");
    // The overwrite question ("Form9") comes up only when the chosen file already exists.
    QCOMPARE(s.prompter.dialogs, exists ? QStringList{QStringLiteral("Form9")} : QStringList());
    if (exists) {
        QCOMPARE(s.app().questionForm->findChild<QLabel *>("Label02")->text(), archive);
        QCOMPARE(s.app().questionForm->findChild<QLabel *>("Label01")->text(), QStringLiteral("Le fichier Zip :"));
        QCOMPARE(s.app().questionForm->findChild<QPushButton *>("BitBtn01")->text(), QStringLiteral("Ecraser ce fichier"));
    }
    // A successful save reports a single confirmation and leaves the archive with base 1 and the
    // labels file. A refusal leaves the older bytes untouched.
    if (replaced) {
        QCOMPARE(s.prompter.messages, QStringList{QStringLiteral("La base actuellement ouverte\nà été correctement sauvegardée")});
        QCOMPARE(entryNames(archive), (QStringList{QStringLiteral("COLLECT1.DB"), QStringLiteral("Labels_1-6.txt")}));
        QCOMPARE(archivedRecords(archive, 1), readRecords(s.install.baseFile(1), 1));
    } else {
        QCOMPARE(s.prompter.messages, QStringList());
        QCOMPARE(readFile(archive), QByteArray("an older archive"));
    }
    // The chosen folder holds only the archive, with no temporary file beside it, and the database
    // folder is unchanged.
    QCOMPARE(listing(elsewhere.path()), QStringList{QStringLiteral("mes postes.zip")});
    QCOMPARE(listing(s.install.databaseFolder()), before);
    // The manual backup leaves the open base open, still showing its 6 records.
    QVERIFY(app().base().table().isOpen());
    QCOMPARE(app().base().mainList().rowCount(), 6);
}

void BackupCommandsTest::manualBackupFailureIsReported()
{
    Session s(QStringLiteral("F"), records(2, QStringLiteral("Poste")));
    // The parent folder does not exist. The check on `absolutePath` below requires the backup not
    // to create it.
    const QString archive = s.install.root() + QStringLiteral("/no such folder/Vitrorama_ManualSave1.zip");
    s.prompter.files << archive;
    click(s.form(), "BitBtn66");
    // A failure shows no confirmation, only one error naming the chosen path followed by a period.
    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY(s.prompter.errors[0].startsWith(
        QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n\"") + archive + QLatin1Char('.')));
    QVERIFY(!QFileInfo::exists(QFileInfo(archive).absolutePath()));
    QVERIFY(app().base().table().isOpen());
}

void BackupCommandsTest::fullDiskKeepsThePreviousArchive_data()
{
    // Room left beside the bases: none for the copy of base 1, or room for
    // the copy and not for the archive made of it.
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("roomForTheCopy");
    QTest::newRow("at exit, no room for the copy") << false << false;
    QTest::newRow("at exit, no room for the archive") << false << true;
    QTest::newRow("manual, no room for the copy") << true << false;
    QTest::newRow("manual, no room for the archive") << true << true;
}

void BackupCommandsTest::fullDiskKeepsThePreviousArchive()
{
    QFETCH(bool, manual);
    QFETCH(bool, roomForTheCopy);
    Session s;
    s.setLanguage(QStringLiteral("F"));
    // Texts that pack badly, so the archive is not much smaller than the base.
    QList<Record> many;
    // 2000 records with 64-character hex descriptions, so the base is large and its archive barely
    // smaller.
    for (int i = 1; i <= 2000; ++i)
        many << Record{{QStringLiteral("IndexUn"), i},
                       {QStringLiteral("Reference"), QStringLiteral("R%1").arg(i)},
                       {QStringLiteral("Descriptio"),
                        QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex())}};
    s.insert(1, many);
    const QString folder = s.install.databaseFolder();
    // The manual archive is put in the database folder under `manualArchiveName(1)`, so the folder
    // listing also covers it.
    const QString archive = manual ? folder + backup::manualArchiveName(1) : archivePath(s.install, 1);
    if (manual) {
        writeFile(archive, "an older archive");
    } else {
        // Every other base unchanged since its archive, base 1 given another
        // caption: base 1 alone is written at exit.
        settle();
        backup::backUpAllBases(folder);
        s.setString(QStringLiteral("1L03"), QStringLiteral("Puissance"));
    }
    // The bytes the failed backup must leave in place.
    const QByteArray previous = readFile(archive);
    s.start();
    const QStringList listed = listing(folder);

    if (manual) {
        s.prompter.files << archive;
        // The overwrite question is answered by clicking BitBtn01, so the backup proceeds as far
        // as the disk allows.
        s.prompter.dialogAnswers << [](QDialog &d) { return clickButton(d, "BitBtn01"); }; // overwrite
    }
    {
        // Room for a few pages: the copy of the base, which the database
        // engine writes, fits only where it is meant to.
        const qint64 room = 16 * 1024;
        // The first limit is 16 KiB. The second is base 1's size plus 8 KiB when the copy must
        // fit, or the same 16 KiB otherwise. The block ends `full`'s lifetime right after the
        // backup call.
        FullDisk full(room, roomForTheCopy ? QFileInfo(s.install.baseFile(1)).size() + 8 * 1024 : room);
        QVERIFY(full.ok());
        if (manual)
            click(s.form(), "BitBtn66");
        else
            backup::backUpAllBases(folder);
    }
    QCOMPARE(s.prompter.messages, QStringList());
    QVERIFY2(!s.prompter.errors.isEmpty(), "the full disk was not reported");
    // At exit the error names base 1's temporary archive path. For a manual backup it names the
    // chosen file.
    const QString failed = manual ? archive : backup::autoTempArchivePath(folder, 1);
    QVERIFY2(s.prompter.errors[0].startsWith(
                 QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n\"") + failed + QLatin1Char('.')),
             qPrintable(s.prompter.errors[0]));
    // The database engine's full disk is said in the user's language; the
    // refusal that stands for the system's full disk comes in its words.
    if (roomForTheCopy)
        QVERIFY2(s.prompter.errors[0].contains(FullDisk::refusal()), qPrintable(s.prompter.errors[0]));
    else
        QVERIFY2(s.prompter.errors[0].endsWith(QStringLiteral("\n\nle disque est plein")), qPrintable(s.prompter.errors[0]));
    // The previous archive stays byte-identical, and the listing matches the one taken before the
    // backup, so no temporary file remains.
    QCOMPARE(readFile(archive), previous);
    QCOMPARE(listing(folder), listed);
    QVERIFY(app().base().table().isOpen());
    QCOMPARE(app().base().mainList().rowCount(), 2000);
}

void BackupCommandsTest::everyArchiveHoldsItsBaseByteForByte()
{
    Session s;
    for (int n = 1; n <= 7; ++n)
        s.insert(n, unpackable(40 * n, QStringLiteral("Base %1").arg(n)));
    s.setString(QStringLiteral("NameBase6"), QStringLiteral("Lampes"));
    s.start();
    QVERIFY(s.form().close());
    // No question or error appears, even though every archive is written for the first time.
    QCOMPARE(s.prompter.all(), QStringList());
    for (int n = 1; n <= 7; ++n)
        checkHoldsTheBase(archivePath(s.install, n), n, s.install.baseFile(n));
}

void BackupCommandsTest::onlyChangedBasesGetFreshArchives_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QList<int>>("fresh"); // the bases whose archive the exit writes anew
    // An empty list means no archive may change. The row's check then compares identity, bytes and
    // time against the first snapshot.
    QTest::newRow("nothing, every base opened") << Change::Nothing << QList<int>{};
    QTest::newRow("record edited") << Change::RecordEdited << QList<int>{3};
    QTest::newRow("caption saved") << Change::CaptionSaved << QList<int>{3};
    QTest::newRow("name saved") << Change::NameSaved << QList<int>{3};
    QTest::newRow("another base renamed") << Change::OtherBaseRenamed << QList<int>{5};
    QTest::newRow("import installed the same rows") << Change::ImportInstalled << QList<int>{3};
    QTest::newRow("restore installed the archived base") << Change::RestoreInstalled << QList<int>{3};
    QTest::newRow("another program wrote, size kept") << Change::OtherProgramWrote << QList<int>{3};
    QTest::newRow("bytes patched, size and times put back") << Change::BytesPatchedTimesSet << QList<int>{3};
    QTest::newRow("journal beside the base") << Change::JournalBeside << QList<int>{3};
    QTest::newRow("archive deleted") << Change::ArchiveDeleted << QList<int>{3};
    QTest::newRow("archive overwritten by another") << Change::ArchiveOverwritten << QList<int>{3};
    // Base 3 gets base 5's archive and base 5 loses its own, so both must be rewritten.
    QTest::newRow("another base's archive moved in") << Change::ArchiveMovedIn << QList<int>{3, 5};
    QTest::newRow("archive edited, size and times put back") << Change::ArchiveEditedTimesSet << QList<int>{3};
}

void BackupCommandsTest::onlyChangedBasesGetFreshArchives()
{
    QFETCH(Change, change);
    QFETCH(QList<int>, fresh);
    Session s;
    s.setLanguage(QStringLiteral("F"));
    // Base 3 open, its archive larger than the file clock's ends and than
    // base 5's.
    s.insert(3, unpackable(300, QStringLiteral("Poste")));
    s.insert(5, records(3, QStringLiteral("Lampe")));
    s.setString(QStringLiteral("NameBase3"), QStringLiteral("Postes"));
    s.setString(QStringLiteral("3L02"), QStringLiteral("Modèle"));
    s.setDword(QStringLiteral("LastUsed"), 3);
    s.start();
    const QString folder = s.install.databaseFolder();
    settle();
    // This backup, after the settle, makes all seven archives current. Its snapshot is the
    // baseline for the bases that must stay untouched.
    backup::backUpAllBases(folder);
    QCOMPARE(s.prompter.all(), QStringList());
    // The empty first element makes `before[n]` the snapshot of base n, for n from 1 to 7.
    QList<ArchiveFile> before{{}};
    for (int n = 1; n <= 7; ++n)
        before << archiveFile(archivePath(s.install, n));
    const QString base3 = s.install.baseFile(3);
    const QString archive3 = archivePath(s.install, 3);
    settle();

    switch (change) {
    case Change::Nothing:
        // Clicks BitBtn33 to BitBtn39, one per base, and then the button of base 3 again, so every
        // base is opened without being changed.
        for (int n = 1; n <= 7; ++n)
            click(s.form(), QStringLiteral("BitBtn%1").arg(32 + n).toLatin1().constData());
        click(s.form(), "BitBtn35");
        break;
    case Change::RecordEdited:
        QVERIFY(app().base().storeEdit(app().base().mainList().currentRecord(),
                                       {{QStringLiteral("Country"), QStringLiteral("France")}})
                    .outcome
                == DataModule::Outcome::Stored);
        break;
    case Change::CaptionSaved: {
        QStringList captions = app().session().captions();
        // Changes only the second caption of the open base, keeping its name.
        captions[1] = QStringLiteral("Marque");
        app().session().saveCaptions(captions, app().session().name());
        break;
    }
    case Change::NameSaved:
        app().session().saveCaptions(app().session().captions(), QStringLiteral("Postes à lampes"));
        break;
    case Change::OtherBaseRenamed:
        s.setString(QStringLiteral("NameBase5"), QStringLiteral("Lampes rares"));
        break;
    case Change::ImportInstalled: {
        const QString copy = folder + QStringLiteral("imported.db");
        QVERIFY(QFile::copy(base3, copy));
        // A copy of base 3 with the same rows and captions is installed as a new file. The archive
        // must be renewed because the file is new, not because its content differs.
        app().session().installReplacement(3, copy, {app().session().captions(), app().session().name()});
        break;
    }
    case Change::RestoreInstalled:
        // Confirms the restore's question. The restored base is a new file even though it matches
        // the archive.
        s.prompter.answers << true;
        click(s.form(), "BitBtn19");
        QCOMPARE(s.prompter.errors, QStringList());
        s.prompter.clear();
        break;
    case Change::OtherProgramWrote: {
        const qint64 size = QFileInfo(base3).size();
        python("import sqlite3, sys\n"
               "db = sqlite3.connect(sys.argv[1])\n"
               "db.execute(\"UPDATE COLLECT3 SET Reference = 'Poste X' WHERE Reference = 'Poste 2'\")\n"
               "db.commit()\n",
               {base3});
        // The size check ensures the change is not detectable by size, and the next line confirms
        // the write landed on record "Poste 2".
        QCOMPARE(QFileInfo(base3).size(), size);
        QCOMPARE(readRecords(base3, 3).value(1).value(QStringLiteral("Reference")).toString(), QStringLiteral("Poste X"));
        break;
    }
    case Change::BytesPatchedTimesSet:
    case Change::ArchiveEditedTimesSet: {
        // A byte in the middle of the file, then its times as they were.
        const QString file = change == Change::ArchiveEditedTimesSet ? archive3 : base3;
        const QByteArray bytes = readFile(file);
        // The file must exceed 12288 bytes, so its middle byte lies well inside it.
        QVERIFY(bytes.size() > 3 * 4096);
        // XOR with 1 flips the lowest bit of the middle byte. `os.utime` with nanoseconds then
        // restores the access and modification times exactly.
        python("import os, sys\n"
               "path = sys.argv[1]\n"
               "st = os.stat(path)\n"
               "with open(path, 'r+b') as f:\n"
               "    f.seek(st.st_size // 2)\n"
               "    b = f.read(1)\n"
               "    f.seek(st.st_size // 2)\n"
               "    f.write(bytes([b[0] ^ 1]))\n"
               "os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))\n",
               {file});
        QVERIFY(readFile(file) != bytes);
        QCOMPARE(QFileInfo(file).size(), qint64(bytes.size()));
        // Only the archive has a snapshot to compare against, and its modification time must read
        // as before the edit.
        if (file == archive3)
            QCOMPARE(QFileInfo(file).lastModified(), before[3].modified);
        break;
    }
    case Change::JournalBeside:
        // An empty journal file beside base 3 is enough to require a new archive.
        writeFile(base3 + QStringLiteral("-journal"), QByteArray());
        break;
    case Change::ArchiveDeleted:
        QVERIFY(QFile::remove(archive3));
        break;
    case Change::ArchiveOverwritten:
        writeFile(archive3, readFile(archivePath(s.install, 5)));
        // Writing over the file keeps its identity, so only its changed bytes can show the
        // difference.
        QCOMPARE(basestore::fileIdentity(archive3), before[3].identity);
        break;
    case Change::ArchiveMovedIn:
        QVERIFY(QFile::remove(archive3));
        QVERIFY(QFile::rename(archivePath(s.install, 5), archive3));
        break;
    }
    settle();
    // Snapshot after the change, with the same empty first element. Fresh archives must differ
    // from it in identity, which means they are new files rather than rewrites in place.
    QList<ArchiveFile> changed{{}};
    for (int n = 1; n <= 7; ++n)
        changed << archiveFile(archivePath(s.install, n));
    // A smaller archive asks first: yes to all.
    for (int n = 1; n <= 7; ++n)
        s.prompter.answers << true;

    QVERIFY(s.form().close());
    QCOMPARE(s.prompter.errors, QStringList());
    for (int n = 1; n <= 7; ++n) {
        const QString archive = archivePath(s.install, n);
        const ArchiveFile now = archiveFile(archive);
        if (fresh.contains(n)) {
            // A fresh archive must be a new file and must hold its base exactly.
            QVERIFY2(now.identity != changed[n].identity, qPrintable(QStringLiteral("base %1").arg(n)));
            checkHoldsTheBase(archive, n, s.install.baseFile(n));
        } else {
            // Archives that are not due must still match the first snapshot in identity, bytes and
            // time.
            QVERIFY2(now == before[n], qPrintable(QStringLiteral("base %1 written again").arg(n)));
        }
    }
}

void BackupCommandsTest::diskWithoutRoomForAllAtOnceStillGetsEveryArchive_data()
{
    QTest::addColumn<bool>("roomForAll");
    QTest::newRow("room for every base at once") << true;
    QTest::newRow("room for one base at a time") << false;
}

void BackupCommandsTest::diskWithoutRoomForAllAtOnceStillGetsEveryArchive()
{
    QFETCH(bool, roomForAll);
    TempInstall install;
    ScriptedPrompter prompter;
    const QString folder = install.databaseFolder();
    for (int n = 1; n <= 7; ++n)
        insertRecords(install.baseFile(n), n, unpackable(600, QStringLiteral("Base %1").arg(n)));
    backup::backUpAllBases(folder);
    // The total size of the seven bases and the largest one, used below to size the free room.
    qint64 bases = 0, largest = 0;
    for (int n = 1; n <= 7; ++n) {
        const qint64 size = QFileInfo(install.baseFile(n)).size();
        bases += size;
        largest = qMax(largest, size);
    }
    // Copied onto the small disk, every base is a new file: all seven are
    // written again.
    SmallDisk disk(folder, 256 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("no right to mount a small file system here");
    QList<ArchiveFile> before{{}};
    for (int n = 1; n <= 7; ++n)
        before << archiveFile(archivePath(install, n));
    // Room for one base's copy and archive with some to spare, far from
    // the seven copies at once.
    const qint64 room = roomForAll ? disk.bytesFree() : 3 * largest;
    if (!roomForAll)
        writeFile(folder + QStringLiteral("other files"), QByteArray(int(disk.bytesFree() - room), 'x'));
    // In the limited case, the free room must be below the total of the bases, so copies of all
    // seven cannot coexist.
    QVERIFY(roomForAll || disk.bytesFree() < bases);

    backup::backUpAllBases(folder);
    QCOMPARE(prompter.all(), QStringList());
    for (int n = 1; n <= 7; ++n) {
        // All seven archives must be new files holding their bases exactly, even though only one
        // base's copy fits at a time.
        QVERIFY(archiveFile(archivePath(install, n)).identity != before[n].identity);
        checkHoldsTheBase(archivePath(install, n), n, install.baseFile(n));
    }
    QStringList names = withArchives();
    // The filler file is the only extra name allowed in the folder, and no temporary copy or
    // archive may remain.
    if (!roomForAll)
        names << QStringLiteral("other files");
    names.sort();
    QCOMPARE(listing(folder), names);
}

QTEST_MAIN(BackupCommandsTest)
#include "tst_backupcommands.moc"
