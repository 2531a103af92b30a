#pragma once
// Whether the designed texts of a window fit their controls with the fonts
// the controls really use. Walks every label, button, check box, radio
// button, group box title, tab and captioned read-only box under a widget,
// shown or not, so controls added to any page are checked as well.

#include <QStringList>

class QWidget;

namespace testenv {

// One line per text that does not fit: the control's name, the text, the
// room it needs and the room it has. Empty when every text fits.
// A wrapped label is checked for height, a one-line text for width; the
// fixed cells of grids are checked too, and texts of one parent must not
// overlap.
QStringList clippedTexts(QWidget *root);

} // namespace testenv
