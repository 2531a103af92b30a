#include "bases/listreader.h"
#include "bases/listkeys.h"
#include "platform/reasons.h"

#include "bases/basetable.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"

#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sys/mman.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace listreader {

namespace {

// A table smaller than this is read in one part: threads would cost more
// than they save.
constexpr qint64 RowsForParts = 20000;
constexpr int MostParts = 4;
constexpr qint64 SampleRows = 256;

struct Close {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Close>;

// Maps in at once the pages of a buffer just reserved. Touched a page at a
// time, fresh memory costs one fault per page, and on a virtual machine
// those faults took more of the reading's processor time than the engine.
void prefault(const void *data, size_t bytes)
{
    const uintptr_t page = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}

// Reserves room for count items and maps in the pages of the first
// `used` of them, those that will surely be written.
template <typename Buffer>
void reserveMapped(Buffer &buffer, size_t count, size_t used)
{
    buffer.reserve(count);
    prefault(buffer.data(), std::min(size_t(buffer.capacity()), used) * sizeof(*buffer.data()));
}

template <typename Buffer>
void reserveMapped(Buffer &buffer, size_t count)
{
    reserveMapped(buffer, count, count);
}

// The text a value shows in the list, UTF-8: numbers written as the
// program writes them, no value as an empty text, a long text or binary
// value only as much of its start as a cell can show.
void appendShownText(QByteArray &text, sqlite3_stmt *stmt, int column)
{
    const auto appendStart = [&text](const char *bytes, int length) {
        text.append(bytes, shownvalue::utf8Bytes(bytes, length));
    };
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        text.append(QByteArray::number(sqlite3_column_int64(stmt, column)));
        break;
    case SQLITE_FLOAT:
        text.append(QString::number(sqlite3_column_double(stmt, column), 'g', QLocale::FloatingPointShortest).toLatin1());
        break;
    case SQLITE_TEXT: {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        appendStart(bytes, sqlite3_column_bytes(stmt, column));
        break;
    }
    default: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        appendStart(bytes, sqlite3_column_bytes(stmt, column));
        break;
    }
    }
}

// IndexUn as a number; a text that is no number counts as 0.
double indexValue(sqlite3_stmt *stmt, int column)
{
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
        return sqlite3_column_double(stmt, column);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)).toDouble();
}

// A row's place in the sort: the first eight bytes of its key that not
// every key shares (big-endian) decide most comparisons without looking
// further. Packed: the entries and the merge's copies of them make the
// peak of a large base's reading.
struct __attribute__((packed)) Entry {
    quint64 prefix;
    quint32 row : 30;
    quint32 part : 2;
};
static_assert(sizeof(Entry) == 12 && MostParts <= 4, "an entry's part takes two bits");
// A part holds fewer rows than that: a base file holds no more than a few
// million.
constexpr qint64 MostRowsInPart = qint64(1) << 30;

// What a part keeps of a row besides its texts: row i's texts are the
// part's texts i * shown and the next ones.
struct RowIds {
    qint64 rowid;
    double indexUn;
};

struct Part {
    TextPart texts;
    std::vector<RowIds> rows;
    std::string keys;
    std::vector<quint32> keyEnds;
    // By row: its key ends with the start of a long value.
    std::vector<bool> cut;
    bool anyCut = false;
    std::vector<Entry> order;
    int errorCode = SQLITE_OK;
    QString error;
};

struct Less {
    const std::vector<Part> *parts;
    quint32 common; // leading bytes every key has alike
    bool operator()(const Entry &a, const Entry &b) const
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const Part &pa = (*parts)[a.part];
        const Part &pb = (*parts)[b.part];
        const quint32 fromA = (a.row ? pa.keyEnds[a.row - 1] : 0) + common;
        const quint32 fromB = (b.row ? pb.keyEnds[b.row - 1] : 0) + common;
        const quint32 lengthA = pa.keyEnds[a.row] - fromA;
        const quint32 lengthB = pb.keyEnds[b.row] - fromB;
        if (const int c = std::memcmp(pa.keys.data() + fromA, pb.keys.data() + fromB, std::min(lengthA, lengthB)))
            return c < 0;
        if (lengthA != lengthB)
            return lengthA < lengthB;
        // Equal keys: the row ids' order. The parts hold rising ranges of
        // row ids, each part its rows in the order of their ids.
        return a.part != b.part ? a.part < b.part : a.row < b.row;
    }
};

