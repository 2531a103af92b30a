#include "search/likematch.h"

#include "platform/enginestop.h"
#include "search/likebytes.h"

#include <QChar>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace search {

namespace {

// The start of the next UTF-8 character.
const unsigned char *nextChar(const unsigned char *s, const unsigned char *end)
{
    ++s;
    while (s < end && (*s & 0xC0) == 0x80)
        ++s;
    return s;
}

// The character at s and the start of the next one. A byte that does not
// start valid UTF-8 stands for its Latin-1 character.
char32_t decode(const unsigned char *s, const unsigned char *end, const unsigned char **next)
{
    const unsigned char lead = *s;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
    if (lead >= 0x80 && (extra == 0 || end - s <= extra)) {
        *next = s + 1;
        return lead;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            *next = s + 1;
            return lead;
        }
        c = (c << 6) | (s[k] & 0x3F);
    }
    *next = s + 1 + extra;
    return c;
}

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Capitals of the letters below this point come from a table made once:
// the accented letters of the European alphabets are all there, and a
// lookup costs far less than asking Qt for every character of every row.
constexpr char32_t UpperTableSize = 0x3000;

char32_t upperOf(char32_t c)
{
    static const std::array<char16_t, UpperTableSize> table = [] {
        std::array<char16_t, UpperTableSize> t{};
        for (char32_t k = 0; k < UpperTableSize; ++k)
            t[k] = char16_t(QChar::toUpper(k));
        return t;
    }();
    return c < UpperTableSize ? table[c] : QChar::toUpper(c);
}

// The same letter whatever its case, for every alphabet.
bool sameLetterAnyCase(char32_t a, char32_t b)
{
    return a == b || upperOf(a) == upperOf(b);
}

