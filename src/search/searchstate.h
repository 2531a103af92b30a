#pragma once
// The search page's shared state, held by the application state
// (app().search): the criteria of the last run (read again by the re-sort of
// its results) and the column widths saved by the shrink button. The
// pop-up's row counter is the record card's.

#include "search/searchsql.h"

#include <QString>
#include <array>

namespace search {

struct State {
    std::array<QString, ParamCount> SearchCriteria; // by parameter number
    qint32 SearchQuantityMin = 0;
    qint32 SearchQuantityMax = 0;
    QString SearchWhere;
    std::array<int, 23> SearchGridWidths = {};
};

// The saved criteria as the statement builder takes them.
SavedSearch savedSearch();

} // namespace search
