#pragma once
// The exchange subsystem's shared state: the two abort flags. Each is set
// by its abort button and cleared by the next command of its kind when it
// starts, so a click never reaches a later command.

namespace exchange {

extern bool ExportAbortRequested;
extern bool ImportAbortRequested;

// Back to the values the program starts with (tests).
void resetState();

} // namespace exchange
