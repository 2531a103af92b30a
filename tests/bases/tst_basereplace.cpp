// Replacing a base's whole content: the new base is built beside the old
// one, and the old one is never lost.

#include "testenv.h"

#include "bases/basereplace.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "exchange/ui/exchangerun.h"
#include "platform/errors.h"
#include "shell/shellstate.h"
#include "shell/pagekit/widgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace testenv;

namespace {

// The process's open file descriptors: a replacement, finished or not,
// gives back every one it took.
int openDescriptors()
{
    // QDir::System is needed here because most descriptor entries are links to pipes, sockets or
    // devices, which a plain listing skips; each entry is one open descriptor, so two counts can
    // be compared directly.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// While it lives the process can open no more files: a file opened to be
// flushed then fails, as a flush the disk refuses does.
class NoMoreFiles
{
public:
    // open() always returns the lowest free descriptor, so every number below it is taken.
    // Lowering the soft limit to that number makes the next open fail with EMFILE. Example: with 0
    // to 9 in use, lowest is 10, the limit becomes 10, and the next open would need descriptor 10,
    // which is not below the limit.
    NoMoreFiles()
    {
        const int lowest = ::open("/dev/null", O_RDONLY); // the lowest free descriptor
        // On either failure m_ok stays false and no limit is touched, so callers must check ok()
        // before relying on the effect.
        if (lowest < 0 || ::getrlimit(RLIMIT_NOFILE, &m_old) != 0)
            return;
        ::close(lowest);
        rlimit limit = m_old;
        // Only the soft limit moves; the hard limit stays as it was, so the destructor may raise
        // the soft limit back without privilege.
        limit.rlim_cur = rlim_t(lowest);
        m_ok = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    // Restores the saved limits only when this object changed them, so a failed constructor leaves
    // nothing to undo.
    ~NoMoreFiles()
    {
        if (m_ok)
            ::setrlimit(RLIMIT_NOFILE, &m_old);
    }
    // Not copyable, so the limits are restored exactly once.
    NoMoreFiles(const NoMoreFiles &) = delete;
    NoMoreFiles &operator=(const NoMoreFiles &) = delete;
    bool ok() const { return m_ok; }

private:
    // The limits as they were before the change, written by getrlimit and given back on
    // destruction.
    rlimit m_old{};
    bool m_ok = false;
};

} // namespace

// QTest runs each private slot as one test case; a slot with a _data twin runs once per row that
// the twin adds.
class BaseReplaceTest : public QObject
{
    Q_OBJECT
private slots:
    void replacementInstallsRecordsCaptionsAndName();
    void unfinishedReplacementLeavesTheOldBase_data();
    void unfinishedReplacementLeavesTheOldBase();
    void withoutTrashTheOldBaseIsKeptBesideIt();
    void fileThatCannotBeFlushedNeverTakesTheName();
    void unusableTrashKeepsTheOldBaseBesideIt();
    void abortButtonStopsABuildHalfWay();
    void fullDiskLeavesTheOldBaseAndSaysSo();
    void oldBasePlaceIsSaidAsItIs_data();
    void oldBasePlaceIsSaidAsItIs();
};

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with saved content fails
// instead of throwing.
QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A null alias leaves Alias unset; an empty but non-null string would still set it.
CollectionRecord record(const QString &reference, const QString &alias = QString())
{
    CollectionRecord r;
    r.setValue(QStringLiteral("Reference"), reference);
    if (!alias.isNull())
        r.setValue(QStringLiteral("Alias"), alias);
    return r;
}

// One caption per slot, numbered from 1. For prefix "Cap" this gives "Cap 1", "Cap 2" and so on,
// so list index 1 holds slot 2's caption.
QStringList captions(const QString &prefix)
{
    QStringList c;
    for (int s = 1; s <= fields::SlotCount; ++s)
        c << QStringLiteral("%1 %2").arg(prefix).arg(s);
    return c;
}

// The files of the database folder, leaving out the seven bases and the
// lock of the running program.
QStringList strayFiles(const TempInstall &install)
{
    // A name is stray unless it has the exact shape COLLECTn.DB, which is 11 characters, or is the
    // lock file. So "COLLECT1.DB-journal" and "COLLECT1.DB.<date>.bak" both count as stray.
    QStringList out;
    for (const QString &f : QDir(install.databaseFolder()).entryList(QDir::Files))
        if ((!f.startsWith(QLatin1String("COLLECT")) || !f.endsWith(QLatin1String(".DB")) || f.size() != 11)
            && f != QLatin1String("Vitrorama.lock"))
            out << f;
    return out;
}

// Two old rows with IndexUn 7 and 9; tests check that they survive an unfinished replacement, or
// that their bytes reach the kept copy.
const QList<Record> OldRecords = {{{"IndexUn", 7.0}, {"Reference", "Ancien"}, {"Note", "garde"}},
                                  {{"IndexUn", 9.0}, {"Reference", "Vieux"}}};

} // namespace

void BaseReplaceTest::replacementInstallsRecordsCaptionsAndName()
{
    Session env(QStringLiteral("F"), OldRecords);
    TForm1 &f = env.form();
    // Saved before the replacement, to prove the copy that went to the trash is the old file
    // unchanged, byte for byte.
    const QByteArray old = bytes(env.install.baseFile(1));
    const int descriptors = openDescriptors();

    // The producer fills the new file and the identity. Returning true asks for the new base to be
    // installed.
    const bases::ReplaceResult r = app().session().replaceContent([](bases::NewBaseFile &out, bases::BaseIdentity &id) {
        out.add(record(QStringLiteral("Un"), QString(160, QLatin1Char('a'))));
        // Only this record carries its own IndexUn. The others are numbered by the order they were
        // added: Un gets 1 and Trois gets 3, while Deux keeps 40. Read back by IndexUn, the rows
        // come out as Un, Trois, Deux.
        CollectionRecord numbered = record(QStringLiteral("Deux"));
        numbered.setValue(QStringLiteral("IndexUn"), 40.0);
        out.add(numbered);
        // A null text, as a reader gives for a missing cell.
        CollectionRecord third = record(QStringLiteral("Trois"));
        third.values[fields::tableIndexOf(QStringLiteral("Descriptio"))] = QVariant(QString());
        out.add(third);
        id.captions = captions(QStringLiteral("Cap"));
        id.captions[1].clear();
        id.name = QStringLiteral("Nouvelle base");
        return true;
    });

    QCOMPARE(r.outcome, bases::ReplaceOutcome::Replaced);
    QCOMPARE(r.records, 3);
    // The old file went whole to the trash inside the test's installation.
    QVERIFY2(r.oldBaseWentTo.startsWith(env.install.root() + QStringLiteral("/xdg-data/Trash/")), qPrintable(r.oldBaseWentTo));
    QCOMPARE(bytes(r.oldBaseWentTo), old);

    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Un"));
    QCOMPARE(rows[0].value("IndexUn").toDouble(), 1.0);
    QCOMPARE(rows[0].value("Alias").toString().size(), 150);
    QCOMPARE(rows[1].value("IndexUn").toDouble(), 3.0); // rows come back by IndexUn
    QCOMPARE(rows[2].value("IndexUn").toDouble(), 40.0);
    // rows[1] is Trois. Both an unset Country and a null Descriptio come back as empty, non-null
    // text.
    QCOMPARE(rows[1].value("Country").toString(), QString(""));
    QVERIFY(!rows[1].value("Country").isNull());
    QCOMPARE(rows[1].value("Descriptio").toString(), QString(""));
    QVERIFY(!rows[1].value("Descriptio").isNull());

    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Cap 1"));
    QCOMPARE(env.readString(QStringLiteral("1L02")), QString());
    QCOMPARE(env.readString(QStringLiteral("1L24")), QStringLiteral("Cap 24"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Nouvelle base"));
    // The new name reaches the window title, the name field and the button hint without a restart.
    QCOMPARE(f.windowTitle(), QStringLiteral("Nouvelle base"));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("Edit54"))->text(), QStringLiteral("Nouvelle base"));
    QCOMPARE(f.control(QStringLiteral("BitBtn33"))->property("hint").toString(), QStringLiteral("Nouvelle base"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Cap 1"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label2"))->text(), QString());
    // The record count label is refreshed to the three new rows.
    QVERIFY(f.ctl<QLabel>(QStringLiteral("Label103"))->text().startsWith(QLatin1String("3  enreg")));
    QVERIFY(env.app().dm->table().isOpen());
    QCOMPARE(env.app().dm->mainList().rowCount(), 3);
    // No temporary file or journal is left beside the bases.
    QCOMPARE(strayFiles(env.install), QStringList());
    QCOMPARE(openDescriptors(), descriptors);
}