// How many leading bytes all keys of all parts share. Keys often start
// alike (the value's type, a maker's name every reference begins with);
// the entries' prefixes then start after those bytes and decide the
// comparisons that would otherwise all go on to the keys themselves.
quint32 commonLeadingBytes(const std::vector<Part> &parts)
{
    const std::string *first = nullptr;
    quint32 common = 0;
    for (const Part &p : parts) {
        if (p.keyEnds.empty())
            continue;
        if (!first) {
            first = &p.keys;
            common = p.keyEnds[0];
        }
        const char *reference = first->data();
        quint32 start = 0;
        for (const quint32 end : p.keyEnds) {
            const quint32 length = std::min(common, end - start);
            const char *key = p.keys.data() + start;
            quint32 alike = 0;
            while (alike < length && key[alike] == reference[alike])
                ++alike;
            common = alike;
            if (common == 0)
                return 0;
            start = end;
        }
    }
    // A key cut short has eight bytes of its own past the common ones: the
    // zeros an entry's prefix is padded with never take its place in a
    // comparison that its whole value must decide.
    for (const Part &p : parts) {
        if (!p.anyCut)
            continue;
        for (size_t row = 0; row < p.keyEnds.size(); ++row) {
            if (!p.cut[row])
                continue;
            const quint32 length = p.keyEnds[row] - (row ? p.keyEnds[row - 1] : 0);
            common = std::min(common, length > 8 ? length - 8 : 0);
        }
    }
    return common;
}

// Sorts a part's rows by their keys.
void sortPart(std::vector<Part> &parts, quint32 index, quint32 common)
{
    Part &part = parts[index];
    try {
        const auto *keys = reinterpret_cast<const unsigned char *>(part.keys.data());
        // Reserved, not resized: zero-filling entries written just after
        // showed in the profile.
        const quint32 rowCount = quint32(part.rows.size());
        reserveMapped(part.order, rowCount);
        for (quint32 i = 0; i < rowCount; ++i) {
            const quint32 start = (i ? part.keyEnds[i - 1] : 0) + common;
            const quint32 length = part.keyEnds[i] - start;
            quint64 prefix = 0;
            for (quint32 b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < length ? keys[start + b] : 0);
            part.order.push_back({prefix, i, index});
        }
        std::sort(part.order.begin(), part.order.end(), Less{&parts, common});
    } catch (const std::bad_alloc &) {
        part.errorCode = SQLITE_NOMEM;
        part.error = QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM));
    }
}

// Reads the rows whose ids lie in [from, to] into a part.
void readPart(sqlite3 *db, const QByteArray &sql, const QVector<SortColumn> &sortColumns, int shown, qint64 from,
              qint64 to, qint64 expected, quint32 index, std::vector<Part> &parts)
{
    Part &part = parts[index];
    try {
        Statement stmt(prepare(db, sql));
        if (!stmt) {
            part.errorCode = sqlite3_extended_errcode(db);
            part.error = reasons::fromEngine(db);
            return;
        }
        sqlite3_bind_int64(stmt.get(), 1, from);
        sqlite3_bind_int64(stmt.get(), 2, to);
        reserveMapped(part.rows, size_t(expected));
        reserveMapped(part.texts.ends, size_t(expected * shown));
        if (!sortColumns.isEmpty())
            reserveMapped(part.keyEnds, size_t(expected));
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            // The keys first: reading a value as text may change what the
            // engine says of its type.
            if (!sortColumns.isEmpty()) {
                bool cut = false;
                for (const SortColumn &c : sortColumns)
                    if ((cut = appendFieldKey(part.keys, stmt.get(), c.column, c.collated, c.descending)))
                        break;
                part.keyEnds.push_back(quint32(part.keys.size()));
                part.cut.push_back(cut);
                part.anyCut = part.anyCut || cut;
            }
            if (qint64(part.rows.size()) >= MostRowsInPart)
                throw std::bad_alloc();
            part.rows.push_back({sqlite3_column_int64(stmt.get(), 0), indexValue(stmt.get(), 1)});
            for (int i = 0; i < shown; ++i) {
                appendShownText(part.texts.text, stmt.get(), 2 + i);
                part.texts.ends.push_back(quint32(part.texts.text.size()));
            }
            // The first rows tell how large the buffers grow: sized once
            // then, they are not copied again and again as they grow.
            // The margin for rows longer than the first is left unmapped
            // until written.
            if (part.rows.size() == SampleRows && expected > SampleRows) {
                const double scale = double(expected) / SampleRows;
                reserveMapped(part.keys, size_t(double(part.keys.size()) * scale * 1.1),
                              size_t(double(part.keys.size()) * scale));
                reserveMapped(part.texts.text, size_t(double(part.texts.text.size()) * scale * 1.1),
                              size_t(double(part.texts.text.size()) * scale));
            }
        }
        // A damaged page met half-way ends the reading with an error, not
        // with a shorter list.
        if (rc != SQLITE_DONE) {
            part.errorCode = sqlite3_extended_errcode(db);
            part.error = reasons::fromEngine(db);
            return;
        }
    } catch (const std::bad_alloc &) {
        part.errorCode = SQLITE_NOMEM;
        part.error = QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM));
    }
}

