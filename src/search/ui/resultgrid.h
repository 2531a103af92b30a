#pragma once
// What the search page and the query page share about their result grids:
// the grid itself, the columns it shows and the pop-up rows of a result row.

#include "search/searchsql.h"

#include <QRect>
#include <QString>
#include <QVector>

class QTableView;
class QWidget;
class ResultModel;
class TForm1;
struct ResultRow;

namespace search {

// A result grid over a model of its own: 24 columns in slot order that the
// user may move, the note's column hidden.
QTableView *buildResultGrid(TForm1 &form, QWidget *page, const QString &name, const QRect &r);
ResultModel *resultModelOf(const QTableView *grid);

// Shows the columns of the fields that have a caption, at the default
// width, and hides the others (the note's column keeps its state).
void showTitledColumns(QTableView *grid);

// The pop-up's rows for a result row, under the base's captions.
QVector<PopupRow> popupRowsOf(const TForm1 &form, const ResultRow &row);

} // namespace search
