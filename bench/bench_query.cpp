// Time of the query page's "Lancer SQL" on the real main window (offscreen)
// for a query that matches every record of a large base and sorts on two
// keys, up to the grid painted with its first rows; then the same through
// the free-SQL editor's "Run", whose rows are read whole. Prints the peak
// resident memory of the process (VmHWM of /proc/self/status).
//
// Usage: bench_query [--records N] [--keep DIR | --use DIR] [runs]

#include "benchsupport.h"
#include "shell/appstate.h"

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/ui/appwindows.h"
#include "shell/installer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {



// Drawn at random for the Country column, so sorting on Country leaves many ties for the second
// key, Reference, to break.
const char *const Countries[] = {"France", "Belgique", "Allemagne", "États-Unis", "Pays-Bas", "Italie", "Suisse",
                                 "Angleterre", "Espagne", "Autriche", "Danemark", "Suède", "Écosse", "Canada"};
// Each Reference is one of these names followed by a random number below 100000, for example
// "Grundig 4821".
const char *const Builders[] = {"Philips", "Radiola", "Telefunken", "Grundig", "Ducretet", "Pathé", "Zenith",
                                "Blaupunkt", "Erres", "Schneider", "Sonora", "Ariane"};

// Inserts `records` rows into COLLECT1, binding every column of fields::TableOrder by position.
// The first column takes the row's number from 1 to N as a double. Float columns take a value from
// 0 to 11, Country and Reference take values drawn from the tables above, and Memo columns take a
// fixed note carrying the index. Every other column takes its own name and a number below 5000,
// for example "Tubes 1734".
void fillBase(const QString &file, int records)
{
    // The inner block ends every QSqlDatabase copy before removeDatabase runs, so the connection
    // is no longer in use when it is removed.
    const QString connection = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QStringList names, marks;
        for (const fields::TableField &f : fields::TableOrder) {
            names << basestore::quoteIdentifier(QLatin1String(f.name));
            marks << QStringLiteral("?");
        }
        // The fixed seed gives the same base contents for the same record count on every run.
        QRandomGenerator rng(7);
        // All inserts run in one transaction, so the file is written once at commit rather than
        // once for each row.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO COLLECT1 (%1) VALUES (%2)")
                      .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int i = 0; i < records; ++i) {
            for (int c = 0; c < fields::TableFieldCount; ++c) {
                const fields::TableField &f = fields::TableOrder[c];
                const QString name = QLatin1String(f.name);
                // The first column in TableOrder gets the serial value i + 1, so the third row
                // gets 3.
                if (c == 0)
                    q.bindValue(c, double(i + 1));
                else if (f.kind == fields::Kind::Float)
                    q.bindValue(c, double(rng.bounded(12)));
                else if (name == QLatin1String("Country"))
                    q.bindValue(c, QString::fromUtf8(Countries[rng.bounded(int(std::size(Countries)))]));
                else if (name == QLatin1String("Reference"))
                    q.bindValue(c, QStringLiteral("%1 %2").arg(QString::fromUtf8(Builders[rng.bounded(int(std::size(Builders)))]))
                                       .arg(rng.bounded(100000)));
                else if (f.kind == fields::Kind::Memo)
                    q.bindValue(c, QStringLiteral("Note de la fiche %1 : état d'origine, lampes d'époque.").arg(i));
                else
                    q.bindValue(c, QStringLiteral("%1 %2").arg(name).arg(rng.bounded(5000)));
            }
            // A failed insert stops the program with the driver's message, and the transaction is
            // never committed.
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Clicks a button and lets the window paint what it shows.
benchsupport::Usage timedClick(TForm1 &form, const char *button)
{
    // The measure starts before the click, so it covers the query, the forced repaint of DBGrid3
    // and the events the click queued.
    const benchsupport::Measure m;
    form.ctl<QPushButton>(QLatin1String(button))->click();
    // Repainting the viewport now makes the grid fetch and draw its first visible rows inside the
    // timed span.
    form.ctl<QTableView>(QStringLiteral("DBGrid3"))->viewport()->repaint();
    QCoreApplication::processEvents();
    return m.done();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    // The first positional argument sets the number of runs, 7 by default and never fewer than 1.
    const int runs = qMax(1, options.number(0, 7));
    QTextStream out(stdout);

    benchsupport::Installation install(options);
    // Only a new installation is filled; a folder reused with --use keeps the rows it already
    // holds.
    if (install.fresh())
        fillBase(install.baseFile(1), options.records);
    // This count of the base is what the label is checked against after the query.
    const int records = install.records(1);

    benchsupport::QuietPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.create();
    TForm1 &form = windows.form;
    // The form is shown and its events handled before the page change, so the grid has a size to
    // paint into.
    form.show();
    QCoreApplication::processEvents();
    form.setActivePage(QStringLiteral("_SQL"));
    QCoreApplication::processEvents();
    // This peak resident memory is taken before any query, as the baseline for the later figures.
    out << "base of " << ::app().base().mainList().recordCount() << " records; peak memory before the queries "
        << benchsupport::statusKb("VmHWM:") / 1024 << " MiB\n";
    out.flush();

    // Reference like "%" (every record), sorted on Country then Reference.
    form.ctl<QComboBox>(QStringLiteral("ComboBox_01"))->setCurrentIndex(7);
    form.ctl<QLineEdit>(QStringLiteral("Edit_01"))->setText(QStringLiteral("%"));
    form.ctl<QPushButton>(QStringLiteral("BitBt_03"))->setText(QStringLiteral("1"));
    form.ctl<QPushButton>(QStringLiteral("BitBt_01"))->setText(QStringLiteral("2"));
    QList<benchsupport::Usage> times;
    for (int i = 0; i < runs; ++i)
        times << timedClick(form, "BitBtn56");
    // Label113 holds the count of rows found; any count other than the base's record count stops
    // the program.
    const QString found = form.ctl<QLabel>(QStringLiteral("Label113"))->text();
    if (found.toInt() != records)
        qFatal("the query found %s rows", qPrintable(found));
    benchsupport::report(QStringLiteral("query"), benchsupport::medianOf(times),
                         QStringLiteral("Lancer SQL, every record, two sort keys: %1 rows, median of %2").arg(found).arg(runs));

    // The same statement from the free-SQL editor: every column read.
    form.ctl<QTextEdit>(QStringLiteral("RichEdit1"))
        ->setPlainText(QStringLiteral("select * from COLLECT1 where upper(Reference) like '%' "
                                      "order by COLLECT1.Country, COLLECT1.Reference"));
    // The list is cleared so the median covers only the free-SQL runs.
    times.clear();
    // Runs are capped at three, so the default of 7 gives 3; the report therefore uses
    // times.size(), not runs.
    for (int i = 0; i < qMin(runs, 3); ++i)
        times << timedClick(form, "BitBtn61");
    benchsupport::report(QStringLiteral("freesql"), benchsupport::medianOf(times),
                         QStringLiteral("Run (free SQL), every record, every column: %1 rows, median of %2")
                             .arg(form.ctl<QLabel>(QStringLiteral("Label113"))->text())
                             .arg(times.size()));
    // The prompter is uninstalled before it goes out of scope at return.
    prompts::install(nullptr);
    return 0;
}
