#pragma once
// The exchange subsystem's shared state, held by the application state
// (app().exchange): the two abort flags. Each is set by its abort button
// and cleared by the next command of its kind when it starts, so a click
// never reaches a later command.

namespace exchange {

struct State {
    bool ExportAbortRequested = false;
    bool ImportAbortRequested = false;
};

} // namespace exchange
