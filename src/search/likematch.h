#pragma once
// The pattern test of the searches: "%" stands for any run of characters
// and "_" for any one character; every other character stands for itself.
// Text fields are compared without regard to the case of any letter (É is
// é, Œ is œ), accents kept (e is not é); the pattern is upper-cased
// beforehand. The note is compared as stored. The engine reaches it as the SQL function
// vitro_like(value, pattern, fold), which no setting of the connection can
// change, unlike the engine's own LIKE.

#include <QByteArray>

struct sqlite3;

namespace search {

// UTF-8 value and pattern; fold ignores the case of every letter.
bool likeMatch(const char *value, int valueLength, const char *pattern, int patternLength, bool fold);

// The same test taken character by character, the plain form of the rule
// that likeMatch's quicker ways of finding the pattern must agree with;
// likeMatch uses it for what they do not cover ("_", malformed UTF-8).
bool likeMatchByWalk(const char *value, int valueLength, const char *pattern, int patternLength, bool fold);

// Makes vitro_like available on a connection (again, harmlessly, when it
// already is), and the engine's LIKE by the same walk: both look at the
// stop request of an enginestop::Watch while they work through a long
// value. Returns false when the engine refuses them.
bool registerLikeFunction(sqlite3 *db);

} // namespace search
