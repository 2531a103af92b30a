#pragma once
// What the search page and the query page share about their result grids:
// the grid itself, the columns it shows and the pop-up rows of a result row.

#include "bases/fields.h"
#include "search/searchsql.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QModelIndex;
class QTableView;
class QWidget;
class ResultModel;
struct ResultRow;

namespace search {

// Column c of a result grid holds slot c + 1, whatever order the user
// moved the columns to. The note's column comes last and stays hidden; the
// columns before it are the ones the user sees and sizes.
constexpr int NoteColumn = NoteSlot - 1;

// A result grid over a model of its own: a column per slot, in slot order,
// that the user may move, the note's column hidden.
QTableView *buildResultGrid(QWidget *page, const QString &name, const QRect &r);
ResultModel *resultModelOf(const QTableView *grid);

// Shows the columns of the fields that have a caption, at the default
// width, and hides the others (the note's column keeps its state).
void showTitledColumns(QTableView *grid);

// The pop-up's rows for a result row, under the base's captions (slot
// order); gridRow is the row of the result grid's model it is, whose cells
// give the whole values.
QVector<PopupRow> popupRowsOf(const QStringList &captions, const ResultRow &row, const QModelIndex &gridRow);

} // namespace search