void BaseReplaceTest::unfinishedReplacementLeavesTheOldBase_data()
{
    // One row ends by returning false, the other by throwing after the same two records.
    QTest::addColumn<bool>("throws");
    QTest::newRow("aborted after two records") << false;
    QTest::newRow("failure after two records") << true;
}

void BaseReplaceTest::unfinishedReplacementLeavesTheOldBase()
{
    QFETCH(bool, throws);
    Session env(QStringLiteral("F"), OldRecords);
    env.setString(QStringLiteral("1L01"), QStringLiteral("Référence"));
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Ma base"));
    // Restarting makes the form load the caption and name just stored, so they can later be shown
    // unchanged.
    TForm1 &f = env.restart();
    const QByteArray old = bytes(env.install.baseFile(1));
    const QString title = f.windowTitle();
    const int descriptors = openDescriptors();

    // Records and identity are both filled before the producer gives up, so the test proves none
    // of them leak into the live base or the settings.
    auto produce = [throws](bases::NewBaseFile &out, bases::BaseIdentity &id) {
        out.add(record(QStringLiteral("Un")));
        out.add(record(QStringLiteral("Deux")));
        id.captions = captions(QStringLiteral("Cap"));
        id.name = QStringLiteral("Autre");
        if (throws)
            throw VitroError(QStringLiteral("Classeur illisible"));
        return false;
    };
    bool thrown = false;
    try {
        const bases::ReplaceResult r = app().session().replaceContent(produce);
        // Reached only in the returning row; when the producer throws, control jumps to the catch.
        QCOMPARE(r.outcome, bases::ReplaceOutcome::Aborted);
    } catch (const VitroError &e) {
        thrown = true;
        QCOMPARE(e.message(), QStringLiteral("Classeur illisible"));
    }
    // An abort must not turn into an exception, and a failure must reach the caller unchanged.
    QCOMPARE(thrown, throws);

    QCOMPARE(bytes(env.install.baseFile(1)), old);
    QVERIFY(env.app().dm->table().isOpen());
    QCOMPARE(env.app().dm->mainList().rowCount(), 2);
    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Référence"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Ma base"));
    QCOMPARE(f.windowTitle(), title);
    QCOMPARE(strayFiles(env.install), QStringList());
    QCOMPARE(openDescriptors(), descriptors);
    // Nothing was sent to the trash: the folder is either missing or empty.
    QVERIFY(!QDir(env.install.root() + QStringLiteral("/xdg-data/Trash/files")).exists()
            || QDir(env.install.root() + QStringLiteral("/xdg-data/Trash/files")).isEmpty());
}

