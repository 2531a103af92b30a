#include "search/likematch.h"

#include <QChar>
#include <sqlite3.h>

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

// The same letter whatever its case, for every alphabet.
bool sameLetterAnyCase(char32_t a, char32_t b)
{
    return a == b || QChar::toUpper(a) == QChar::toUpper(b);
}

void vitroLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *value = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int valueLength = sqlite3_value_bytes(argv[0]);
    const char *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int patternLength = sqlite3_value_bytes(argv[1]);
    const bool fold = sqlite3_value_int(argv[2]) != 0;
    sqlite3_result_int(ctx, likeMatch(value, valueLength, pattern, patternLength, fold) ? 1 : 0);
}

} // namespace

bool likeMatch(const char *value, int valueLength, const char *pattern, int patternLength, bool fold)
{
    auto s = reinterpret_cast<const unsigned char *>(value);
    const unsigned char *const se = s + valueLength;
    auto p = reinterpret_cast<const unsigned char *>(pattern);
    const unsigned char *const pe = p + patternLength;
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
        p = starP;
        starS = nextChar(starS, se);
        s = starS;
    }
    while (p < pe && *p == '%')
        ++p;
    return p == pe;
}

bool registerLikeFunction(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "vitro_like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              vitroLike, nullptr, nullptr, nullptr);
    // Busy means statements are running that use the function already.
    return rc == SQLITE_OK || rc == SQLITE_BUSY;
}

} // namespace search
