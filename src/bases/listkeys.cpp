#include "bases/listkeys.h"

#include "bases/basetable.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/collation.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace listreader {

sqlite3_stmt *prepare(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return raw;
}

namespace {

// Appends bytes in their order, a shorter value first: 0 and 1 take two
// bytes so that the zero byte can end the value.
void appendInByteOrder(std::string &key, const char *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == 0 || c == 1) {
            key.push_back('\x01');
            key.push_back(char(c + 1));
        } else {
            key.push_back(c);
        }
    }
}

} // namespace

bool appendFieldKey(std::string &key, sqlite3_stmt *stmt, int column, bool collated, bool descending, int keyed)
{
    bool cut = false;
    const size_t start = key.size();
    const int type = sqlite3_column_type(stmt, column);
    switch (type) {
    case SQLITE_NULL:
        key.push_back('\x01');
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        key.push_back('\x02');
        double d = sqlite3_column_double(stmt, column);
        if (d == 0)
            d = 0; // -0 and 0 are one number
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
        for (int shift = 56; shift >= 0; shift -= 8)
            key.push_back(char(bits >> shift));
        break;
    }
    default: {
        const bool text = type == SQLITE_TEXT;
        key.push_back(text ? '\x03' : '\x04');
        const char *bytes = text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))
                                 : static_cast<const char *>(sqlite3_column_blob(stmt, column));
        const int whole = sqlite3_column_bytes(stmt, column);
        cut = whole > keyed;
        const int length = !cut ? whole : text ? collation::keyStartBytes(bytes, whole, keyed) : keyed;
        if (text && collated) {
            if (cut)
                collation::appendSortKeyStart(key, bytes, length);
            else
                collation::appendSortKey(key, bytes, length);
            break;
        }
        appendInByteOrder(key, bytes, size_t(length));
        if (!cut)
            key.push_back('\0');
        break;
    }
    }
    if (descending)
        for (size_t i = start; i < key.size(); ++i)
            key[i] = char(~key[i]);
    return cut;
}

namespace {

// So many rows of a run keep a blob handle of their own, which knows where
// the pages of its value lie: past them, a piece read again goes through
// the pages before it.
constexpr int MostOwnHandles = 128;

// A stretch of every row of a run is held at once: the rows share this
// much, each of them between the two bounds.
constexpr size_t StretchBytes = size_t(4) << 20;
constexpr size_t LongestStretch = size_t(64) << 10;
constexpr size_t ShortestStretch = 256;

struct CloseBlob {
    int *open = nullptr; // the handles kept open, this one among them
    void operator()(sqlite3_blob *blob) const
    {
        sqlite3_blob_close(blob);
        if (open)
            --*open;
    }
};
using Blob = std::unique_ptr<sqlite3_blob, CloseBlob>;

// A text or binary value of a sort field, read a piece at a time.
struct LongValue {
    qint64 rowid = 0;
    int field = 0; // among the sort fields
    bool text = false;
    // Its stored bytes (a text's units in a base kept as UTF-16), and
    // those read so far.
    qint64 size = 0;
    qint64 at = 0;
    // The engine gave no blob handle on it: it is read through a
    // statement, whole for each piece.
    bool whole = false;
    Blob own;
};

} // namespace

// Reads the sort fields of a table's rows for their whole keys.
class KeyReader
{
public:
    KeyReader(sqlite3 *db, const QString &table, const QList<SortField> &order, const QVector<SortColumn> &columns)
        : m_db(db), m_table(table.toUtf8()), m_columns(columns)
    {
        QStringList terms;
        for (const SortField &k : order) {
            const QLatin1String name(fields::TableOrder[k.tableIndex].name);
            m_names << QByteArray(name.data(), name.size());
            const QString quoted = basestore::quoteIdentifier(name);
            terms << QStringLiteral("typeof(%1), CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 END").arg(quoted);
        }
        // The types alone tell the engine to leave a long value unread.
        m_fields.reset(prepare(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                       .arg(terms.join(QStringLiteral(", ")), basestore::quoteIdentifier(table))
                                       .toUtf8()));
        if (!m_fields)
            throw baseError(db);
        m_values.resize(size_t(order.size()));
        m_probes.resize(size_t(order.size()));
        m_probeRows.resize(size_t(order.size()));
        m_encoding = textEncoding();
        if (m_encoding != SQLITE_UTF8) {
            m_convert.reset(prepare(db, "SELECT ?1"));
            if (!m_convert)
                throw baseError(db);
        }
        // The engine's blob handle reads another column than the one named
        // in a table with generated columns.
        Statement generated(prepare(db, "SELECT 1 FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3)"));
        if (generated) {
            sqlite3_bind_text(generated.get(), 1, m_table.constData(), int(m_table.size()), SQLITE_STATIC);
            m_blobs = sqlite3_step(generated.get()) == SQLITE_DONE;
        }
    }
    ~KeyReader()
    {
        for (sqlite3_blob *probe : m_probes)
            sqlite3_blob_close(probe);
    }
    KeyReader(const KeyReader &) = delete;
    KeyReader &operator=(const KeyReader &) = delete;

