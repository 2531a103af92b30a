/*
 * Implements the shared test helpers. The scripted prompter records each modal window and answers
 * it from a queue instead of running it. App builds the program's windows and marks itself as the
 * running one, while Session prepares settings and records in a temporary installation and
 * creates, starts and restarts an App over it. The remaining functions drive controls through
 * QTest as a user would, and ProgressStop watches from the event loop for the drawing progress
 * window to cancel it.
 */
#include "testenv.h"
#include "platform/basestore.h"
#include "shell/basebuttons.h"
#include "card/ui/recordpopup.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

namespace testenv {

void ScriptedPrompter::clear()
{
    RecordingPrompter::clear();
    // The lists noteParent fills are emptied with the base class's records.
    parents.clear();
    floating.clear();
}

// Each call adds exactly one entry to both lists, so parents and floating stay index for index.
void ScriptedPrompter::noteParent()
{
    parents << prompts::dialogParent();
    floating << prompts::floatingWindowShown();
}

// The dialog is never executed, so a test does not block; with no queued answer it is rejected and
// returns dialog.result(), which rejection sets to QDialog::Rejected.
int ScriptedPrompter::showModal(QDialog &dialog)
{
    noteParent();
    dialogs << dialog.objectName();
    m_all << dialog.objectName();
    if (!dialogAnswers.isEmpty())
        return dialogAnswers.dequeue()(dialog);
    dialog.reject();
    return dialog.result();
}

namespace {
App *g_running = nullptr;
} // namespace

App &runningApp()
{
    if (!g_running)
        qFatal("no program windows made");
    return *g_running;
}

// windows is declared first, so it is built before the pointers into it are taken.
App::App()
    : windows(std::make_unique<shell::AppWindows>()),
      dm(&windows->dm),
      form(&windows->form),
      pictureWindow(&windows->pictureWindow),
      recordPopup(&windows->recordPopup),
      printDialog(&windows->printDialog),
      languageDialog(&windows->languageDialog),
      questionForm(&windows->questionForm),
      missingPicturesWindow(&windows->missingPicturesWindow)
{
    g_running = this;
}

App::~App()
{
    // Cleared only when this App is still the running one, so destroying an older App leaves a
    // newer one registered.
    if (g_running == this)
        g_running = nullptr;
    windows.reset();
    // The connection is a process-wide instance, closed so the next App opens the bases afresh.
    basestore::Connection::instance().close();
}

void App::start()
{
    windows->start();
    // Processes pending events so handlers queued during start have run before the test goes on.
    QTest::qWait(0);
}

Session::Session(const QString &language, const QList<Record> &records)
{
    setLanguage(language);
    // With no records given, base 1 keeps what the installation holds.
    if (!records.isEmpty())
        insert(1, records);
    start();
}

Session::Session(const QList<Record> &records)
{
    insert(1, records);
    start();
}

void Session::setLanguage(const QString &code)
{
    setString(QStringLiteral("Language"), code);
}

void Session::insert(int base, const QList<Record> &records)
{
    insertRecords(install.baseFile(base), base, records);
}

App &Session::create()
{
    m_app = std::make_unique<App>();
    return *m_app;
}

TForm1 &Session::start()
{
    if (!m_app)
        create();
    m_app->start();
    return *m_app->form;
}

TForm1 &Session::restart()
{
    // The old windows go before the shared state is reset, and start then makes a new App.
    m_app.reset();
    resetAllState();
    return start();
}

void click(TForm1 &form, const char *button)
{
    form.ctl<QPushButton>(QLatin1String(button))->click();
}

void mouseClick(TForm1 &form, const char *button)
{
    QTest::mouseClick(form.ctl<QPushButton>(QLatin1String(button)), Qt::LeftButton);
}

void clickBase(TForm1 &form, int n)
{
    QTest::mouseClick(form.ctl<QPushButton>(shell::basebuttons::objectName(n)), Qt::LeftButton);
}

void typeInto(TForm1 &form, const char *editor, const QString &text)
{
    auto *e = form.ctl<QLineEdit>(QLatin1String(editor));
    e->setFocus();
    // The cursor moves to the end without selecting, so the typed keys append instead of
    // replacing.
    e->end(false);
    QTest::keyClicks(e, text);
}

void store(TForm1 &form)
{
    click(form, "BitBtn8");
}

void importWorkbook(Session &env, const QString &file)
{
    // The answer and the file are queued before the click, as the command asks for them while it
    // runs.
    env.prompter.answers.enqueue(true);
    env.prompter.files.enqueue(file);
    click(env.form(), "BitBtn22");
}

QString title(const TForm1 &form, const char *grid, int column)
{
    return form.ctl<QTableView>(QLatin1String(grid))->model()->headerData(column, Qt::Horizontal).toString();
}

void clickTitle(QTableView *grid, int column, Qt::MouseButton button)
{
    QHeaderView *h = grid->horizontalHeader();
    // The middle of the section in header coordinates: a section at 100 that is 80 wide, in a
    // header 20 high, is clicked at (140, 10).
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), button, {}, at);
}

void clickCell(QTableView *grid, int row, int column, Qt::MouseButton button)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), button, {}, cell.center());
}

ProgressStop::ProgressStop(How how)
{
    // A 0 ms timer fires each time the event loop turns, including the progress window's own; once
    // seen is set, later ticks do nothing.
    QObject::connect(&m_timer, &QTimer::timeout, [this, how] {
        if (seen)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress || progress->objectName() != QLatin1String("DrawingProgress") || !progress->isVisible()
                || !progress->isActiveWindow())
                continue;
            seen = true;
            label = progress->labelText();
            QWindow *window = progress->windowHandle();
            if (how == EscapeKey) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                const QPushButton *cancel = progress->findChild<QPushButton *>();
                // The cancel button's center is mapped into the progress window's coordinates and
                // clicked on that window.
                QTest::mouseClick(window, Qt::LeftButton, {}, cancel->mapTo(progress, cancel->rect().center()));
            }
            return;
        }
    });
    m_timer.start(0);
}

QString ordinaryNote()
{
    QStringList lines;
    // Each line is a zero-padded number and 45 characters of text, 49 in all, padded with dots to
    // 52; 41 lines plus 40 line breaks and the closing '!' make 2,173 characters.
    for (int i = 1; i <= 41; ++i)
        lines << QStringLiteral("%1. Châssis révisé, condensateurs changés, cadran").arg(i, 2, 10, QLatin1Char('0')).leftJustified(52, QLatin1Char('.'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('!');
}

const QTableWidgetItem *popupValueStarting(const RecordPopup &popup, const QString &start)
{
    const QTableWidget *rows = popup.rowGrid();
    // Searches column 1 only and skips rows without an item there, returning the first match.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->item(r, 1) && rows->item(r, 1)->text().startsWith(start))
            return rows->item(r, 1);
    return nullptr;
}

} // namespace testenv
