// The main list beside the pages: selecting a record, sorting by a column
// title, choosing the second column; and the wiring of the card's controls.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/mainlistrules.h"
#include "card/ui/modificationpage.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/interface.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace {

const QColor Red(0xFF, 0x00, 0x00);
const QColor Lime(0x00, 0xFF, 0x00);

QTableView *mainGrid(const TForm1 &form)
{
    return form.ctl<QTableView>(QStringLiteral("DBGrid1"));
}

// A grid cell as the list's handlers number them: row 0 is the title row,
// column 0 the row indicator, column k + 1 the table column k. A point in
// no cell gives -1 for both.
struct GridCell {
    int column = -1;
    int row = -1;
};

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
        const int logical = grid->columnAt(pos.x() - viewport->x());
        column = logical < 0 ? -1 : logical + 1;
    }
    if (pos.y() <= titleBottom && pos.y() >= grid->contentsRect().top())
        row = 0;
    else if (pos.y() > titleBottom && pos.y() <= viewport->geometry().bottom()) {
        const int r = grid->rowAt(pos.y() - viewport->y());
        row = r < 0 ? -1 : r + 1;
    }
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

// Watches the main list and the card picture for the events whose
// handlers the card owns.
class CardEvents : public QObject
{
public:
    CardEvents(TForm1 *form, QTableView *grid, QWidget *image)
        : QObject(form), m_form(form), m_grid(grid), m_image(image) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || w == m_image)
                break;
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = w->mapTo(m_grid, me->position().toPoint());
            const Qt::MouseButton button = me->button();
            m_form->runCommand([this, button, pos] { m_form->DBGrid1MouseUp(button, pos); });
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (watched == m_image) {
                m_form->runCommand([this] { m_form->Image1DblClick(); });
                return true;
            }
            break;
        case QEvent::KeyPress: {
            // A list of whole rows: Home and End go to the first and the
            // last record.
            auto *ke = static_cast<QKeyEvent *>(event);
            QAbstractItemModel *model = m_grid->model();
            if (watched == m_grid && (ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End) && model
                && model->rowCount() > 0) {
                const int row = ke->key() == Qt::Key_Home ? 0 : model->rowCount() - 1;
                const QModelIndex target = model->index(row, 1);
                m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                                      | QItemSelectionModel::Rows);
                m_grid->scrollTo(target);
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (watched == m_grid && !ke->isAutoRepeat()) {
                const int key = ke->key();
                m_form->runCommand([this, key] { m_form->DBGrid1KeyUp(key); });
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    TForm1 *m_form;
    QTableView *m_grid;
    QWidget *m_image;
};

} // namespace

void TForm1::DBGrid1MouseUp(Qt::MouseButton button, const QPoint &pos)
{
    if (!shell::FormReady || !DM->Table1.isOpen() || DM->Table1.recordCount() == 0)
        return;
    QTableView *grid = mainGrid(*this);
    const GridCell cell = cellAt(grid, pos);
    const bool titleRow = cell.row == 0;
    if (button == Qt::LeftButton && titleRow) {
        card::MainListCol1Width = grid->columnWidth(1);
        card::MainListCol2Width = mainlist::SharedWidth - card::MainListCol1Width;
        setColumnWidth(grid, 2, card::MainListCol2Width);
    }
    if (button == Qt::RightButton && titleRow) {
        mainListTitleSort(cell.column);
        return;
    }
    ChooseShownPicture();
    m_modificationPage->setBrowseButtons(false);
}

void TForm1::DBGrid1KeyUp(int key)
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
    RefreshRecordView();
    m_modificationPage->setBrowseButtons(false);
}

