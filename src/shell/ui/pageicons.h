#pragma once
// The small pictures on the main pages' tabs and on the picture buttons,
// drawn by the program.

#include <QIcon>

class QPainter;

namespace shell {

// The pictures of the main pages' tabs.
QIcon cardIcon();
QIcon editingIcon();
QIcon creationIcon();
QIcon searchIcon();
QIcon baseIcon();
QIcon helpIcon();
QIcon queryIcon();

// A picture drawn as the tabs' are, on a 16 x 16 transparent square with
// smooth edges: a new page draws its own this way.
QIcon drawnIcon(void (*draw)(QPainter &));

// The pictures of the small buttons that show a picture instead of a word,
// so that they read the same in both languages.
enum class ButtonPicture { Search, Erase, Print };
QIcon buttonIcon(ButtonPicture picture);

} // namespace shell
