/*
 * Builds the result grids of the search and query pages, each over its own ResultModel.
 * buildResultGrid makes the model a child of the grid, so resultModelOf can get it back by casting
 * the grid's model. showTitledColumns and popupRowsOf then read titles and cells through that
 * model.
 */
#include "search/ui/resultgrid.h"

#include "search/resultmodel.h"
#include "shell/pagekit/widgets.h"

#include <QHeaderView>
#include <QTableView>

#include <array>

namespace search {

namespace {

constexpr int DefaultColumnWidth = 80;

} // namespace

QTableView *buildResultGrid(QWidget *page, const QString &name, const QRect &r)
{
    QTableView *grid = ui::grid(page, name, r);
    auto *model = new ResultModel(grid);
    grid->setModel(model);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    grid->setColumnHidden(NoteColumn, true);
    return grid;
}

ResultModel *resultModelOf(const QTableView *grid)
{
    return qobject_cast<ResultModel *>(grid->model());
}

void showTitledColumns(QTableView *grid)
{
    const ResultModel *m = resultModelOf(grid);
    // Stops before NoteColumn, so the note's column keeps the hidden state buildResultGrid gave
    // it.
    for (int c = 0; c < NoteColumn; ++c) {
        const bool titled = !m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        grid->setColumnHidden(c, !titled);
        if (titled)
            grid->setColumnWidth(c, DefaultColumnWidth);
    }
}

QVector<PopupRow> popupRowsOf(const QStringList &captions, const ResultRow &row, const QModelIndex &gridRow)
{
    // captions.value(i) gives an empty string past the end of the list, so a short caption list
    // leaves the later slots untitled.
    std::array<QString, fields::SlotCount> slotCaptions, values;
    for (int i = 0; i < fields::SlotCount; ++i) {
        slotCaptions[i] = captions.value(i);
        values[i] = row.values.value(i);
    }
    return popupRows(slotCaptions, values, gridRow);
}

} // namespace search
