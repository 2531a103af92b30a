// Time and peak memory of the base switch between two large bases, on the
// real main window (offscreen). Fills bases 1 and 2 of an installation with
// N records each (default 100000), then switches back and forth and prints
// the wall and processor time of each switch; the result line gives their
// medians and the peak resident memory during the switches.
//
// Usage: bench_baseswitch [--records N] [--keep DIR | --use DIR] [switches]
// (the main list reads IndexUn, Reference, Alias and Country, in the order
// of Reference then Country)

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "shell/ui/appwindows.h"
#include "benchsupport.h"

#include <QPushButton>
#include <QTextStream>

using namespace benchsupport;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseOptions(argc, argv, 100000);
    const int switches = qMax(1, options.number(0, 10));
    QTextStream out(stdout);

    Installation install(options);
    install.fillBases(2, options.records);
    const int records = install.records(1);
    if (install.records(2) != records)
        qFatal("bases 1 and 2 differ in size");
    out << records << " records in bases 1 and 2, " << QFileInfo(install.baseFile(1)).size() / (1024 * 1024)
        << " MiB per base file\n";
    out.flush();

    QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.create();
    TForm1 &form = windows.form;
    measure(QStringLiteral("start"), [&] {
        form.show();
        QCoreApplication::processEvents();
        return QStringLiteral("window shown with base %1 open, %2 rows in the main list")
            .arg(::app().session().number())
            .arg(::app().base().mainList().recordCount());
    });

    const qint64 rssBefore = statusKb("VmRSS:");
    // A kept installation opens where its last run left it.
    const int first = ::app().session().number();
    const int other = first == 1 ? 2 : 1;
    QList<Usage> runs;
    for (int i = 0; i < switches; ++i) {
        const int base = i % 2 == 0 ? other : first;
        QPushButton *button = form.ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + base));
        const Measure m;
        button->click();
        runs << m.done();
        if (::app().session().number() != base || ::app().base().mainList().recordCount() != records)
            qFatal("switch %d did not open base %d", i + 1, base);
        out << "switch " << (i + 1) << " to base " << base << ": " << QString::number(runs.last().wallMs, 'f', 1)
            << " ms, processor " << QString::number(runs.last().cpuMs, 'f', 1) << " ms, peak "
            << runs.last().peakKb / 1024 << " MiB\n";
        out.flush();
    }
    report(QStringLiteral("switch"), medianOf(runs),
           QStringLiteral("median of %1 switches of %2 records; resident %3 MiB before, %4 MiB after")
               .arg(switches)
               .arg(records)
               .arg(rssBefore / 1024)
               .arg(statusKb("VmRSS:") / 1024));
    prompts::install(nullptr);
    return 0;
}
