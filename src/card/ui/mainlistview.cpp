/*
 * Builds the main list's grid and turns its clicks and keys into the list's commands.
 * MainListEvents filters events from the grid and its parts and queues them through the frame's
 * runCommand to onGridMouseUp, onGridKeyUp or homeOrEnd. Those handlers emit recordChosen,
 * recordStepped and browsing, or sort the list by a title. connectList must run after build and
 * buildColumnButtons: it installs the filter, wires each second-column button and keeps the grid's
 * current row and the list's current record in step both ways. The name and second-column widths
 * are kept in the view and put back after sorts and column changes.
 */
#include "card/ui/mainlistview.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/mainlistrules.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

const QColor Red(0xFF, 0x00, 0x00);
const QColor Lime(0x00, 0xFF, 0x00);

// The table columns the list starts with: the name, and Alias second.
constexpr int NameColumn = 1;
constexpr int FirstSecondColumn = 8;

// A grid cell as the list's handlers number them: row 0 is the title row,
// column 0 the row indicator, column k + 1 the table column k. A point in
// no cell gives -1 for both.
struct GridCell {
    int column = -1;
    int row = -1;
};

// Header and indicator bounds come from their geometry when visible; when hidden, they are set
// just before the viewport so no point falls inside them. E.g. a point left of the indicator's
// right edge and above the title's bottom gives column 0, row 0, the corner.
GridCell cellAt(const QTableView *grid, const QPoint &pos)
{
    GridCell cell;
    const QHeaderView *top = grid->horizontalHeader();
    const QHeaderView *side = grid->verticalHeader();
    const QWidget *viewport = grid->viewport();
    const int titleBottom = top->isVisible() ? top->geometry().bottom() : viewport->geometry().top() - 1;
    const int indicatorRight = side->isVisible() ? side->geometry().right() : viewport->geometry().left() - 1;
    int column = -1;
    int row = -1;
    if (pos.x() <= indicatorRight && pos.x() >= grid->contentsRect().left())
        column = 0;
    else if (pos.x() > indicatorRight && pos.x() <= viewport->geometry().right()) {
        // columnAt and rowAt take viewport coordinates, hence the offset by the viewport's
        // position.
        const int logical = grid->columnAt(pos.x() - viewport->x());
        column = logical < 0 ? -1 : logical + 1;
    }
    if (pos.y() <= titleBottom && pos.y() >= grid->contentsRect().top())
        row = 0;
    else if (pos.y() > titleBottom && pos.y() <= viewport->geometry().bottom()) {
        const int r = grid->rowAt(pos.y() - viewport->y());
        row = r < 0 ? -1 : r + 1;
    }
    // Both coordinates must hit, or the cell keeps -1 for both.
    if (column < 0 || row < 0)
        return cell;
    cell.column = column;
    cell.row = row;
    return cell;
}

void setColumnWidth(QTableView *grid, int column, int width)
{
    // A share of 194 pixels or less left to the second column: no room.
    grid->setColumnWidth(column, qMax(0, width));
}

} // namespace

