/*
 * Starts writeback through Linux sync_file_range without waiting; Starter starts each newly
 * completed whole 8 MiB step once, from where the last start ended.
 */
#include "platform/writeback.h"

#include <fcntl.h>

namespace writeback {

void startAll(int fd)
{
    if (fd >= 0)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void Starter::wrote(int fd, qint64 bytes)
{
    m_written += bytes;
    if (fd < 0 || m_written - m_started < Step)
        return;
    const qint64 end = m_written - m_written % Step;
    ::sync_file_range(fd, m_started, end - m_started, SYNC_FILE_RANGE_WRITE);
    m_started = end;
}

} // namespace writeback