    int fieldCount() const { return int(m_columns.size()); }
    const SortColumn &column(int field) const { return m_columns[field]; }

    // The type of a row's value of a sort field; for any but a text or a
    // binary value, its key is appended too.
    int field(qint64 rowid, int field, std::string &key)
    {
        sqlite3_stmt *stmt = m_fields.get();
        if (m_fieldsRow != rowid) {
            m_fieldsRow = std::nullopt;
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, rowid);
            if (const int rc = sqlite3_step(stmt); rc != SQLITE_ROW)
                throw rowLost(rc);
            m_fieldsRow = rowid;
        }
        const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2 * field));
        if (qstrcmp(type, "text") == 0)
            return SQLITE_TEXT;
        if (qstrcmp(type, "blob") == 0)
            return SQLITE_BLOB;
        appendFieldKey(key, stmt, 2 * field + 1, m_columns[field].collated, m_columns[field].descending);
        return sqlite3_column_type(stmt, 2 * field + 1);
    }

    LongValue open(qint64 rowid, int field, bool text)
    {
        LongValue v;
        v.rowid = rowid;
        v.field = field;
        v.text = text;
        if (sqlite3_blob *probe = probeAt(field, rowid)) {
            v.size = sqlite3_blob_bytes(probe);
            // The engine leaves out a last byte that makes no unit.
            if (text && m_encoding != SQLITE_UTF8)
                v.size &= ~qint64(1);
            return v;
        }
        v.whole = true;
        withValue(v, [&v](const char *, qint64 size) { v.size = size; });
        return v;
    }

    // Appends the next piece of a value, of about `most` bytes: a text's
    // as UTF-8, up to where its characters read as they do in the whole
    // text. False at its end.
    bool read(LongValue &v, std::string &piece, size_t most)
    {
        const qint64 left = v.size - v.at;
        if (left <= 0)
            return false;
        const qint64 want = qint64(std::max<size_t>(most, 16));
        if (v.text && m_encoding != SQLITE_UTF8 && !v.whole)
            return readUnits(v, piece, std::min(left, want & ~qint64(1)));
        if (!v.text || left <= want) {
            const qint64 n = std::min(left, want);
            readStored(v, n, appendRoom(piece, n));
            v.at += n;
            return true;
        }
        m_raw.resize(size_t(want) + 1);
        readStored(v, want + 1, m_raw.data());
        const int cut = collation::keyStartBytes(m_raw.data(), int(want) + 1, int(want));
        piece.append(m_raw.data(), size_t(cut));
        v.at += cut;
        return true;
    }

    // A piece read, lent to one row at a time.
    std::string &piece() { return m_piece; }

