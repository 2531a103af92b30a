#pragma once
// Stopping a child process at a chosen change to a file, to see what a
// kill there leaves behind. The changes counted are those that reach a
// file: a write to a regular file (also through stdio), a file or folder
// made, cut, renamed, linked or removed. They are counted in the child only, by this
// test program's own definitions of those calls, which stand in front of
// the C library's for the whole process.

#include <functional>

namespace testenv {

enum class ChildEnd { Killed, Finished, Failed };

// Runs work in a child process that is killed (SIGKILL) just before its
// k-th change to a file (from 1). Finished when work ran to its end before
// that, Failed when it threw.
ChildEnd runKilledAtChange(int k, const std::function<void()> &work);

} // namespace testenv
