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

// Registers the order on a connection; false when SQLite refuses.
bool registerOn(sqlite3 *db);

} // namespace collation
