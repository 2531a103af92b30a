/*
 * Defines the card's shared values at namespace scope with their starting values, and resetState
 * sets every one back to exactly those values, so both lists must change together.
 */
#include "card/cardstate.h"

namespace card {

bool ShowPicture1 = false;
bool ShowPicture2 = false;
bool ShowSchema = false;
QString CurrentPicturePath;
bool SortDescendingNext = false;
int MainListSortColumn = 2;
int MainListCol1Width = 104;
int MainListCol2Width = 90;
int LastPostOperation = 0;
int PopupRowCount = 0;
qint64 NewIndexUn = 0;

void resetState()
{
    ShowPicture1 = ShowPicture2 = ShowSchema = false;
    CurrentPicturePath.clear();
    SortDescendingNext = false;
    MainListSortColumn = 2;
    MainListCol1Width = 104;
    MainListCol2Width = 90;
    LastPostOperation = 0;
    PopupRowCount = 0;
    NewIndexUn = 0;
}

} // namespace card
