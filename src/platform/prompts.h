#pragma once
// Every message box, question, file or colour dialog and beep of the program
// goes through this seam, so that tests can answer them headless.

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace prompts {

enum class Answer { Ok, Abort, Yes, Cancel, No };

enum class Icon { None, Information, Warning, Error, Question };

struct FileDialogRequest {
    QString title;
    QString folder;
    QString fileName;
    QString filter;           // "Description|*.a;*.b|..."
    QString defaultExtension;
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    // A plain box: the text and an OK button, title "Vitrorama".
    virtual void message(const QString &text, Icon icon = Icon::None) = 0;
    // The error box: stop icon, OK button.
    virtual void error(const QString &text) = 0;
    // The error box under a title of its own instead of the program's
    // (a prompter that shows no titles shows it as error()).
    virtual void titledError(const QString &title, const QString &text)
    {
        (void)title;
        error(text);
    }
    // A question with the given buttons (two of Ok/Abort/Yes/Cancel/No); the
    // first is the affirmative one. Closing the box counts as the second.
    virtual Answer ask(const QString &text, Icon icon, Answer affirmative, Answer negative) = 0;
    virtual void beep() = 0;
    // An empty result means the user cancelled.
    virtual QString openFile(const FileDialogRequest &request) = 0;
    virtual QString saveFile(const FileDialogRequest &request) = 0;
    virtual QString chooseFolder(const QString &title, const QString &folder) = 0;
    virtual QColor chooseColor(const QColor &initial) = 0;
    // Shows one of the program's own windows modally and returns its result
    // (QDialog::Accepted or QDialog::Rejected).
    virtual int showModal(QDialog &dialog);
};

// The prompter in use; the dialogs of the desktop unless a test installed one.
Prompter &current();
// Installs a prompter (not owned); nullptr puts the desktop one back.
void install(Prompter *prompter);
// The desktop's prompter (not owned), put in by the program as it starts
// (prompts::useDesktop()); until then, and in the programs without windows,
// boxes go to the terminal and questions get their negative answer.
void installDesktop(Prompter *prompter);

// The three functions of windows below (the parent window, the window in
// use, the floating windows) belong to the desktop's side, in platform/ui.
// The main window: the parent of the desktop's dialogs when no other window
// of the program is in use.
void setParentWindow(QWidget *window);
// The window a box or dialog opens above at this moment: the modal dialog
// in use, else the window the user is working in (a tool window floating
// over the main window, for instance), else the main window. A box given
// another parent may open behind the window the user acted in, and that
// window, blocked by the box, then looks frozen.
QWidget *dialogParent();
// Whether a window of the program kept on top of the others (the print
// dialog, the picture list) is shown, besides the given one. A box opened
// meanwhile is kept on top as well: a window manager stacks a box above its
// parent, but never above a window kept on top, whatever its parent.
bool floatingWindowShown(const QWidget *except = nullptr);

// Shortcuts for the common cases.
inline void message(const QString &text) { current().message(text); }
inline void error(const QString &text) { current().error(text); }
inline void beep() { current().beep(); }

// Converts "Desc|*.a;*.b|Desc2|*.c" into the filter text of the file dialog.
QString qtFilter(const QString &pairs);

} // namespace prompts
