#include "backup/archivestamp.h"

#include "backup/labelsfile.h"
#include "platform/basestore.h"

#include <QCryptographicHash>
#include <QFile>
#include <ctime>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace backup {

namespace {

const char *const NoteAttribute = "user.vitrorama.autosave";
// The first word of every note: a note of another form is no note of ours.
const QByteArray NoteFormat = QByteArrayLiteral("vitrorama-autosave-1");
// A note is a few hundred bytes; anything longer is not one of ours.
constexpr int NoteMaxSize = 1024;
// The archive's first and last bytes read into its note: its entries'
// headers and the central directory, with every entry's checksum.
constexpr qint64 ArchiveEndBytes = 4096;
constexpr int SQLiteHeaderSize = 100;
// The archive's status-change time is stamped as its note is written, and
// the note holds the time taken just before: one further apart means the
// file was changed, moved or touched since (or the writing of the note was
// slow, and the base is archived again).
constexpr qint64 NoteTimeSlackMs = BaseSettleMs;
constexpr qint64 NsPerMs = 1000000;
constexpr qint64 NsPerSecond = 1000000000;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * NsPerSecond + t.tv_nsec;
}

qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

std::optional<struct stat> statOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

QByteArray identity(const struct stat &st)
{
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ' '
           + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(nanoseconds(st.st_mtim));
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The archive as its note names it; nothing when it cannot be read.
std::optional<QByteArray> archiveIdentity(const QString &archive, const struct stat &st)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray ends = file.read(ArchiveEndBytes);
    if (file.size() > ArchiveEndBytes) {
        if (!file.seek(qMax(ArchiveEndBytes, file.size() - ArchiveEndBytes)))
            return std::nullopt;
        ends += file.readAll();
    }
    if (ends.size() != qMin(file.size(), 2 * ArchiveEndBytes))
        return std::nullopt;
    return identity(st) + ' ' + digest(ends);
}

QByteArray labelsOf(const QByteArray &labels, int n)
{
    return digest(labels.mid((n - 1) * LabelsRecordSize, LabelsRecordSize));
}

// Everything of the note but the time it was written.
QByteArray noteBody(int n, const QByteArray &stamp, const QByteArray &labels, const QByteArray &archive)
{
    return NoteFormat + " base " + QByteArray::number(n) + ' ' + stamp + " labels " + labelsOf(labels, n) + " archive "
           + archive;
}

bool notedInTime(const struct stat &archive, qint64 noted)
{
    return qAbs(nanoseconds(archive.st_ctim) - noted) <= NoteTimeSlackMs * NsPerMs;
}

} // namespace

std::optional<QByteArray> baseStamp(const QString &baseFile)
{
    const qint64 now = nowNs();
    const std::optional<struct stat> st = statOf(baseFile);
    if (!st)
        return std::nullopt;
    if (basestore::anySideFile(baseFile))
        return std::nullopt;
    // Changed so lately that a change to come may bear the same time.
    const qint64 changed = nanoseconds(st->st_ctim);
    if (changed > now - BaseSettleMs * NsPerMs)
        return std::nullopt;
    QFile file(baseFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(SQLiteHeaderSize);
    if (header.size() != SQLiteHeaderSize || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    return identity(*st) + ' ' + QByteArray::number(changed) + ' ' + digest(header);
}

bool markArchive(const QString &archive, int n, const QByteArray &stamp, const QByteArray &labels)
{
    const std::optional<struct stat> st = statOf(archive);
    if (!st)
        return false;
    const std::optional<QByteArray> self = archiveIdentity(archive, *st);
    if (!self)
        return false;
    const qint64 noted = nowNs();
    const QByteArray note = noteBody(n, stamp, labels, *self) + " noted " + QByteArray::number(noted);
    const QByteArray path = QFile::encodeName(archive);
    if (::setxattr(path.constData(), NoteAttribute, note.constData(), size_t(note.size()), 0) != 0)
        return false;
    // Moved or rewritten in between, the note must not cover another file;
    // noted too slowly, it would not hold at the next exit.
    const std::optional<struct stat> after = statOf(archive);
    if (!after || identity(*after) != identity(*st) || !notedInTime(*after, noted)) {
        ::removexattr(path.constData(), NoteAttribute);
        return false;
    }
    return true;
}

bool archiveIsCurrent(const QString &archive, int n, const QString &baseFile, const QByteArray &labels)
{
    const std::optional<struct stat> st = statOf(archive);
    if (!st)
        return false;
    QByteArray note(NoteMaxSize, Qt::Uninitialized);
    const ssize_t size =
        ::getxattr(QFile::encodeName(archive).constData(), NoteAttribute, note.data(), size_t(note.size()));
    if (size <= 0)
        return false;
    note.truncate(int(size));
    const int timeAt = note.lastIndexOf(" noted ");
    if (timeAt < 0)
        return false;
    bool ok = false;
    const qint64 noted = note.mid(timeAt + 7).toLongLong(&ok);
    if (!ok || !notedInTime(*st, noted))
        return false;
    const std::optional<QByteArray> stamp = baseStamp(baseFile);
    const std::optional<QByteArray> self = archiveIdentity(archive, *st);
    return stamp && self && note.left(timeAt) == noteBody(n, *stamp, labels, *self);
}

} // namespace backup
