#pragma once
// Starting the disk writing of a file while it is still being written.
//
// A file that must be on the disk before it is used is flushed once, when
// complete. Until then the system keeps what was written in its cache and
// starts writing it only past a share of the memory, so that flush would
// write the whole file while the user waits. Asking for each part to be
// written as soon as it is complete lets the disk work beside the writer,
// and the final flush has only the last part left. Nothing here waits for
// the disk, and nothing here fails: the final flush still tells whether
// the file reached the disk.

#include <QtGlobal>

namespace writeback {

// Asks for every changed page of the file to be written, without waiting.
void startAll(int fd);

// For a file written front to back: tell it each write's size; each time
// another step of the file is complete, that step is started.
class Starter
{
public:
    static constexpr qint64 Step = qint64(8) << 20;

    void wrote(int fd, qint64 bytes);

private:
    qint64 m_written = 0;
    qint64 m_started = 0;
};

} // namespace writeback
