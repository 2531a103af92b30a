// Times the window with one very long value, drawn as the user sees it
// (offscreen): the start of the program over a base whose record holds a
// long Reference, the main list and the card drawn, a click on that
// record's row and a repaint; and a free SQL text whose result is such a
// value, its grid drawn, a click on its row and a repaint. Each step gives
// its time and the process's peak memory.
//
//   bench_longvalue [list|freesql|print|statistics|search|searchkeys|card|tooltip] [--length N] [--shot FOLDER]
//
// list (the default runs both): base 1 holds three records, the second's
// Reference of N letters (20,000,000 by default). freesql: the result of
// select replace(printf('%.*c', N, 'a'), 'a', 'é') as Reference
// (40,000,000 by default). --shot saves the window as drawn after each
// click (list.png, freesql.png) in FOLDER, to look at what the user sees.
// print: the same base with a note of 4,000,000 letters on the long record:
// its card's preview page drawn, its card and the search's one-column list
// written as PDF files (in FOLDER with --shot). statistics: the field
// statistics of that base shown. search: a search over 64 records that each
// hold a note of N letters (4,000,000 by default), its grid drawn,
// scrolled and a row clicked. searchkeys: a search whose results hold 64
// records with a note of N letters (4,000,000 by default) and 4 with a
// Reference of 20,000,000 letters among them, shown, then the Down key
// pressed from row to row, each time the record shown under the grid.
// card: the print dialog's commands on one card, from the click to their
// end: its preview (the range chosen, the card read and its first page
// drawn as the preview shows it) and its HTML file written; first for the
// card with a Reference of 20,000,000 letters and a note of 4,000,000, then
// for one with a short Reference and a note of 40,000,000 (N with
// --length). tooltip: a search over a record whose note is N lines of one
// letter (4,000,000 by default), its row clicked and the tooltip of the
// note under the grid shown and drawn: as much of the note as a tooltip
// holds, in the most lines it can take.

#include "benchgrid.h"
#include "benchsupport.h"

#include "reports/cardhtml.h"
#include "reports/reportoutput.h"
#include "reports/ui/printdialog.h"
#include "reports/ui/printing.h"
#include "shell/appstate.h"
#include "shell/ui/appwindows.h"

#include <QTabWidget>
#include <QTemporaryDir>

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>
#include <functional>

namespace {

QString shotFolder;

void saveShot(QWidget &window, const char *name)
{
    if (!shotFolder.isEmpty())
        window.grab().save(shotFolder + QLatin1Char('/') + QLatin1String(name));
}

using benchsupport::clickRow;
using benchsupport::exec;
using benchsupport::onBase;

void fillLongRecord(const QString &file, int length)
{
    onBase(file, [length](QSqlQuery &q) {
        const QStringList references{QStringLiteral("Ampli"), QString(length, QLatin1Char('R')), QStringLiteral("Zénith")};
        for (int i = 0; i < references.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country) VALUES (?, ?, 'France')"));
            q.addBindValue(double(i + 1));
            q.addBindValue(references[i]);
            if (!q.exec())
                qFatal("cannot fill: %s", qPrintable(q.lastError().text()));
        }
    });
}

void benchList(int length)
{
    benchsupport::Installation install;
    fillLongRecord(install.baseFile(1), length);
    const QString size = QStringLiteral("%1 letters").arg(length);
    std::unique_ptr<shell::AppWindows> windows;
    benchsupport::measure(QStringLiteral("list-start"), [&] {
        windows = std::make_unique<shell::AppWindows>();
        windows->start();
        windows->form.grab();
        return QStringLiteral("start-up, the list and the card drawn, a Reference of %1").arg(size);
    });
    TForm1 &form = windows->form;
    auto *grid = form.ctl<QTableView>(QStringLiteral("DBGrid1"));
    benchsupport::measure(QStringLiteral("list-click"), [&] {
        clickRow(grid, 1, 1);
        form.grab();
        return QStringLiteral("a click on the long record's row, the window drawn");
    });
    benchsupport::measure(QStringLiteral("list-repaint"), [&] {
        form.grab();
        return QStringLiteral("the window drawn again: %1 characters on the card's line")
            .arg(form.ctl<QLabel>(QStringLiteral("DBText1"))->text().size());
    });
    saveShot(form, "list.png");
    windows.reset();
}