void TForm1::mainListTitleSort(int c)
{
    if (!mainlist::isSortable(c)) {
        prompts::beep();
        return;
    }
    QTableView *grid = mainGrid(*this);
    const int k = c - 1;
    const QColor face = grid->palette().color(QPalette::Button);
    for (int i = 0; i < fields::TableFieldCount; ++i)
        DM->Query2.setTitleColor(i, face);
    DM->Query2.close();
    // The red title shows while the statement runs; only the title is
    // painted, no queued input is handled meanwhile.
    DM->Query2.setTitleColor(k, Red);
    grid->horizontalHeader()->viewport()->repaint();
    const bool descending = card::SortDescendingNext;
    card::SortDescendingNext = !descending;
    DM->Query2.setStatement(DM->Table1.sqlName(), mainlist::titleSortOrder(c, descending));
    DM->Query2.open();
    DM->Query2.setTitleColor(k, Lime);
    if (mainlist::sortRestoresReferenceWidth(c))
        setColumnWidth(grid, 1, card::MainListCol1Width);
    if (k == 1) {
        for (int i = 2; i < fields::TableFieldCount; ++i)
            setColumnWidth(grid, i, card::MainListCol2Width);
    } else {
        setColumnWidth(grid, k, card::MainListCol2Width);
    }
    card::MainListSortColumn = c;
    // The first record of the new order is current: the card shows it
    // whole, with its own first picture, as when a row is clicked.
    ChooseShownPicture();
}

void TForm1::ResetMainGridColumns()
{
    QTableView *grid = mainGrid(*this);
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(1, false);
    for (int i = 2; i < fields::TableFieldCount; ++i)
        grid->setColumnHidden(i, true);
    for (int k : mainlist::secondColumns())
        control(mainlist::secondColumnButton(k))->setEnabled(true);
}

void TForm1::chooseSecondColumn(int k)
{
    ResetMainGridColumns();
    // Only the shown columns are held for every row.
    DM->Query2.setLoadedColumns({1, k});
    QTableView *grid = mainGrid(*this);
    grid->setColumnHidden(k, false);
    setColumnWidth(grid, 1, card::MainListCol1Width);
    setColumnWidth(grid, k, card::MainListCol2Width);
    control(mainlist::secondColumnButton(k))->setEnabled(false);
}

void TForm1::connectCardControls()
{
    QTableView *grid = mainGrid(*this);
    auto *events = new CardEvents(this, grid, control(QStringLiteral("Image1")));
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->installEventFilter(events);
    grid->viewport()->installEventFilter(events);
    grid->horizontalHeader()->viewport()->installEventFilter(events);
    grid->verticalHeader()->viewport()->installEventFilter(events);
    if (auto *corner = grid->findChild<QAbstractButton *>())
        corner->installEventFilter(events);
    control(QStringLiteral("Image1"))->installEventFilter(events);

    ui::onClicks(*this, {{"BitBtn48", &TForm1::BitBtn48Click}, {"BitBtn49", &TForm1::BitBtn49Click},
                         {"BitBtn54", &TForm1::BitBtn54Click}});
    for (int k : mainlist::secondColumns())
        connect(ctl<QPushButton>(mainlist::secondColumnButton(k)), &QPushButton::clicked, this,
                [this, k] { runCommand([this, k] { chooseSecondColumn(k); }); });

    if (!DM || !grid->selectionModel())
        return;
    // The list's current record and the grid's current row follow each
    // other; the card's values and the Modification page's copies follow
    // every change of the current record, however it came.
    auto syncing = std::make_shared<bool>(false);
    auto placeGrid = [grid, syncing](int row) {
        QItemSelectionModel *selection = grid->selectionModel();
        if (row < 0 || row == selection->currentIndex().row())
            return;
        *syncing = true;
        const QModelIndex target = grid->model()->index(row, 1);
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(target);
        *syncing = false;
    };
    connect(&DM->Query2, &MainList::currentChanged, this, [this, grid, placeGrid](int row) {
        placeGrid(row);
        grid->verticalHeader()->viewport()->update();
        if (!DM->DataSource3Enabled)
            return;
        showCurrentRecord();
        m_modificationPage->fillModificationEditors(DM->Query2.currentRow() >= 0 ? DM->Query2.currentRecord()
                                                                                : CollectionRecord());
    });
    connect(&DM->Query2, &QAbstractItemModel::modelReset, this, [placeGrid] { placeGrid(DM->Query2.currentRow()); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, syncing, placeGrid](const QModelIndex &current) {
                if (*syncing || !current.isValid() || current.row() == DM->Query2.currentRow())
                    return;
                try {
                    DM->Query2.setCurrentRow(current.row());
                } catch (const VitroError &e) {
                    prompts::error(errorBoxText(shell::errorMessage(e)));
                    placeGrid(DM->Query2.currentRow());
                }
            });
}