private:
    int textEncoding() const
    {
        Statement stmt(prepare(m_db, "PRAGMA encoding"));
        if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
            throw baseError(m_db);
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0));
        return qstrcmp(name, "UTF-16le") == 0 ? SQLITE_UTF16LE : qstrcmp(name, "UTF-16be") == 0 ? SQLITE_UTF16BE : SQLITE_UTF8;
    }

    // The rows read a moment ago are all still there: the list is read
    // under the base's lock or by the connection that changes it.
    DatabaseError rowLost(int rc) const
    {
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return baseError(SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)));
        return baseError(m_db);
    }

    static char *appendRoom(std::string &piece, qint64 n)
    {
        const size_t at = piece.size();
        piece.resize(at + size_t(n));
        return piece.data() + at;
    }

    // The handle of the field shared by the values read a piece or two at
    // a time, moved to the row; null when the engine gives none.
    sqlite3_blob *probeAt(int field, qint64 rowid)
    {
        if (!m_blobs)
            return nullptr;
        sqlite3_blob *&probe = m_probes[size_t(field)];
        if (probe && m_probeRows[size_t(field)] == rowid)
            return probe;
        const int rc = probe ? sqlite3_blob_reopen(probe, rowid)
                             : sqlite3_blob_open(m_db, "main", m_table.constData(), m_names[field].constData(), rowid, 0, &probe);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(probe);
            probe = nullptr;
            return nullptr;
        }
        m_probeRows[size_t(field)] = rowid;
        return probe;
    }

    sqlite3_blob *handleOf(LongValue &v)
    {
        if (v.own)
            return v.own.get();
        // A value read on past its first piece is long: it keeps a handle
        // of its own while there are some left.
        if (v.at > 0 && m_open < MostOwnHandles) {
            sqlite3_blob *own = nullptr;
            if (sqlite3_blob_open(m_db, "main", m_table.constData(), m_names[v.field].constData(), v.rowid, 0, &own)
                == SQLITE_OK) {
                ++m_open;
                v.own = Blob(own, CloseBlob{&m_open});
                return own;
            }
            sqlite3_blob_close(own);
        }
        sqlite3_blob *probe = probeAt(v.field, v.rowid);
        if (!probe)
            throw baseError(m_db);
        return probe;
    }

    // Calls use with the whole value, read through a statement.
    template <typename Use>
    void withValue(const LongValue &v, Use &&use)
    {
        Statement &stmt = m_values[size_t(v.field)];
        if (!stmt) {
            stmt.reset(prepare(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                         .arg(basestore::quoteIdentifier(QLatin1String(m_names[v.field])),
                                              basestore::quoteIdentifier(QString::fromUtf8(m_table)))
                                         .toUtf8()));
            if (!stmt)
                throw baseError(m_db);
        }
        sqlite3_reset(stmt.get());
        sqlite3_bind_int64(stmt.get(), 1, v.rowid);
        if (const int rc = sqlite3_step(stmt.get()); rc != SQLITE_ROW)
            throw rowLost(rc);
        const auto *bytes = v.text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0))
                                   : static_cast<const char *>(sqlite3_column_blob(stmt.get(), 0));
        const qint64 size = sqlite3_column_bytes(stmt.get(), 0);
        use(bytes, size);
        sqlite3_reset(stmt.get());
    }

    // Reads n stored bytes of a value from where it was left.
    void readStored(LongValue &v, qint64 n, char *into)
    {
        if (!v.whole) {
            if (sqlite3_blob_read(handleOf(v), into, int(n), int(v.at)) != SQLITE_OK)
                throw baseError(m_db);
            return;
        }
        withValue(v, [&](const char *bytes, qint64 size) {
            if (v.at + n > size)
                throw rowLost(SQLITE_ROW);
            std::memcpy(into, bytes + v.at, size_t(n));
        });
    }

    unsigned unitAt(const char *units, qint64 i) const
    {
        const auto *u = reinterpret_cast<const unsigned char *>(units) + 2 * i;
        return m_encoding == SQLITE_UTF16LE ? u[0] | u[1] << 8 : u[0] << 8 | u[1];
    }

    // How many of a piece's units the engine reads as whole characters
    // there: it reads a unit of the surrogates' range with the unit after
    // it, whatever that is, so a last one that would take a unit past the
    // piece is left for the next piece.
    qint64 wholeUnits(const char *units, qint64 count) const
    {
        qint64 i = 0;
        while (i < count) {
            const unsigned u = unitAt(units, i);
            if (u < 0xD800 || u >= 0xE000)
                ++i;
            else if (i + 1 == count)
                return i;
            else
                i += 2;
        }
        return count;
    }

    // Appends the units written in m_raw from its third byte on, count
    // bytes, as the engine gives them in UTF-8.
    void appendUnits(qint64 count, std::string &utf8)
    {
        // A plain letter goes first: the engine takes a text's first two
        // bytes for a byte order mark when they read as one.
        m_raw[0] = m_encoding == SQLITE_UTF16LE ? 'A' : '\0';
        m_raw[1] = m_encoding == SQLITE_UTF16LE ? '\0' : 'A';
        sqlite3_stmt *convert = m_convert.get();
        sqlite3_bind_text64(convert, 1, m_raw.data(), sqlite3_uint64(count) + 2, SQLITE_STATIC, quint8(m_encoding));
        const int rc = sqlite3_step(convert);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(convert, 0));
        const int bytes = sqlite3_column_bytes(convert, 0);
        if (rc != SQLITE_ROW || !text || bytes < 1) {
            const DatabaseError error = baseError(m_db);
            sqlite3_reset(convert);
            throw error;
        }
        utf8.append(text + 1, size_t(bytes) - 1);
        sqlite3_reset(convert);
        sqlite3_clear_bindings(convert);
    }

    // A text of a base kept as UTF-16: n bytes of units, or fewer where a
    // character runs past them, as the engine gives them in UTF-8.
    bool readUnits(LongValue &v, std::string &piece, qint64 n)
    {
        m_raw.resize(size_t(n) + 2);
        readStored(v, n, m_raw.data() + 2);
        if (n < v.size - v.at)
            n = 2 * wholeUnits(m_raw.data() + 2, n / 2);
        appendUnits(n, piece);
        v.at += n;
        return true;
    }

    sqlite3 *m_db;
    QByteArray m_table;
    QVector<SortColumn> m_columns;
    QList<QByteArray> m_names;
    Statement m_fields;
    std::optional<qint64> m_fieldsRow;
    std::vector<Statement> m_values;
    Statement m_convert;
    int m_encoding = SQLITE_UTF8;
    bool m_blobs = false;
    std::vector<sqlite3_blob *> m_probes;
    std::vector<qint64> m_probeRows;
    int m_open = 0;
    std::string m_raw;
    std::string m_piece;
};

