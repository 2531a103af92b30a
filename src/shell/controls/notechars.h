#pragma once
// What the note control needs to know of characters: which break a line,
// where a paragraph ends, where a line may break and what a word is made of.
// Plain functions over the text, apart from the widget so that the wrapping,
// the editing and the keys share one definition of a line break. Inline:
// the wrapping calls some of them once per character of a note.

#include <QChar>
#include <QString>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ui::notechars {

inline bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

#ifdef __SSE2__
// Opening a note reads it all through, eight characters at a time: two
// bits of the mask for each of them that breaks a line.
inline unsigned breakMask(const char16_t *eight)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(eight));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(u'\n')), _mm_cmpeq_epi16(c, _mm_set1_epi16(u'\r'))),
        _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(short(0xFFFE))), _mm_set1_epi16(short(0x2028))));
    return unsigned(_mm_movemask_epi8(hit));
}
#endif

// Where the paragraph from `from` ends: at the next line break, or at `to`.
inline qsizetype findBreak(const char16_t *d, qsizetype from, qsizetype to)
{
    qsizetype i = from;
#ifdef __SSE2__
    while (i + 8 <= to && !breakMask(d + i))
        i += 8;
#endif
    for (; i < to; ++i) {
        const char16_t c = d[i];
        if ((c <= u'\r' && (c == u'\n' || c == u'\r')) || (c & 0xFFFE) == 0x2028)
            return i;
    }
    return to;
}

// How many line break characters there are, at least as many as paragraphs
// less one: the lines are given their room at once.
inline qsizetype countBreaks(const char16_t *d, qsizetype size)
{
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= size; i += 8)
        count += __builtin_popcount(breakMask(d + i)) / 2;
#endif
    for (; i < size; ++i)
        count += isBreak(d[i]) ? 1 : 0;
    return count;
}

inline qsizetype breakLength(const QString &text, qsizetype at)
{
    return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
}

// Blanks hang at the end of a line, and a line may break after them; not
// after a no-break space.
inline bool isBlank(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    return c > 0x7F && QChar::isSpace(c) && !isBreak(c) && QChar(c).decompositionTag() != QChar::NoBreak;
}

// Text typed or pasted takes the control's own line breaks.
inline QString withPlainBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : text)
        if (isBreak(c.unicode()))
            c = u'\n';
    return text;
}

inline bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

} // namespace ui::notechars
