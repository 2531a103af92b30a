// Times long values where the program reads many rows or lays out a box,
// drawn as the user sees it (offscreen), with each step's time and peak
// memory:
//
//   bench_longrows [sort|note|box] [--length N] [--alike] [--width W]
//
// sort: the start of the program over a base of 30 records whose
// References hold N letters each (10,000,000 by default), the main list and
// the card drawn. Each Reference starts with its record's number; with
// --alike they all start with the same N letters and end with the number,
// so that the list's order is decided only past them.
// note: a click on the row of a record whose note holds N short lines
// (400,000 by default) of W characters (10 by default), the window drawn;
// then the wrapping of its lines while the window is idle.
// box: the query page's statistics of a Quantity holding N characters
// (4,000,000 by default), the desktop's box shown and closed.

#include "benchgrid.h"
#include "benchsupport.h"

#include "platform/ui/desktopprompts.h"
#include "shell/appstate.h"
#include "shell/ui/appwindows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using benchsupport::clickRow;
using benchsupport::exec;
using benchsupport::onBase;

void benchSort(int length, bool alike)
{
    constexpr int Records = 30;
    benchsupport::Installation install;
    onBase(install.baseFile(1), [&](QSqlQuery &q) {
        for (int i = 1; i <= Records; ++i) {
            // Numbered from the last down, so that the order is not the rows'.
            const int number = Records + 1 - i;
            const QString value = alike ? QStringLiteral("printf('%.*c', %1, 'R') || '%2'")
                                        : QStringLiteral("'%2' || printf('%.*c', %1, 'R')");
            exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country) VALUES (%1, %2, 'France')")
                        .arg(i)
                        .arg(value.arg(length).arg(number, 2, 10, QLatin1Char('0'))));
        }
    });
    std::unique_ptr<shell::AppWindows> windows;
    benchsupport::measure(QStringLiteral("sort-start"), [&] {
        windows = std::make_unique<shell::AppWindows>();
        windows->start();
        windows->form.grab();
        return QStringLiteral("start-up, the list and the card drawn, %1 References of %2 letters%3")
            .arg(Records)
            .arg(length)
            .arg(alike ? QStringLiteral(" alike but for their ends") : QString());
    });
    auto *grid = windows->form.ctl<QTableView>(QStringLiteral("DBGrid1"));
    const QString first = grid->model()->index(0, 1).data().toString().left(4);
    const QString last = grid->model()->index(Records - 1, 1).data().toString().left(4);
    std::printf("first row %s, last row %s\n", qPrintable(first), qPrintable(last));
}

void benchNote(int lines, int width)
{
    benchsupport::Installation install;
    onBase(install.baseFile(1), [&](QSqlQuery &q) {
        QString note;
        note.reserve(qsizetype(lines) * 12);
        for (int i = 0; i < lines; ++i)
            note += QStringLiteral("ligne %1 ").arg(i).leftJustified(width, QLatin1Char('x')) + QLatin1Char('\n');
        exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference) VALUES (1, 'Ampli')"));
        q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Note) VALUES (2, 'Bobine', ?)"));
        q.addBindValue(note);
        if (!q.exec())
            qFatal("cannot fill: %s", qPrintable(q.lastError().text()));
    });
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    form.grab();
    auto *grid = form.ctl<QTableView>(QStringLiteral("DBGrid1"));
    benchsupport::measure(QStringLiteral("note-click"), [&] {
        clickRow(grid, 1, 1);
        form.grab();
        return QStringLiteral("a click on the row of a record whose note holds %1 short lines, the window drawn")
            .arg(lines);
    });
    // The note's lines are wrapped while nothing else happens, a batch at
    // a time: the longest batch is the longest the window waits.
    auto *note = form.findChild<QAbstractScrollArea *>(QStringLiteral("DBMemo1"));
    benchsupport::measure(QStringLiteral("note-idle"), [&] {
        QElapsedTimer all, quiet;
        all.start();
        quiet.start();
        qint64 longest = 0;
        int maximum = -1;
        while (quiet.elapsed() < 1000 && all.elapsed() < 600000) {
            QElapsedTimer one;
            one.start();
            QApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, one.elapsed());
            if (note && note->verticalScrollBar()->maximum() != maximum) {
                maximum = note->verticalScrollBar()->maximum();
                quiet.restart();
            }
        }
        return QStringLiteral("the note's lines wrapped while idle: %1 lines, the longest wait %2 ms")
            .arg(maximum)
            .arg(longest);
    });
}

void benchBox(int length)
{
    benchsupport::Installation install;
    onBase(install.baseFile(1), [&](QSqlQuery &q) {
        exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Quantity) VALUES (1, 'Ampli', 3), "
                               "(2, 'Bobine', printf('%.*c', %1, 'q'))")
                    .arg(length));
    });
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    form.setActivePage(QStringLiteral("_SQL"));
    form.grab();
    // The desktop's own box, closed once it is shown.
    prompts::install(nullptr);
    prompts::useDesktop();
    qsizetype shown = -1;
    benchsupport::measure(QStringLiteral("statistics-box"), [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    shown = box->text().size();
                    box->accept();
                }
        });
        form.ctl<QPushButton>(QStringLiteral("BitBtn62"))->click();
        return QStringLiteral("the statistics of a Quantity of %1 characters shown in their box, %2 characters in it")
            .arg(length)
            .arg(shown);
    });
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
    bool alike = false;
    int width = 10;
    QString which;
    for (int i = 0; i < options.args.size(); ++i) {
        if (options.args[i] == QLatin1String("--length"))
            length = options.number(++i, 0);
        else if (options.args[i] == QLatin1String("--width"))
            width = options.number(++i, width);
        else if (options.args[i] == QLatin1String("--alike"))
            alike = true;
        else
            which = options.args[i];
    }
    if (which.isEmpty() || which == QLatin1String("sort"))
        benchSort(length > 0 ? length : 10000000, alike);
    if (which.isEmpty() || which == QLatin1String("note"))
        benchNote(length > 0 ? length : 400000, width);
    if (which.isEmpty() || which == QLatin1String("box"))
        benchBox(length > 0 ? length : 4000000);
    return 0;
}