namespace {

// The whole key of a row, made a stretch at a time, as appendFieldKey
// makes it of whole values: a number or no value at once, a text or a
// binary value a piece at a time. A text of a collated field gives its
// plain letters, then its accents, read again from the first piece that
// has any letter past ASCII.
class KeyStream
{
public:
    explicit KeyStream(qint64 rowid) : m_rowid(rowid) {}
    qint64 rowid() const { return m_rowid; }

    // Makes the key on to `length` bytes past those dropped, or to its end.
    void fill(KeyReader &reader, size_t length)
    {
        while (!m_ended && m_key.size() < length)
            step(reader, length - m_key.size());
    }
    // The next `length` bytes of the key, fewer where it ends.
    std::string_view next(size_t length) const { return std::string_view(m_key).substr(0, length); }
    void drop(size_t length) { m_key.erase(0, std::min(length, m_key.size())); }
    // Drops `length` bytes, made `stretch` bytes at a time.
    void skip(KeyReader &reader, size_t length, size_t stretch)
    {
        while (length > 0) {
            fill(reader, std::min(length, stretch));
            const size_t made = std::min(length, m_key.size());
            if (made == 0)
                break;
            drop(made);
            length -= made;
        }
    }
    // The row has its place: what it holds goes.
    void release()
    {
        m_value.reset();
        std::string().swap(m_key);
        m_ended = true;
    }

private:
    enum class Phase { Field, Letters, Accents, Bytes };
    static constexpr quint64 None = std::numeric_limits<quint64>::max();

    void nextField()
    {
        m_value.reset();
        ++m_field;
        m_phase = Phase::Field;
    }

    // Makes some of the key: about `room` bytes, at most twice that.
    void step(KeyReader &reader, size_t room)
    {
        if (m_field == reader.fieldCount()) {
            m_ended = true;
            return;
        }
        const SortColumn &column = reader.column(m_field);
        const size_t from = m_key.size();
        std::string &piece = reader.piece();
        piece.clear();
        switch (m_phase) {
        case Phase::Field: {
            const int type = reader.field(m_rowid, m_field, m_key);
            if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
                ++m_field;
                return;
            }
            m_key.push_back(type == SQLITE_TEXT ? '\x03' : '\x04');
            m_value = reader.open(m_rowid, m_field, type == SQLITE_TEXT);
            m_phase = type == SQLITE_TEXT && column.collated ? Phase::Letters : Phase::Bytes;
            m_letters = 0;
            m_firstHigh = None;
            m_accentEnd = 0;
            break;
        }
        case Phase::Letters: {
            const qint64 at = m_value->at;
            if (!reader.read(*m_value, piece, room)) {
                m_key.push_back('\0');
                if (m_accentEnd == 0) {
                    m_key.push_back('\0');
                    nextField();
                    break;
                }
                // The accents: none on the plain ASCII before the first
                // piece past it (a one each), then those of the letters
                // read again from that piece.
                m_phase = Phase::Accents;
                m_ones = m_firstHigh;
                m_accentAt = m_firstHigh;
                m_value->at = m_firstHighAt;
                break;
            }
            if (!collation::appendSortKeyStart(m_key, piece.data(), int(piece.size()))) {
                if (m_firstHigh == None) {
                    m_firstHigh = m_letters;
                    m_firstHighAt = at;
                }
                if (const int end = collation::accentedEnd(piece.data(), int(piece.size())))
                    m_accentEnd = m_letters + quint64(end);
            }
            m_letters += piece.size();
            break;
        }
        case Phase::Accents: {
            if (m_ones > 0) {
                const quint64 ones = std::min<quint64>(m_ones, room);
                m_key.append(size_t(ones), '\x01');
                m_ones -= ones;
                break;
            }
            const quint64 left = m_accentEnd - m_accentAt;
            if (left == 0 || !reader.read(*m_value, piece, size_t(std::min<quint64>(left, room)))) {
                m_key.push_back('\0');
                nextField();
                break;
            }
            collation::appendAccents(m_key, piece.data(), int(std::min<quint64>(left, piece.size())));
            m_accentAt += std::min<quint64>(left, piece.size());
            break;
        }
        case Phase::Bytes:
            if (!reader.read(*m_value, piece, room)) {
                m_key.push_back('\0');
                nextField();
                break;
            }
            appendInByteOrder(m_key, piece.data(), piece.size());
            break;
        }
        if (column.descending)
            for (size_t i = from; i < m_key.size(); ++i)
                m_key[i] = char(~m_key[i]);
    }

