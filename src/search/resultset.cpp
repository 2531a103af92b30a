/*
 * Serves the rows of a ResultSet in two ways. A keyed set holds only row ids and IndexUn keys and
 * reads values from its table by row id, BlockSize rows at a time, caching up to CachedBlocks
 * blocks for whole values and as many for shown values, dropping the oldest read first. A held set
 * keeps all its text as UTF-8 in one buffer, found through one offset-and-length span per cell, 25
 * cells per row. Shown and Tip values are cut to the length shownvalue gives, and rowThrough and
 * shownRowsThrough read through the caller's connection and cache nothing.
 */
#include "search/resultquery.h"

#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"
#include "search/resultcolumns.h"
#include "search/shownreading.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace resultcolumns;

namespace {

// Rows per block: row 600 falls in block 2, at position 600 % 256 = 88.
constexpr int BlockSize = 256;
// At most 64 × 256 = 16384 rows are kept per cache.
constexpr int CachedBlocks = 64;

} // namespace

QString ResultSet::Key::indexUn() const
{
    switch (kind) {
    case Integer:
        return QString::number(integer);
    case Real:
        return realText(real);
    case Text:
        return text;
    // A Null key shows as an empty string.
    case Null:
        break;
    }
    return QString();
}

ResultSet::ResultSet(const QString &table, QVector<Key> keys)
    : m_table(table), m_keys(std::move(keys))
{
}

ResultSet::ResultSet()
    : m_held(true)
{
}

void ResultSet::appendHeldRow()
{
    // A new row gets 25 zero spans, so a cell never set reads back empty.
    m_spans.resize(m_spans.size() + HeldCells, Span{0, 0});
    ++m_heldRows;
}

void ResultSet::setHeldCell(int cell, const char *utf8, int length)
{
    // Ignored: a cell before any row, a cell outside 0 to 24, and empty text; the span's offset is
    // the buffer size before the append.
    if (m_heldRows == 0 || cell < 0 || cell >= HeldCells || length <= 0)
        return;
    m_spans[(m_heldRows - 1) * HeldCells + cell] = Span{quint32(m_text.size()), quint32(length)};
    m_text.append(utf8, length);
}

QString ResultSet::heldText(int row, int cell) const
{
    const Span &s = m_spans[row * HeldCells + cell];
    return QString::fromUtf8(m_text.constData() + s.offset, s.length);
}

QString ResultSet::heldValue(int row, int cell, Values wanted) const
{
    if (wanted == Values::Whole)
        return heldText(row, cell);
    const Span &s = m_spans[row * HeldCells + cell];
    // Shown and Tip decode only the start of the bytes that shownLength allows, not the whole
    // value.
    return shownvalue::ofUtf8(m_text.constData() + s.offset, s.length, shownLength(wanted));
}

qsizetype ResultSet::shownLength(Values wanted)
{
    return wanted == Values::Tip ? shownvalue::TipLength : shownvalue::Length;
}

QString ResultSet::indexText(int row) const
{
    if (m_held)
        return row >= 0 && row < m_heldRows ? heldText(row, 0) : QString();
    return row >= 0 && row < m_keys.size() ? m_keys[row].indexUn() : QString();
}

ResultRow ResultSet::row(int row) const
{
    return rowAs(row, Values::Whole);
}

ResultRow ResultSet::row(int row, sqlite3 *base) const
{
    return rowThrough(row, base, Values::Whole);
}

ResultRow ResultSet::shownRow(int row) const
{
    return rowAs(row, Values::Shown);
}

QString ResultSet::shownValue(int row, int slot) const
{
    // A keyed set goes through shownRow and its block cache; slot 1 is values[0].
    if (!m_held)
        return shownRow(row).values.value(slot - 1);
    // Held slots run from 1 to 24, since cell 0 is IndexUn.
    if (row < 0 || row >= m_heldRows || slot < 1 || slot >= HeldCells)
        return QString();
    return heldValue(row, slot, Values::Shown);
}

ResultRow ResultSet::tipRow(int row) const
{
    if (m_held)
        return rowAs(row, Values::Tip);
    // The row as the grid shows it is at hand: it is read again only when
    // a value of it goes on beyond what the grid shows.
    const ResultRow shown = shownRow(row);
    // A value as long as shownvalue::Length may have been cut, so only then is the row read again
    // at tip length.
    const bool cut = std::any_of(shown.values.cbegin(), shown.values.cend(),
                                 [](const QString &v) { return v.size() >= shownvalue::Length; });
    sqlite3 *base = connectionHandle();
    // With no connection, the shown row is the best at hand and is returned as it is.
    if (!cut || !base)
        return shown;
    return rowThrough(row, base, Values::Tip);
}

