#include "search/searchstate.h"

namespace search {

std::array<QString, ParamCount> SearchCriteria;
qint32 SearchQuantityMin = 0;
qint32 SearchQuantityMax = 0;
QString SearchWhere;
std::array<int, 23> SearchGridWidths = {};

SavedSearch savedSearch()
{
    SavedSearch s;
    s.texts = SearchCriteria;
    s.quantityMin = SearchQuantityMin;
    s.quantityMax = SearchQuantityMax;
    s.where = SearchWhere;
    return s;
}

void resetState()
{
    SearchCriteria = {};
    SearchQuantityMin = SearchQuantityMax = 0;
    SearchWhere.clear();
    SearchGridWidths = {};
}

} // namespace search
