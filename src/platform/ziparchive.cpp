/*
 * Wraps libzip for whole archives. write() stages each entry as a buffer or file source, and
 * zip_close reads, deflates and writes them all at once; any failure discards the handle and
 * removes the file. Reader opens with consistency checks and caches the entry names; its reads go
 * through readEntry, which pulls 64 KiB chunks from an EntryFile and throws once the running total
 * passes a limit. verify() reopens the written archive through a Reader and compares each entry
 * with its source. Failures throw ZipError prefixed with the path.
 */
#include "platform/ziparchive.h"

#include "platform/reasons.h"

#include <QBuffer>
#include <QFile>
#include <limits>
#include <memory>
#include <zip.h>

namespace ziparchive {

namespace {

constexpr qint64 Chunk = 1 << 16;
// zlib's default level, said by its number: libzip 1.7 takes 0 (its
// documented "default") as the strongest level.
constexpr zip_uint32_t DeflateLevel = 6;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// zip_open reports only an integer code; wrapped in a zip_error_t it reaches reasons::fromZip like
// every other libzip failure.
QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = reasons::fromZip(&error);
    zip_error_fini(&error);
    return text;
}

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw ZipError(QStringLiteral("%1: %2").arg(path, why));
}

// An entry opened for reading; closes itself. A read that fails (a bad
// checksum at the end included) throws with the archive's reason.
class EntryFile
{
public:
    EntryFile(zip_t *zip, const QString &path, int index)
        : m_path(path)
    {
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file)
            fail(path, reasons::fromZip(zip_get_error(zip)));
    }
    // A throwing constructor never runs the destructor, so m_file here is always open.
    ~EntryFile() { zip_fclose(m_file); }
    EntryFile(const EntryFile &) = delete;
    EntryFile &operator=(const EntryFile &) = delete;

    // Up to size bytes into data; 0 at the entry's end.
    qint64 read(char *data, qint64 size)
    {
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(size));
        if (n < 0)
            fail(m_path, reasons::fromZip(zip_file_get_error(m_file)));
        return qint64(n);
    }

private:
    QString m_path;
    zip_file_t *m_file = nullptr;
};

// Reads an entry chunk by chunk into sink until its end, failing on a read
// error (a bad checksum included) or beyond maxSize bytes.
template <class Sink>
void readEntry(zip_t *zip, const QString &path, int index, qint64 maxSize, Sink sink)
{
    EntryFile entry(zip, path, index);
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = entry.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        total += n;
        // The total is checked before sink sees the chunk, so nothing past maxSize is handed on:
        // with maxSize 100000, a second 65536-byte chunk brings the total to 131072 and throws.
        if (total > maxSize)
            fail(path, QStringLiteral("entry larger than expected"));
        sink(buffer.constData(), n);
    }
}

} // namespace

void write(const QString &path, const QList<Entry> &entries)
{
    int code = 0;
    zip_t *zip = zip_open(encoded(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        fail(path, openErrorText(code));
    // zip_discard drops the handle without writing anything more; fail never returns, so neither
    // does abandon.
    auto abandon = [&](const QString &why) {
        zip_discard(zip);
        QFile::remove(path);
        fail(path, why);
    };
    for (const Entry &e : entries) {
        // Both sources are read only when zip_close runs, so e.data must stay valid until then; a
        // file source of start 0 and length -1 takes the whole file.
        zip_source_t *source = e.sourceFile.isEmpty()
                                   ? zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0)
                                   : zip_source_file(zip, encoded(e.sourceFile).constData(), 0, -1);
        if (!source)
            abandon(reasons::fromZip(zip_get_error(zip)));
        const zip_int64_t index = zip_file_add(zip, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A failed add leaves the source to be freed here; a successful one passes it to the
        // archive.
        if (index < 0) {
            zip_source_free(source);
            abandon(reasons::fromZip(zip_get_error(zip)));
        }
        // zlib's default level: the strongest took three times as long for
        // archives no smaller on these bases.
        if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel) != 0)
            abandon(reasons::fromZip(zip_get_error(zip)));
    }
    // The sources are read, compressed and written here.
    if (zip_close(zip) != 0)
        abandon(reasons::fromZip(zip_get_error(zip)));
}

