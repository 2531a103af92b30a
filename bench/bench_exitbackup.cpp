// Time and peak memory of the automatic backup at exit: fills the seven
// bases of a temporary installation with N records each (default 10000),
// starts the real main window (offscreen) and runs its close handler with
// the option on, twice: first with no archive yet, then replacing the seven
// archives of the first run. Prints the time of each run, the sizes of the
// base files and archives, and the peak resident memory of each run.
//
// Usage: bench_exitbackup [records]

#include "benchsupport.h"

#include "backup/backuparchive.h"
#include "shell/ui/appwindows.h"
#include "shell/appstate.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

using namespace benchsupport;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTextStream out(stdout);

    Installation install;
    QElapsedTimer fillTimer;
    fillTimer.start();
    qint64 baseBytes = 0;
    for (int base = 1; base <= 7; ++base) {
        fillBase(install.baseFile(base), base, records);
        baseBytes += QFileInfo(install.baseFile(base)).size();
    }
    out << "bases 1 to 7 filled with " << records << " records each in " << fillTimer.elapsed() << " ms, "
        << baseBytes / 1024 << " KiB of base files in all\n";
    out.flush();

    QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.start();
    QCoreApplication::processEvents();
    TForm1 &form = windows.form;
    form.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(true);

    for (const char *run : {"first backup (no archive yet)", "second backup (replacing the archives)"}) {
        const bool peakReset = resetPeak();
        QElapsedTimer t;
        t.start();
        form.FormClose();
        const qint64 ms = t.elapsed();
        qint64 archiveBytes = 0;
        for (int base = 1; base <= 7; ++base)
            archiveBytes += QFileInfo(backup::autoArchivePath(::app().shell.DatabasePath, base)).size();
        out << run << ": " << ms << " ms for seven bases, " << archiveBytes / 1024 << " KiB of archives in all; peak resident memory "
            << (peakReset ? "during the run" : "of the process") << " (VmHWM): " << statusKb("VmHWM:") / 1024 << " MiB\n";
        out.flush();
    }
    prompts::install(nullptr);
    return 0;
}
