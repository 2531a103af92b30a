#include "platform/collation.h"

#include "platform/enginestop.h"

#include <QChar>
#include <QByteArray>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <optional>

namespace collation {

const char *const Name = "VITRO_FR";
const char *const SortKeyFunction = "vitro_sortkey";

namespace {

// How one character sorts: up to two plain small letters (ligatures give
// two), the weight of its accent (0 for none) and whether it is a capital.
struct Weight {
    char32_t primary[2];
    quint8 count;
    quint8 accent;
    quint8 capital;
};

// The accents a French collector meets, in the order the dictionaries use.
quint8 accentRank(char32_t mark)
{
    switch (mark) {
    case 0x301: return 1; // acute
    case 0x300: return 2; // grave
    case 0x302: return 3; // circumflex
    case 0x308: return 4; // diaeresis
    case 0x327: return 5; // cedilla
    default: return quint8(mark >= 0x300 && mark < 0x370 ? 10 + (mark - 0x300) : 120);
    }
}

Weight computeWeight(char32_t cp)
{
    Weight w{{cp, 0}, 1, 0, 0};
    switch (cp) {
    case 0xC6: w = {{U'a', U'e'}, 2, 100, 1}; return w;
    case 0xE6: w = {{U'a', U'e'}, 2, 100, 0}; return w;
    case 0x152: w = {{U'o', U'e'}, 2, 100, 1}; return w;
    case 0x153: w = {{U'o', U'e'}, 2, 100, 0}; return w;
    case 0xDF: w = {{U's', U's'}, 2, 100, 0}; return w;
    case 0xD8: w = {{U'o', 0}, 1, 101, 1}; return w;
    case 0xF8: w = {{U'o', 0}, 1, 101, 0}; return w;
    case 0x110: w = {{U'd', 0}, 1, 101, 1}; return w;
    case 0x111: w = {{U'd', 0}, 1, 101, 0}; return w;
    case 0x141: w = {{U'l', 0}, 1, 101, 1}; return w;
    case 0x142: w = {{U'l', 0}, 1, 101, 0}; return w;
    default: break;
    }
    const char32_t folded = QChar::toCaseFolded(cp);
    w.capital = folded != cp ? 1 : 0;
    char32_t base = folded;
    // Strip the accent: the first character of the canonical decomposition
    // (applied again for letters with two accents).
    for (int depth = 0; depth < 3; ++depth) {
        if (QChar::decompositionTag(base) != QChar::Canonical)
            break;
        const QString d = QChar::decomposition(base);
        if (d.size() < 2)
            break;
        const char32_t first = d.at(0).unicode();
        const char32_t mark = d.at(d.size() - 1).unicode();
        if (w.accent == 0)
            w.accent = accentRank(mark);
        base = QChar::toCaseFolded(first);
    }
    w.primary[0] = base;
    return w;
}

constexpr char32_t TableSize = 0x2000;

const std::array<Weight, TableSize> &weightTable()
{
    static const std::array<Weight, TableSize> table = [] {
        std::array<Weight, TableSize> t{};
        for (char32_t cp = 0; cp < TableSize; ++cp)
            t[cp] = computeWeight(cp);
        return t;
    }();
    return table;
}

inline Weight weightOf(char32_t cp)
{
    if (cp < 0x80) {
        const char32_t lower = (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
        return Weight{{lower, 0}, 1, 0, quint8(lower != cp)};
    }
    if (cp < TableSize)
        return weightTable()[cp];
    const char32_t folded = QChar::toCaseFolded(cp);
    return Weight{{folded, 0}, 1, 0, quint8(folded != cp)};
}

// Reads one character; invalid sequences give their first byte as Latin-1.
struct Reader {
    const unsigned char *p;
    const unsigned char *end;
    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            return c;
        }
        int extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            ++p;
            return c;
        }
        if (end - p <= extra) {
            ++p;
            return c;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ++p;
                return c;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += extra + 1;
        return cp;
    }
};

// Streams the primary units of a text.
struct PrimaryStream {
    Reader r;
    char32_t pending = 0;
    bool hasPending = false;
    bool next(char32_t *unit)
    {
        if (hasPending) {
            hasPending = false;
            *unit = pending;
            return true;
        }
        if (r.atEnd())
            return false;
        // Plain ASCII needs no table.
        const unsigned char c = *r.p;
        if (c < 0x80) {
            ++r.p;
            *unit = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            return true;
        }
        const Weight w = weightOf(r.next());
        *unit = w.primary[0];
        if (w.count == 2) {
            pending = w.primary[1];
            hasPending = true;
        }
        return true;
    }
};

template <typename Pace>
int comparePrimary(const unsigned char *a, const unsigned char *ae, const unsigned char *b, const unsigned char *be,
                   Pace &pace)
{
    PrimaryStream sa{{a, ae}};
    PrimaryStream sb{{b, be}};
    for (;;) {
        pace.spend(1);
        char32_t ua = 0, ub = 0;
        const bool ha = sa.next(&ua);
        const bool hb = sb.next(&ub);
        if (!ha || !hb)
            return ha ? 1 : (hb ? -1 : 0);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
}

// Accents, character by character, once the plain letters are alike.
template <typename Pace>
int compareAccents(const unsigned char *a, const unsigned char *ae, const unsigned char *b, const unsigned char *be,
                   Pace &pace)
{
    Reader ra{a, ae};
    Reader rb{b, be};
    while (!ra.atEnd() && !rb.atEnd()) {
        pace.spend(1);
        const quint8 va = weightOf(ra.next()).accent;
        const quint8 vb = weightOf(rb.next()).accent;
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

// compareUtf8, its work counted with pace.
template <typename Pace>
int compareUtf8With(const char *a, int lengthA, const char *b, int lengthB, Pace &pace)
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a);
    const auto *pb = reinterpret_cast<const unsigned char *>(b);
    const auto *ea = pa + lengthA;
    const auto *eb = pb + lengthB;
    // Most texts are plain ASCII for most of their length: compare that
    // part folded to small letters in one tight loop. It carries no accent,
    // so both passes can start after it. A sorted list compares many texts
    // with a long start in common ("Philips 1234", "Philips 1236"): first
    // eight bytes at a time while they are alike but for case, a byte from
    // A to Z being the one that reaches 0x80 when 0x3F is added and not
    // when 0x25 is.
    constexpr quint64 High = 0x8080808080808080ull;
    while (ea - pa >= 8 && eb - pb >= 8) {
        quint64 wa, wb;
        std::memcpy(&wa, pa, 8);
        std::memcpy(&wb, pb, 8);
        if ((wa | wb) & High)
            break;
        if (wa != wb) {
            wa += ((wa + 0x3F3F3F3F3F3F3F3Full) & ~(wa + 0x2525252525252525ull) & High) >> 2;
            wb += ((wb + 0x3F3F3F3F3F3F3F3Full) & ~(wb + 0x2525252525252525ull) & High) >> 2;
            if (wa != wb)
                break;
        }
        pa += 8;
        pb += 8;
        pace.spend(8);
    }
    while (pa < ea && pb < eb && *pa < 0x80 && *pb < 0x80) {
        const unsigned char ca = (*pa >= 'A' && *pa <= 'Z') ? *pa + 32 : *pa;
        const unsigned char cb = (*pb >= 'A' && *pb <= 'Z') ? *pb + 32 : *pb;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++pa;
        ++pb;
    }
    if (int c = comparePrimary(pa, ea, pb, eb, pace))
        return c;
    return compareAccents(pa, ea, pb, eb, pace);
}

} // namespace

int compareUtf8(const char *a, int lengthA, const char *b, int lengthB)
{
    enginestop::NoPace none;
    return compareUtf8With(a, lengthA, b, lengthB, none);
}

int compare(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

namespace {

// A primary unit in the key: its code point in UTF-8's layout, which keeps
// the order of code points; 0 and 1 go as two bytes, so that the zero byte
// can end the letters.
inline void appendUnit(std::string &key, char32_t u)
{
    if (u < 2) {
        key.push_back('\x01');
        key.push_back(char(u + 1));
    } else if (u < 0x80) {
        key.push_back(char(u));
    } else if (u < 0x800) {
        key.push_back(char(0xC0 | (u >> 6)));
        key.push_back(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        key.push_back(char(0xE0 | (u >> 12)));
        key.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        key.push_back(char(0x80 | (u & 0x3F)));
    } else {
        // Up to 0x1FFFFF: what the reader can make of four bytes.
        key.push_back(char(0xF0 | ((u >> 18) & 0x07)));
        key.push_back(char(0x80 | ((u >> 12) & 0x3F)));
        key.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        key.push_back(char(0x80 | (u & 0x3F)));
    }
}

} // namespace

namespace {

// Appends the plain letters of a text, as comparePrimary streams them, a
// character at a time; true when the text holds no character past ASCII.
template <typename Pace>
bool appendPrimaryWith(std::string &key, const unsigned char *begin, const unsigned char *end, Pace &pace)
{
    bool plain = true;
    for (const unsigned char *p = begin; p < end;) {
        // A run of plain ASCII (most texts are nothing else) goes in with
        // one copy, folded to small letters in place: a byte at a time it
        // cost the list's reading more than the engine did.
        const unsigned char *run = p;
        while (p < end && *p < 0x80 && *p >= 2)
            ++p;
        if (p > run) {
            pace.spend(size_t(p - run));
            const size_t at = key.size();
            key.append(reinterpret_cast<const char *>(run), size_t(p - run));
            for (char *d = &key[at], *e = d + (p - run); d < e; ++d)
                if (*d >= 'A' && *d <= 'Z')
                    *d = char(*d + 32);
            continue;
        }
        if (*p < 2) {
            appendUnit(key, *p++);
            continue;
        }
        plain = false;
        pace.spend(1);
        Reader r{p, end};
        const Weight w = weightOf(r.next());
        p = r.p;
        appendUnit(key, w.primary[0]);
        if (w.count == 2)
            appendUnit(key, w.primary[1]);
    }
    return plain;
}

// The accents of a text's characters, one byte a character (one more
// than its weight).
template <typename Pace>
void appendAccentsWith(std::string &key, const unsigned char *begin, const unsigned char *end, Pace &pace)
{
    Reader r{begin, end};
    while (!r.atEnd()) {
        pace.spend(1);
        key.push_back(char(weightOf(r.next()).accent + 1));
    }
}

// appendSortKey, its work counted with pace.
template <typename Pace>
void appendSortKeyWith(std::string &key, const char *utf8, int length, Pace &pace)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = begin + length;
    const bool plain = appendPrimaryWith(key, begin, end, pace);
    key.push_back('\0');
    // A text without accents has none: trailing unaccented characters
    // weigh nothing, as the end of the key sorts before any accent.
    if (!plain) {
        const size_t first = key.size();
        appendAccentsWith(key, begin, end, pace);
        while (key.size() > first && key.back() == '\x01')
            key.pop_back();
    }
    key.push_back('\0');
}

} // namespace

void appendSortKey(std::string &key, const char *utf8, int length)
{
    enginestop::NoPace none;
    appendSortKeyWith(key, utf8, length, none);
}

int keyStartBytes(const char *utf8, int length, int most)
{
    if (length <= most)
        return length;
    // Back to the first byte of a character. A reader that meets the cut
    // further on has read three bytes that continue no character there,
    // so no character it reads runs across the cut either.
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8);
    for (int cut = most; cut > most - 3 && cut > 0; --cut)
        if ((bytes[cut] & 0xC0) != 0x80)
            return cut;
    return (bytes[most - 3] & 0xC0) == 0x80 ? most : most - 3;
}

bool appendSortKeyStart(std::string &key, const char *utf8, int length)
{
    enginestop::NoPace none;
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    return appendPrimaryWith(key, begin, begin + length, none);
}

int accentedEnd(const char *utf8, int length)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    Reader r{begin, begin + length};
    int end = 0;
    while (!r.atEnd()) {
        if (*r.p < 0x80) {
            ++r.p;
            continue;
        }
        if (weightOf(r.next()).accent)
            end = int(r.p - begin);
    }
    return end;
}

