#pragma once
// Zip archives through libzip: writing an archive of named entries, checking
// that an archive holds exactly what was put in it, and reading single
// entries back by name. Entry names are bare file names chosen by the
// caller; nothing here ever writes a file under a name stored in an archive.

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

typedef struct zip zip_t;

namespace ziparchive {

// A failure of the archive or of one of its entries; the message says what.
class ZipError : public VitroError
{
public:
    using VitroError::VitroError;
};

// One entry to write: the content of sourceFile, or data when sourceFile is
// empty.
struct Entry {
    QString name;
    QString sourceFile;
    QByteArray data;
};

// Writes a new archive at path, replacing any file of that name, with the
// entries deflated at zlib's default level, in the order given. Throws
// ZipError; a failed write leaves no archive at path.
void write(const QString &path, const QList<Entry> &entries);

// Checks that the archive at path holds exactly these entries, each
// reading back, through the archive's own checksums, byte for byte as its
// source. Throws ZipError naming the first difference.
void verify(const QString &path, const QList<Entry> &entries);

// An archive opened for reading. Throws ZipError when the file is missing or
// is not a sound zip archive.
class Reader
{
public:
    explicit Reader(const QString &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The names of the entries as stored, in archive order.
    QStringList names() const { return m_names; }
    // The index of the entry of that name, compared without regard to case;
    // -1 when there is none.
    int indexOf(const QString &name) const;
    // The size of an entry once uncompressed, as the archive states it.
    qint64 size(int index) const;
    // The size of an entry as stored in the archive.
    qint64 storedSize(int index) const;
    // The whole content of an entry; throws ZipError when it is larger than
    // maxSize or does not read back with a good checksum.
    QByteArray read(int index, qint64 maxSize) const;
    // Hands the content of an entry to chunk a piece at a time, as it is
    // inflated; throws ZipError when it runs past its stated size or does
    // not read back with a good checksum.
    void scan(int index, const std::function<void(const char *data, qint64 size)> &chunk) const;
    // The first bytes of an entry (all of it when it is shorter), inflating
    // no more than they need; its checksum is not checked, as the entry is
    // not read to its end. Throws ZipError.
    QByteArray head(int index, qint64 bytes) const;
    // Writes the content of an entry into the file target (created or
    // emptied); throws ZipError when it does not read back whole or runs
    // past its stated size, DiskFullError when the disk has no room for it.
    void extract(int index, const QString &target) const;

private:
    friend void verify(const QString &path, const QList<Entry> &entries);
    QString m_path;
    zip_t *m_zip = nullptr;
    QStringList m_names;
};

} // namespace ziparchive
