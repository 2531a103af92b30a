#pragma once
// Writing a file so that it is either replaced whole or left as it was.
// QSaveFile is not enough here: it buffers its writes, and its commit can
// report success after a write the disk refused, so a full disk could
// leave an emptied or cut file in the old one's place.

#include "platform/writeback.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace wholefile {

// The new file a writer makes beside path is named "<path>.~XXXXXX" (six
// letters or digits): a mark no name of the user's bears, so that what a
// stopped writer left can be told from the user's files and removed.
// Removes those beside path; returns how many. The exports call it before
// they write to a name, so that what a killed export left beside the user's
// file goes with the next export to that name.
int removeStoppedWrites(const QString &path);
// Removes the files beside path named "<path><mark>XXXXXX" (six letters or
// digits, as mkstemp makes them); returns how many. For the temporary
// files of other writers (the zip library's: mark ".").
int removeTemporaryNames(const QString &path, const QString &mark);

// Writes bytes into a new file beside path, checks every write, flushes it
// to the disk and renames it over path. On any failure the new file is
// removed, path is untouched, and false comes back with the system's
// reason in *error. An existing file's permissions are kept.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for a file written in pieces: open(), append() as often as
// needed, then commit(). Until commit() succeeds path is untouched; the
// first failure is kept and every later call fails with it; a writer that
// ends without a successful commit removes its new file.
class Writer
{
public:
    explicit Writer(const QString &path);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool open();
    bool append(const char *data, qsizetype size);
    bool append(const QByteArray &bytes) { return append(bytes.constData(), bytes.size()); }
    bool commit();
    // The system's reason for the first failure.
    QString errorString() const;

private:
    bool failWith(int code);
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
    writeback::Starter m_writeback;
};

// A Writer seen as a write-only device, for writers that want a
// QIODevice (the PDF writer). Nothing reaches path until commit().
class WriterDevice : public QIODevice
{
public:
    explicit WriterDevice(const QString &path) : m_writer(path) {}
    bool open() { return m_writer.open() && QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool commit()
    {
        close();
        return m_writer.commit();
    }
    QString errorString() const { return m_writer.errorString(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        return m_writer.append(data, qsizetype(size)) ? size : -1;
    }

private:
    Writer m_writer;
};

} // namespace wholefile
