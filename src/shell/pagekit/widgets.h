#pragma once
// Small builders for the designed controls: each puts a control at its
// designed place under its design name (its object name).

#include "shell/pagekit/pageframe.h"
#include "shell/controls/noteedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QTableView>
#include <QTableWidget>

#include <initializer_list>
#include <utility>

namespace ui {

// Names a control by its design name.
template <class W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The object name of the event filters that turn a page's grid events into
// its commands. The window removes them before its controls are taken
// apart, so that no filter sees a half-destroyed control.
inline constexpr char PageEventsName[] = "pageEvents";

QLabel *label(QWidget *parent, const QString &name, const QRect &r, const QString &text = QString());
QPushButton *button(QWidget *parent, const QString &name, const QRect &r, const QString &text = QString());
QLineEdit *edit(QWidget *parent, const QString &name, const QRect &r, int maxLength = 0);
QComboBox *combo(QWidget *parent, const QString &name, const QRect &r, int maxLength = 0);
// A value the program puts in the box is shown from its start; in a box
// the user works in, the cursor is theirs. The builders of line edits and
// combo boxes do it for every box they make.
void showStartWhenFilled(QLineEdit *edit);
QCheckBox *checkBox(QWidget *parent, const QString &name, const QRect &r, const QString &text);
NoteEdit *memo(QWidget *parent, const QString &name, const QRect &r, bool readOnly);
QProgressBar *progress(QWidget *parent, const QString &name, const QRect &r);
// Ctrl+C on a view copies the current cell's whole value, which its model
// gives in shownvalue::WholeRole (its display, when the model gives none):
// a cell shows only the start of a long value. Qt's own copy takes the
// display, and pasted elsewhere the "…" would be stored with it. Returns
// whether event was that key, which it then takes.
bool copyWholeValue(const QAbstractItemView *view, QKeyEvent *event);
// A view whose Ctrl+C copies the whole value.
template <class View> class WholeCopy : public View
{
public:
    using View::View;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!copyWholeValue(this, event))
            View::keyPressEvent(event);
    }
};
// A grid of whole rows, whose Ctrl+C copies the whole value.
QTableView *grid(QWidget *parent, const QString &name, const QRect &r);
QTableWidget *stringGrid(QWidget *parent, const QString &name, const QRect &r, int columns, int rows);
// Shows a user's value on a label: a value longer than the label shows its
// start, ended by "…", and the whole value is the label's tooltip (a value
// longer than a tooltip shows, its start: shownvalue::tipOf). A
// word-wrapped label shows what its lines hold.
void showValue(QLabel *label, const QString &value);
// Ends the edit of a view's open cell editor, storing what it holds: a
// button that takes no focus leaves the editor open when it is clicked.
void commitOpenEditor(QAbstractItemView *view);
// A page's button whose click runs the page's handler as a command: one
// command at a time, and a failure shows its error box.
template <class Page> void onClick(PageFrame &frame, QPushButton *button, Page *page, void (Page::*handler)())
{
    QObject::connect(button, &QPushButton::clicked, page,
                     [&frame, page, handler] { frame.runCommand([page, handler] { (page->*handler)(); }); });
}

// A page of a page control.
QWidget *page(QTabWidget *tabs, const QString &name, const QString &caption);

// The colour of a stored 0x00BBGGRR value.
QColor fromBgr(quint32 bgr);
quint32 toBgr(const QColor &c);

// Sets a widget's background or text colour through its palette.
void setBackground(QWidget *w, const QColor &c);
void setTextColor(QWidget *w, const QColor &c);
// Bold text of the given colour, the look of the pages' save buttons.
void setBoldTextColor(QWidget *w, const QColor &c);

} // namespace ui

namespace ui {
// A control's hint: the part before the first "|" is its tooltip, the part
// after it goes to the status bar (the whole hint when there is no "|").
void setHint(QWidget *w, const QString &hint);
QString hint(const QWidget *w);
QString longHint(const QString &hint);
QString shortHint(const QString &hint);
// A hint shown whole, as tooltip and in the status bar: a value of the
// user's, whose "|" or markup is text like any other (a value longer than
// the tooltip or the status bar's line shows, its start).
void setPlainHint(QWidget *w, const QString &text);
// What the status bar shows for the control's own hint.
QString statusHint(const QWidget *w);
// Shows a text on a one-line label of fixed width: as plain text, its line
// breaks as blanks, cut with "…" where it would not fit; a cut text is
// whole in the label's tooltip.
void setLineText(QLabel *label, const QString &text);
} // namespace ui