    qint64 m_rowid;
    int m_field = 0;
    Phase m_phase = Phase::Field;
    bool m_ended = false;
    std::optional<LongValue> m_value;
    // In UTF-8 bytes of the text: those read for its letters, where the
    // first piece with a letter past ASCII starts (and where that piece
    // lies in the value), where the last accented letter ends, and the
    // accents made.
    quint64 m_letters = 0;
    quint64 m_firstHigh = None;
    qint64 m_firstHighAt = 0;
    quint64 m_accentEnd = 0;
    quint64 m_accentAt = 0;
    quint64 m_ones = 0; // accents of plain letters still to come
    std::string m_key;  // made and not yet dropped
};

} // namespace

WholeKeyOrder::WholeKeyOrder(sqlite3 *db, const QString &table, const QList<SortField> &order,
                             const QVector<SortColumn> &columns)
    : m_reader(std::make_unique<KeyReader>(db, table, order, columns))
{
}

WholeKeyOrder::~WholeKeyOrder() = default;

// The rows' keys are made a stretch at a time, as many bytes for each: the
// rows are sorted by that stretch, and the rows alike in it go on to the
// next one, until each row has its place, its key ended or no other row is
// left beside it.
std::vector<quint32> WholeKeyOrder::order(const std::vector<qint64> &rowids, size_t alike)
{
    KeyReader &reader = *m_reader;
    const size_t count = rowids.size();
    const auto stretchFor = [](size_t rows) { return std::clamp(StretchBytes / rows, ShortestStretch, LongestStretch); };
    std::vector<KeyStream> keys;
    keys.reserve(count);
    for (const qint64 rowid : rowids) {
        keys.emplace_back(rowid);
        keys.back().skip(reader, alike, stretchFor(count));
    }
    std::vector<quint32> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::pair<size_t, size_t>> groups{{0, count}};
    while (!groups.empty()) {
        const auto [from, to] = groups.back();
        groups.pop_back();
        const size_t length = stretchFor(to - from);
        for (size_t i = from; i < to; ++i)
            keys[order[i]].fill(reader, length);
        const auto next = [&keys, length](quint32 k) { return keys[k].next(length); };
        const auto begin = order.begin() + qsizetype(from);
        const auto end = order.begin() + qsizetype(to);
        const std::string_view head = next(*begin);
        if (head.size() == length && std::all_of(begin + 1, end, [&](quint32 k) { return next(k) == head; })) {
            for (auto k = begin; k != end; ++k)
                keys[*k].drop(length);
            groups.push_back({from, to});
            continue;
        }
        std::sort(begin, end, [&](quint32 a, quint32 b) {
            const int c = next(a).compare(next(b));
            return c != 0 ? c < 0 : keys[a].rowid() < keys[b].rowid();
        });
        for (size_t i = from; i < to;) {
            const std::string_view stretch = next(order[i]);
            size_t j = i + 1;
            while (j < to && next(order[j]) == stretch)
                ++j;
            if (j - i > 1 && stretch.size() == length) {
                for (size_t k = i; k < j; ++k)
                    keys[order[k]].drop(length);
                groups.push_back({i, j});
            } else {
                for (size_t k = i; k < j; ++k)
                    keys[order[k]].release();
            }
            i = j;
        }
    }
    return order;
}

} // namespace listreader