// Merges the parts' sorted runs, two by two, each pair in a thread of its own.
std::vector<Entry> mergeRuns(std::vector<Part> &parts, quint32 common)
{
    std::vector<std::vector<Entry>> runs;
    for (Part &p : parts)
        runs.push_back(std::move(p.order));
    const Less less{&parts, common};
    while (runs.size() > 1) {
        std::vector<std::vector<Entry>> next((runs.size() + 1) / 2);
        auto merge = [&](size_t i) {
            std::vector<Entry> &out = next[i / 2];
            reserveMapped(out, runs[i].size() + runs[i + 1].size());
            std::merge(runs[i].begin(), runs[i].end(), runs[i + 1].begin(), runs[i + 1].end(), std::back_inserter(out),
                       less);
            std::vector<Entry>().swap(runs[i]);
            std::vector<Entry>().swap(runs[i + 1]);
        };
        std::vector<std::thread> threads;
        for (size_t i = 2; i + 1 < runs.size(); i += 2)
            threads.emplace_back(merge, i);
        merge(0);
        for (std::thread &t : threads)
            t.join();
        if (runs.size() % 2)
            next.back() = std::move(runs.back());
        runs = std::move(next);
    }
    return runs.empty() ? std::vector<Entry>() : std::move(runs.front());
}

std::string_view keyOf(const std::vector<Part> &parts, const Entry &e)
{
    const Part &p = parts[e.part];
    const quint32 from = e.row ? p.keyEnds[e.row - 1] : 0;
    return std::string_view(p.keys.data() + from, p.keyEnds[e.row] - from);
}

// The keys of long values are made of their starts: a row whose key is
// cut so comes before every row whose key its key starts, and those rows
// follow it. Each such run of rows is put in the order of the whole keys.
void orderCutRuns(WholeKeyOrder &keys, std::vector<Entry> &sorted, const std::vector<Part> &parts)
{
    std::vector<qint64> rowids;
    std::vector<Entry> run;
    for (size_t i = 0; i < sorted.size();) {
        const Entry &e = sorted[i];
        size_t j = i + 1;
        if (parts[e.part].cut[e.row]) {
            const std::string_view key = keyOf(parts, e);
            while (j < sorted.size()) {
                const std::string_view next = keyOf(parts, sorted[j]);
                if (next.size() < key.size() || next.compare(0, key.size(), key) != 0)
                    break;
                ++j;
            }
            if (j - i > 1) {
                rowids.clear();
                run.assign(sorted.begin() + qsizetype(i), sorted.begin() + qsizetype(j));
                for (const Entry &r : run)
                    rowids.push_back(parts[r.part].rows[r.row].rowid);
                const std::vector<quint32> order = keys.order(rowids, key.size());
                for (size_t k = 0; k < run.size(); ++k)
                    sorted[i + k] = run[order[k]];
            }
        }
        i = j;
    }
}

qint64 integerOf(sqlite3 *db, const QByteArray &sql)
{
    Statement stmt(prepare(db, sql));
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        throw baseError(db);
    return sqlite3_column_int64(stmt.get(), 0);
}

} // namespace

