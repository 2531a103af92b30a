#pragma once
// The byte scans under the pattern test of likematch.cpp: words of eight
// bytes and SSE2 loads that compare, upper-case and look through values
// without a loop a byte. They stand apart from the pattern's rules (what
// matches what, character by character) because they are machine-level
// tricks checked against those rules, not rules of their own. Every row of
// a search runs them a score of times: they are static inline so that
// each stays inlinable where it is called, as when they shared its file.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace search {

static inline unsigned char upperAZ(unsigned char c)
{
    return unsigned(c - 'a') < 26u ? c - ('a' - 'A') : c;
}

constexpr quint64 HighBits = 0x8080808080808080ull;
constexpr quint64 LowBits = 0x0101010101010101ull;

// Eight bytes with a to z as A to Z: a byte from a to z is the one below
// 0x80 that reaches 0x80 when 0x1F is added and not when 5 is (added to
// its low seven bits, so that no sum reaches the next byte), and loses
// 0x20.
static inline quint64 upperWord(quint64 w)
{
    const quint64 low = w & ~HighBits;
    const quint64 small = (low + 0x1F1F1F1F1F1F1F1Full) & ~(low + 0x0505050505050505ull) & ~w & HighBits;
    return w - (small >> 2);
}

// The texts compared here are short, a field's value, a pattern or a
// piece of one, and every row of a search has a score of them: they are
// taken eight bytes at a time, the last few bytes too, which costs less
// than a byte loop or a call to the C library.

static inline quint64 load8(const void *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

static inline quint64 load4(const void *p)
{
    quint32 w;
    std::memcpy(&w, p, 4);
    return w;
}

// The n bytes at p, 0 < n <= 8, in the places a load of eight puts them,
// the places past them zero (on a little-endian machine, where the C
// library's order and this one agree; elsewhere both sides of a comparison
// are loaded alike, which is all that counts there).
static inline quint64 loadShort(const char *p, size_t n)
{
    if (n >= 8)
        return load8(p);
    if (n >= 4)
        return load4(p) | load4(p + n - 4) << (8 * (n - 4));
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint64(u[0]) | quint64(u[n / 2]) << (8 * (n / 2)) | quint64(u[n - 1]) << (8 * (n - 1));
}

// Whether n bytes are alike.
static inline bool sameBytes(const char *a, const char *b, size_t n)
{
    for (; n > 8; a += 8, b += 8, n -= 8)
        if (load8(a) != load8(b))
            return false;
    return n == 0 || loadShort(a, n) == loadShort(b, n);
}

// Whether the text is plain ASCII.
static inline bool isAscii(const unsigned char *s, size_t n)
{
    const char *p = reinterpret_cast<const char *>(s);
#ifdef __SSE2__
    // Sixteen bytes at a time where there are sixteen, the last sixteen
    // again for the rest.
    if (n >= 16) {
        __m128i seen = _mm_setzero_si128();
        for (; n > 16; p += 16, n -= 16)
            seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16)));
        return _mm_movemask_epi8(seen) == 0;
    }
#endif
    quint64 seen = 0;
    for (; n > 8; p += 8, n -= 8)
        seen |= load8(p);
    if (n > 0)
        seen |= loadShort(p, n);
    return (seen & HighBits) == 0;
}

// False when a character that readsAsItsBytes rules out starts at s.
static inline bool readsAsItsByte(const unsigned char *s, const unsigned char *end)
{
    const unsigned char b = *s;
    if (b < 0xC0)
        return true;
    const unsigned char next = s + 1 < end ? s[1] : 0;
    return !(b <= 0xC1 || b >= 0xF8 || (b == 0xC4 && next == 0xB1) || (b == 0xC5 && next == 0xBF)
             || (b == 0xE0 && next >= 0x80 && next < 0xA0) || (b == 0xF0 && next >= 0x80 && next < 0x90));
}

// Whether the walk reads the text as its bytes as far as plain ASCII goes:
// no character but a byte below 0x80 is, or has for capital, a character
// below 0x80. Only ı and ſ have such capitals (I and S), and only forms
// that are not proper UTF-8 (overlong, or past F7) can read as a character
// below 0x80; the text holds none of them. Then a pattern of plain ASCII
// matches the text exactly where it matches its bytes with a to z taken
// as A to Z.
static inline bool readsAsItsBytes(const unsigned char *s, size_t n, bool knownNotAscii = false)
{
    if (!knownNotAscii && isAscii(s, n))
        return true;
    const unsigned char *const end = s + n;
    // Only a byte from C0 up starts a character to look at: eight bytes
    // without one (bits 7 and 6 both set) are passed at once.
    for (; end - s >= 8; s += 8) {
        const quint64 w = load8(s);
        if ((w & (w << 1) & HighBits) == 0)
            continue;
        for (int k = 0; k < 8; ++k)
            if (!readsAsItsByte(s + k, end))
                return false;
    }
    for (; s < end; ++s)
        if (!readsAsItsByte(s, end))
            return false;
    return true;
}

