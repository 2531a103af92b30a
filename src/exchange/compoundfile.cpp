#include "exchange/compoundfile.h"

namespace compoundfile {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastSector = 0xFFFFFFFA; // ids from here on are marks, not sectors
constexpr qsizetype HeaderBytes = 512;
constexpr int HeaderTableSectors = 109;     // allocation-table sectors listed in the header
constexpr qsizetype SmallSectorBytes = 64;
constexpr qsizetype DirectoryEntryBytes = 128;

std::vector<quint32> words(const QByteArray &bytes)
{
    std::vector<quint32> out(std::size_t(bytes.size() / 4));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = u32(bytes.constData() + 4 * i);
    return out;
}

} // namespace

bool hasSignature(const QByteArray &file)
{
    return file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

template <typename OffsetOf>
bool CompoundFile::follow(const Table &table, quint32 start, qsizetype unit, qsizetype size, qsizetype limit,
                          const QByteArray &from, OffsetOf offsetOf, QByteArray &out)
{
    out.clear();
    // A sector met a second time is a loop: the chain is refused there,
    // before it is copied again.
    std::vector<bool> seen(std::size_t(qMax<qsizetype>(limit, 0)));
    quint32 n = start;
    while (size < 0 ? n != EndOfChain : out.size() < size) {
        if (qsizetype(n) >= limit || n >= table.size() || seen[n])
            return false;
        seen[n] = true;
        const qsizetype at = offsetOf(n);
        const qsizetype here = qMin(unit, from.size() - at);
        if (at < 0 || here <= 0)
            return false;
        out.append(from.constData() + at, here);
        n = table[n];
        // A file cut within its last sector holds that sector's start: it
        // ends the chain.
        if (here < unit && (size < 0 ? n != EndOfChain : out.size() < size))
            return false;
    }
    if (size >= 0)
        out.truncate(size);
    return true;
}

CompoundFile::CompoundFile(const QByteArray &file)
    : m_file(file)
{
    m_holds = readTables();
    if (!m_holds) {
        m_table.clear();
        m_smallTable.clear();
        m_directory.clear();
        m_smallSectors.clear();
    }
}

bool CompoundFile::chain(quint32 start, qsizetype size, QByteArray &out) const
{
    const int shift = m_shift;
    return follow(m_table, start, qsizetype(1) << shift, size, m_sectors, m_file,
                  [shift](quint32 n) { return (qsizetype(n) + 1) << shift; }, out);
}

bool CompoundFile::readTables()
{
    if (m_file.size() < HeaderBytes || !hasSignature(m_file))
        return false;
    const char *head = m_file.constData();
    m_shift = u16(head + 0x1E);
    if ((m_shift != 9 && m_shift != 12) || u16(head + 0x20) != 6)
        return false;
    const qsizetype sectorSize = qsizetype(1) << m_shift;
    // The header fills the first sector; a last sector cut short counts,
    // as not every writer fills it.
    m_sectors = qMax<qsizetype>((m_file.size() + sectorSize - 1) / sectorSize - 1, 0);
    const auto sectorAt = [&](quint32 n) { return (qsizetype(n) + 1) << m_shift; };
    // The tables' own sectors must be whole.
    const auto whole = [&](quint32 n) { return qsizetype(n) < m_sectors && sectorAt(n) + sectorSize <= m_file.size(); };

    // The sectors of the allocation table: 109 in the header, the others
    // listed in a chain of sectors of their own, each ending with the next.
    std::vector<quint32> tableSectors;
    for (int i = 0; i < HeaderTableSectors; ++i) {
        const quint32 id = u32(head + 0x4C + 4 * i);
        if (id < LastSector)
            tableSectors.push_back(id);
    }
    std::vector<bool> seen(static_cast<std::size_t>(m_sectors));
    for (quint32 more = u32(head + 0x44); more < LastSector;) {
        if (!whole(more) || seen[more])
            return false;
        seen[more] = true;
        const char *at = head + sectorAt(more);
        for (qsizetype i = 0; i + 4 < sectorSize; i += 4) {
            const quint32 id = u32(at + i);
            if (id < LastSector)
                tableSectors.push_back(id);
        }
        more = u32(at + sectorSize - 4);
    }
    if (qsizetype(tableSectors.size()) > m_sectors)
        return false;
    QByteArray tableBytes;
    tableBytes.reserve(qsizetype(tableSectors.size()) * sectorSize);
    for (quint32 id : tableSectors) {
        if (!whole(id))
            return false;
        tableBytes.append(head + sectorAt(id), sectorSize);
    }
    m_table = words(tableBytes);

    if (!chain(u32(head + 0x30), -1, m_directory) || m_directory.size() < DirectoryEntryBytes)
        return false;
    // The small streams: their table, a chain of sectors, and the root's
    // stream that holds them.
    QByteArray smallTable;
    const quint32 smallTableStart = u32(head + 0x3C);
    if (smallTableStart < LastSector && !chain(smallTableStart, -1, smallTable))
        return false;
    m_smallTable = words(smallTable);
    const char *root = m_directory.constData();
    const quint32 rootStart = u32(root + 0x74);
    const qsizetype rootSize = u32(root + 0x78);
    if (rootSize > m_file.size())
        return false;
    return rootStart >= LastSector || chain(rootStart, rootSize, m_smallSectors);
}

CompoundFile::Stream CompoundFile::stream(const QStringList &names, QByteArray &out) const
{
    out.clear();
    if (!m_holds)
        return Stream::Broken;
    const char *head = m_file.constData();
    for (qsizetype at = 0; at + DirectoryEntryBytes <= m_directory.size(); at += DirectoryEntryBytes) {
        const char *entry = m_directory.constData() + at;
        const int nameBytes = u16(entry + 0x40);
        if (entry[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        QString name;
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(u16(entry + i));
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = u32(entry + 0x74);
        const qsizetype size = u32(entry + 0x78);
        if (size > m_file.size())
            return Stream::Broken;
        if (size >= qsizetype(u32(head + 0x38)))
            return chain(start, size, out) ? Stream::Found : Stream::Broken;
        const qsizetype smallSectors = (m_smallSectors.size() + SmallSectorBytes - 1) / SmallSectorBytes;
        const bool read = follow(m_smallTable, start, SmallSectorBytes, size, smallSectors,
                                 m_smallSectors, [](quint32 n) { return qsizetype(n) * SmallSectorBytes; }, out);
        return read ? Stream::Found : Stream::Broken;
    }
    return Stream::Missing;
}

} // namespace compoundfile