List read(const QString &table, const QList<int> &shown, const QList<SortField> &order)
{
    sqlite3 *db = basestore::Connection::instance().handle();
    if (!db)
        throw basestore::Connection::instance().isLent() ? basestore::Connection::lentError()
                                                         : DatabaseError(QStringLiteral("Base non ouverte"));
    // The shown fields, then the sort fields that are not shown: those give
    // their keys only.
    QStringList columns{QStringLiteral("rowid"), QStringLiteral("\"IndexUn\"")};
    for (int c : shown)
        columns << basestore::quoteIdentifier(QLatin1String(fields::TableOrder[c].name));
    QVector<SortColumn> sortColumns;
    for (const SortField &k : order) {
        int column = 1;
        if (k.tableIndex != 0) {
            column = int(shown.indexOf(k.tableIndex));
            if (column >= 0) {
                column += 2;
            } else {
                columns << basestore::quoteIdentifier(QLatin1String(fields::TableOrder[k.tableIndex].name));
                column = int(columns.size()) - 1;
            }
        }
        const bool collated = fields::TableOrder[k.tableIndex].kind != fields::Kind::Float;
        sortColumns.push_back({column, collated, k.descending});
    }
    const QString name = basestore::quoteIdentifier(table);
    // The rows of a part come in the order of their ids (the table's own
    // order, no sort by the engine), which breaks the ties of the list's
    // order.
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid")
                               .arg(columns.join(QStringLiteral(", ")), name)
                               .toUtf8();
    const qint64 count = integerOf(db, QStringLiteral("SELECT count(*) FROM %1").arg(name).toUtf8());
    const qint64 first = integerOf(db, QStringLiteral("SELECT ifnull(min(rowid), 0) FROM %1").arg(name).toUtf8());
    const qint64 last = integerOf(db, QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(name).toUtf8());

    // Other connections see only what is written: with a transaction open
    // on the program's own, the table is read there alone.
    const char *file = sqlite3_db_filename(db, "main");
    int partCount = 1;
    if (count >= RowsForParts && sqlite3_get_autocommit(db) && file && *file && last > first)
        partCount = qBound(1, QThread::idealThreadCount(), MostParts);
    const quint64 width = quint64(last) - quint64(first);
    std::vector<Part> parts(static_cast<size_t>(partCount));
    std::vector<Connection> readers;
    std::vector<std::thread> threads;
    const qint64 expected = count / partCount + 1;
    for (int i = partCount - 1; i >= 0; --i) {
        const qint64 from = i == 0 ? std::numeric_limits<qint64>::min() : qint64(quint64(first) + width / quint64(partCount) * quint64(i) + 1);
        const qint64 to = i == partCount - 1 ? std::numeric_limits<qint64>::max()
                                             : qint64(quint64(first) + width / quint64(partCount) * quint64(i + 1));
        if (partCount == 1) {
            readPart(db, sql, sortColumns, int(shown.size()), from, to, expected, 0, parts);
            break;
        }
        sqlite3 *reader = nullptr;
        const int rc = sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        readers.emplace_back(reader);
        if (rc != SQLITE_OK) {
            parts[size_t(i)].errorCode = reader ? sqlite3_extended_errcode(reader) : rc;
            parts[size_t(i)].error = reader ? reasons::fromEngine(reader) : QString::fromUtf8(sqlite3_errstr(rc));
            continue;
        }
        sqlite3_busy_timeout(reader, basestore::BusyWaitMs);
        // A reader passes over each page once: a small page cache does, and
        // the default one's fresh memory cost more than the cache saved.
        sqlite3_exec(reader, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
        // The first part too is read apart from the program's connection:
        // its page cache then stays as small.
        if (i == 0) {
            readPart(reader, sql, sortColumns, int(shown.size()), from, to, expected, 0, parts);
            break;
        }
        threads.emplace_back(readPart, reader, std::cref(sql), std::cref(sortColumns), int(shown.size()), from, to,
                             expected, quint32(i), std::ref(parts));
    }
    for (std::thread &t : threads)
        t.join();
    readers.clear();
    for (const Part &p : parts)
        if (p.errorCode != SQLITE_OK)
            throw baseError(p.errorCode, p.error);

    std::vector<Entry> sorted;
    if (!sortColumns.isEmpty()) {
        const quint32 common = commonLeadingBytes(parts);
        threads.clear();
        for (quint32 i = 1; i < parts.size(); ++i)
            threads.emplace_back(sortPart, std::ref(parts), i, common);
        sortPart(parts, 0, common);
        for (std::thread &t : threads)
            t.join();
        for (const Part &p : parts)
            if (p.errorCode != SQLITE_OK)
                throw baseError(p.errorCode, p.error);
        sorted = mergeRuns(parts, common);
        if (std::any_of(parts.begin(), parts.end(), [](const Part &p) { return p.anyCut; })) {
            WholeKeyOrder keys(db, table, order, sortColumns);
            orderCutRuns(keys, sorted, parts);
        }
    }
    // The keys have done their work: their memory goes before the list's
    // rows take theirs.
    qint64 total = 0;
    for (Part &p : parts) {
        total += p.rows.size();
        std::string().swap(p.keys);
        std::vector<quint32>().swap(p.keyEnds);
    }
    List list;
    reserveMapped(list.rows, size_t(total));
    const quint32 shownCount = quint32(shown.size());
    const auto listRow = [&](quint32 part, quint32 row) {
        const RowIds &ids = parts[part].rows[row];
        return Row{ids.rowid, ids.indexUn, row * shownCount, part};
    };
    if (sortColumns.isEmpty()) {
        for (quint32 p = 0; p < parts.size(); ++p)
            for (quint32 r = 0; r < parts[p].rows.size(); ++r)
                list.rows.push_back(listRow(p, r));
    } else {
        for (const Entry &e : sorted)
            list.rows.push_back(listRow(e.part, e.row));
    }
    std::vector<Entry>().swap(sorted);
    for (Part &p : parts) {
        std::vector<RowIds>().swap(p.rows);
        p.texts.text.squeeze();
        p.texts.ends.squeeze();
        list.parts.push_back(std::move(p.texts));
    }
    return list;
}

} // namespace listreader