void benchFreeSql(int length)
{
    benchsupport::Installation install;
    fillLongRecord(install.baseFile(1), 5);
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_SQL"));
    form.ctl<QTextEdit>(QStringLiteral("RichEdit1"))
        ->setPlainText(QStringLiteral("select replace(printf('%.*c', %1, 'a'), 'a', 'é') as Reference").arg(length));
    benchsupport::measure(QStringLiteral("freesql-run"), [&] {
        form.ctl<QPushButton>(QStringLiteral("BitBtn61"))->click();
        return QStringLiteral("the free text of %1 accented letters run, %2 row")
            .arg(length)
            .arg(::app().queryResults().recordCount());
    });
    auto *grid = form.ctl<QTableView>(QStringLiteral("DBGrid3"));
    benchsupport::measure(QStringLiteral("freesql-draw"), [&] {
        form.grab();
        return QStringLiteral("the result grid drawn");
    });
    benchsupport::measure(QStringLiteral("freesql-click"), [&] {
        clickRow(grid, 0, 0);
        form.grab();
        return QStringLiteral("a click on the row, the pop-up shown, the window drawn");
    });
    benchsupport::measure(QStringLiteral("freesql-repaint"), [&] {
        form.grab();
        return QStringLiteral("the window drawn again");
    });
    saveShot(form, "freesql.png");
}

constexpr int LongNote = 4000000;

void addLongNote(const QString &file)
{
    onBase(file, [](QSqlQuery &q) {
        exec(q, QStringLiteral("UPDATE COLLECT1 SET Note = printf('%.*c', %1, 'n') WHERE IndexUn = 2").arg(LongNote));
    });
}

// The program's windows started over a base whose second record holds a
// Reference of length letters and the long note, for work.
void overLongRecord(int length, const std::function<void(shell::AppWindows &)> &work)
{
    benchsupport::Installation install;
    fillLongRecord(install.baseFile(1), length);
    addLongNote(install.baseFile(1));
    shell::AppWindows windows;
    windows.start();
    work(windows);
}

void benchPrint(int length)
{
    overLongRecord(length, [&](shell::AppWindows &windows) {
        TForm1 &form = windows.form;
        clickRow(form.ctl<QTableView>(QStringLiteral("DBGrid1")), 1, 1);
        QTemporaryDir temporary;
        const QString folder = shotFolder.isEmpty() ? temporary.path() : shotFolder;
        QString pdf;
        const reports::ReportDocument *caught = nullptr;
        reports::reportHooks().preview = [&](const reports::ReportDocument &d) {
            caught = &d;
            benchsupport::measure(QStringLiteral("print-preview-page"), [&] {
                reports::ScreenPages sheets;
                sheets.sheet(d.page(0), 800);
                return QStringLiteral("the first page of the %1 drawn as the preview shows it").arg(d.title());
            });
            benchsupport::measure(QStringLiteral("print-pdf"), [&] {
                reports::writePdf(d, folder + QLatin1Char('/') + pdf);
                return QStringLiteral("%1, %2 page(s), written to %3").arg(d.title()).arg(d.pageCount()).arg(pdf);
            });
        };
        pdf = QStringLiteral("card.pdf");
        form.ctl<QPushButton>(QStringLiteral("BitBtn46"))->click();
        qobject_cast<QPushButton *>(windows.printDialog.control(QStringLiteral("BitBtn_1")))->click();
        form.setActivePage(QStringLiteral("_Recherche"));
        form.ctl<QPushButton>(QStringLiteral("BitBtn1"))->click();
        pdf = QStringLiteral("list.pdf");
        form.ctl<QPushButton>(QStringLiteral("BitBtn5"))->click();
        reports::reportHooks() = reports::ReportHooks();
        if (!caught)
            qFatal("no report was made");
    });
}