void BaseReplaceTest::withoutTrashTheOldBaseIsKeptBesideIt()
{
    // Works directly on the file level, with no running window, on base 3.
    TempInstall install;
    insertRecords(install.baseFile(3), 3, OldRecords);
    const QByteArray old = bytes(install.baseFile(3));
    QString newPath;
    {
        bases::NewBaseFile file(install.databaseFolder(), 3);
        file.add(record(QStringLiteral("Neuf")));
        file.finish();
        newPath = file.path();
        // With false, the old base is kept in the base folder as COLLECT3.DB.<something>.bak
        // rather than sent to the trash.
        const QString wentTo = bases::swapBaseFile(install.databaseFolder(), 3, newPath, false);
        QCOMPARE(QFileInfo(wentTo).absolutePath(), QFileInfo(install.baseFile(3)).absolutePath());
        QVERIFY(QFileInfo(wentTo).fileName().startsWith(QLatin1String("COLLECT3.DB.")));
        QVERIFY(wentTo.endsWith(QLatin1String(".bak")));
        QCOMPARE(bytes(wentTo), old);
    }
    QVERIFY(!QFileInfo::exists(newPath));
    const QList<Record> rows = readRecords(install.baseFile(3), 3);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Neuf"));

    // A base that another connection is writing is in use: nothing moves.
    bases::NewBaseFile second(install.databaseFolder(), 3);
    second.finish();
    const QByteArray current = bytes(install.baseFile(3));
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(install.baseFile(3)).constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock, and the DELETE creates the rollback journal; the
    // transaction stays open while the swap is tried.
    QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM COLLECT3", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(QFileInfo::exists(install.baseFile(3) + QStringLiteral("-journal")));
    QVERIFY_THROWS_EXCEPTION(VitroError, bases::swapBaseFile(install.databaseFolder(), 3, second.path()));
    // Releasing the lock and closing the connection before the next swap is what lets the journal
    // test below succeed.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    QCOMPARE(bytes(install.baseFile(3)), current);
    QVERIFY(QFileInfo::exists(second.path()));

    // A journal that no one holds (its writer died before touching the
    // base) is no sign of use: the base is replaced, and the journal does
    // not stay beside the new one.
    QFile journal(install.baseFile(3) + QStringLiteral("-journal"));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    // A journal of 512 zero bytes, with no connection holding the base.
    journal.write(QByteArray(512, '\0'));
    journal.close();
    bases::swapBaseFile(install.databaseFolder(), 3, second.path(), false);
    QVERIFY(!QFileInfo::exists(install.baseFile(3) + QStringLiteral("-journal")));
    QCOMPARE(readRecords(install.baseFile(3), 3).size(), 0);
}