void appendAccents(std::string &key, const char *utf8, int length)
{
    enginestop::NoPace none;
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    appendAccentsWith(key, begin, begin + length, none);
}

namespace {
int sqliteCompare(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // A sort calls this many times inside one step of its statement: the
    // texts compared count towards a look at the stop request, and once a
    // stop is asked the rest of the sort compares nothing (the statement
    // ends at its next step).
    const size_t bytes = size_t(lengthA) + size_t(lengthB);
    if (enginestop::spendOutsideCall(bytes))
        return 0;
    if (bytes > enginestop::CheckEvery) {
        enginestop::Pace pace;
        if (pace.watched()) {
            try {
                return compareUtf8With(static_cast<const char *>(a), lengthA, static_cast<const char *>(b), lengthB,
                                       pace);
            } catch (const enginestop::Stopped &) {
                return 0;
            }
        }
    }
    return compareUtf8(static_cast<const char *>(a), lengthA, static_cast<const char *>(b), lengthB);
}

// The engine's side of sortKeyFunction: a text gives its key, anything else
// itself. The engine puts NULL before numbers, numbers before texts and
// texts before blobs, and so does the collation, which orders texts only.
void sqliteSortKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    thread_local std::string key;
    key.clear();
    // Most texts are short: their keys are made without asking for the watch.
    std::optional<enginestop::Pace> pace;
    if (size_t(length) > enginestop::CheckEvery)
        pace.emplace(ctx);
    if (pace && pace->watched()) {
        try {
            appendSortKeyWith(key, text, length, *pace);
        } catch (const enginestop::Stopped &) {
            enginestop::resultStopped(ctx);
            return;
        }
    } else {
        appendSortKey(key, text ? text : "", text ? length : 0);
    }
    // The last zero byte ends every key alike and orders nothing.
    key.pop_back();
    sqlite3_result_text(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}
} // namespace

bool registerOn(sqlite3 *db)
{
    weightTable(); // built once, before the first sort needs it
    return sqlite3_create_collation(db, Name, SQLITE_UTF8, nullptr, &sqliteCompare) == SQLITE_OK
           && sqlite3_create_function_v2(db, SortKeyFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         &sqliteSortKey, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

} // namespace collation
