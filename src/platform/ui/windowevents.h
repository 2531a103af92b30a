#pragma once
// The one place where work that must stay on the window's thread lets the
// window live while it runs. Long commands over the base run as jobs
// (platform/job.h) and never need this; so does the drawing of a report on a
// printer or into a PDF. Some work cannot: the free SQL text, which runs on
// the base's own connection inside its savepoint. They
// call these between their steps, from the interface only (a progress
// window, never core code), so that what may run inside them is said here.

namespace windowevents {

// Repaints and timers, but no click or key: no command can start inside
// the work while the window stays drawn.
void repaintOnly();

// Every pending event, the user's input too. Only while an application
// modal window (a progress window with its stop button) keeps the rest of
// the program out of reach, so that only its own button can be used.
void withModalInput();

} // namespace windowevents
