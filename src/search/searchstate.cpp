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

namespace search {

const std::array<const char *, 24> DetailLabels = {
    "Label19", "Label20", "Label21", "Label22", "Label136", "Label101", "Label23", "Label26",
    "Label44", "Label45", "Label46", "Label95", "Label96", "Label47", "Label98", "Label99",
    "Label100", "Label134", "Label135", "Label138", "Label24", "Label25", "Label137", "Label97",
};

} // namespace search
