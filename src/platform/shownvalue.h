#pragma once
// The part of a value that a control can show. Qt's labels, line edits and
// item delegates lay out the whole text they are given, even to elide it to
// a few words: a value of millions of characters froze the window for each
// drawing. They are given the value's start instead, which is all that a
// line of any screen shows, ended by "…" when the value goes on. The value
// itself stays whole wherever it is kept, stored or written out.

#include "platform/textcut.h"

#include <QString>

namespace shownvalue {

// UTF-16 units: more than the widest screen shows on one line, even in the
// narrowest characters.
constexpr qsizetype Length = 1000;

// The value as a control is given it: the value itself when it is no longer
// than Length, else its first Length units in whole characters, then "…".
inline QString of(const QString &value)
{
    if (value.size() <= Length)
        return value;
    return textcut::leftWhole(value, Length) + QChar(u'\u2026');
}

// No character takes more than three bytes a unit: this many bytes, cut
// at a character's start, hold more than Length units.
constexpr qsizetype Utf8Enough = 3 * (Length + 1) + 3;
// The leading bytes of a UTF-8 value that utf8Bytes() looks at: of() of
// them alone, given as a value of this many bytes, is of() of the whole
// value. A value no longer than Utf8Enough is always read whole.
constexpr qsizetype Utf8Start = Utf8Enough + 1;

// How many leading bytes of a UTF-8 value are enough to show it: of() of
// their text is of() of the whole text. The cut falls before the first byte
// of a character, so no half character is decoded.
inline qsizetype utf8Bytes(const char *utf8, qsizetype bytes)
{
    if (bytes <= Utf8Enough)
        return bytes;
    qsizetype cut = Utf8Enough;
    for (int back = 0; back < 3 && (uchar(utf8[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return cut;
}

// of() of a UTF-8 value, decoding only what is shown.
inline QString ofUtf8(const char *utf8, qsizetype bytes)
{
    return of(QString::fromUtf8(utf8, utf8Bytes(utf8, bytes)));
}

} // namespace shownvalue
