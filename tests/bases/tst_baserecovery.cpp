// A replacement stopped at any point (the program killed, the machine
// switched off) never leaves a base missing or under the wrong captions,
// and the next start puts right what the stop left behind.

#include "corekill.h"
#include "testenv.h"

#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "bases/baserecovery.h"
#include "bases/basereplace.h"
#include "bases/datamodule.h"
#include "bases/captions.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/settingsstore.h"
#include "platform/wholefile.h"
#include "platform/ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testenv;

class BaseRecoveryTest : public QObject
{
    Q_OBJECT
private slots:
    void killedReplacementLeavesAWholeBase_data();
    void killedReplacementLeavesAWholeBase();
    void missingBaseComesBackAtStart_data();
    void missingBaseComesBackAtStart();
    void startShowsTheBaseItBroughtBack();
    void killedWriteLeavesNothingAfterStart_data();
    void killedWriteLeavesNothingAfterStart();
    void startKeepsTheUsersFiles();
};

namespace {

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList references(const QString &baseFile, int base)
{
    QStringList out;
    for (const Record &r : readRecords(baseFile, base))
        out << r.value(QStringLiteral("Reference")).toString();
    return out;
}

QStringList captions(const QString &prefix)
{
    QStringList c;
    for (int s = 1; s <= fields::SlotCount; ++s)
        c << QStringLiteral("%1 %2").arg(prefix).arg(s);
    return c;
}

// Every file under a folder whose bytes are these.
QStringList filesHolding(const QString &folder, const QByteArray &content)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (bytes(f) == content)
            out << f;
    }
    return out;
}

// The base 3 files of the folder other than the base itself.
QStringList leftovers(const QString &folder)
{
    QStringList out;
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.startsWith(QLatin1String("COLLECT3.")) && f != QLatin1String("COLLECT3.DB"))
            out << f;
        else if (f.startsWith(QLatin1String(".vitrorama")))
            out << f;
    return out;
}

const QList<Record> OldRecords = {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}, {{"IndexUn", 2.0}, {"Reference", "Vieux"}}};
const QStringList OldRefs{QStringLiteral("Ancien"), QStringLiteral("Vieux")};
const QStringList NewRefs{QStringLiteral("Neuf 1"), QStringLiteral("Neuf 2"), QStringLiteral("Neuf 3")};

void fillWithNewRecords(bases::NewBaseFile &file)
{
    for (const QString &r : NewRefs) {
        CollectionRecord record;
        record.setValue(QStringLiteral("Reference"), r);
        file.add(record);
    }
    file.finish();
}

// Where a child process is killed: while the new file fills, once it is
// complete, or as the replacement passes one of its steps.
constexpr int WhileFilling = -2;
constexpr int Complete = -1;
constexpr int Never = 0;

