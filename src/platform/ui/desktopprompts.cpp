#include "platform/ui/desktopprompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace prompts {

namespace {

const QString Title = QStringLiteral("Vitrorama");

QMessageBox::StandardButton toButton(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QPointer<QWidget> g_parent;
// The window the last box or dialog opened above, or went back to when it
// closed.
QPointer<QWidget> g_inUse;

// While a box or dialog of this program is open, and once it closes, the
// window in use is the one it opened above: under X the focus comes back
// to that window only a moment after the box has gone, and a box asked in
// that moment belongs above it too.
class OpenAbove
{
public:
    explicit OpenAbove(QWidget *over) : m_over(over) { g_inUse = over; }
    ~OpenAbove() { g_inUse = m_over; }
    OpenAbove(const OpenAbove &) = delete;
    OpenAbove &operator=(const OpenAbove &) = delete;

private:
    QPointer<QWidget> m_over;
};

// A box of the desktop's own, shown while a window of the program floats
// on top, floats as well.
void keepAboveFloatingWindows(QWidget &dialog)
{
    if (floatingWindowShown(&dialog))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Runs a dialog of the desktop's made over the window in use.
int run(QDialog &dialog)
{
    keepAboveFloatingWindows(dialog);
    return dialog.exec();
}

// Runs a file dialog; an empty result when the user cancelled.
QString chosenFile(QFileDialog &dialog)
{
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Runs a message box above the window in use.
int runBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton escape = QMessageBox::NoButton, const QString &title = Title)
{
    OpenAbove above(dialogParent());
    QMessageBox box(icon, title, text, buttons, g_inUse);
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    return run(box);
}

class DesktopPrompter : public Prompter
{
public:
    void message(const QString &text, Icon icon) override { runBox(toIcon(icon), text, QMessageBox::Ok); }
    void error(const QString &text) override { runBox(QMessageBox::Critical, text, QMessageBox::Ok); }
    void titledError(const QString &title, const QString &text) override
    {
        runBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton, title);
    }
    Answer ask(const QString &text, Icon icon, Answer affirmative, Answer negative) override
    {
        const int pressed =
            runBox(toIcon(icon), text, toButton(affirmative) | toButton(negative), toButton(negative));
        return pressed == toButton(affirmative) ? affirmative : negative;
    }
    void beep() override { QApplication::beep(); }
    QString openFile(const FileDialogRequest &r) override
    {
        QString start = r.folder;
        if (!r.fileName.isEmpty())
            start = r.folder.isEmpty() ? r.fileName : QDir(r.folder).filePath(r.fileName);
        OpenAbove above(dialogParent());
        QFileDialog dialog(g_inUse, r.title, start, qtFilter(r.filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return chosenFile(dialog);
    }
    QString saveFile(const FileDialogRequest &r) override
    {
        OpenAbove above(dialogParent());
        QFileDialog dialog(g_inUse, r.title, r.folder, qtFilter(r.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(r.defaultExtension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        return chosenFile(dialog);
    }
    QString chooseFolder(const QString &title, const QString &folder) override
    {
        OpenAbove above(dialogParent());
        QFileDialog dialog(g_inUse, title, folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        return chosenFile(dialog);
    }
    QColor chooseColor(const QColor &initial) override
    {
        OpenAbove above(dialogParent());
        QColorDialog dialog(initial, g_inUse);
        return run(dialog) == QDialog::Accepted ? dialog.selectedColor() : QColor();
    }
    int showModal(QDialog &dialog) override;
};

DesktopPrompter g_desktop;

} // namespace

int DesktopPrompter::showModal(QDialog &dialog)
{
    QWidget *over = dialogParent();
    // A window made without a parent takes the window in use, so that it
    // opens above it rather than anywhere.
    if (!dialog.parentWidget() && over && over != &dialog)
        dialog.setParent(over, dialog.windowFlags() | Qt::Dialog);
    // The program's own windows float only while they are shown over a
    // floating one, so that they never hide the user's other programs.
    const bool floats = !dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && floatingWindowShown(&dialog);
    if (floats)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    OpenAbove above(dialog.parentWidget() ? dialog.parentWidget()->window() : over);
    const int result = dialog.exec();
    if (floats)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    return result;
}

void useDesktop() { installDesktop(&g_desktop); }
void setParentWindow(QWidget *window) { g_parent = window; }

bool floatingWindowShown(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w != except && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return g_inUse = modal;
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible() && active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip)
        return g_inUse = active;
    // No window has the focus: it is on its way back from a box that just
    // closed. The window last in use still is, unless it has been hidden
    // meanwhile; then its owner is.
    for (QWidget *w = g_inUse; w; w = w->parentWidget())
        if (w->isVisible())
            return w->window();
    return g_parent;
}

} // namespace prompts