ResultRow ResultSet::rowAs(int row, Values wanted) const
{
    if (m_held) {
        ResultRow r;
        r.values.resize(fields::SlotCount);
        if (row < 0 || row >= m_heldRows)
            return r;
        r.indexUn = heldText(row, 0);
        for (int s = 1; s <= fields::SlotCount; ++s)
            r.values[s - 1] = heldValue(row, s, wanted);
        return r;
    }
    if (row < 0 || row >= m_keys.size())
        return ResultRow();
    const int block = row / BlockSize;
    // Whole and shown rows are cached apart; on a miss the whole block is read, and value() gives
    // an empty row beyond its end.
    const Blocks &kept = wanted == Values::Shown ? m_shownBlocks : m_blocks;
    const auto cached = kept.rows.constFind(block);
    if (cached != kept.rows.cend())
        return cached->value(row % BlockSize);
    return readBlock(block, wanted).value(row % BlockSize);
}

ResultRow ResultSet::rowThrough(int row, sqlite3 *base, Values wanted) const
{
    // Held sets and rows out of range fall back to rowAs, which answers them without the base.
    if (m_held || row < 0 || row >= m_keys.size())
        return rowAs(row, wanted);
    ResultRows rows(1);
    rows[0].values.resize(fields::SlotCount);
    rows[0].indexUn = m_keys[row].indexUn();
    // Reads the single row through the given connection; neither block cache is touched.
    readValues(base, row, rows, wanted);
    return rows[0];
}

void ResultSet::readValues(sqlite3 *db, int first, ResultRows &rows, Values wanted) const
{
    // A base that is closed or replaced leaves the values empty; nothing
    // here may throw, since the grid asks while it paints.
    if (!db)
        return;
    try {
        if (wanted != Values::Whole) {
            // Shown and tip values are read through ShownReading, one row id after another.
            ShownReading reading(db, m_table, shownLength(wanted));
            for (int i = first; i < first + rows.size(); ++i)
                reading.read(m_keys[i].rowid, rows[i - first].values);
            return;
        }
        // One statement is prepared and reset for each row; a row id no longer found leaves that
        // row's values empty.
        Statement stmt = prepare(db, QStringLiteral("select * from %1 where rowid = ?1").arg(basestore::quoteIdentifier(m_table)));
        const QVector<SlotColumn> columns = slotColumnsOf(stmt.get());
        for (int i = first; i < first + rows.size(); ++i) {
            sqlite3_reset(stmt.get());
            sqlite3_bind_int64(stmt.get(), 1, m_keys[i].rowid);
            if (sqlite3_step(stmt.get()) != SQLITE_ROW)
                continue;
            QVector<QString> &values = rows[i - first].values;
            for (const SlotColumn &c : columns)
                values[c.value] = columnText(stmt.get(), c.column);
        }
    } catch (const DatabaseError &) {
    }
}

std::function<ResultRow(int)> ResultSet::shownRowsThrough(sqlite3 *base) const
{
    if (m_held)
        return [this](int row) { return shownRow(row); };
    // No connection, or a base that does not answer, leaves the values
    // empty, as row(row, base) does.
    std::shared_ptr<ShownReading> reading;
    // If the reading cannot be set up, reading stays null and every row comes back with IndexUn
    // only.
    try {
        if (base)
            reading = std::make_shared<ShownReading>(base, m_table, shownvalue::Length);
    } catch (const DatabaseError &) {
    }
    // The function holds this, so the ResultSet must outlive it; the shared_ptr keeps the reading
    // alive for as long as the function lives.
    return [this, reading](int row) {
        ResultRow r;
        r.values.resize(fields::SlotCount);
        if (row < 0 || row >= m_keys.size())
            return r;
        r.indexUn = m_keys[row].indexUn();
        if (reading) {
            reading->read(m_keys[row].rowid, r.values);
            // release() follows every read, so nothing is held between two calls.
            reading->release();
        }
        return r;
    };
}

ResultRows ResultSet::readBlock(int block, Values wanted) const
{
    const int first = block * BlockSize;
    // The last block may be short: with 1000 keys, block 3 covers rows 768 to 999, 232 rows.
    const int last = qMin(int(m_keys.size()), first + BlockSize);
    ResultRows rows(last - first);
    for (int i = first; i < last; ++i) {
        rows[i - first].values.resize(fields::SlotCount);
        rows[i - first].indexUn = m_keys[i].indexUn();
    }
    // Shown empty for now, and read once the free text is over: the
    // connection is in use on another thread.
    if (basestore::Connection::instance().isLent())
        return rows;
    readValues(connectionHandle(), first, rows, wanted);
    Blocks &kept = wanted == Values::Shown ? m_shownBlocks : m_blocks;
    kept.rows.insert(block, rows);
    kept.order.append(block);
    // Eviction goes by order of reading: a cache hit does not move a block, so the block read
    // first goes first even if it is still in use.
    if (kept.order.size() > CachedBlocks)
        kept.rows.remove(kept.order.takeFirst());
    return rows;
}