// A new base the disk may not hold yet is refused before anything is
// renamed: the old base keeps its name and gets no second one.
void BaseReplaceTest::fileThatCannotBeFlushedNeverTakesTheName()
{
    TempInstall install;
    insertRecords(install.baseFile(3), 3, OldRecords);
    const QByteArray old = bytes(install.baseFile(3));
    bases::NewBaseFile file(install.databaseFolder(), 3);
    file.add(record(QStringLiteral("Neuf")));
    file.finish();

    QString message;
    {
        // Scoped so the limit is restored before the checks below open files themselves.
        NoMoreFiles noMore;
        QVERIFY(noMore.ok());
        try {
            // The swap must flush the new file, which needs a new descriptor, so it fails with
            // EMFILE before any rename.
            bases::swapBaseFile(install.databaseFolder(), 3, file.path(), false);
        } catch (const VitroError &e) {
            message = e.message();
        }
    }
    // The error carries the system's own text for the failure.
    QVERIFY2(message.contains(QString::fromLocal8Bit(strerror(EMFILE))), qPrintable(message));
    QCOMPARE(bytes(install.baseFile(3)), old);
    QVERIFY(QFileInfo::exists(file.path()));
    // No renamed copy of the old base was made.
    QCOMPARE(QDir(install.databaseFolder()).entryList({QStringLiteral("COLLECT3.DB.*")}, QDir::Files), QStringList());
}

