#pragma once
// The tooltips of the card's field lines: a line too narrow for its value
// shows the whole value when the pointer rests on it.

#include <QString>

namespace card {

// The tooltip of the card line of a field for a value: the whole value when
// it is longer than the line's length, otherwise nothing, or on the two
// picture lines how to see the picture. The quantity line has none.
QString fieldTooltip(const QString &field, const QString &value, bool french);

} // namespace card
