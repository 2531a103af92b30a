// Time and peak memory of the backups on the real main window (offscreen):
//   manual          the manual backup of base 1 ("Sauvegarder manuellement la
//                   base active"), into DIR/manual/Vitrorama_ManualSave1.zip
//   restore         the restore of base 1 from its automatic archive, up to
//                   the main list reopened on the restored base (the archive
//                   is made first when there is none); then the reading of
//                   the archive alone, as "restore-read"
//   exit            the automatic backup of the seven bases at exit, each
//                   archive written anew (the previous ones are removed
//                   before the clock starts)
//   exit-unchanged  the backup at exit again, no base changed since its
//                   archive
//   exit-one        the backup at exit with the largest base changed (one
//                   record written through SQLite before the clock starts)
//   exit-changed    the backup at exit with all seven bases changed so
//   alone           the archive of the largest base alone, written and
//                   checked as the exit does it: the reference of the two
//                   above
// With no step named, all run in that order (the exit steps last: they
// close the bases). Fills the seven bases of an installation with N
// records each (default 100000) unless they come from an earlier run.
//
// Usage: bench_backup [--records N] [--keep DIR | --use DIR] [manual] [restore] [exit] [exit-unchanged]
//                     [exit-one] [exit-changed] [alone]

#include "benchsupport.h"

#include "backup/archivestamp.h"
#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "shell/ui/appwindows.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTextStream>
#include <QThread>

using namespace benchsupport;