// The first place in [at, lastStart] where a byte is needle or, needle
// being a capital A to Z, its small letter; the value ends at end.
static inline const char *findFirstByteCaseBlind(const char *at, const char *lastStart, const char *end,
                                                 unsigned char needle)
{
    if (unsigned(needle - 'A') >= 26u)
        return static_cast<const char *>(std::memchr(at, needle, size_t(lastStart - at) + 1));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // With 0x20 set, both cases of the letter are its small letter, and no
    // other byte is: the first zero byte of the difference, eight places at
    // a time, is the first place.
#ifdef __SSE2__
    // Sixteen places at a time while sixteen bytes are there to load.
    const __m128i smalls = _mm_set1_epi8(char(needle | 0x20u));
    const __m128i bit = _mm_set1_epi8(0x20);
    for (; at <= lastStart && end - at >= 16; at += 16) {
        const __m128i w = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), bit);
        unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, smalls)));
        const size_t places = size_t(lastStart - at) + 1;
        if (places < 16)
            found &= (1u << places) - 1;
        if (found)
            return at + __builtin_ctz(found);
    }
#endif
    const quint64 small = LowBits * (needle | 0x20u);
    for (; at <= lastStart; at += 8) {
        const size_t places = size_t(lastStart - at) + 1;
        const quint64 w = loadShort(at, std::min<size_t>(size_t(end - at), 8));
        const quint64 diff = (w | (LowBits * 0x20u)) ^ small;
        quint64 zero = (diff - LowBits) & ~diff & HighBits;
        if (places < 8)
            zero &= (quint64(1) << (8 * places)) - 1;
        if (zero)
            return at + __builtin_ctzll(zero) / 8;
    }
    return nullptr;
#else
    for (; at <= lastStart; ++at)
        if ((static_cast<unsigned char>(*at) | 0x20u) == (needle | 0x20u))
            return at;
    return nullptr;
#endif
}

// How a pattern's pieces are compared with a value: byte for byte, or
// (the value read as its bytes, the pieces plain ASCII in capitals) with a
// to z taken as A to Z where they lie, which spares copying the value in
// capitals. Of the including file alone, as the functions above are.
namespace {

struct ExactBytes {
    static bool same(const char *a, const char *b, size_t n) { return sameBytes(a, b, n); }
    static const char *firstByte(const char *at, const char *lastStart, const char *, unsigned char needle)
    {
        return static_cast<const char *>(std::memchr(at, needle, size_t(lastStart - at) + 1));
    }
};

struct CaseBlindBytes {
    static bool same(const char *value, const char *capitals, size_t n)
    {
        for (; n > 8; value += 8, capitals += 8, n -= 8)
            if (upperWord(load8(value)) != load8(capitals))
                return false;
        return n == 0 || upperWord(loadShort(value, n)) == loadShort(capitals, n);
    }
    static const char *firstByte(const char *at, const char *lastStart, const char *end, unsigned char needle)
    {
        return findFirstByteCaseBlind(at, lastStart, end, needle);
    }
};

} // namespace

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VITRO_CONTAINS_IN_ONE_PASS 1

// Whether the capitals needle (plain ASCII, length > 0) are in the value,
// its a to z taken as A to Z: one pass over the value, which also tells in
// *high, when they are not, whether it holds a byte from 0x80 up. That is
// the most common search, a text anywhere in a field ("%text%"), and most
// values are plain ASCII, so one pass answers for most of them.
template <typename Pace>
static inline bool containsCaseBlind(const char *v, size_t n, const char *needle, size_t length, bool *high,
                                     Pace &pace)
{
    *high = false;
    if (n < length) {
        *high = !isAscii(reinterpret_cast<const unsigned char *>(v), n);
        return false;
    }
    const size_t lastStart = n - length;
    const auto first = static_cast<unsigned char>(needle[0]);
    // With 0x20 set, both cases of a letter are its small letter, and no
    // other byte is; any other first byte is looked for as it is.
    const unsigned char caseBit = unsigned(first - 'A') < 26u ? 0x20 : 0;
    const unsigned char wanted = first | caseBit;
    size_t i = 0;
#ifdef __SSE2__
    const __m128i wantedBytes = _mm_set1_epi8(char(wanted));
    const __m128i caseBits = _mm_set1_epi8(char(caseBit));
    int highBits = 0;
    for (; n - i >= 16; i += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(v + i));
        highBits |= _mm_movemask_epi8(w);
        for (unsigned places = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(w, caseBits), wantedBytes)));
             places != 0; places &= places - 1) {
            const size_t at = i + size_t(__builtin_ctz(places));
            if (at > lastStart)
                break;
            if (CaseBlindBytes::same(v + at + 1, needle + 1, length - 1))
                return true;
            pace.spend(length);
        }
    }
    *high = highBits != 0;
#endif
    const quint64 caseWord = LowBits * caseBit;
    const quint64 wantedWord = LowBits * wanted;
    quint64 seen = 0;
    for (; i < n; i += 8) {
        const size_t avail = std::min<size_t>(n - i, 8);
        const quint64 w = loadShort(v + i, avail);
        seen |= w;
        const quint64 diff = (w | caseWord) ^ wantedWord;
        quint64 zero = (diff - LowBits) & ~diff & HighBits;
        if (avail < 8)
            zero &= (quint64(1) << (8 * avail)) - 1;
        // Past the first, a marked byte may be a false one: each place is
        // checked whole.
        for (; zero != 0; zero &= zero - 1) {
            const size_t at = i + size_t(__builtin_ctzll(zero)) / 8;
            if (at > lastStart)
                break;
            if (CaseBlindBytes::same(v + at, needle, length))
                return true;
            pace.spend(length);
        }
    }
    *high = *high || (seen & HighBits) != 0;
    return false;
}
#endif

} // namespace search
