#pragma once
// The small pictures on the main pages' tabs, drawn by the program.

#include <QIcon>

namespace shell {

// The picture of a main page's tab by its number: 0 the card, 1 editing,
// 2 creation, 3 search, 4 base management, 5 help, 6 query.
QIcon pageIcon(int number);

} // namespace shell
