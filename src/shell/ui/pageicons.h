#pragma once
// The small pictures on the main pages' tabs and on the picture buttons,
// drawn by the program.

#include <QIcon>

namespace shell {

// The picture of a main page's tab by its number: 0 the card, 1 editing,
// 2 creation, 3 search, 4 base management, 5 help, 6 query.
QIcon pageIcon(int number);

// The pictures of the small buttons that show a picture instead of a word,
// so that they read the same in both languages.
enum class ButtonPicture { Search, Erase, Print };
QIcon buttonIcon(ButtonPicture picture);

} // namespace shell