namespace {

// Says yes to the restore's question and names the manual archive.
class BackupPrompter : public QuietPrompter
{
public:
    QString archive;
    prompts::Answer ask(const QString &, prompts::Icon, prompts::Answer affirmative, prompts::Answer) override
    {
        return affirmative;
    }
    QString saveFile(const prompts::FileDialogRequest &) override { return archive; }
};

qint64 archiveBytes(int first, int last)
{
    qint64 bytes = 0;
    for (int base = first; base <= last; ++base)
        bytes += QFileInfo(backup::autoArchivePath(::app().session().databaseFolder(), base)).size();
    return bytes;
}

// Changes a base as an edit does (one number of one record; SQLite writes
// nothing for a value set to itself), then lets the file clock pass the
// change, so that its stamps alone tell it.
void changeBase(const QString &file, int base)
{
    sqlite3 *db = nullptr;
    const QByteArray table = basestore::quoteIdentifier(basestore::tableName(base)).toUtf8();
    const QByteArray sql = "UPDATE " + table + " SET Quantity = coalesce(Quantity, 0) + 1 WHERE rowid = (SELECT min(rowid) FROM "
                           + table + ")";
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot change %s", qPrintable(file));
    sqlite3_close(db);
    QThread::msleep(3 * backup::BaseSettleMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseOptions(argc, argv, 100000);
    const QList<const char *> steps{"manual", "restore", "exit", "exit-unchanged", "exit-one", "exit-changed", "alone"};
    const bool all = std::none_of(steps.begin(), steps.end(), [&](const char *step) { return options.has(step); });
    QTextStream out(stdout);

    Installation install(options);
    install.fillBases(7, options.records);
    qint64 baseBytes = 0;
    for (int base = 1; base <= 7; ++base)
        baseBytes += QFileInfo(install.baseFile(base)).size();
    const int records = install.records(1);
    int largest = 1;
    for (int base = 2; base <= 7; ++base)
        if (QFileInfo(install.baseFile(base)).size() > QFileInfo(install.baseFile(largest)).size())
            largest = base;
    out << records << " records in base 1, " << baseBytes / (1024 * 1024) << " MiB of base files in all\n";
    out.flush();

    BackupPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.start();
    QCoreApplication::processEvents();
    TForm1 &form = windows.form;
    // A kept installation opens on the base its last run left open.
    if (::app().session().number() != 1)
        form.ctl<QPushButton>(QStringLiteral("BitBtn33"))->click();
    if (::app().session().number() != 1)
        qFatal("base 1 is not open");

    if (all || options.has("manual")) {
        QDir().mkpath(install.place.filePath(QStringLiteral("manual")));
        prompter.archive = install.place.filePath(QStringLiteral("manual/") + backup::manualArchiveName(1));
        QFile::remove(prompter.archive);
        measure(QStringLiteral("manual"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn66"))->click();
            return QStringLiteral("base 1 into a %1 KiB archive").arg(QFileInfo(prompter.archive).size() / 1024);
        });
        if (!QFile::exists(prompter.archive))
            qFatal("the manual backup wrote nothing");
    }

    if (all || options.has("restore")) {
        const QString archive = backup::autoArchivePath(::app().session().databaseFolder(), 1);
        const QDir bases(install.options.databaseFolder);
        const QStringList oldBefore = bases.entryList({QStringLiteral("COLLECT1.DB.*")}, QDir::Files);
        if (!QFile::exists(archive))
            backup::writeBaseArchive(install.baseFile(1), 1, backup::currentLabelsFile(), archive);
        measure(QStringLiteral("restore"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn19"))->click();
            return QStringLiteral("base 1 from a %1 KiB archive, %2 rows in the main list")
                .arg(QFileInfo(archive).size() / 1024)
                .arg(::app().base().mainList().recordCount());
        });
        if (::app().session().number() != 1 || ::app().base().mainList().recordCount() != records)
            qFatal("the restore did not reopen base 1 whole");
        // Its first part alone, to tell it from the reopening of the list.
        measure(QStringLiteral("restore-read"), [&] {
            const backup::RestoreSource source = backup::readRestoreArchive(archive, 1, ::app().session().databaseFolder());
            return QStringLiteral("the archive read and checked, its rows copied into a fresh base, nothing installed");
        });
        // Where there is no trash the replaced base stays beside under a
        // dated name: the same data again, so not kept run after run.
        for (const QString &old : bases.entryList({QStringLiteral("COLLECT1.DB.*")}, QDir::Files))
            if (!oldBefore.contains(old))
                QFile::remove(bases.filePath(old));
    }

    if (all || options.has("exit")) {
        for (int base = 1; base <= 7; ++base)
            QFile::remove(backup::autoArchivePath(::app().session().databaseFolder(), base));
        form.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(true);
        measure(QStringLiteral("exit"), [&] {
            form.FormClose();
            return QStringLiteral("seven bases of %1 MiB in all into %2 KiB of archives")
                .arg(baseBytes / (1024 * 1024))
                .arg(archiveBytes(1, 7) / 1024);
        });
        for (int base = 1; base <= 7; ++base)
            if (!QFile::exists(backup::autoArchivePath(::app().session().databaseFolder(), base)))
                qFatal("no archive of base %d", base);
    }

    // The exit again, as many times as the user closes the program; the
    // bases are closed from the first on.
    const QString folder = ::app().session().databaseFolder();
    form.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(true);
    const auto exitAgain = [&](const QString &name, const QList<int> &changed) {
        QList<QDateTime> before{{}};
        for (int base = 1; base <= 7; ++base)
            before << QFileInfo(backup::autoArchivePath(folder, base)).lastModified();
        for (int base : changed)
            changeBase(install.baseFile(base), base);
        measure(name, [&] {
            form.FormClose();
            QStringList written;
            for (int base = 1; base <= 7; ++base)
                if (QFileInfo(backup::autoArchivePath(folder, base)).lastModified() != before[base])
                    written << QString::number(base);
            return QStringLiteral("%1 bases changed; archives written: %2")
                .arg(changed.size())
                .arg(written.isEmpty() ? QStringLiteral("none") : written.join(QLatin1Char(' ')));
        });
    };
    if (all || options.has("exit-unchanged")) {
        // Notes the archives when an earlier run left them with none.
        form.FormClose();
        exitAgain(QStringLiteral("exit-unchanged"), {});
    }
    if (all || options.has("exit-one"))
        exitAgain(QStringLiteral("exit-one"), {largest});
    if (all || options.has("exit-changed"))
        exitAgain(QStringLiteral("exit-changed"), {1, 2, 3, 4, 5, 6, 7});
    if (all || options.has("alone")) {
        const QString archive = install.place.filePath(QStringLiteral("alone.zip"));
        QFile::remove(archive);
        const QByteArray labels = backup::currentLabelsFile();
        measure(QStringLiteral("alone"), [&] {
            backup::writeBaseArchive(install.baseFile(largest), largest, labels, archive);
            return QStringLiteral("base %1 alone into a %2 KiB archive").arg(largest).arg(QFileInfo(archive).size() / 1024);
        });
        QFile::remove(archive);
    }
    prompts::install(nullptr);
    return 0;
}
