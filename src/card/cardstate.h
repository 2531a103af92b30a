#pragma once
// The record card's shared state, held by the application state
// (app().card()): the picture choice and the sort state of the main list.

#include <QString>
#include <QtGlobal>

namespace card {

struct State {
    bool ShowPicture1 = false;
    bool ShowPicture2 = false;
    bool ShowSchema = false;
    bool SortDescendingNext = false;
    int MainListSortColumn = 2;  // table index + 1
    int PopupRowCount = 0;       // rows written into the record pop-up
};

} // namespace card
