#pragma once
// Stopping a child process at a chosen change to a file, to see what a
// kill there leaves behind. The changes counted are those that reach a
// file: a write to a regular file (also through stdio), a file or folder
// made, cut, renamed, linked or removed. They are counted in the child
// only, by this test program's own definitions of those calls, which stand
// in front of the C library's for the whole process (the engine's and the
// zip library's calls too).

#include <QtGlobal>
#include <functional>

namespace testenv {

enum class ChildEnd { Killed, Finished, Failed };

// While it lives, flushes to the disk (fsync, fdatasync) return at once in
// this process and its children: a kill is no power cut, what was written
// stays without them, and a test that runs a command hundreds of times
// need not wait for the disk each time.
class FlushesSkipped
{
public:
    FlushesSkipped();
    ~FlushesSkipped();
    FlushesSkipped(const FlushesSkipped &) = delete;
    FlushesSkipped &operator=(const FlushesSkipped &) = delete;
};

// Runs work in a child process that is killed (SIGKILL) just before its
// k-th change to a file (from 1). Finished when work ran to its end before
// that, Failed when it threw.
ChildEnd runKilledAtChange(int k, const std::function<void()> &work);

// How a child process that ran some work ended, and the most memory it held.
struct ChildRun {
    bool returned = false;   // the work returned (or threw: code 2)
    int code = -1;           // what it returned
    int signal = 0;          // the signal that ended it otherwise
    bool overDeadline = false; // killed because it had not ended in time
    qint64 peakKb = 0;       // its peak resident memory (maxrss)
};

// Runs work in a child process and waits for it, at most deadlineMs (a few
// times that under the address sanitizer, which slows the program's own
// code as much): a child still running then is killed. Its address space is capped at
// memoryCap bytes when that is above 0, so that a fault that would take
// the machine's memory fails there instead; not in a build with the address
// sanitizer, whose shadow and allocator need room no cap foresees (the
// child would die of "Failed to mmap" before doing the work).
ChildRun runInChild(const std::function<int()> &work, int deadlineMs, qint64 memoryCap = 0);

} // namespace testenv