char *appendUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The character of well-formed UTF-8 at s (the shortest form of a scalar
// value, as every editor writes it), its length in *length; 0 for anything
// else, where only the character-by-character walk knows what to do.
char32_t wellFormed(const unsigned char *s, const unsigned char *end, int *length)
{
    const unsigned char lead = *s;
    const ptrdiff_t left = end - s;
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(s[1])) {
        *length = 2;
        return char32_t(lead & 0x1F) << 6 | (s[1] & 0x3F);
    }
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(s[1]) && isContinuation(s[2])) {
        const char32_t c = char32_t(lead & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        *length = 3;
        return c;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && isContinuation(s[1]) && isContinuation(s[2])
        && isContinuation(s[3])) {
        const char32_t c = char32_t(lead & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6
                           | (s[3] & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF)
            return 0;
        *length = 4;
        return c;
    }
    return 0;
}

// The room foldInto may need for a text of n bytes: a capital's UTF-8 can
// be longer than its small letter's (ɐ, two bytes, has Ɐ, three).
inline size_t foldRoom(size_t n)
{
    return n + n / 2 + 4;
}

// Writes the text with every letter in capitals (a to z as A to Z, any
// other letter as QChar::toUpper gives it) at out, which has foldRoom of
// its length; returns the length written, or -1 when the text is not
// well-formed UTF-8.
ptrdiff_t foldInto(char *out, const unsigned char *s, const unsigned char *end)
{
    char *d = out;
    while (s < end) {
        // Eight ASCII bytes at a time, most texts holding nothing else.
        while (end - s >= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            if (w & HighBits)
                break;
            w = upperWord(w);
            std::memcpy(d, &w, 8);
            s += 8;
            d += 8;
        }
        if (s == end)
            break;
        if (*s < 0x80) {
            *d++ = char(upperAZ(*s++));
            continue;
        }
        int length = 0;
        const char32_t c = wellFormed(s, end, &length);
        if (c == 0)
            return -1;
        d = appendUtf8(d, upperOf(c));
        s += length;
    }
    return d - out;
}

using enginestop::NoPace;

template <typename Pace>
bool walkMatch(const unsigned char *s, const unsigned char *const se, const unsigned char *p,
               const unsigned char *const pe, bool fold, Pace &pace)
{
    // The classic single-backtrack walk: on a mismatch, the last "%" takes
    // one more character of the value.
    const unsigned char *starP = nullptr;
    const unsigned char *starS = nullptr;
    while (s < se) {
        if (p < pe && *p == '%') {
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < pe && *p == '_') {
            s = nextChar(s, se);
            ++p;
            continue;
        }
        if (p < pe && fold && (*s >= 0x80 || *p >= 0x80)) {
            const unsigned char *sNext = nullptr;
            const unsigned char *pNext = nullptr;
            if (sameLetterAnyCase(decode(s, se, &sNext), decode(p, pe, &pNext))) {
                s = sNext;
                p = pNext;
                continue;
            }
        } else if (p < pe) {
            unsigned char c = *s;
            if (fold && c >= 'a' && c <= 'z')
                c = c - 'a' + 'A';
            if (c == *p) {
                ++s;
                ++p;
                continue;
            }
        }
        if (!starP)
            return false;
        // The work since the last "%" took its place, done again from the
        // next place: a long value and a long pattern make it add up.
        pace.spend(size_t(s - starS) + 1);
        p = starP;
        starS = nextChar(starS, se);
        s = starS;
    }
    while (p < pe && *p == '%')
        ++p;
    return p == pe;
}

// A pattern made ready once for the many values it is tested against.
//
// Most patterns are plain text between "%" signs. Then the pattern
// matches when its first piece starts the value, its last piece ends it
// and the pieces between are found in order, each as early as it can be
// (an earlier place never leaves less room for the rest): byte searches,
// no backtracking. With folding, the value's letters are put in capitals
// first, once, and compared with the pattern's in capitals, which is the
// walk's rule as long as both are well-formed UTF-8 and the pattern has no
// small a to z (the walk never lets those match a small a to z of the
// value, yet lets them match ı or ſ). With pieces of plain ASCII, most
// values need no copy: where the walk reads a value as its bytes (see
// readsAsItsBytes), its a to z are taken as capitals where they lie.
// Anything else, "_" among it, goes through the walk.
class LikePattern
{
public:
    LikePattern(const char *pattern, int length, bool fold)
        : m_text(pattern, size_t(length))
        , m_fold(fold)
        , m_longValue(int(enginestop::CheckEvery / (size_t(length) + 1)))
    {
        m_quick = m_text.find('_') == std::string::npos;
        const auto *p = reinterpret_cast<const unsigned char *>(m_text.data());
        const auto *pe = p + m_text.size();
        if (m_quick && fold) {
            for (const unsigned char *q = p; q < pe; ++q)
                if (*q >= 'a' && *q <= 'z')
                    m_quick = false;
            if (m_quick) {
                m_pieceText.resize(foldRoom(m_text.size()));
                const ptrdiff_t folded = foldInto(m_pieceText.data(), p, pe);
                m_quick = folded >= 0;
                m_pieceText.resize(size_t(std::max<ptrdiff_t>(folded, 0)));
            }
        } else {
            m_pieceText = m_text;
        }
        if (!m_quick)
            return;
        m_caseBlind = fold && isAscii(reinterpret_cast<const unsigned char *>(m_pieceText.data()), m_pieceText.size());
        size_t start = 0;
        for (;;) {
            const size_t percent = m_pieceText.find('%', start);
            const size_t end = percent == std::string::npos ? m_pieceText.size() : percent;
            m_pieces.push_back({start, end - start});
            // Without folding the bytes are compared as they are, and the
            // walk tries a piece only where a character starts.
            if (!fold && end > start && isContinuation(static_cast<unsigned char>(m_pieceText[start])))
                m_quick = false;
            if (percent == std::string::npos)
                break;
            start = percent + 1;
        }
        m_contains = m_pieces.size() == 3 && m_pieces[0].length == 0 && m_pieces[1].length > 0 && m_pieces[2].length == 0;
    }

    bool sameText(const char *pattern, int length) const
    {
        return size_t(length) == m_text.size() && sameBytes(pattern, m_text.data(), m_text.size());
    }

    // Whether testing a value of that many bytes may take more work than
    // enginestop::CheckEvery: a pattern piece or a walk can be tried at
    // every place of the value, each try as long as the pattern.
    bool mayWorkLong(int length) const { return length > m_longValue; }

    bool matches(const char *value, int length) const
    {
        NoPace pace;
        return matches(value, length, pace);
    }

    // Counts its work with pace; the passes over the value, as long as
    // it, are counted once at the start.
    template <typename Pace>
    bool matches(const char *value, int length, Pace &pace) const
    {
        pace.spend(size_t(length));
        const auto *s = reinterpret_cast<const unsigned char *>(value);
        const auto *se = s + length;
        if (!m_quick) {
            const auto *p = reinterpret_cast<const unsigned char *>(m_text.data());
            return walkMatch(s, se, p, p + m_text.size(), m_fold, pace);
        }
        // Most values differ from a pattern's first piece at once.
        const Piece &first = m_pieces.front();
        if (first.length > 0 && length > 0 && *s < 0x80
            && (m_fold ? upperAZ(*s) : *s) != static_cast<unsigned char>(m_pieceText[first.offset]))
            return false;
        if (!m_fold)
            return piecesMatch<ExactBytes>(value, size_t(length), pace);
#ifdef VITRO_CONTAINS_IN_ONE_PASS
        if (m_caseBlind && m_contains) {
            const Piece &piece = m_pieces[1];
            bool high = false;
            if (containsCaseBlind(value, size_t(length), m_pieceText.data() + piece.offset, piece.length, &high, pace))
                return true;
            if (!high || readsAsItsBytes(s, size_t(length), true))
                return false;
        } else
#endif
        if (m_caseBlind && readsAsItsBytes(s, size_t(length)))
            return piecesMatch<CaseBlindBytes>(value, size_t(length), pace);
        // One buffer a thread, grown as needed: no row costs an allocation.
        thread_local std::vector<char> folded;
        if (folded.size() < foldRoom(size_t(length)))
            folded.resize(foldRoom(size_t(length)));
        const ptrdiff_t n = foldInto(folded.data(), s, se);
        if (n < 0) {
            const auto *p = reinterpret_cast<const unsigned char *>(m_text.data());
            return walkMatch(s, se, p, p + m_text.size(), m_fold, pace);
        }
        return piecesMatch<ExactBytes>(folded.data(), size_t(n), pace);
    }

private:
    struct Piece {
        size_t offset;
        size_t length;
    };

    // The first place of needle in [at, end): its first byte found, the
    // rest compared there. The values are short, too short for memmem's
    // preparation of the needle to pay.
    template <typename Compare, typename Pace>
    static const char *find(const char *at, const char *end, const char *needle, size_t length, Pace &pace)
    {
        if (size_t(end - at) < length)
            return nullptr;
        const char *const lastStart = end - length;
        while (at <= lastStart) {
            at = Compare::firstByte(at, lastStart, end, static_cast<unsigned char>(*needle));
            if (!at)
                return nullptr;
            if (Compare::same(at + 1, needle + 1, length - 1))
                return at;
            pace.spend(length);
            ++at;
        }
        return nullptr;
    }

    template <typename Compare, typename Pace>
    bool piecesMatch(const char *v, size_t n, Pace &pace) const
    {
        const char *text = m_pieceText.data();
        const Piece &first = m_pieces.front();
        if (m_pieces.size() == 1)
            return n == first.length && Compare::same(v, text + first.offset, n);
        const Piece &last = m_pieces.back();
        if (n < first.length + last.length || !Compare::same(v, text + first.offset, first.length)
            || !Compare::same(v + n - last.length, text + last.offset, last.length))
            return false;
        const char *at = v + first.length;
        const char *const end = v + n - last.length;
        for (size_t i = 1; i + 1 < m_pieces.size(); ++i) {
            const Piece &piece = m_pieces[i];
            if (piece.length == 0)
                continue;
            const char *found = find<Compare>(at, end, text + piece.offset, piece.length, pace);
            if (!found)
                return false;
            at = found + piece.length;
        }
        return true;
    }

    std::string m_text;
    std::string m_pieceText;
    std::vector<Piece> m_pieces;
    bool m_fold;
    int m_longValue; // a value longer than this may work long
    bool m_quick;
    bool m_caseBlind = false;
    bool m_contains = false; // "%text%"
};

// The text of an argument; an empty text for a value that has none but is
// not null (an empty blob), null for a null.
const char *argumentText(sqlite3_value *v)
{
    if (const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v)))
        return text;
    return sqlite3_value_type(v) == SQLITE_NULL ? nullptr : "";
}

