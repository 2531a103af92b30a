#pragma once
// The order in which the program sorts text: without regard to case, with an
// accented letter beside its plain letter ("école" between "ecole" and
// "edison"), ligatures spelt out ("œuvre" as "oeuvre"). Texts alike but for
// their accents put the plain letter first; texts that differ only by case
// are equal, so "France" and "france" sort as one country.

#include <QString>

#include <string>

struct sqlite3;

namespace collation {

// The name under which the order is registered on a database connection.
extern const char *const Name;

// The SQL function that gives a text's key (appendSortKey's, as a text
// compared byte by byte) and any other value as it is. Sorting by it puts
// rows in the collation's order, equal rows included, and the engine makes
// each row's key once instead of comparing the texts in every step of a
// sort. The key is given as UTF-8 text, the bases' encoding (the engine's
// default, which the program never changes), so the sort gets its bytes as
// they are.
extern const char *const SortKeyFunction;

// Compares two UTF-8 texts; < 0, 0 or > 0. Bytes that are not valid UTF-8
// are taken as single Latin-1 characters.
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);
int compare(const QString &a, const QString &b);

// Appends a key of a UTF-8 text whose plain byte order (memcmp, a key
// before any longer key it starts) is the order of compareUtf8; texts that
// compare equal have equal keys. A list sorts faster by keys made once per
// text than by comparing the texts themselves again and again. The key
// holds no zero byte but its two ends (after the letters, after the
// accents), so keys of several fields can follow one another.
void appendSortKey(std::string &key, const char *utf8, int length);

// A long text's key is made from its start alone, so that a key costs no
// more than that start. keyStartBytes gives where a UTF-8 text may be cut,
// at most `most` bytes in (at least 4): its characters up to there read as
// they do in the whole text. appendSortKeyStart appends the plain letters
// of such a start, with no end: every key appendSortKey makes of a text
// that begins with these bytes begins with them. Keys that differ within
// their common length are then in the texts' order; when a key made so is
// the start of another key, only the whole texts tell their order.
// appendSortKeyStart gives true when the start holds no character past
// ASCII.
int keyStartBytes(const char *utf8, int length, int most);
bool appendSortKeyStart(std::string &key, const char *utf8, int length);

// The key of a text read a piece at a time, each piece cut where
// keyStartBytes may cut: appendSortKeyStart of each piece in turn gives
// the plain letters, then a zero byte, then the accents, then a zero byte.
// The accents are a byte a character, its accent's weight plus one, up to
// the end of the last accented character and no further: accentedEnd
// gives where in a piece that character ends (0 when the piece holds
// none), appendAccents the accents of a piece's characters. Characters of
// plain ASCII carry none.
int accentedEnd(const char *utf8, int length);
void appendAccents(std::string &key, const char *utf8, int length);

// Registers the collation and the key function on a connection; false when
// SQLite refuses.
bool registerOn(sqlite3 *db);

} // namespace collation