// Turns the events of the list and of its parts (rows, titles, row
// indicator, corner) into the list's commands. The window removes it before
// its controls are taken apart.
class MainListEvents : public QObject
{
public:
    explicit MainListEvents(MainListView &view)
        : QObject(&view), m_view(view)
    {
        setObjectName(QLatin1String(ui::PageEventsName));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QTableView *grid = m_view.m_grid;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w)
                break;
            auto *me = static_cast<QMouseEvent *>(event);
            // The release is mapped into the grid's coordinates whichever part got it, so cellAt
            // can work from one frame of reference.
            const QPoint pos = w->mapTo(grid, me->position().toPoint());
            const Qt::MouseButton button = me->button();
            m_view.m_frame.runCommand([this, button, pos] { m_view.onGridMouseUp(button, pos); });
            break;
        }
        case QEvent::KeyPress: {
            // A list of whole rows: Home and End go to the first and the
            // last record.
            auto *ke = static_cast<QKeyEvent *>(event);
            QAbstractItemModel *model = grid->model();
            // Home and End are taken only on the grid itself and only when there are rows;
            // returning true keeps the grid's own handling from also running.
            if (watched == grid && (ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End) && model
                && model->rowCount() > 0) {
                m_view.homeOrEnd(ke->key());
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Auto-repeated releases are skipped, so one held key gives one command.
            if (watched == grid && !ke->isAutoRepeat()) {
                const int key = ke->key();
                m_view.m_frame.runCommand([this, key] { m_view.onGridKeyUp(key); });
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    MainListView &m_view;
};

MainListView::MainListView(BaseSession &session, PageFrame &frame, QWidget *parent)
    : QObject(parent)
    , m_session(session)
    , m_frame(frame)
{
    build(parent);
    new BusyControls(m_session, this, [this] { return QList<QWidget *>{m_grid}; });
    connect(&session, &BaseSession::captionsChanged, this, &MainListView::showCaptions);
}

void MainListView::showCaptions(const QStringList &captions, BaseSession::CaptionChange change)
{
    if (!m_session.hasData())
        return;
    // Each slot's caption goes to the column numbered by its table index, not by its slot number.
    MainList &list = m_session.data().mainList();
    // The Note's column keeps its title, but an emptied base blanks it with
    // the other captions.
    for (int s = 1; s < fields::SlotCount; ++s)
        list.setTitle(fields::slot(s).tableIndex, captions.value(s - 1));
    // The note's title is blanked only on an Emptied change; any other change leaves it.
    if (change == BaseSession::CaptionChange::Emptied)
        list.setTitle(fields::slot(fields::SlotCount).tableIndex, QString());
}

void MainListView::build(QWidget *window)
{
    m_grid = ui::grid(window, QStringLiteral("DBGrid1"), QRect(4, 34, 232, 637));
    ui::setHint(m_grid,
                QStringLiteral("Clic droit sur le titre pour trier.  Clic sur une des lignes pour selectionner une fiche."));
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Base, ui::fromBgr(0xC0FFFF));
    m_grid->setPalette(pal);
    // Without data the grid gets no model, and connectList later returns before linking rows.
    if (m_session.hasData()) {
        MainList &list = m_session.data().mainList();
        m_grid->setModel(&list);
        // Only the name and the chosen second column show.
        for (int c = 0; c < list.columnCount(); ++c)
            m_grid->setColumnHidden(c, c != NameColumn && c != FirstSecondColumn);
        m_grid->setColumnWidth(NameColumn, m_nameWidth);
        m_grid->setColumnWidth(FirstSecondColumn, m_secondWidth);
    }
}

void MainListView::buildColumnButtons(QWidget *cardPage)
{
    // Every slot before the note moves y by 21, slot 1 too though it gets no button, so a button
    // sits at 28 plus 21 times the slot's place in the order.
    int y = 28;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == fields::SlotCount)
            break;
        if (s.number != 1) {
            QPushButton *b = ui::button(cardPage, mainlist::secondColumnButton(s.tableIndex), QRect(4, y, 16, 16));
            b->setFocusPolicy(Qt::NoFocus);
            m_columnButtons.at(s.tableIndex) = b;
        }
        y += 21;
    }
}

QPushButton *MainListView::columnButton(int tableColumn) const
{
    return m_columnButtons.at(tableColumn);
}

void MainListView::connectList()
{
    auto *events = new MainListEvents(*this);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->installEventFilter(events);
    m_grid->viewport()->installEventFilter(events);
    m_grid->horizontalHeader()->viewport()->installEventFilter(events);
    m_grid->verticalHeader()->viewport()->installEventFilter(events);
    // The corner is the first QAbstractButton child found in the grid, when there is one.
    if (auto *corner = m_grid->findChild<QAbstractButton *>())
        corner->installEventFilter(events);

    for (int k : mainlist::secondColumns())
        connect(columnButton(k), &QPushButton::clicked, this,
                [this, k] { m_frame.runCommand([this, k] { chooseSecondColumn(k); }); });

    if (!m_session.hasData() || !m_grid->selectionModel())
        return;
    // The list's current record and the grid's current row follow each
    // other, however the current record changed.
    QTableView *grid = m_grid;
    MainList *list = &m_session.data().mainList();
    // Shared by the three lambdas: while placeGrid moves the grid, the selection handler sees the
    // flag and does not set the list back.
    auto syncing = std::make_shared<bool>(false);
    auto placeGrid = [grid, syncing](int row) {
        QItemSelectionModel *selection = grid->selectionModel();
        // A negative row or the row already current changes nothing, which also stops the two
        // sides from calling each other back.
        if (row < 0 || row == selection->currentIndex().row())
            return;
        *syncing = true;
        const QModelIndex target = grid->model()->index(row, NameColumn);
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(target);
        *syncing = false;
    };
    connect(list, &MainList::currentChanged, this, [grid, placeGrid](int row) {
        placeGrid(row);
        // The row indicator's viewport is repainted, since the current record changed.
        grid->verticalHeader()->viewport()->update();
    });
    // After a reset the grid's selection is put back on the list's current record.
    connect(list, &QAbstractItemModel::modelReset, this, [list, placeGrid] { placeGrid(list->currentRow()); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [list, syncing, placeGrid](const QModelIndex &current) {
                if (*syncing || !current.isValid() || current.row() == list->currentRow())
                    return;
                try {
                    // When the list refuses the row, the error is shown and the grid is moved back
                    // to the list's current record.
                    list->setCurrentRow(current.row());
                } catch (const VitroError &e) {
                    prompts::error(errorBoxText(language::errorMessage(e)));
                    placeGrid(list->currentRow());
                }
            });
}

void MainListView::homeOrEnd(int key)
{
    QAbstractItemModel *model = m_grid->model();
    // The filter calls this only with rows present, so End gives row rowCount - 1 and never -1.
    const int row = key == Qt::Key_Home ? 0 : model->rowCount() - 1;
    const QModelIndex target = model->index(row, NameColumn);
    m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(target);
}

void MainListView::onGridMouseUp(Qt::MouseButton button, const QPoint &pos)
{
    DataModule &data = m_session.data();
    // Nothing is done before the form is ready or when the table is closed or empty.
    if (!m_frame.state().shell().FormReady || !data.table().isOpen() || data.table().recordCount() == 0)
        return;
    const GridCell cell = cellAt(m_grid, pos);
    const bool titleRow = cell.row == 0;
    if (button == Qt::LeftButton && titleRow) {
        m_nameWidth = m_grid->columnWidth(NameColumn);
        // Name and second column share a fixed width: the second takes what the name leaves, e.g.
        // SharedWidth minus the name's new width.
        m_secondWidth = mainlist::SharedWidth - m_nameWidth;
        setColumnWidth(m_grid, 2, m_secondWidth);
    }
    // A right click on a title sorts and stops; the sort emits recordChosen itself, and browsing
    // is not emitted.
    if (button == Qt::RightButton && titleRow) {
        mainListTitleSort(cell.column);
        return;
    }
    // Any other release, a left click on a title included, emits recordChosen, then browsing.
    emit recordChosen();
    emit browsing();
}

void MainListView::onGridKeyUp(int key)
{
    // Home and End move through the list as well here, so the picture
    // follows the record they go to.
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        break;
    default:
        return;
    }
    emit recordStepped();
    emit browsing();
}

