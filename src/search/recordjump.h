#pragma once
// The move of the main list to the record of a result row, shared by the
// search page and the query page.

#include <QString>

class MainList;

namespace search {

// Makes the record whose IndexUn is indexText the list's current one;
// when no record has it, a warning says that the card is no longer in the
// base. Returns whether it was found.
bool locateResultRecord(MainList &list, const QString &indexText);

} // namespace search
