#pragma once
// Reading stored UTF-8 a character at a time, for the writers that encode a
// whole base's values straight from the engine's bytes.

#include <QtGlobal>

namespace utf8 {

// The length of the valid UTF-8 sequence at p and its code point; 0 when
// the bytes there are no valid sequence (a stray or missing continuation
// byte, an overlong form, a surrogate, beyond U+10FFFF). Callers hand such
// bytes to the decoder whose reading of them the files have always had.
inline int decode(const uchar *p, const uchar *end, char32_t &cp)
{
    const uchar c = p[0];
    int length;
    uchar low = 0x80, high = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return length;
}

} // namespace utf8
