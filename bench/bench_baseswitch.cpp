// Switch time and peak memory of the base switch between two large bases,
// on the real main window (offscreen). Makes a temporary installation,
// fills bases 1 and 2 with N records each (default 100000), then switches
// back and forth and prints the time of each switch and the peak resident
// memory of the process (VmHWM of /proc/self/status).
//
// Usage: bench_baseswitch [records] [switches]

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "shell/ui/appwindows.h"
#include "shell/installer.h"
#include "platform/settingsstore.h"
#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace benchsupport;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int switches = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
    QTextStream out(stdout);

    Installation install;
    const installer::Options &o = install.options;

    QElapsedTimer fillTimer;
    fillTimer.start();
    for (int base = 1; base <= 2; ++base)
        fillBase(basestore::baseFilePath(o.databaseFolder, basestore::tableName(base)), base, records);
    out << "bases 1 and 2 filled with " << records << " records each in " << fillTimer.elapsed() << " ms ("
        << QFileInfo(basestore::baseFilePath(o.databaseFolder, basestore::tableName(1))).size() / (1024 * 1024)
        << " MiB per base file)\n";
    out.flush();

    QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.create();
    TForm1 &form = windows.form;
    QElapsedTimer startTimer;
    startTimer.start();
    form.show();
    QCoreApplication::processEvents();
    out << "start-up (first opening of base 1): " << startTimer.elapsed() << " ms, "
        << ::app().base().Query2.recordCount() << " rows in the main list\n";

    const qint64 rssBefore = statusKb("VmRSS:");
    const qint64 peakAtStart = statusKb("VmHWM:");
    const bool peakReset = resetPeak();
    QList<double> times;
    QList<double> cpuTimes;
    for (int i = 0; i < switches; ++i) {
        const int base = i % 2 == 0 ? 2 : 1;
        QPushButton *button = form.ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + base));
        QElapsedTimer t;
        const double cpuBefore = processCpuMs();
        t.start();
        button->click();
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = processCpuMs() - cpuBefore;
        cpuTimes << cpu;
        if (::app().bases.CurrentBase != base || ::app().base().Query2.recordCount() != records)
            qFatal("switch %d did not open base %d", i + 1, base);
        times << ms;
        out << "switch " << (i + 1) << " to base " << base << ": " << QString::number(ms, 'f', 1) << " ms (processor time of all threads "
            << QString::number(cpu, 'f', 1) << " ms)\n";
        out.flush();
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double median = times.isEmpty() ? 0 : times[times.size() / 2];
    out << "switches: " << switches << ", median " << QString::number(median, 'f', 1) << " ms, min "
        << QString::number(times.value(0), 'f', 1) << " ms, max " << QString::number(times.value(times.size() - 1), 'f', 1)
        << " ms; processor time median " << QString::number(cpuTimes.value(cpuTimes.size() / 2), 'f', 1) << " ms\n";
    out << "resident memory before the switches: " << rssBefore / 1024 << " MiB (peak so far " << peakAtStart / 1024
        << " MiB)\n";
    out << "peak resident memory " << (peakReset ? "during the switches" : "of the whole run") << " (VmHWM): "
        << statusKb("VmHWM:") / 1024 << " MiB; resident after: " << statusKb("VmRSS:") / 1024 << " MiB\n";
    prompts::install(nullptr);
    return 0;
}