// The patterns a connection's function was last given, made ready, the
// last one used first, those that fold apart from those that do not.
// Every row of a search tests the same two (the typed text folded for most
// fields, and not for the note), so the one wanted is first in its list,
// found by its text: nothing is made again per row. The engine calls a
// connection's functions from one thread at a time, so the connection's
// own store needs no lock. (The engine's store beside each place of the
// statement is searched place by place, which costs more than this.)
class PreparedPatterns
{
public:
    Q_ALWAYS_INLINE const LikePattern &find(const char *pattern, int length, bool fold)
    {
        // The first of each list, its text kept here too: found with no
        // pointer to follow.
        Front &front = m_front[fold ? 1 : 0];
        if (length == front.length && sameBytes(pattern, front.text.data(), size_t(length)))
            return *front.pattern;
        auto &kept = m_kept[fold ? 1 : 0];
        size_t i = 0;
        while (i < kept.size() && !kept[i]->sameText(pattern, length))
            ++i;
        if (i < kept.size()) {
            std::rotate(kept.begin(), kept.begin() + ptrdiff_t(i), kept.begin() + ptrdiff_t(i) + 1);
        } else {
            if (kept.size() == Kept)
                kept.pop_back();
            kept.insert(kept.begin(), std::make_unique<LikePattern>(pattern, length, fold));
        }
        front.pattern = kept.front().get();
        front.length = length <= int(FrontText) ? length : -1;
        if (front.length >= 0)
            std::memcpy(front.text.data(), pattern, size_t(length));
        return *kept.front();
    }

private:
    static constexpr size_t Kept = 16;
    static constexpr size_t FrontText = 64;
    struct Front {
        const LikePattern *pattern = nullptr;
        int length = -1; // -1: none, or too long to keep here
        std::array<char, FrontText> text{};
    };
    std::array<Front, 2> m_front;
    std::array<std::vector<std::unique_ptr<LikePattern>>, 2> m_kept;
};

