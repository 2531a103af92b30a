#pragma once
// The engine's text functions whose one call works for as long as its
// arguments' lengths multiplied together (instr, replace, and trim, ltrim
// and rtrim with the characters to take off), taken over on a connection by
// the same work counted against the stop request of an enginestop::Watch:
// over values of megabytes the engine's own would go on for minutes after
// a stop. They give what the engine's give, step for step. printf and
// format, whose one call may make a value of a hundred megabytes and a row
// of which may hold many, read their format as the engine does and make
// each conversion with the engine's printf, the request looked at between
// calls and as a call's value grows (watchedprintf.h).

struct sqlite3;

namespace search {

// Returns false when the engine refuses them.
bool registerWatchedTextFunctions(sqlite3 *db);

} // namespace search
