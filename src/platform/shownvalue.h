#pragma once
// The part of a value that a control can show. Qt's labels, line edits and
// item delegates lay out the whole text they are given, even to elide it to
// a few words: a value of millions of characters froze the window for each
// drawing. They are given the value's start instead, which is all that a
// line of any screen shows, ended by "…" when the value goes on. The value
// itself stays whole wherever it is kept, stored or written out. A tooltip
// shows far more of it, and a copy of a grid's cell takes it whole.

#include "platform/textcut.h"

#include <QString>
#include <QtCore/qnamespace.h>

namespace shownvalue {

// UTF-16 units: more than the widest screen shows on one line, even in the
// narrowest characters.
constexpr qsizetype Length = 1000;

// UTF-16 units a tooltip shows: far more than a screen holds, so that a
// note of any ordinary length shows whole, and few enough that a tooltip
// of that many one-character lines still draws at once.
constexpr qsizetype TipLength = 10000;

// The item role in which a grid's model gives a cell's whole value, which
// a copy of the cell takes, while its display role gives of() of it.
constexpr int WholeRole = Qt::UserRole + 0x5756;

// The value as a control is given it: the value itself when it is no longer
// than length, else its first length units in whole characters, then "…".
inline QString of(const QString &value, qsizetype length = Length)
{
    if (value.size() <= length)
        return value;
    return textcut::leftWhole(value, length) + QChar(u'\u2026');
}

// The value as a tooltip is given it.
inline QString tipOf(const QString &value)
{
    return of(value, TipLength);
}

// No character takes more than three bytes a unit: this many bytes, cut
// at a character's start, hold more than length units.
constexpr qsizetype utf8Enough(qsizetype length = Length)
{
    return 3 * (length + 1) + 3;
}
constexpr qsizetype Utf8Enough = utf8Enough();
// The leading bytes of a UTF-8 value that utf8Bytes() looks at: of() of
// them alone, given as a value of this many bytes, is of() of the whole
// value. A value no longer than utf8Enough() is always read whole.
constexpr qsizetype utf8Start(qsizetype length = Length)
{
    return utf8Enough(length) + 1;
}
constexpr qsizetype Utf8Start = utf8Start();

// How many leading bytes of a UTF-8 value are enough to show it: of() of
// their text is of() of the whole text, cut to the same length. The cut
// falls before the first byte of a character, so no half character is
// decoded.
inline qsizetype utf8Bytes(const char *utf8, qsizetype bytes, qsizetype length = Length)
{
    const qsizetype enough = utf8Enough(length);
    if (bytes <= enough)
        return bytes;
    qsizetype cut = enough;
    for (int back = 0; back < 3 && (uchar(utf8[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return cut;
}

// of() of a UTF-8 value, decoding only what is shown.
inline QString ofUtf8(const char *utf8, qsizetype bytes, qsizetype length = Length)
{
    return of(QString::fromUtf8(utf8, utf8Bytes(utf8, bytes, length)), length);
}

} // namespace shownvalue
