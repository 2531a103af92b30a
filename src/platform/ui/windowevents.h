#pragma once
// The one place where work that must stay on the window's thread lets the
// window live while it runs. Long commands over the base run as jobs
// (platform/job.h) and never need this. Drawing on a printer cannot: its
// painter belongs to the window's thread. Such work calls this between its
// steps, from the interface only (a progress window, never core code), so
// that what may run inside it is said here.

namespace windowevents {

// Repaints and timers, but no click or key: no command can start inside
// the work while the window stays drawn.
void repaintOnly();

} // namespace windowevents
