// Time of the missing-picture check of a large base on the real main window
// (offscreen): N records (default 100000) whose first pictures name files
// of their own, a quarter of them missing. Prints the time of the check
// with its list window filled, the time of the field statistics of the
// same base, and the peak resident memory.
//
// Usage: bench_picturecheck [--records N] [--keep DIR | --use DIR]

#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "reports/ui/missingpictures.h"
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
    const Options options = parseOptions(argc, argv, 100000);
    QTextStream out(stdout);

    Installation install(options);
    const QString baseFile = install.baseFile(1);
    if (install.fresh()) {
        fillBase(baseFile, 1, options.records);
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
    const int records = install.records(1);
    QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.start();
    QCoreApplication::processEvents();
    const QString photos = ::app().session().picturesFolder() + QStringLiteral("photos/");
    QDir().mkpath(photos);
    int missing = 0;
    for (int i = 1; i <= records; ++i) {
        if (i % 4 == 0) {
            ++missing;
            continue;
        }
        QFile f(photos + QString::number(i) + QStringLiteral(".jpg"));
        if (!f.exists() && !f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
    }
    out << records << " records, " << missing << " pictures missing\n";
    out.flush();

    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_Gestion"));

    for (int run = 1; run <= 3; ++run) {
        measure(QStringLiteral("picturecheck"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn63"))->click();
            QCoreApplication::processEvents();
            return QStringLiteral("run %1, %2 pictures missing listed").arg(run).arg(windows.missingPicturesWindow.countLabel->text());
        });
        if (windows.missingPicturesWindow.countLabel->text().toInt() != missing)
            qFatal("the check listed %s, not %d", qPrintable(windows.missingPicturesWindow.countLabel->text()), missing);
    }
    for (int run = 1; run <= 2; ++run) {
        auto *button = form.ctl<QPushButton>(QStringLiteral("BitBtn24"));
        measure(QStringLiteral("statistics"), [&] {
            button->click();
            return QStringLiteral("run %1, the field statistics of %2 records").arg(run).arg(records);
        });
        if (form.ctl<QTableWidget>(QStringLiteral("SG2"))->rowCount() < 2)
            qFatal("no statistics");
        button->click(); // hidden again
    }
    prompts::install(nullptr);
    return 0;
}
