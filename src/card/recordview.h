#pragma once
// What the card's refresh needs of the open base, without the window.

class BaseSession;

namespace card {

// Opens the open base's table and its main list when they are closed, the
// list in its first order (Reference, then Country). A base number out of
// range is reported and nothing is opened.
void openShownList(BaseSession &session);

} // namespace card