void deletePreparedPatterns(void *patterns)
{
    delete static_cast<PreparedPatterns *>(patterns);
}

// Sets the result of testing a value with a pattern, or the engine's
// interrupt error when a stop was asked meanwhile. A search tests a score
// of short values a row: they go the quickest way, without even asking
// for the watch, and all of it inline.
Q_NEVER_INLINE void resultOfLongTest(sqlite3_context *ctx, const LikePattern &pattern, const char *value,
                                     int valueLength)
{
    enginestop::Pace pace(ctx);
    try {
        const bool matched =
            pace.watched() ? pattern.matches(value, valueLength, pace) : pattern.matches(value, valueLength);
        sqlite3_result_int(ctx, matched ? 1 : 0);
    } catch (const enginestop::Stopped &) {
        enginestop::resultStopped(ctx);
    }
}

inline void resultOfTest(sqlite3_context *ctx, const LikePattern &pattern, const char *value, int valueLength)
{
    if (pattern.mayWorkLong(valueLength))
        resultOfLongTest(ctx, pattern, value, valueLength);
    else
        sqlite3_result_int(ctx, pattern.matches(value, valueLength) ? 1 : 0);
}

void vitroLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *value = argumentText(argv[0]);
    const char *pattern = argumentText(argv[1]);
    if (!value || !pattern) {
        sqlite3_result_null(ctx);
        return;
    }
    const int valueLength = sqlite3_value_bytes(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[1]);
    const bool fold = sqlite3_value_int(argv[2]) != 0;
    auto *patterns = static_cast<PreparedPatterns *>(sqlite3_user_data(ctx));
    resultOfTest(ctx, patterns->find(pattern, patternLength, fold), value, valueLength);
}

// A pattern of the engine's LIKE with an ESCAPE character, in pieces: the
// escaped "%" and "_" stand for themselves.
struct EscapedPiece {
    enum Kind : unsigned char { AnyRun, AnyOne, Text };
    Kind kind;
    const unsigned char *text; // Text: the character's bytes
    size_t length;
};

// The pieces of pattern, or false when it ends with the escape character
// alone, which matches nothing.
bool escapedPieces(const unsigned char *p, const unsigned char *pe, const unsigned char *escape, size_t escapeLength,
                   std::vector<EscapedPiece> &pieces)
{
    while (p < pe) {
        const unsigned char *next = nextChar(p, pe);
        if (size_t(next - p) == escapeLength && std::memcmp(p, escape, escapeLength) == 0) {
            if (next == pe)
                return false;
            p = next;
            next = nextChar(p, pe);
            pieces.push_back({EscapedPiece::Text, p, size_t(next - p)});
        } else if (*p == '%') {
            pieces.push_back({EscapedPiece::AnyRun, p, 1});
        } else if (*p == '_') {
            pieces.push_back({EscapedPiece::AnyOne, p, 1});
        } else {
            pieces.push_back({EscapedPiece::Text, p, size_t(next - p)});
        }
        p = next;
    }
    return true;
}