// The card of the second record, its Reference of referenceLength letters
// and its note of noteLength, previewed and written as the card HTML file
// from the print dialog.
void benchCard(const QString &name, int referenceLength, int noteLength)
{
    benchsupport::Installation install;
    fillLongRecord(install.baseFile(1), referenceLength);
    onBase(install.baseFile(1), [noteLength](QSqlQuery &q) {
        exec(q, QStringLiteral("UPDATE COLLECT1 SET Note = printf('%.*c', %1, 'n') WHERE IndexUn = 2").arg(noteLength));
    });
    shell::AppWindows windows;
    windows.start();
    // A template with a row for every field of the card.
    ::app().setInstallDir(install.place.path() + QLatin1Char('/'));
    QByteArray cardTemplate = "<HTML><BODY><TABLE>";
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        cardTemplate += "<#" + QByteArray(fields::slot(slot).cardTag) + ">\r\n";
    cardTemplate += "</TABLE></BODY></HTML>\r\n";
    QFile file(::app().shell().InstallDir + reports::cardTemplateName());
    if (!file.open(QIODevice::WriteOnly) || file.write(cardTemplate) != cardTemplate.size())
        qFatal("cannot write the template");
    file.close();
    TForm1 &form = windows.form;
    clickRow(form.ctl<QTableView>(QStringLiteral("DBGrid1")), 1, 1);
    const auto button = [&](const char *name) {
        return qobject_cast<QPushButton *>(windows.printDialog.control(QLatin1String(name)));
    };
    const QString what = QStringLiteral("a Reference of %1 letters and a note of %2").arg(referenceLength).arg(noteLength);
    int pages = 0;
    reports::reportHooks().preview = [&](const reports::ReportDocument &d) {
        reports::ScreenPages sheets;
        sheets.sheet(d.page(0), 800);
        pages = d.pageCount();
    };
    form.ctl<QPushButton>(QStringLiteral("BitBtn46"))->click();
    benchsupport::measure(name + QStringLiteral("-preview"), [&] {
        button("BitBtn_1")->click();
        return QStringLiteral("the card's preview from the print dialog, its first page drawn (%1 page): %2").arg(pages).arg(what);
    });
    reports::reportHooks() = reports::ReportHooks();
    const QString html = ::app().session().picturesFolder() + reports::cardHtmlFileName(1);
    form.ctl<QPushButton>(QStringLiteral("BitBtn46"))->click();
    benchsupport::measure(name + QStringLiteral("-html"), [&] {
        button("BitBtn_3")->click();
        return QStringLiteral("the card's HTML file written from the print dialog, %1 bytes: %2")
            .arg(QFileInfo(html).size())
            .arg(what);
    });
}

void benchStatistics(int length)
{
    overLongRecord(length, [&](shell::AppWindows &windows) {
        TForm1 &form = windows.form;
        form.setActivePage(QStringLiteral("_Gestion"));
        form.ctl<QTabWidget>(QStringLiteral("PageControl3"))->setCurrentWidget(form.control(QStringLiteral("_Outils")));
        benchsupport::measure(QStringLiteral("statistics"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn24"))->click();
            form.grab();
            return QStringLiteral("the field statistics computed and drawn, a Reference of %1 letters").arg(length);
        });
    });
}

constexpr int SearchRecords = 64;
constexpr int LongReference = 20000000;

// The program's windows on the search page over a base of SearchRecords
// records, each with a note of length letters and the first longReferences
// even ones with a Reference of LongReference letters, for work.
void onSearchPage(int length, int longReferences, const std::function<void(TForm1 &, QTableView *)> &work)
{
    benchsupport::Installation install;
    onBase(install.baseFile(1), [length, longReferences](QSqlQuery &q) {
        for (int i = 1; i <= SearchRecords; ++i)
            exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Note) VALUES (%1, 'Poste %1', printf('%.*c', %2, 'n'))")
                        .arg(i)
                        .arg(length));
        for (int i = 1; i <= longReferences; ++i)
            exec(q, QStringLiteral("UPDATE COLLECT1 SET Reference = 'Poste ' || printf('%.*c', %1, 'r') WHERE IndexUn = %2")
                        .arg(LongReference)
                        .arg(2 * i));
    });
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_Recherche"));
    form.grab();
    work(form, form.ctl<QTableView>(QStringLiteral("DBGrid2")));
}

void benchSearch(int length)
{
    onSearchPage(length, 0, [length](TForm1 &form, QTableView *grid) {
        benchsupport::measure(QStringLiteral("search-draw"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn1"))->click();
            form.grab();
            grid->scrollToBottom();
            form.grab();
            return QStringLiteral("a search over %1 records each with a note of %2 letters, its grid drawn and scrolled")
                .arg(SearchRecords)
                .arg(length);
        });
        benchsupport::measure(QStringLiteral("search-click"), [&] {
            clickRow(grid, 2, 0);
            form.grab();
            return QStringLiteral("a click on a row, the record shown under the grid");
        });
    });
}

