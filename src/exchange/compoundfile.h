#pragma once
// The streams of a compound file (the container of an .xls): a header, an
// allocation table of sectors, a directory, and small streams kept in
// sectors of 64 bytes within the root's own stream. Each stream, the
// directory and the tables themselves are chains of sectors through the
// tables; a damaged or crafted file can make a chain loop or point past the
// file. Every chain is walked here at most once through each sector and
// only within the file, so reading a file costs at most its own size.

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace compoundfile {

// The little-endian words the file's structures are made of.
inline quint16 u16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

inline quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// Whether file begins as a compound file does.
bool hasSignature(const QByteArray &file);

class CompoundFile
{
public:
    // Reads the header, the allocation tables and the directory of file,
    // which must outlive this object.
    explicit CompoundFile(const QByteArray &file);

    // False when the file is no compound file, or when a chain of its
    // tables or of its directory loops or leaves the file.
    bool holds() const { return m_holds; }

    enum class Stream { Found, Missing, Broken };
    // The first stream named one of names (in any case). Broken when its
    // chain loops, leaves the file or ends before the stream's size.
    Stream stream(const QStringList &names, QByteArray &out) const;

private:
    using Table = std::vector<quint32>;
    // Follows a chain from start through table, copying unit bytes of
    // from at offsetOf(sector) for each sector; size < 0 reads up to the
    // chain's end. limit is the number of sectors there are.
    template <typename OffsetOf>
    static bool follow(const Table &table, quint32 start, qsizetype unit, qsizetype size, qsizetype limit,
                       const QByteArray &from, OffsetOf offsetOf, QByteArray &out);
    bool chain(quint32 start, qsizetype size, QByteArray &out) const;
    bool readTables();

    const QByteArray &m_file;
    int m_shift = 0;
    qsizetype m_sectors = 0;
    Table m_table;
    Table m_smallTable;
    QByteArray m_directory;
    QByteArray m_smallSectors;
    bool m_holds = false;
};

} // namespace compoundfile
