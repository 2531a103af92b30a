#include "card/ui/recordpopup.h"
#include "bases/fields.h"
#include "platform/shownvalue.h"
#include "shell/pagekit/widgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace {
// Four pixels of the value column go to the captions, for "Quantité postes".
constexpr int CaptionWidth = 84;
constexpr int ValueWidth = 451;
constexpr int ClientWidth = 537;
constexpr int ClientHeight = 410;

// Whether a text fits a column of a grid, the cell's margins taken off.
bool cellShowsWhole(const QTableWidget *grid, int column, const QString &text)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->fontMetrics().horizontalAdvance(text) <= grid->columnWidth(column) - 2 * margin;
}

// A value's cell shows the value's start. A copy of it takes the whole
// value: the one the pop-up was given, or when that is only the start a
// tooltip shows, the one the result grid's cell it came from gives, read
// then.
class ValueItem : public QTableWidgetItem
{
public:
    ValueItem(const QString &value, const QPersistentModelIndex &whole)
        : QTableWidgetItem(shownvalue::of(value)), m_value(value), m_whole(whole)
    {
    }
    QVariant data(int role) const override
    {
        if (role != shownvalue::WholeRole)
            return QTableWidgetItem::data(role);
        if (m_value.size() > shownvalue::TipLength && m_whole.isValid())
            return m_whole.data(shownvalue::WholeRole);
        return m_value;
    }

private:
    QString m_value;
    QPersistentModelIndex m_whole;
};

// The captions, the values and the grid cells of the whole values of the
// rows a page fills in.
struct SplitRows {
    QStringList captions, values;
    QList<QPersistentModelIndex> wholes;
};
SplitRows splitRows(const QVector<search::PopupRow> &rows)
{
    SplitRows split;
    for (const search::PopupRow &r : rows) {
        split.captions << r.caption;
        split.values << r.value;
        split.wholes << r.whole;
    }
    return split;
}
} // namespace

RecordPopup::RecordPopup(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    resize(ClientWidth, ClientHeight);
    m_valueColour = palette().color(QPalette::Base);

    m_rows = new ui::WholeCopy<QTableWidget>(fields::SlotCount, 2, this);
    m_rows->setObjectName(QStringLiteral("SG3"));
    m_rows->setGeometry(rect());
    m_rows->horizontalHeader()->setVisible(false);
    m_rows->verticalHeader()->setVisible(false);
    m_rows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_rows->verticalHeader()->setMinimumSectionSize(1);
    m_rows->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_rows->setColumnWidth(0, CaptionWidth);
    m_rows->setColumnWidth(1, ValueWidth);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setFrameShape(QFrame::Box);
    m_rows->setLineWidth(1);
    m_rows->viewport()->installEventFilter(this);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void RecordPopup::showSearchRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &valueCells)
{
    const SplitRows split = splitRows(rows);
    // A tool window with the base's name in its title bar.
    showRecord(title, split.captions, split.values, m_captionColour, valueCells, true, split.wholes);
}

void RecordPopup::showQueryRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &colour)
{
    const SplitRows split = splitRows(rows);
    showRecord(title, split.captions, split.values, colour, colour, false, split.wholes);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

RecordPopup::~RecordPopup() = default;

void RecordPopup::setColours(const QColor &captionColumn, const QColor &values)
{
    m_captionColour = captionColumn;
    m_valueColour = values;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        if (QTableWidgetItem *c = m_rows->item(r, 0))
            c->setBackground(m_captionColour);
        if (QTableWidgetItem *v = m_rows->item(r, 1))
            v->setBackground(m_valueColour);
    }
}

void RecordPopup::setToolFrame(bool toolWindow)
{
    const bool visible = isVisible();
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    if (!toolWindow)
        flags |= Qt::FramelessWindowHint;
    if (windowFlags() != flags) {
        setWindowFlags(flags);
        if (visible)
            show();
    }
}

int RecordPopup::heightForRows(int rows) const
{
    return rows * RowHeight + 2 * m_rows->frameWidth();
}

int RecordPopup::fillRows(const QStringList &captions, const QStringList &values,
                          const QList<QPersistentModelIndex> &wholes)
{
    int rows = 0;
    m_rows->setRowCount(fields::SlotCount);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const QString caption = captions.value(s - 1);
        if (caption.isEmpty())
            continue;
        auto *c = new QTableWidgetItem(caption);
        c->setBackground(m_captionColour);
        c->setFlags(Qt::ItemIsEnabled);
        const QString value = values.value(s - 1);
        auto *v = new ValueItem(value, wholes.value(s - 1));
        v->setBackground(m_valueColour);
        // A value longer than its cell shows its start; the whole is in its
        // tooltip, up to what a tooltip shows.
        if (!cellShowsWhole(m_rows, 1, v->text()))
            v->setToolTip(shownvalue::tipOf(value));
        v->setFlags(Qt::ItemIsEnabled);
        m_rows->setItem(rows, 0, c);
        m_rows->setItem(rows, 1, v);
        ++rows;
    }
    m_rows->setRowCount(rows);
    resize(width(), heightForRows(rows));
    m_rows->setGeometry(rect());
    emit rowsFilled(rows);
    return rows;
}

void RecordPopup::showRecord(const QString &title, const QStringList &captions, const QStringList &values,
                        const QColor &captionColumn, const QColor &valueCells, bool toolWindow,
                        const QList<QPersistentModelIndex> &wholes)
{
    setWindowTitle(title);
    setColours(captionColumn, valueCells);
    setToolFrame(toolWindow);
    fillRows(captions, values, wholes);
    show();
    raise();
}

void RecordPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(event);
}

bool RecordPopup::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the rows hides the window.
    if (watched == m_rows->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
