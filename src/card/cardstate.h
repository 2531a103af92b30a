#pragma once
// The record card's shared state: the picture choice, the sort state of the
// main list and the kind of the last posted change.

#include <QString>
#include <QtGlobal>

namespace card {

extern bool ShowPicture1;
extern bool ShowPicture2;
extern bool ShowSchema;
extern QString CurrentPicturePath;
extern bool SortDescendingNext;
extern int MainListSortColumn;  // table index + 1
extern int MainListCol1Width;
extern int MainListCol2Width;
extern int LastPostOperation;   // 1 modification, 2 insertion, 3 deletion
extern int PopupRowCount;       // rows written into the record pop-up
extern qint64 NewIndexUn;       // index of the record being created

void resetState();

} // namespace card