// Builds and installs the new base 3 in a child process that kills itself
// at the point given; returns once it has ended.
void replaceInChild(const QString &folder, int killAt)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            bases::NewBaseFile file(folder, 3);
            for (int i = 0; i < NewRefs.size(); ++i) {
                CollectionRecord r;
                r.setValue(QStringLiteral("Reference"), NewRefs[i]);
                file.add(r);
                if (killAt == WhileFilling && i == 1)
                    ::raise(SIGKILL);
            }
            file.finish();
            if (killAt == Complete)
                ::raise(SIGKILL);
            bases::replaceBaseFiles(folder, 3, file.path(), {captions(QStringLiteral("Neu")), QStringLiteral("Nouvelle")},
                                    [killAt](bases::ReplaceStep step) {
                                        if (int(step) == killAt)
                                            ::raise(SIGKILL);
                                    });
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    QVERIFY(pid > 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    if (killAt == Never)
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    else
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace

void BaseRecoveryTest::killedReplacementLeavesAWholeBase_data()
{
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("withTrash");
    QTest::addColumn<bool>("newBase");
    for (const bool trash : {true, false}) {
        const char *where = trash ? "trash" : "no trash";
        QTest::addRow("%s: while the new file fills", where) << WhileFilling << trash << false;
        QTest::addRow("%s: new file complete", where) << Complete << trash << false;
        QTest::addRow("%s: old base set aside", where) << int(bases::ReplaceStep::OldSetAside) << trash << false;
        QTest::addRow("%s: new base in place", where) << int(bases::ReplaceStep::NewInPlace) << trash << true;
        QTest::addRow("%s: captions written", where) << int(bases::ReplaceStep::IdentityWritten) << trash << true;
        QTest::addRow("%s: old base put away", where) << int(bases::ReplaceStep::OldPutAway) << trash << true;
        QTest::addRow("%s: not killed", where) << Never << trash << true;
    }
}

void BaseRecoveryTest::killedReplacementLeavesAWholeBase()
{
    QFETCH(int, killAt);
    QFETCH(bool, withTrash);
    QFETCH(bool, newBase);
    TempInstall install;
    if (!withTrash)
        qputenv("XDG_DATA_HOME", (install.root() + QStringLiteral("/missing/data")).toLocal8Bit());
    const QString folder = install.databaseFolder();
    const QString base = install.baseFile(3);
    insertRecords(base, 3, OldRecords);
    bases::writeBaseIdentity(3, {captions(QStringLiteral("Alt")), QStringLiteral("Ancienne")});
    const QByteArray old = bytes(base);

    replaceInChild(folder, killAt);
    if (QTest::currentTestFailed())
        return;

    // Whenever the stop came, the base's name holds one of the two bases whole.
    QCOMPARE(references(base, 3), newBase ? NewRefs : OldRefs);
    if (!newBase)
        QCOMPARE(bytes(base), old);
    basestore::checkBaseFile(base, 3);

    // The next start finishes the captions and clears what was left.
    QCOMPARE(bases::recoverBaseFiles(folder), QStringList());
    QCOMPARE(references(base, 3), newBase ? NewRefs : OldRefs);
    QCOMPARE(readString(install.settingsFile(), QStringLiteral("3L01")), newBase ? QStringLiteral("Neu 1") : QStringLiteral("Alt 1"));
    QCOMPARE(readString(install.settingsFile(), QStringLiteral("3L24")), newBase ? QStringLiteral("Neu 24") : QStringLiteral("Alt 24"));
    QCOMPARE(readString(install.settingsFile(), QStringLiteral("NameBase3")), newBase ? QStringLiteral("Nouvelle") : QStringLiteral("Ancienne"));
    // The old base is still kept whole: beside the new one or in the trash.
    if (newBase) {
        const QStringList kept = filesHolding(install.root(), old);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().contains(QLatin1String("/COLLECT3.DB.")) && kept.first().endsWith(QLatin1String(".bak")),
                 qPrintable(kept.first()));
        if (withTrash && killAt != int(bases::ReplaceStep::NewInPlace) && killAt != int(bases::ReplaceStep::IdentityWritten))
            QVERIFY2(kept.first().startsWith(install.root() + QStringLiteral("/xdg-data/Trash/files/")), qPrintable(kept.first()));
        const QStringList expected = kept.first().startsWith(folder) ? QStringList{QFileInfo(kept.first()).fileName()} : QStringList();
        QCOMPARE(leftovers(folder), expected);
    } else {
        QCOMPARE(leftovers(folder), QStringList());
    }
}

void BaseRecoveryTest::missingBaseComesBackAtStart_data()
{
    // What a stop left: the old base under a dated name beside the bases or
    // in the trash, a complete or an unfinished new base file.
    QTest::addColumn<QString>("oldBaseAt");
    QTest::addColumn<bool>("completeNewFile");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("old base beside, new file complete") << "beside" << true << OldRefs << "COLLECT3.DB.2026-12-01_10-00-00.bak";
    QTest::newRow("old base in the trash, new file complete") << "trash" << true << OldRefs << "Trash";
    QTest::newRow("only a complete new file") << "" << true << NewRefs << "nouvelle base";
    QTest::newRow("only an unfinished new file") << "" << false << QStringList() << "";
}

