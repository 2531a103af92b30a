#pragma once
// The one place where work that must stay on the window's thread lets the
// window live while it runs. Long commands over the base run as jobs
// (platform/job.h) and never need this, printing and the free SQL text
// included. The backup at exit cannot: it asks its questions between the
// bases' writes while the window closes, when no nested event loop runs to
// answer a job. It calls this once before it starts, from the interface
// only (never core code), so that what may run inside it is said here.

namespace windowevents {

// Repaints and timers, but no click or key: no command can start inside
// the work while the window stays drawn.
void repaintOnly();

// Once the application quits, every event loop returns at once and keeps
// doing so: a command waiting for its job handles here the events the job's
// end needs (its finished signal, the rows it asks of the window's thread),
// never the user's input, until done is true.
void untilDoneWhileQuitting(const bool &done);

} // namespace windowevents
