#include "shell/pagekit/widgets.h"
#include "shell/controls/dropdowncombo.h"
#include "platform/shownvalue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTextDocument>
#include <QValidator>

namespace ui {

namespace {

template <class W> W *placed(W *w, const QString &name, const QRect &r)
{
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}

// A line edit cuts what is typed, pasted or given to it at its greatest
// length in UTF-16 units, at the cursor: it may keep the first half of a
// character's surrogate pair alone, which the base would store as "?". The
// text it keeps ends at the whole character before.
class WholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &text, int &cursor) const override
    {
        const bool loneHalf = cursor > 0 && cursor <= text.size() && text.at(cursor - 1).isHighSurrogate()
                              && (cursor == text.size() || !text.at(cursor).isLowSurrogate());
        if (loneHalf)
            text.remove(--cursor, 1);
        return Acceptable;
    }
};

// Limits a line edit to maxLength units, keeping whole characters.
void limitLength(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    edit->setValidator(new WholeCharacters(edit));
}

} // namespace

void showStartWhenFilled(QLineEdit *edit)
{
    // Given a text, even the one it holds, a line edit puts its cursor after
    // it and so shows a long value's last words. A box the user is not
    // working in, whose text they have not edited since it was set, holds a
    // value of the program's: it is read from its start, as on the card.
    auto toStart = [edit] {
        if (edit->cursorPosition() != 0 && !edit->hasFocus() && !edit->isModified())
            edit->setCursorPosition(0);
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, toStart);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, toStart);
}

QLabel *label(QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    return placed(new QLabel(text, parent), name, r);
}

QPushButton *button(QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    return placed(new QPushButton(text, parent), name, r);
}

QLineEdit *edit(QWidget *parent, const QString &name, const QRect &r, int maxLength)
{
    auto *w = placed(new QLineEdit(parent), name, r);
    if (maxLength > 0)
        limitLength(w, maxLength);
    showStartWhenFilled(w);
    return w;
}

QComboBox *combo(QWidget *parent, const QString &name, const QRect &r, int maxLength)
{
    auto *w = placed<QComboBox>(new DropDownComboBox(parent), name, r);
    w->setEditable(true);
    w->setInsertPolicy(QComboBox::NoInsert);
    if (maxLength > 0)
        limitLength(w->lineEdit(), maxLength);
    showStartWhenFilled(w->lineEdit());
    return w;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QRect &r, const QString &text)
{
    return placed(new QCheckBox(text, parent), name, r);
}

NoteEdit *memo(QWidget *parent, const QString &name, const QRect &r, bool readOnly)
{
    auto *w = placed(new NoteEdit(parent), name, r);
    w->setReadOnly(readOnly);
    return w;
}

QProgressBar *progress(QWidget *parent, const QString &name, const QRect &r)
{
    return placed(new QProgressBar(parent), name, r);
}

bool copyWholeValue(const QAbstractItemView *view, QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Copy))
        return false;
    const QModelIndex index = view->currentIndex();
    if (index.isValid()) {
        QVariant value = index.data(shownvalue::WholeRole);
        if (!value.isValid())
            value = index.data(Qt::DisplayRole);
        if (value.canConvert<QString>())
            QGuiApplication::clipboard()->setText(value.toString());
    }
    event->accept();
    return true;
}

QTableView *grid(QWidget *parent, const QString &name, const QRect &r)
{
    auto *w = placed(new WholeCopy<QTableView>(parent), name, r);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->verticalHeader()->setDefaultSectionSize(17);
    w->verticalHeader()->setFixedWidth(12);
    w->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return w;
}

QTableWidget *stringGrid(QWidget *parent, const QString &name, const QRect &r, int columns, int rows)
{
    auto *w = placed(new QTableWidget(rows, columns, parent), name, r);
    w->verticalHeader()->setVisible(false);
    w->horizontalHeader()->setVisible(false);
    w->verticalHeader()->setDefaultSectionSize(17);
    return w;
}

void showValue(QLabel *label, const QString &value)
{
    const QRect room = label->contentsRect();
    const QFontMetrics fm(label->font());
    const QString start = shownvalue::of(value);
    if (label->wordWrap()) {
        label->setText(start);
        const bool whole = start.size() == value.size()
            && fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, start).height() <= room.height();
        label->setToolTip(whole ? QString() : shownvalue::tipOf(value));
        return;
    }
    const QString shown = fm.elidedText(start, Qt::ElideRight, room.width());
    label->setText(shown);
    label->setToolTip(shown == value ? QString() : shownvalue::tipOf(value));
}

void commitOpenEditor(QAbstractItemView *view)
{
    // The open editor is a child of the viewport over the cell it edits.
    const QList<QWidget *> children = view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *editor : children) {
        const QModelIndex index = view->indexAt(editor->geometry().center());
        if (!editor->isVisible() || !index.isValid() || view->indexWidget(index) != editor)
            continue;
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget *page(QTabWidget *tabs, const QString &name, const QString &caption)
{
    auto *w = named(new QWidget, name);
    tabs->addTab(w, caption);
    return w;
}

void setBoldTextColor(QWidget *w, const QColor &c)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    setTextColor(w, c);
}

QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 toBgr(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

void setBackground(QWidget *w, const QColor &c)
{
    w->ensurePolished();
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A style sheet puts back, when it polishes a widget at its first show, the
// palette the widget had when the sheet was set: polished first, the widget
// keeps the colour given here whatever the order.
void setTextColor(QWidget *w, const QColor &c)
{
    w->ensurePolished();
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    // A disabled button keeps its greyed caption.
    p.setColor(QPalette::Active, QPalette::ButtonText, c);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, c);
    w->setPalette(p);
}

} // namespace ui

namespace ui {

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
    w->setProperty("hint", hint);
    w->setProperty("plainHint", false);
    w->setToolTip(shortHint(hint));
}

namespace {

// A tooltip that looks like markup would be drawn as markup.
QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped())
                                     : text;
}

} // namespace

void setPlainHint(QWidget *w, const QString &text)
{
    w->setProperty("hint", shownvalue::of(text));
    w->setProperty("plainHint", true);
    w->setToolTip(plainToolTip(shownvalue::tipOf(text)));
}

void setLineText(QLabel *label, const QString &text)
{
    QString line = shownvalue::of(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = label->fontMetrics().elidedText(line, Qt::ElideRight, label->contentsRect().width());
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    label->setToolTip(shown == line && line.size() == text.size() ? QString() : plainToolTip(shownvalue::tipOf(text)));
}

QString statusHint(const QWidget *w)
{
    const QString text = hint(w);
    return w->property("plainHint").toBool() ? text : longHint(text);
}

QString hint(const QWidget *w)
{
    return w->property("hint").toString();
}

} // namespace ui