void BaseRecoveryTest::missingBaseComesBackAtStart()
{
    QFETCH(QString, oldBaseAt);
    QFETCH(bool, completeNewFile);
    QFETCH(QStringList, expected);
    QFETCH(QString, messagePart);
    TempInstall install;
    const QString folder = install.databaseFolder();
    const QString base = install.baseFile(3);
    insertRecords(base, 3, OldRecords);
    // An older copy of the base, set aside by an earlier replacement, must
    // not win over the newest one.
    QFile::copy(install.baseFile(1), folder + QStringLiteral("COLLECT3.DB.2025-01-01_10-00-00.bak"));
    if (oldBaseAt == QLatin1String("beside")) {
        QVERIFY(QFile::rename(base, folder + QStringLiteral("COLLECT3.DB.2026-12-01_10-00-00.bak")));
    } else if (oldBaseAt == QLatin1String("trash")) {
        QVERIFY(QFile::moveToTrash(base));
    } else {
        QVERIFY(QFile::remove(base));
    }
    QString newFile;
    {
        bases::NewBaseFile file(folder, 3);
        fillWithNewRecords(file);
        newFile = folder + QStringLiteral("COLLECT3.new-AbCdEf");
        QVERIFY(QFile::rename(file.path(), newFile));
    }
    if (!completeNewFile) {
        // Cut as a kill in the middle of the filling leaves it.
        QFile f(newFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2 + 100));
        QVERIFY(f.seek(100));
        f.write(QByteArray(4000, '\x5a'));
    }
    QDir(folder).mkpath(QStringLiteral(".vitrorama-restore-Xy12ab"));
    QFile::copy(install.baseFile(1), folder + QStringLiteral(".vitrorama-restore-Xy12ab/COLLECT3.DB"));

    const QStringList messages = bases::recoverBaseFiles(folder);
    if (expected.isEmpty()) {
        // Nothing whole to bring back: nothing is made up, the unfinished
        // file stays for the user to look at.
        QCOMPARE(messages, QStringList());
        QVERIFY(!QFileInfo::exists(base));
        QVERIFY(QFileInfo::exists(newFile));
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(messagePart), qPrintable(messages.first()));
        QCOMPARE(references(base, 3), expected);
        QVERIFY(!QFileInfo::exists(newFile));
        // The older copy stays: it is the user's.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("COLLECT3.DB.2025-01-01_10-00-00.bak")));
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral(".vitrorama-restore-Xy12ab")));
}

void BaseRecoveryTest::startShowsTheBaseItBroughtBack()
{
    Session env;
    env.insert(1, OldRecords);
    const QString folder = env.install.databaseFolder();
    QVERIFY(QFile::rename(env.install.baseFile(1), folder + QStringLiteral("COLLECT1.DB.2026-12-01_10-00-00.bak")));
    env.start();
    QCOMPARE(env.prompter.all().size(), 1);
    QVERIFY2(env.prompter.all().first().contains(QLatin1String("COLLECT1.DB.2026-12-01_10-00-00.bak")),
             qPrintable(env.prompter.all().first()));
    QVERIFY(env.app().dm->table().isOpen());
    QCOMPARE(env.app().dm->mainList().rowCount(), 2);
}