// A key pressed and released on a widget, and what it starts handled.
void pressKey(QWidget *widget, Qt::Key key)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
    QApplication::processEvents();
}

void benchSearchKeys(int length)
{
    // The long references among the first rows, where the keys go.
    constexpr int LongReferences = 4;
    constexpr int Presses = 8;
    onSearchPage(length, LongReferences, [length](TForm1 &form, QTableView *grid) {
        benchsupport::measure(QStringLiteral("searchkeys-show"), [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn1"))->click();
            form.grab();
            return QStringLiteral("a search over %1 records each with a note of %2 letters, %3 of them with a Reference of "
                                  "%4 letters, its grid drawn")
                .arg(SearchRecords)
                .arg(length)
                .arg(LongReferences)
                .arg(LongReference);
        });
        grid->setFocus();
        benchsupport::measure(QStringLiteral("searchkeys-down"), [&] {
            for (int i = 0; i < Presses; ++i) {
                pressKey(grid, Qt::Key_Down);
                form.grab();
            }
            return QStringLiteral("the Down key pressed %1 times over those rows, each time the record shown under the "
                                  "grid and the window drawn (divide by %1 for one key)")
                .arg(Presses);
        });
        if (grid->currentIndex().row() != Presses)
            qFatal("the Down key moved to row %d", grid->currentIndex().row());
    });
}

void benchTooltip(int length)
{
    benchsupport::Installation install;
    onBase(install.baseFile(1), [length](QSqlQuery &q) {
        exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Note) "
                               "VALUES (1, 'Poste', replace(printf('%.*c', %1, 'n'), 'n', 'n' || char(10)))")
                    .arg(length));
    });
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_Recherche"));
    form.ctl<QPushButton>(QStringLiteral("BitBtn1"))->click();
    form.grab();
    benchsupport::measure(QStringLiteral("tooltip-click"), [&] {
        clickRow(form.ctl<QTableView>(QStringLiteral("DBGrid2")), 0, 0);
        form.grab();
        return QStringLiteral("a click on the row of a note of %1 lines, the record shown under the grid and in the pop-up")
            .arg(length);
    });
    auto *note = form.ctl<QLabel>(QStringLiteral("Label97"));
    benchsupport::measure(QStringLiteral("tooltip-draw"), [&] {
        const QString tip = note->toolTip();
        QToolTip::showText(note->mapToGlobal(QPoint(4, 4)), tip, note);
        QWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                shown = w;
        if (!shown)
            qFatal("no tooltip was shown");
        shown->grab();
        return QStringLiteral("the note's tooltip shown and drawn: %1 characters in %2 lines")
            .arg(tip.size())
            .arg(tip.count(QLatin1Char('\n')) + 1);
    });
    QToolTip::hideText();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::QuietPrompter prompter;
    prompts::install(&prompter);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 0);
    int length = 0;
    QString which;
    for (int i = 0; i < options.args.size(); ++i) {
        if (options.args[i] == QLatin1String("--length"))
            length = options.number(++i, 0);
        else if (options.args[i] == QLatin1String("--shot"))
            shotFolder = options.arg(++i);
        else
            which = options.args[i];
    }
    if (which.isEmpty() || which == QLatin1String("list"))
        benchList(length > 0 ? length : 20000000);
    if (which.isEmpty() || which == QLatin1String("freesql"))
        benchFreeSql(length > 0 ? length : 40000000);
    if (which.isEmpty() || which == QLatin1String("print"))
        benchPrint(length > 0 ? length : 20000000);
    if (which.isEmpty() || which == QLatin1String("statistics"))
        benchStatistics(length > 0 ? length : 20000000);
    if (which.isEmpty() || which == QLatin1String("search"))
        benchSearch(length > 0 ? length : LongNote);
    if (which.isEmpty() || which == QLatin1String("searchkeys"))
        benchSearchKeys(length > 0 ? length : LongNote);
    if (which.isEmpty() || which == QLatin1String("card")) {
        benchCard(QStringLiteral("card-reference"), 20000000, LongNote);
        benchCard(QStringLiteral("card-note"), 5, length > 0 ? length : 40000000);
    }
    if (which.isEmpty() || which == QLatin1String("tooltip"))
        benchTooltip(length > 0 ? length : LongNote);
    return 0;
}
