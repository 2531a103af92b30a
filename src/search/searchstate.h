#pragma once
// The search page's shared state: the criteria of the last run (read again
// by the re-sort of its results) and the column widths saved by the shrink
// button. The pop-up's row counter is the record card's.

#include "search/searchsql.h"

#include <QString>
#include <array>

namespace search {

extern std::array<QString, ParamCount> SearchCriteria; // by parameter number
extern qint32 SearchQuantityMin;
extern qint32 SearchQuantityMax;
extern QString SearchWhere;
extern std::array<int, 23> SearchGridWidths;

// The saved criteria as the statement builder takes them.
SavedSearch savedSearch();

void resetState();

} // namespace search