namespace {

// The commands that write the bases' folder or the settings, as a kill may
// stop them.
enum class Command { Emptying, CaptionSave, ExitBackup, FirstExitBackup, CaptionNote, Replacement };

QList<Record> manyRecords(int count, const QString &prefix)
{
    QList<Record> out;
    for (int i = 1; i <= count; ++i)
        out.append({{"IndexUn", double(i)},
                    {"Reference", QStringLiteral("%1 %2").arg(prefix).arg(i)},
                    {"Note", QString(300, QLatin1Char('n'))}});
    return out;
}

void runCommand(Command command, const QString &folder)
{
    switch (command) {
    case Command::Emptying: {
        basestore::Connection::instance().open(basestore::baseFilePath(folder, basestore::tableName(3)));
        bases::deleteAllRecords(basestore::Connection::instance().database(), basestore::tableName(3));
        basestore::Connection::instance().close();
        bases::writeBaseIdentity(3, {QStringList(), bases::emptiedBaseName(3, true)});
        break;
    }
    case Command::CaptionSave:
        bases::writeBaseIdentity(3, {captions(QStringLiteral("Neu")), QStringLiteral("Nouvelle")});
        break;
    case Command::ExitBackup:
    case Command::FirstExitBackup:
        backup::backUpAllBases(folder);
        break;
    case Command::CaptionNote:
        bases::notePendingIdentity(folder, 3, basestore::baseFilePath(folder, basestore::tableName(3)),
                                   {captions(QStringLiteral("Neu")), QStringLiteral("Nouvelle")});
        break;
    case Command::Replacement: {
        bases::NewBaseFile file(folder, 3);
        fillWithNewRecords(file);
        bases::replaceBaseFiles(folder, 3, file.path(), {captions(QStringLiteral("Neu")), QStringLiteral("Nouvelle")});
        break;
    }
    }
}

// What the program's start does with the files of a stopped run.
void startAfterStop(const QString &folder, const QString &settingsFile)
{
    bases::recoverBaseFiles(folder);
    backup::removeStoppedBackups(folder);
    wholefile::removeStoppedWrites(settingsFile);
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The files of a folder (its sub-folders aside), put back as they were on
// demand.
class FolderContent
{
public:
    explicit FolderContent(const QString &folder)
        : m_folder(folder)
    {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            m_files.insert(name, bytes(QDir(folder).filePath(name)));
    }
    void restore() const
    {
        QDir dir(m_folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            QFile f(dir.filePath(it.key()));
            if (f.open(QIODevice::WriteOnly))
                f.write(it.value());
        }
    }

private:
    QString m_folder;
    QMap<QString, QByteArray> m_files;
};

// The names a run of the command may leave for good: those there before,
// those it makes, and the dated name under which a replacement keeps the
// old base.
QStringList unexpected(const QStringList &names, const QStringList &allowed)
{
    static const QRegularExpression keptOldBase(QStringLiteral("^COLLECT3\\.DB\\.[0-9_-]+\\.bak$"));
    QStringList out;
    for (const QString &name : names)
        if (!allowed.contains(name) && !keptOldBase.match(name).hasMatch())
            out << name;
    return out;
}

} // namespace

void BaseRecoveryTest::killedWriteLeavesNothingAfterStart_data()
{
    QTest::addColumn<int>("commandNumber");
    QTest::newRow("emptying a base") << int(Command::Emptying);
    QTest::newRow("caption save") << int(Command::CaptionSave);
    QTest::newRow("exit backup") << int(Command::ExitBackup);
    QTest::newRow("first exit backup") << int(Command::FirstExitBackup);
    QTest::newRow("the captions' note of a replacement") << int(Command::CaptionNote);
    QTest::newRow("replacement by an import") << int(Command::Replacement);
}

// The command is killed at its first change to a file, then at its
// second, and so on until it runs to its end: after each kill the next
// start leaves no file of the stopped run, every base opens, and base 3
// can be replaced (imported into) again.
void BaseRecoveryTest::killedWriteLeavesNothingAfterStart()
{
    QFETCH(int, commandNumber);
    const Command command = Command(commandNumber);
    constexpr int MostChanges = 3000;
    const testenv::FlushesSkipped quick;
    TempInstall install;
    const QString folder = install.databaseFolder();
    const QString settingsFolder = QFileInfo(install.settingsFile()).absolutePath();
    // Enough records for the emptying to write several pages.
    insertRecords(install.baseFile(3), 3, manyRecords(40, QStringLiteral("Ancien")));
    bases::writeBaseIdentity(3, {captions(QStringLiteral("Alt")), QStringLiteral("Ancienne")});
    const bool backingUp = command == Command::ExitBackup || command == Command::FirstExitBackup;
    // Every base's backup goes through the same writes: base 3's stands
    // for all of them, and the others are skipped for want of a file.
    QList<int> present{1, 2, 3, 4, 5, 6, 7};
    if (backingUp) {
        present = {3};
        for (int n : {1, 2, 4, 5, 6, 7})
            QVERIFY(QFile::remove(install.baseFile(n)));
    }
    if (command == Command::ExitBackup) {
        backup::backUpAllBases(folder);
        insertRecords(install.baseFile(3), 3, manyRecords(20, QStringLiteral("Plus")));
    }
    // Every run starts from the same files.
    const FolderContent bases(folder);
    const FolderContent settings(settingsFolder);
    QStringList allowedBases = namesIn(folder);
    QStringList allowedSettings = namesIn(settingsFolder);
    runCommand(command, folder);
    bases::dropPendingIdentity(folder, 3);
    allowedBases += namesIn(folder);
    allowedSettings += namesIn(settingsFolder);

    for (int k = 1; k <= MostChanges; ++k) {
        bases.restore();
        settings.restore();
        const testenv::ChildEnd end = testenv::runKilledAtChange(k, [&] { runCommand(command, folder); });
        QVERIFY2(end != testenv::ChildEnd::Failed, qPrintable(QStringLiteral("failed, not killed, at change %1").arg(k)));

        startAfterStop(folder, install.settingsFile());
        const QString at = QStringLiteral(" after a kill at change %1").arg(k);
        QVERIFY2(unexpected(namesIn(folder), allowedBases).isEmpty(),
                 qPrintable(unexpected(namesIn(folder), allowedBases).join(QLatin1Char(' ')) + at));
        QVERIFY2(unexpected(namesIn(settingsFolder), allowedSettings).isEmpty(),
                 qPrintable(unexpected(namesIn(settingsFolder), allowedSettings).join(QLatin1Char(' ')) + at));
        for (int n : present) {
            try {
                basestore::checkBaseFile(install.baseFile(n), n);
            } catch (const DatabaseError &e) {
                QFAIL(qPrintable(QStringLiteral("base %1: %2").arg(n).arg(e.message()) + at));
            }
            // The archive of the base is the previous one or the new one,
            // whole; a first one may not be there yet.
            const QString archive = backup::autoArchivePath(folder, n);
            if (command == Command::ExitBackup || (backingUp && QFileInfo::exists(archive))) {
                const ziparchive::Reader whole(archive);
                QVERIFY2(whole.indexOf(basestore::baseFileName(n)) >= 0, qPrintable(at));
            }
        }
        // A stopped emptying never keeps an import out of the base.
        if (command == Command::Emptying) {
            try {
                runCommand(Command::Replacement, folder);
            } catch (const VitroError &e) {
                QFAIL(qPrintable(e.message() + at));
            }
            QCOMPARE(references(install.baseFile(3), 3), NewRefs);
        }
        if (end == testenv::ChildEnd::Finished)
            return;
    }
    QFAIL("the command never ran to its end");
}

// Names close to the program's own that a user may give a copy of a file:
// the start leaves them.
void BaseRecoveryTest::startKeepsTheUsersFiles()
{
    TempInstall install;
    const QString folder = install.databaseFolder();
    const QString settingsFolder = QFileInfo(install.settingsFile()).absolutePath() + QLatin1Char('/');
    const QString settingsName = QFileInfo(install.settingsFile()).fileName();
    const QStringList users{folder + QStringLiteral("COLLECT3.identity.old"), folder + QStringLiteral("COLLECT3.DB.backup"),
                            folder + QStringLiteral("Vitrorama_AutoSave3.zip.backup"),
                            folder + QStringLiteral("Vitrorama_AutoSave3_tmp.zip.copy"),
                            settingsFolder + settingsName + QStringLiteral(".backup"),
                            settingsFolder + settingsName + QStringLiteral(".Ab12Cd")};
    for (const QString &file : users) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's");
    }
    startAfterStop(folder, install.settingsFile());
    for (const QString &file : users)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
}

QTEST_MAIN(BaseRecoveryTest)
#include "tst_baserecovery.moc"
