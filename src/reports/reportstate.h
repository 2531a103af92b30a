#pragma once
// The card report's print options.

namespace reports {
extern bool PrintOption1; // picture 1
extern bool PrintOption2; // picture 2
extern bool PrintOption3; // note
void resetState();
} // namespace reports
