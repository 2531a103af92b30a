/*
 * Copies the search page's saved criteria from the application state into the form the statement
 * builder takes.
 */
#include "search/searchstate.h"
#include "shell/appstate.h"

namespace search {

SavedSearch savedSearch()
{
    const State &state = app().search;
    SavedSearch s;
    s.texts = state.SearchCriteria;
    s.quantityMin = state.SearchQuantityMin;
    s.quantityMax = state.SearchQuantityMax;
    s.where = state.SearchWhere;
    return s;
}

} // namespace search
