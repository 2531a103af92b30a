// Time of the missing-picture check of a large base on the real main window
// (offscreen): N records (default 100000) whose first pictures name files
// of their own, a quarter of them missing. Prints the time of the check
// with its list window filled, the time of the field statistics of the
// same base, and the peak resident memory.
//
// Usage: bench_picturecheck [records]

#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "reports/missingpictures.h"
#include "shell/ui/appwindows.h"
#include "shell/appstate.h"
#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>

using namespace benchsupport;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    Installation install;
    const QString baseFile = install.baseFile(1);
    fillBase(baseFile, 1, records);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-pictures"));
        db.setDatabaseName(baseFile);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(baseFile));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("UPDATE COLLECT1 SET Picture1 = 'photos/' || CAST(IndexUn AS INTEGER) || '.jpg'")))
            qFatal("update failed: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-pictures"));
    QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.start();
    QCoreApplication::processEvents();
    const QString photos = ::app().shell.PicturesPath + QStringLiteral("photos/");
    QDir().mkpath(photos);
    int missing = 0;
    for (int i = 1; i <= records; ++i) {
        if (i % 4 == 0) {
            ++missing;
            continue;
        }
        QFile f(photos + QString::number(i) + QStringLiteral(".jpg"));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
    }
    out << records << " records, " << missing << " pictures missing\n";
    out.flush();

    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_Gestion"));
    resetPeak();

    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer t;
        t.start();
        form.ctl<QPushButton>(QStringLiteral("BitBtn63"))->click();
        QCoreApplication::processEvents();
        const qint64 ms = t.elapsed();
        if (Form10->Label_10_1->text().toInt() != missing)
            qFatal("the check listed %s, not %d", qPrintable(Form10->Label_10_1->text()), missing);
        out << "missing-picture check " << run << ": " << ms << " ms\n";
        out.flush();
    }
    for (int run = 1; run <= 2; ++run) {
        auto *button = form.ctl<QPushButton>(QStringLiteral("BitBtn24"));
        QElapsedTimer t;
        t.start();
        button->click();
        const qint64 ms = t.elapsed();
        if (form.ctl<QTableWidget>(QStringLiteral("SG2"))->rowCount() < 2)
            qFatal("no statistics");
        out << "field statistics " << run << ": " << ms << " ms\n";
        button->click(); // hidden again
    }
    out << "peak resident memory during the commands (VmHWM): " << statusKb("VmHWM:") / 1024 << " MiB\n";
    prompts::install(nullptr);
    return 0;
}
