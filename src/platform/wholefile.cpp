/*
 * Creates a uniquely named temporary beside the target with mkstemp, appends to it with checked
 * writes, then fsyncs, closes and renames it over the target. Writer keeps the first errno in
 * m_error and fails every later call with it, and its destructor closes and unlinks any temporary
 * not yet renamed. Calls must come as open, append, commit; write() runs that sequence once for a
 * whole buffer.
 */
#include "platform/wholefile.h"

#include "platform/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {

namespace {

const char NewFileMark[] = ".~";

// Loops until every byte is written: a short write advances and continues, EINTR retries, and a
// zero-byte write is reported as ENOSPC so the caller still finds an errno.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The temporary takes the target's permission bits when the target exists, otherwise what a plain
// create would give: 0666 less the umask, so umask 022 gives 0644. The umask can only be read by
// setting it, hence the second call putting it back.
mode_t newFileMode(const QByteArray &target)
{
    struct stat st;
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

Writer::Writer(const QString &path)
    : m_target(QFile::encodeName(QFileInfo(path).absoluteFilePath()))
{
}

Writer::~Writer()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
}

bool Writer::failWith(int code)
{
    // A code of 0 becomes EIO, so that m_error never reads as no failure.
    if (m_error == 0)
        m_error = code ? code : EIO;
    return false;
}

bool Writer::open()
{
    if (m_error != 0 || m_fd >= 0)
        return failWith(EBUSY);
    QByteArray temp = m_target + NewFileMark + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failWith(errno);
    m_fd = fd;
    m_temp = temp;
    if (::fchmod(m_fd, newFileMode(m_target)) != 0)
        return failWith(errno);
    return true;
}

bool Writer::append(const char *data, qsizetype size)
{
    if (m_error != 0)
        return false;
    if (m_fd < 0)
        return failWith(EBADF);
    if (!writeAll(m_fd, data, size))
        return failWith(errno);
    m_writeback.wrote(m_fd, size);
    return true;
}

bool Writer::commit()
{
    if (m_error != 0)
        return false;
    if (m_fd < 0)
        return failWith(EBADF);
    int code = 0;
    if (::fsync(m_fd) != 0)
        code = errno;
    if (::close(m_fd) != 0 && code == 0)
        code = errno;
    m_fd = -1;
    if (code == 0 && ::rename(m_temp.constData(), m_target.constData()) != 0)
        code = errno;
    if (code != 0)
        return failWith(code);
    // Clearing m_temp stops the destructor unlinking what is now the target.
    m_temp.clear();
    // The rename itself reaches the disk with its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString Writer::errorString() const
{
    return m_error ? reasons::fromErrno(m_error) : QString();
}

int removeStoppedWrites(const QString &path)
{
    return removeTemporaryNames(path, QLatin1String(NewFileMark));
}

int removeTemporaryNames(const QString &path, const QString &mark)
{
    const QFileInfo target(path);
    const QRegularExpression stopped(QLatin1Char('^') + QRegularExpression::escape(target.fileName() + mark)
                                     + QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDir folder = target.absoluteDir();
    int removed = 0;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (stopped.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    return removed;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    Writer writer(path);
    if (writer.open() && writer.append(bytes) && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

} // namespace wholefile
