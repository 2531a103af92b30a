#pragma once
// The base buttons of the window's frame, one per base, in a row between
// the record-count line and the page tabs. The seven designed buttons keep
// their names (BitBtn33..BitBtn39) and places; a base beyond them takes a
// name of a scheme of its own, which no designed control bears, so that no
// row of the language table or test meant for another control reaches it.
// The row never grows under the page tabs: when the designed pitch no
// longer fits, the buttons share the row's width.

#include "bases/basecount.h"

#include <QRect>
#include <QString>

namespace shell::basebuttons {

// From the first designed button's left edge to the page tabs' left edge.
inline constexpr QRect Row{124, 12, 120, 16};
// The designed buttons and their pitch.
inline constexpr int DesignedCount = 7;
inline constexpr int DesignedPitch = 16;
// The narrowest button still shows a digit and takes a click.
inline constexpr int NarrowestButton = 8;
// The most bases the row holds.
inline constexpr int MaxCount = Row.width() / NarrowestButton;
static_assert(bases::BaseCount <= MaxCount, "the row of base buttons holds no more bases");

// The object name of base n's button (1..count).
QString objectName(int n);
// The place of base n's button in a row of count buttons.
QRect place(int n, int count = bases::BaseCount);
// The button's text: the base's number.
QString caption(int n);
// The button's hint until the base's name is read.
QString startHint(int n);

} // namespace shell::basebuttons
