/*
 * Writes the language texts into controls. applyRows looks up each row's control through a Finder
 * and sends the text to ui::setHint or to setCaption. applyWithin builds that Finder from the
 * object names found under one root. setCaption and caption agree on which text is a control's
 * caption. loadHelpPage fills a help text edit from a file.
 */
#include "shell/pagekit/controltexts.h"
#include "platform/rtfreader.h"
#include "shell/pagekit/widgets.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

namespace langtexts {

namespace {

// The tab widget that shows a page, and the page's index in it.
QTabWidget *tabsOf(const QWidget *w, int *index)
{
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's tab widget is its
    // grandparent. If indexOf gives -1, the result is nullptr.
    auto *stack = w ? qobject_cast<QStackedWidget *>(w->parentWidget()) : nullptr;
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (tabs)
        *index = tabs->indexOf(const_cast<QWidget *>(w));
    return tabs && *index >= 0 ? tabs : nullptr;
}

} // namespace

void applyRows(const std::vector<Row> &rows, bool french, const Finder &find)
{
    for (const Row &row : rows) {
        // The finder gives nullptr for rows of another window or for unknown names, and those rows
        // are skipped.
        QWidget *w = find(row.window, row.control);
        if (!w)
            continue;
        // Any property other than Hint is written as the caption.
        if (row.property == Property::Hint)
            ui::setHint(w, row.text(french));
        else
            setCaption(w, row.text(french));
    }
}

void applyWithin(QWidget *root, const std::vector<Row> &rows, Window window, bool french, const QList<QWidget *> &others)
{
    // A breadth-first walk from root. It does not enter separate windows or the widgets in others,
    // nor anything below them. When two widgets share a name, the last one reached is kept,
    // because insert replaces.
    QHash<QString, QWidget *> own;
    QList<QWidget *> pending{root};
    while (!pending.isEmpty()) {
        QWidget *w = pending.takeFirst();
        if (!w->objectName().isEmpty())
            own.insert(w->objectName(), w);
        for (QObject *child : w->children()) {
            auto *c = qobject_cast<QWidget *>(child);
            if (c && !c->isWindow() && !others.contains(c))
                pending.append(c);
        }
    }
    // Rows of any other window find nothing, so only this window's rows are written.
    applyRows(rows, french, [&own, window](Window rowWindow, const QString &name) -> QWidget * {
        return rowWindow == window ? own.value(name) : nullptr;
    });
}

void setCaption(QWidget *w, const QString &text)
{
    int index = -1;
    // The tab test comes first, so a page on a tab sheet gets its tab text whatever its own type.
    // A type not listed here is left unchanged.
    if (QTabWidget *tabs = tabsOf(w, &index))
        tabs->setTabText(index, text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        box->setTitle(text);
}

QString caption(const QWidget *w)
{
    int index = -1;
    if (QTabWidget *tabs = tabsOf(w, &index))
        return tabs->tabText(index);
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    // A control of any other type has no caption and gives an empty string.
    return QString();
}

bool loadHelpPage(QTextEdit *page, const QString &path)
{
    QFile file(path);
    // If the file cannot be opened or read, false is returned before the page is touched.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Loading is not an edit the user could undo.
    page->document()->setUndoRedoEnabled(false);
    // When the bytes are not read as rich text, they are shown as Windows-1252 plain text, with
    // CRLF line ends turned into LF.
    if (!rtf::read(bytes, *page->document()))
        page->setPlainText(rtf::fromWindows1252(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Turning undo off also clears its history, so after loading, undo cannot go back to the
    // previous page's text.
    page->document()->setUndoRedoEnabled(true);
    // The page is shown from its top.
    page->moveCursor(QTextCursor::Start);
    return true;
}

} // namespace langtexts