void verify(const QString &path, const QList<Entry> &entries)
{
    Reader reader(path);
    // The count is checked first because the loop below only looks up the expected names, so an
    // extra entry would pass it.
    if (reader.names().size() != entries.size())
        fail(path, QStringLiteral("%1 entries instead of %2").arg(reader.names().size()).arg(entries.size()));
    for (const Entry &e : entries) {
        // An exact, case-sensitive lookup, unlike Reader::indexOf.
        const int index = reader.names().indexOf(e.name);
        if (index < 0)
            fail(path, QStringLiteral("no entry %1").arg(e.name));
        std::unique_ptr<QIODevice> source;
        if (e.sourceFile.isEmpty()) {
            auto *buffer = new QBuffer;
            buffer->setData(e.data);
            source.reset(buffer);
        } else {
            source = std::make_unique<QFile>(e.sourceFile);
        }
        if (!source->open(QIODevice::ReadOnly))
            fail(path, QStringLiteral("cannot read %1").arg(e.sourceFile));
        // The source's size is also the read limit, so an entry that inflates beyond it fails in
        // readEntry.
        const qint64 expected = source->size();
        if (reader.size(index) != expected)
            fail(path, QStringLiteral("entry %1 has the wrong size").arg(e.name));
        bool same = true;
        // Each chunk moves the source on by the same count; after a first mismatch the rest is
        // still read through the archive but no longer compared.
        readEntry(reader.m_zip, path, index, expected, [&](const char *data, qint64 n) {
            if (same && source->read(n) != QByteArray::fromRawData(data, int(n)))
                same = false;
        });
        if (!same || !source->atEnd())
            fail(path, QStringLiteral("entry %1 differs from its source").arg(e.name));
    }
}

Reader::Reader(const QString &path)
    : m_path(path)
{
    int code = 0;
    // ZIP_CHECKCONS makes a damaged archive fail here rather than on a later read.
    m_zip = zip_open(encoded(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip)
        fail(path, openErrorText(code));
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // A name libzip cannot give is stored as an empty string, so positions in m_names stay
        // equal to entry indices.
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        m_names << (name ? QString::fromUtf8(name) : QString());
    }
}

Reader::~Reader()
{
    if (m_zip)
        zip_discard(m_zip);
}

int Reader::indexOf(const QString &name) const
{
    // The first of two names that differ only by case wins.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 Reader::size(int index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        fail(m_path, reasons::fromZip(zip_get_error(m_zip)));
    return qint64(st.size);
}

qint64 Reader::storedSize(int index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        fail(m_path, reasons::fromZip(zip_get_error(m_zip)));
    return qint64(st.comp_size);
}

QByteArray Reader::read(int index, qint64 maxSize) const
{
    QByteArray content;
    readEntry(m_zip, m_path, index, maxSize, [&](const char *data, qint64 n) { content.append(data, int(n)); });
    return content;
}

void Reader::scan(int index, const std::function<void(const char *data, qint64 size)> &chunk) const
{
    readEntry(m_zip, m_path, index, size(index), chunk);
}

QByteArray Reader::head(int index, qint64 bytes) const
{
    EntryFile entry(m_zip, m_path, index);
    // The buffer is sized to the request and cut to what came: asking 512 bytes of a 100-byte
    // entry returns 100.
    QByteArray content(bytes, Qt::Uninitialized);
    qint64 got = 0;
    // One zip_fread may return fewer bytes than asked, so the read repeats until the request is
    // met or the entry ends.
    while (got < bytes) {
        const qint64 n = entry.read(content.data() + got, bytes - got);
        if (n == 0)
            break;
        got += n;
    }
    content.truncate(got);
    return content;
}

void Reader::extract(int index, const QString &target) const
{
    QFile out(target);
    // Unbuffered, so each write reaches the file at once and a refused write fails at the call
    // that made it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(target, reasons::fromFile(out));
    // Qt reports a write the disk refused for want of room as a resource
    // error; that is no fault of the archive.
    const auto writeFailed = [&]() {
        if (out.error() == QFileDevice::ResourceError)
            throw DiskFullError(QStringLiteral("%1: %2").arg(target, reasons::fromFile(out)));
        fail(target, reasons::fromFile(out));
    };
    // Whatever throws inside, the archive's read, the size limit or the disk, the partial target
    // is closed and removed before the exception goes on.
    try {
        readEntry(m_zip, m_path, index, size(index), [&](const char *data, qint64 n) {
            if (out.write(data, n) != n)
                writeFailed();
        });
        if (!out.flush())
            writeFailed();
    } catch (...) {
        out.close();
        QFile::remove(target);
        throw;
    }
}

} // namespace ziparchive
