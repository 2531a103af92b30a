#pragma once
// The record card's shared state, held by the application state
// (app().card()): the picture choice, the sort state of the main list and the
// kind of the last posted change.

#include <QString>
#include <QtGlobal>

namespace card {

struct State {
    bool ShowPicture1 = false;
    bool ShowPicture2 = false;
    bool ShowSchema = false;
    bool SortDescendingNext = false;
    int MainListSortColumn = 2;  // table index + 1
    int LastPostOperation = 0;   // 1 modification, 2 insertion, 3 deletion
    int PopupRowCount = 0;       // rows written into the record pop-up
};

} // namespace card
