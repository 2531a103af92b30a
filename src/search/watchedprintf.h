#pragma once
// printf and format as the engine's, taken over on a connection with their
// work counted against the stop request of an enginestop::Watch: one call
// may make a value of a hundred megabytes and a row may hold many. They
// read their format as the engine does and make each conversion with the
// engine's printf, the request looked at between calls and, inside one, as
// the format is read and the value grows, whatever its conversions; a
// quoting one (%q, %Q, %w), whose one text may be as long as a value, is
// made in pieces, the request looked at between them.

struct sqlite3;

namespace search {

// Returns false when the engine refuses them. registerWatchedTextFunctions
// registers them with the other text functions.
bool registerWatchedPrintf(sqlite3 *db);

} // namespace search
