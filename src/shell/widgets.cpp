/*
 * Builds the form's child widgets and a few colour, palette and hint helpers. Each builder makes a
 * widget under the given parent, hands it to the form's add under a name, places it at the rect
 * and returns it; some also set its behaviour, such as editable combos that add no items, or
 * row-picking grids that cannot be edited. Colours travel as 32-bit values with red in the low
 * byte, read by fromBgr and written by toBgr. A hint holds a short part before its first '|' and a
 * long part after it.
 */
#include "shell/widgets.h"
#include "shell/dropdowncombo.h"

#include <QHeaderView>
#include <QTabWidget>

namespace ui {

QLabel *label(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    auto *w = f.add(new QLabel(text, parent), name);
    w->setGeometry(r);
    return w;
}

QPushButton *button(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    auto *w = f.add(new QPushButton(text, parent), name);
    w->setGeometry(r);
    return w;
}

// A maxLength of 0 or less leaves the line edit's own limit.
QLineEdit *edit(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, int maxLength)
{
    auto *w = f.add(new QLineEdit(parent), name);
    w->setGeometry(r);
    if (maxLength > 0)
        w->setMaxLength(maxLength);
    return w;
}

QComboBox *combo(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, int maxLength)
{
    auto *w = f.add<QComboBox>(new DropDownComboBox(parent), name);
    w->setGeometry(r);
    w->setEditable(true);
    // Text typed and confirmed with Enter is not added to the list as a new item.
    w->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() gives a line edit only once the combo is editable, so setEditable must come
    // first.
    if (maxLength > 0)
        w->lineEdit()->setMaxLength(maxLength);
    return w;
}

QCheckBox *checkBox(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    auto *w = f.add(new QCheckBox(text, parent), name);
    w->setGeometry(r);
    return w;
}

QPlainTextEdit *memo(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, bool readOnly)
{
    auto *w = f.add(new QPlainTextEdit(parent), name);
    w->setGeometry(r);
    w->setReadOnly(readOnly);
    return w;
}

QProgressBar *progress(TForm1 &f, QWidget *parent, const QString &name, const QRect &r)
{
    auto *w = f.add(new QProgressBar(parent), name);
    w->setGeometry(r);
    return w;
}

// Whole rows are picked, one at a time, with no editing in place; rows are 17 pixels high beside a
// fixed 12-pixel header.
QTableView *grid(TForm1 &f, QWidget *parent, const QString &name, const QRect &r)
{
    auto *w = f.add(new QTableView(parent), name);
    w->setGeometry(r);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->verticalHeader()->setDefaultSectionSize(17);
    w->verticalHeader()->setFixedWidth(12);
    w->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return w;
}

QTableWidget *stringGrid(TForm1 &f, QWidget *parent, const QString &name, const QRect &r, int columns, int rows)
{
    // QTableWidget takes rows before columns, the reverse of this function's own parameters.
    auto *w = f.add(new QTableWidget(rows, columns, parent), name);
    w->setGeometry(r);
    w->verticalHeader()->setVisible(false);
    w->horizontalHeader()->setVisible(false);
    w->verticalHeader()->setDefaultSectionSize(17);
    return w;
}

QWidget *page(TForm1 &f, QTabWidget *tabs, const QString &name, const QString &caption)
{
    // Made without a parent: addTab puts the page into the tab widget.
    auto *w = f.add(new QWidget, name);
    tabs->addTab(w, caption);
    return w;
}

// Example: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF; the top byte is ignored.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The inverse of fromBgr; alpha is dropped, so toBgr(fromBgr(x)) is x with its top byte cleared.
quint32 toBgr(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without auto-fill a child widget does not paint its Window colour, and the colour would not
    // show.
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    // WindowText colours labels; Text colours the text of edits and views.
    p.setColor(QPalette::Text, c);
    // A disabled button keeps its greyed caption.
    p.setColor(QPalette::Active, QPalette::ButtonText, c);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, c);
    w->setPalette(p);
}

} // namespace ui

namespace ui {

// Example: "Save|Saves the base" gives "Save" here and "Saves the base" from longHint; a hint with
// no '|' is returned whole by both.
QString shortHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget *w, const QString &hint)
{
    // The whole string is kept, so hint() can give both parts back later.
    w->setProperty("hint", hint);
    w->setToolTip(shortHint(hint));
}

QString hint(const QWidget *w)
{
    return w->property("hint").toString();
}

} // namespace ui