// The walk of walkMatch over those pieces, letters compared as they are.
bool escapedMatch(const unsigned char *s, const unsigned char *const se, const std::vector<EscapedPiece> &pieces,
                  enginestop::Pace &pace)
{
    size_t p = 0;
    const size_t pe = pieces.size();
    size_t starP = 0;
    const unsigned char *starS = nullptr;
    bool star = false;
    while (s < se) {
        if (p < pe && pieces[p].kind == EscapedPiece::AnyRun) {
            star = true;
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < pe && pieces[p].kind == EscapedPiece::AnyOne) {
            s = nextChar(s, se);
            ++p;
            continue;
        }
        if (p < pe && size_t(se - s) >= pieces[p].length && std::memcmp(s, pieces[p].text, pieces[p].length) == 0) {
            s += pieces[p].length;
            ++p;
            continue;
        }
        if (!star)
            return false;
        pace.spend(size_t(s - starS) + 1);
        p = starP;
        starS = nextChar(starS, se);
        s = starS;
    }
    while (p < pe && pieces[p].kind == EscapedPiece::AnyRun)
        ++p;
    return p == pe;
}

// The engine's own LIKE, taken over on the connection so that a long test
// can be stopped: like(pattern, value[, escape]), null for a null, upper
// and lower case told apart as the program's connection has always had
// the engine's own do (case_sensitive_like).
void engineLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const char *pattern = argumentText(argv[0]);
    const char *value = argumentText(argv[1]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    if (patternLength > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    if (!pattern || !value)
        return;
    const int valueLength = sqlite3_value_bytes(argv[1]);
    if (argc == 2) {
        auto *patterns = static_cast<PreparedPatterns *>(sqlite3_user_data(ctx));
        resultOfTest(ctx, patterns->find(pattern, patternLength, false), value, valueLength);
        return;
    }
    const auto *escape = reinterpret_cast<const unsigned char *>(sqlite3_value_text(argv[2]));
    if (!escape)
        return;
    const auto escapeLength = size_t(sqlite3_value_bytes(argv[2]));
    if (escapeLength == 0 || nextChar(escape, escape + escapeLength) != escape + escapeLength) {
        sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(pattern);
    const auto *s = reinterpret_cast<const unsigned char *>(value);
    std::vector<EscapedPiece> pieces;
    enginestop::Pace pace(ctx);
    try {
        pace.spend(size_t(valueLength) + size_t(patternLength));
        const bool matched = escapedPieces(p, p + patternLength, escape, escapeLength, pieces)
                             && escapedMatch(s, s + valueLength, pieces, pace);
        sqlite3_result_int(ctx, matched ? 1 : 0);
    } catch (const enginestop::Stopped &) {
        enginestop::resultStopped(ctx);
    }
}

} // namespace

bool likeMatch(const char *value, int valueLength, const char *pattern, int patternLength, bool fold)
{
    return LikePattern(pattern, patternLength, fold).matches(value, valueLength);
}

bool likeMatchByWalk(const char *value, int valueLength, const char *pattern, int patternLength, bool fold)
{
    const auto *s = reinterpret_cast<const unsigned char *>(value);
    const auto *p = reinterpret_cast<const unsigned char *>(pattern);
    NoPace pace;
    return walkMatch(s, s + valueLength, p, p + patternLength, fold, pace);
}

bool registerLikeFunction(sqlite3 *db)
{
    // The engine frees the store with the function, or at once when it
    // refuses the function.
    const auto made = [](int rc) {
        // Busy means statements are running that use the function already.
        return rc == SQLITE_OK || rc == SQLITE_BUSY;
    };
    return made(sqlite3_create_function_v2(db, "vitro_like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           new PreparedPatterns, vitroLike, nullptr, nullptr, deletePreparedPatterns))
           && made(sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new PreparedPatterns,
                                              engineLike, nullptr, nullptr, deletePreparedPatterns))
           && made(sqlite3_create_function_v2(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, engineLike,
                                              nullptr, nullptr, nullptr));
}

} // namespace search
