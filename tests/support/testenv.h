#pragma once
// What the tests share: a scripted prompter that records every message and
// answers every question, a temporary installation, and the program's
// windows built as the program builds them.

#include "coreenv.h"
#include "shell/ui/appwindows.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QTableView;
class QTableWidgetItem;

namespace testenv {

// The recording prompter, and the program's own windows shown modally:
// recorded by name and answered from a queue.
class ScriptedPrompter : public RecordingPrompter
{
public:
    QStringList dialogs;    // the program's windows shown modally, by name
    // The window each box, question or dialog would open above, in the
    // order they were shown: the desktop's choice at that moment.
    QList<QPointer<QWidget>> parents;
    // Whether each of them would be kept on top, above a floating window.
    QList<bool> floating;
    // Answers of those windows: each is given the window and returns its
    // result. With none queued the window is closed as by its close button.
    QQueue<std::function<int(QDialog &)>> dialogAnswers;

    void clear() override;
    int showModal(QDialog &dialog) override;

protected:
    void noteParent() override;
};

// The program's windows (shell::AppWindows). start() runs the creation
// handler and shows the main window (its show handlers run).
struct App {
    App();
    ~App();
    void start();
    std::unique_ptr<shell::AppWindows> windows;
    // The windows, for the tests that reach into them.
    DataModule *dm;
    TForm1 *form;
    PictureWindow *pictureWindow;
    RecordPopup *recordPopup;
    PrintDialog *printDialog;
    LanguageDialog *languageDialog;
    QuestionForm *questionForm;
    MissingPicturesWindow *missingPicturesWindow;
};
// The App that lives now, for the helpers that reach into its windows with
// no session at hand. A test has one App at a time.
App &runningApp();

// A fresh installation, the prompter and, once start() has run, the started
// program. What the test prepares between construction and start() (the
// settings, the bases' records, files) is what the program starts from.
class Session
{
public:
    Session() = default;
    // Started at once over the stored language and base 1's records.
    explicit Session(const QString &language, const QList<Record> &records = {});
    // Started at once over base 1's records, the installer's language kept.
    explicit Session(const QList<Record> &records);

    TempInstall install;
    ScriptedPrompter prompter;

    // Edits of the installation's settings file.
    void setString(const QString &name, const QString &value)
    {
        testenv::setString(install.settingsFile(), name, value);
    }
    void setDword(const QString &name, qint32 value) { testenv::setDword(install.settingsFile(), name, value); }
    void removeValue(const QString &name) { testenv::removeValue(install.settingsFile(), name); }
    void setLanguage(const QString &code);
    void insert(int base, const QList<Record> &records);
    // The program's windows, made but not started.
    App &create();
    // Makes the windows when not made yet and starts the program.
    TForm1 &start();
    // Closes the program and starts it again over the same installation,
    // every shared state afresh, as the next run of the program.
    TForm1 &restart();
    // Closes the program, the installation kept: its windows go, and with
    // them its hold on the folder of the bases.
    void stop() { m_app.reset(); }
    App &app() { return *m_app; }
    TForm1 &form() { return *m_app->form; }
    QString readString(const QString &name) const { return testenv::readString(install.settingsFile(), name); }
    qint32 readInteger(const QString &name) const { return testenv::readInteger(install.settingsFile(), name); }

private:
    std::unique_ptr<App> m_app;
};

// Controls of the main window driven as the user drives them.
// click() presses a button through its own click; mouseClick() sends the
// mouse's press and release to it.
void click(TForm1 &form, const char *button);
void mouseClick(TForm1 &form, const char *button);
// The user's steps on the main window, by what they do.
// Presses base n's button (1..BaseCount), as the mouse does.
void clickBase(TForm1 &form, int n);
// Types text at the end of one of the Modification page's editors (by its
// object name), as the keyboard does: the edit opens.
void typeInto(TForm1 &form, const char *editor, const QString &text);
// The Modification page's store button.
void store(TForm1 &form);
// The workbook import of the exchange page, its questions answered yes and
// the file given.
void importWorkbook(Session &env, const QString &file);
// The horizontal title of a table view's column.
QString title(const TForm1 &form, const char *grid, int column);
// A click in the middle of a column title or of a cell.
void clickTitle(QTableView *grid, int column, Qt::MouseButton button);
void clickCell(QTableView *grid, int row, int column, Qt::MouseButton button);

// Stops the progress window of a long drawing or writing once it is on the
// screen and active, as the user does: a click on its cancel button or the
// Escape key, sent to its window as the window system delivers them (the
// window first, which hands them on). It acts once, from the event loop
// the command runs.
class ProgressStop
{
public:
    enum How { CancelButton, EscapeKey };
    explicit ProgressStop(How how);
    bool seen = false;
    QString label; // the window's text when it was stopped

private:
    QTimer m_timer;
};

// A note as a user writes one, longer than a control shows and far shorter
// than what a tooltip shows: 2,173 characters in 41 lines.
QString ordinaryNote();
// The record pop-up's value cell that starts with start; null if none.
const QTableWidgetItem *popupValueStarting(const RecordPopup &popup, const QString &start);

} // namespace testenv

Q_DECLARE_METATYPE(testenv::ProgressStop::How)