void MainListView::mainListTitleSort(int c)
{
    if (!mainlist::isSortable(c)) {
        prompts::beep();
        return;
    }
    // c counts grid columns from the row indicator, so table column k is one less.
    const int k = c - 1;
    DataModule &data = m_session.data();
    const QColor face = m_grid->palette().color(QPalette::Button);
    for (int i = 0; i < fields::TableFieldCount; ++i)
        data.mainList().setTitleColor(i, face);
    // The list is closed before its statement changes and opened again after.
    data.mainList().close();
    // The red title shows while the statement runs; only the title is
    // painted, no queued input is handled meanwhile.
    data.mainList().setTitleColor(k, Red);
    m_grid->horizontalHeader()->viewport()->repaint();
    // The order used is the one stored before the toggle, so the next sort of a title runs the
    // other way.
    const bool descending = m_frame.state().card().SortDescendingNext;
    m_frame.state().setSortDescendingNext(!descending);
    data.mainList().setStatement(data.table().sqlName(), mainlist::titleSortOrder(c, descending));
    data.mainList().open();
    data.mainList().setTitleColor(k, Lime);
    if (mainlist::sortRestoresReferenceWidth(c))
        setColumnWidth(m_grid, NameColumn, m_nameWidth);
    // Sorting by the name gives every later column the second width; any other title sets only its
    // own column.
    if (k == NameColumn) {
        for (int i = NameColumn + 1; i < fields::TableFieldCount; ++i)
            setColumnWidth(m_grid, i, m_secondWidth);
    } else {
        setColumnWidth(m_grid, k, m_secondWidth);
    }
    // The grid column c, not the table column, is stored as the sort column.
    m_frame.state().setMainListSortColumn(c);
    // The first record of the new order is current: the card shows it
    // whole, with its own first picture, as when a row is clicked.
    emit recordChosen();
}

void MainListView::ResetMainGridColumns()
{
    // Column 0 and every column after the name are hidden, and all second-column buttons enabled,
    // so chooseSecondColumn starts from one shown column.
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(NameColumn, false);
    for (int i = NameColumn + 1; i < fields::TableFieldCount; ++i)
        m_grid->setColumnHidden(i, true);
    for (int k : mainlist::secondColumns())
        columnButton(k)->setEnabled(true);
}

void MainListView::chooseSecondColumn(int k)
{
    ResetMainGridColumns();
    // Only the shown columns are held for every row.
    m_session.data().mainList().setLoadedColumns({NameColumn, k});
    m_grid->setColumnHidden(k, false);
    setColumnWidth(m_grid, NameColumn, m_nameWidth);
    setColumnWidth(m_grid, k, m_secondWidth);
    // The button of the column now shown is disabled until another column is chosen.
    columnButton(k)->setEnabled(false);
}

void MainListView::showColumnButtons(const QStringList &captions)
{
    for (const fields::Slot &s : fields::SlotOrder)
        if (s.number != 1 && s.number != fields::SlotCount)
            columnButton(s.tableIndex)->setVisible(!captions.value(s.number - 1).isEmpty());
}
