#include "bases/ui/basewindow.h"
#include "search/ui/resultgrid.h"

#include "search/resultmodel.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QHeaderView>
#include <QTableView>

#include <array>

namespace search {

QTableView *buildResultGrid(TForm1 &form, QWidget *page, const QString &name, const QRect &r)
{
    QTableView *grid = ui::grid(page, name, r);
    auto *model = new ResultModel(grid);
    grid->setModel(model);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setDefaultSectionSize(80);
    grid->setColumnHidden(fields::SlotCount - 1, true);
    return grid;
}

ResultModel *resultModelOf(const QTableView *grid)
{
    return qobject_cast<ResultModel *>(grid->model());
}

void showTitledColumns(QTableView *grid)
{
    const ResultModel *m = resultModelOf(grid);
    for (int c = 0; c < 23; ++c) {
        const bool titled = !m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        grid->setColumnHidden(c, !titled);
        if (titled)
            grid->setColumnWidth(c, 80);
    }
}

QVector<PopupRow> popupRowsOf(const TForm1 &form, const ResultRow &row)
{
    std::array<QString, 24> captions, values;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        captions[s - 1] = basewindow::masterCaption(form, s);
        values[s - 1] = row.values.value(s - 1);
    }
    return popupRows(captions, values);
}

} // namespace search
