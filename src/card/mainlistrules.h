#pragma once
// The main list's rules: which title sorts, in what order, and which
// columns the second-column buttons show. Grid column c is table column
// c - 1 (the row indicator is column 0).

#include "bases/mainlist.h"

#include <QList>
#include <QString>

namespace mainlist {

// The width the two shown columns share.
constexpr int SharedWidth = 194;

// True for the 23 columns a title sort accepts (grid columns 2 to 25 but 6).
bool isSortable(int gridColumn);
// The order of a title sort: the field, then Country (for Reference) or
// Reference, ascending.
QList<MainList::SortKey> titleSortOrder(int gridColumn, bool descending);
// False for the two columns (Etat, Schema2) whose sort leaves the width of
// Reference as the user dragged it.
bool sortRestoresReferenceWidth(int gridColumn);

// The table columns a second-column button can show (2 to 24 but 5).
QList<int> secondColumns();
QString secondColumnButton(int tableColumn);   // "BitBtn_08"

} // namespace mainlist