void BaseReplaceTest::unusableTrashKeepsTheOldBaseBesideIt()
{
    Session env(QStringLiteral("F"), OldRecords);
    TForm1 &f = env.form();
    const QByteArray old = bytes(env.install.baseFile(1));
    // Taken to prove that no stray "files" folder is created in the current folder.
    const QStringList folders = QDir::current().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No trash can be made where the desktop keeps it: Qt then falls back
    // to a "files" folder of the current folder, which is no trash.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points the data home at a path that does not exist, so no trash can be made there.
    qputenv("XDG_DATA_HOME", (env.install.root() + QStringLiteral("/missing/data")).toLocal8Bit());
    const bases::ReplaceResult r = app().session().replaceContent([](bases::NewBaseFile &out, bases::BaseIdentity &id) {
        out.add(record(QStringLiteral("Neuf")));
        id.captions = captions(QStringLiteral("Cap"));
        id.name = QStringLiteral("Nouvelle");
        return true;
    });
    // Restored straight away so that later tests see the environment unchanged.
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(r.outcome, bases::ReplaceOutcome::Replaced);
    QCOMPARE(QFileInfo(r.oldBaseWentTo).absolutePath(), QFileInfo(env.install.baseFile(1)).absolutePath());
    QVERIFY2(r.oldBaseWentTo.endsWith(QLatin1String(".bak")), qPrintable(r.oldBaseWentTo));
    QCOMPARE(bytes(r.oldBaseWentTo), old);
    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Neuf"));
    // The kept copy is the only extra file beside the bases.
    QCOMPARE(strayFiles(env.install), QStringList{QFileInfo(r.oldBaseWentTo).fileName()});
    QCOMPARE(QDir(env.install.databaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir::current().entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
}

void BaseReplaceTest::abortButtonStopsABuildHalfWay()
{
    Session env(QStringLiteral("F"), OldRecords);
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    const QByteArray old = bytes(env.install.baseFile(1));
    // BitBtn23 is the abort button, checked below to be shown during the run and hidden after it.
    auto *abort = f.ctl<QPushButton>(QStringLiteral("BitBtn23"));

    qint64 added = 0;
    bool abortShown = false, listDisabled = false;
    std::unique_ptr<bases::NewBaseFile> file;
    bases::BaseIdentity identity;
    {
        // The run is given the progress bar, the abort button, the label and the button that
        // started it. wholeBase is set because the build replaces the whole base.
        exchange::RunControls c;
        c.bar = f.ctl<QProgressBar>(QStringLiteral("ProgressBar2"));
        c.abortButton = f.control(QStringLiteral("BitBtn23"));
        c.label = f.ctl<QLabel>(QStringLiteral("Label141"));
        c.ownButton = f.control(QStringLiteral("BitBtn22"));
        c.wholeBase = true;
        exchange::ExchangeRun run(&f, &app().session(), c);
        // Read while the run object lives: its constructor must already show the abort button and
        // disable the list.
        abortShown = !abort->isHidden() && abort->isEnabled();
        listDisabled = !f.control(QStringLiteral("DBGrid1"))->isEnabled();
        // The click is queued and can land only once events are processed, which happens inside
        // the build loop below.
        QTimer::singleShot(0, abort, &QPushButton::click);
        const QString folder = app().session().databaseFolder();
        // fillNewBase hands back the built file, which outlives the run, and fills identity for
        // the install step.
        run.run([&] {
            file = bases::fillNewBase(folder, 1, [&](bases::NewBaseFile &out, bases::BaseIdentity &) {
                const qint64 total = 1000000;
                for (qint64 i = 0; i < total; ++i) {
                    out.add(record(QStringLiteral("R%1").arg(i)));
                    ++added;
                    // At least one record and fewer than the million prove the build stopped
                    // halfway, once the queued click was seen.
                    if (run.ProgressAbortLoop(i + 1, total))
                        return false;
                }
                return true;
            }, identity);
        });
    }
    // Called after the run's scope closes. The producer returned false, so nothing is installed.
    const bases::ReplaceResult r = app().session().installNewBase(std::move(file), identity);
    QCOMPARE(r.outcome, bases::ReplaceOutcome::Aborted);
    QVERIFY(abortShown);
    QVERIFY(listDisabled);
    QVERIFY(added >= 1);
    QVERIFY(added < 1000000);
    QCOMPARE(bytes(env.install.baseFile(1)), old);
    // With the run destroyed, the abort button is hidden again and the start button and list come
    // back.
    QVERIFY(abort->isHidden());
    QVERIFY(!f.ctl<QPushButton>(QStringLiteral("BitBtn22"))->isHidden());
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
    QCOMPARE(strayFiles(env.install), QStringList());
}

void BaseReplaceTest::fullDiskLeavesTheOldBaseAndSaysSo()
{
    Session env;
    env.insert(1, OldRecords);
    TForm1 &f = env.start();
    const QByteArray old = bytes(env.install.baseFile(1));
    QString message;
    {
        // Scoped, so the disk space is given back before the checks below.
        FullDisk full(512 * 1024);
        QVERIFY(full.ok());
        try {
            app().session().replaceContent([](bases::NewBaseFile &out, bases::BaseIdentity &) {
                // 20000 records with 100-character aliases, more than 512 KiB can hold.
                for (int i = 0; i < 20000; ++i)
                    out.add(record(QStringLiteral("Poste %1").arg(i), QString(100, QLatin1Char('x'))));
                return true;
            });
            // Reached only if replaceContent returns normally despite the full disk.
            QFAIL("the full disk was not reported");
        } catch (const DiskFullError &e) {
            message = e.message();
        }
    }
    // Our own sentence, the engine's full disk not said again in its words.
    QCOMPARE(message, QStringLiteral("Le disque est plein : la nouvelle base n'a pas pu être écrite. "
                                     "La base n'a pas été modifiée."));
    // The old base is untouched, still open, and still holds its two rows.
    QCOMPARE(bytes(env.install.baseFile(1)), old);
    QVERIFY(env.app().dm->table().isOpen());
    QCOMPARE(env.app().dm->mainList().rowCount(), 2);
    QCOMPARE(strayFiles(env.install), QStringList());
}

void BaseReplaceTest::oldBasePlaceIsSaidAsItIs_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("with a trash") << true;
    QTest::newRow("without a trash") << false;
}

void BaseReplaceTest::oldBasePlaceIsSaidAsItIs()
{
    QFETCH(bool, trash);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.insert(1, OldRecords);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Set before start so the button hint at start-up reflects whether a trash can be used.
    if (!trash)
        qputenv("XDG_DATA_HOME", (env.install.root() + QStringLiteral("/missing/data")).toLocal8Bit());
    TForm1 &f = env.start();

    // BitBtn22 is the button that starts a replacement; its hint warns where the old base will go.
    const QString hint = ui::hint(f.control(QStringLiteral("BitBtn22")));
    QVERIFY2(hint.endsWith(trash ? QStringLiteral("ATTENTION : La base actuelle sera remplacée ; l'ancienne va dans la corbeille.")
                                 : QStringLiteral("ATTENTION : La base actuelle sera remplacée ; l'ancienne est gardée à côté "
                                                  "d'elle, sous le nom COLLECT<n>.DB.<date>.bak.")),
             qPrintable(hint));

    QString note;
    // Two replacements, so in the case without a trash two kept copies sit beside the bases for
    // the count checked below.
    for (int i = 0; i < 2; ++i) {
        const bases::ReplaceResult r = app().session().replaceContent([i](bases::NewBaseFile &out, bases::BaseIdentity &) {
            out.add(record(QStringLiteral("Neuf %1").arg(i)));
            return true;
        });
        // The note describes the second replacement, because note is overwritten on each pass.
        note = bases::oldBaseNote(env.install.databaseFolder(), 1, r.oldBaseWentTo);
        QVERIFY2(note.contains(QFileInfo(r.oldBaseWentTo).fileName()), qPrintable(note));
    }
    // Restored only after both replacements, which need the same setting.
    qputenv("XDG_DATA_HOME", dataHome);

    // The file is named whole on a line of its own, after where it went;
    // kept copies beside the bases are counted once there is more than one.
    const QStringList lines = note.split(QLatin1Char('\n'));
    // The note starts with two empty lines, then a heading line, then the file name on its own
    // line.
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), QString()}));
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("COLLECT1.DB.")), qPrintable(note));
    if (trash) {
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2], QStringLiteral("L'ancienne base est dans la corbeille :"));
    } else {
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[2], QStringLiteral("L'ancienne base est gardée dans le dossier des bases :"));
        // Counts the two kept copies of base 1, which exist only without a trash.
        QVERIFY2(lines[4].startsWith(QStringLiteral("Ce dossier garde 2 anciennes bases n° 1 (1 Mo)")), qPrintable(note));
    }
}

QTEST_MAIN(BaseReplaceTest)
#include "tst_basereplace.moc"
