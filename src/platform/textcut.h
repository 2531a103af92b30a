#pragma once
// Cutting a text to a width in UTF-16 units without splitting a character:
// a width that would end between the two halves of a surrogate pair keeps
// one unit fewer, so that what is kept is whole characters and never ends
// on a lone half (which the engine and the files would store as "?").

#include <QString>
#include <QStringView>

namespace textcut {

// How many units of text a cut to width keeps: at most width, never
// ending on the first half of a pair.
inline qsizetype wholeLength(QStringView text, qsizetype width)
{
    if (width <= 0)
        return 0;
    if (width >= text.size())
        return text.size();
    return text.at(width - 1).isHighSurrogate() && text.at(width).isLowSurrogate() ? width - 1 : width;
}

// The text's start, at most width units long, in whole characters.
inline QString leftWhole(const QString &text, qsizetype width)
{
    return text.left(wholeLength(text, width));
}

// Cuts the text in place to at most width units, in whole characters.
inline void truncateWhole(QString &text, qsizetype width)
{
    text.truncate(wholeLength(text, width));
}

} // namespace textcut
