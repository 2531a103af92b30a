#include "card/ui/recordpopup.h"
#include "shell/appstate.h"
#include "bases/fields.h"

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

// The captions and the values of the rows a page fills in.
std::pair<QStringList, QStringList> splitRows(const QVector<search::PopupRow> &rows)
{
    QStringList captions, values;
    for (const search::PopupRow &r : rows) {
        captions << r.caption;
        values << r.value;
    }
    return {captions, values};
}
} // namespace

RecordPopup::RecordPopup(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    resize(ClientWidth, ClientHeight);
    m_valueColour = palette().color(QPalette::Base);

    SG3 = new QTableWidget(fields::SlotCount, 2, this);
    SG3->setObjectName(QStringLiteral("SG3"));
    SG3->setGeometry(rect());
    SG3->horizontalHeader()->setVisible(false);
    SG3->verticalHeader()->setVisible(false);
    SG3->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SG3->verticalHeader()->setMinimumSectionSize(1);
    SG3->verticalHeader()->setDefaultSectionSize(RowHeight);
    SG3->setColumnWidth(0, CaptionWidth);
    SG3->setColumnWidth(1, ValueWidth);
    SG3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG3->setSelectionMode(QAbstractItemView::NoSelection);
    SG3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG3->setFrameShape(QFrame::Box);
    SG3->setLineWidth(1);
    SG3->viewport()->installEventFilter(this);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

void RecordPopup::showSearchRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &valueCells)
{
    const auto [captions, values] = splitRows(rows);
    // A tool window with the base's name in its title bar.
    showRecord(title, captions, values, m_captionColour, valueCells, true);
}

void RecordPopup::showQueryRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &colour)
{
    const auto [captions, values] = splitRows(rows);
    showRecord(title, captions, values, colour, colour, false);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

RecordPopup::~RecordPopup() = default;

void RecordPopup::SG3DblClick()
{
    hide();
}

void RecordPopup::setColours(const QColor &captionColumn, const QColor &values)
{
    m_captionColour = captionColumn;
    m_valueColour = values;
    for (int r = 0; r < SG3->rowCount(); ++r) {
        if (QTableWidgetItem *c = SG3->item(r, 0))
            c->setBackground(m_captionColour);
        if (QTableWidgetItem *v = SG3->item(r, 1))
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
    return rows * RowHeight + 2 * SG3->frameWidth();
}

int RecordPopup::fillRows(const QStringList &captions, const QStringList &values)
{
    int rows = 0;
    SG3->setRowCount(fields::SlotCount);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const QString caption = captions.value(s - 1);
        if (caption.isEmpty())
            continue;
        auto *c = new QTableWidgetItem(caption);
        c->setBackground(m_captionColour);
        c->setFlags(Qt::ItemIsEnabled);
        auto *v = new QTableWidgetItem(values.value(s - 1));
        v->setBackground(m_valueColour);
        // A value longer than its cell shows its start; the whole is in its tooltip.
        if (!cellShowsWhole(SG3, 1, v->text()))
            v->setToolTip(v->text());
        v->setFlags(Qt::ItemIsEnabled);
        SG3->setItem(rows, 0, c);
        SG3->setItem(rows, 1, v);
        ++rows;
    }
    app().setPopupRowCount(rows);
    SG3->setRowCount(rows);
    resize(width(), heightForRows(rows));
    SG3->setGeometry(rect());
    return rows;
}

void RecordPopup::showRecord(const QString &title, const QStringList &captions, const QStringList &values,
                        const QColor &captionColumn, const QColor &valueCells, bool toolWindow)
{
    setWindowTitle(title);
    setColours(captionColumn, valueCells);
    setToolFrame(toolWindow);
    fillRows(captions, values);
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
    if (watched == SG3->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        SG3DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
