#include "search/resultquery.h"
#include "platform/reasons.h"

#include "bases/basecount.h"
#include "platform/basestore.h"
#include "platform/enginestop.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/shownvalue.h"
#include "search/likematch.h"
#include "search/watchedtext.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int BlockSize = 256;
constexpr int CachedBlocks = 64;

sqlite3 *connectionHandle()
{
    return basestore::Connection::instance().handle();
}

struct Finalize {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

QString realText(double d)
{
    if (d == double(qint64(d)))
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return realText(sqlite3_column_double(stmt, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

// columnText as a control shows it, cut to length (shownvalue::of): of a
// text, only the start that shows is decoded.
QString shownColumnText(sqlite3_stmt *stmt, int i, qsizetype length)
{
    const int type = sqlite3_column_type(stmt, i);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return columnText(stmt, i);
    return shownvalue::ofUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i),
                              length);
}

ResultSet::Key keyOf(sqlite3_stmt *stmt)
{
    ResultSet::Key key;
    key.rowid = sqlite3_column_int64(stmt, 0);
    switch (sqlite3_column_type(stmt, 1)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        key.kind = ResultSet::Key::Integer;
        key.integer = sqlite3_column_int64(stmt, 1);
        break;
    case SQLITE_FLOAT:
        key.kind = ResultSet::Key::Real;
        key.real = sqlite3_column_double(stmt, 1);
        break;
    default:
        key.kind = ResultSet::Key::Text;
        key.text = columnText(stmt, 1);
        break;
    }
    return key;
}

Statement prepare(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    return Statement(raw);
}

// Each column of a table's statement that holds a slot's value: its name,
// the slot's place in a row's values, and whether the engine turns the
// whole numbers it reads there into reals (a column declared REAL, FLOAT or
// DOUBLE, the engine's rules for a declared type).
struct SlotColumn {
    int column;
    QByteArray name;
    int value;
    bool realAffinity;
};

bool hasRealAffinity(const char *declared)
{
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT") || type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT")
        || type.contains("BLOB"))
        return false;
    return type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB");
}

QVector<SlotColumn> slotColumnsOf(sqlite3_stmt *stmt)
{
    QVector<SlotColumn> found;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const char *name = sqlite3_column_name(stmt, c);
        if (const fields::Slot *s = fields::slotByField(QString::fromUtf8(name)))
            found.append({c, QByteArray(name), s->number - 1, hasRealAffinity(sqlite3_column_decltype(stmt, c))});
    }
    return found;
}

// Reads records' values as a grid shows them, of a long text or binary
// value only the start that shows. A statement gives the engine's values
// whole, also to a function that cuts them (substr): each long value of a
// row read cost its whole length, in memory and time, for the words a cell
// shows. Here a statement gives each value's type, which the engine knows
// without its content; the engine's reading of a value by pieces
// (sqlite3_blob) gives a text or binary value's length and, when it is
// long, its start; a second statement gives every other value, leaving the
// long ones out. In a column of real affinity the engine reads the value
// whole even for its type (it makes it a real first): there a reader by
// pieces is tried on every value, which it refuses for a number or none.
// In a base whose texts are not kept as UTF-8 the pieces would be of
// another encoding: every value is then read by the statement, as far as
// it shows.
class ShownReading
{
public:
    ShownReading(sqlite3 *db, const QString &table, qsizetype length)
        : m_db(db), m_table(table.toUtf8()), m_length(length)
    {
        const QString from = QStringLiteral(" from %1 where rowid = ?1").arg(basestore::quoteIdentifier(table));
        m_columns = slotColumnsOf(prepare(db, QStringLiteral("select *") + from).get());
        QStringList types{QStringLiteral("1")};
        QStringList values{QStringLiteral("1")};
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString column = basestore::quoteIdentifier(QString::fromUtf8(m_columns[c].name));
            types << (m_columns[c].realAffinity ? QStringLiteral("null") : QStringLiteral("typeof(%1)").arg(column));
            // Left out unless asked: the engine then does not read it.
            values << QStringLiteral("case when ?%1 then %2 end").arg(c + 2).arg(column);
        }
        m_types = prepare(db, QStringLiteral("select ") + types.join(QLatin1Char(',')) + from);
        m_values = prepare(db, QStringLiteral("select ") + values.join(QLatin1Char(',')) + from);
        m_byPieces = basestore::keepsUtf8(db);
        m_blobs.resize(m_columns.size());
        m_start.resize(shownvalue::utf8Start(m_length));
    }
    ~ShownReading() { release(); }
    ShownReading(const ShownReading &) = delete;
    ShownReading &operator=(const ShownReading &) = delete;

    // The values of the record rowid, in their slots; false when it is no
    // longer there.
    bool read(qint64 rowid, QVector<QString> &values)
    {
        QVector<bool> isLong(m_columns.size(), false);
        if (!readLongStarts(rowid, values, isLong))
            return false;
        sqlite3_stmt *stmt = m_values.get();
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, rowid);
        for (int c = 0; c < m_columns.size(); ++c)
            sqlite3_bind_int(stmt, c + 2, isLong[c] ? 0 : 1);
        const bool found = sqlite3_step(stmt) == SQLITE_ROW;
        if (found)
            for (int c = 0; c < m_columns.size(); ++c)
                if (!isLong[c])
                    values[m_columns[c].value] = shownColumnText(stmt, c + 1, m_length);
        sqlite3_reset(stmt);
        return found;
    }
    // Lets go of the base between two reads: the pieces' readers hold it
    // as a statement does until they are closed.
    void release()
    {
        for (sqlite3_blob *&blob : m_blobs) {
            sqlite3_blob_close(blob);
            blob = nullptr;
        }
    }

private:

    // Shows each long text or binary value of the record from its start,
    // and says which columns those are; false when the record is gone.
    bool readLongStarts(qint64 rowid, QVector<QString> &values, QVector<bool> &isLong)
    {
        sqlite3_stmt *types = m_types.get();
        sqlite3_reset(types);
        sqlite3_bind_int64(types, 1, rowid);
        if (sqlite3_step(types) != SQLITE_ROW) {
            sqlite3_reset(types);
            return false;
        }
        QVector<int> texts;
        if (m_byPieces)
            for (int c = 0; c < m_columns.size(); ++c) {
                const char *type = reinterpret_cast<const char *>(sqlite3_column_text(types, c + 1));
                if (m_columns[c].realAffinity || (type && (qstrcmp(type, "text") == 0 || qstrcmp(type, "blob") == 0)))
                    texts.append(c);
            }
        sqlite3_reset(types);
        for (const int c : texts) {
            sqlite3_blob *&blob = m_blobs[c];
            // A reader that cannot be opened (a number's, none's) leaves the
            // value to the statement.
            const int opened = blob ? sqlite3_blob_reopen(blob, rowid)
                                    : sqlite3_blob_open(m_db, "main", m_table.constData(), m_columns[c].name.constData(),
                                                        rowid, 0, &blob);
            if (opened != SQLITE_OK) {
                sqlite3_blob_close(blob);
                blob = nullptr;
                continue;
            }
            if (sqlite3_blob_bytes(blob) < m_start.size()
                || sqlite3_blob_read(blob, m_start.data(), int(m_start.size()), 0) != SQLITE_OK)
                continue;
            values[m_columns[c].value] = shownvalue::ofUtf8(m_start.constData(), m_start.size(), m_length);
            isLong[c] = true;
        }
        return true;
    }

    sqlite3 *m_db;
    QByteArray m_table;
    qsizetype m_length;
    QVector<SlotColumn> m_columns;
    Statement m_types;
    Statement m_values;
    bool m_byPieces = false;
    QVector<sqlite3_blob *> m_blobs;
    QByteArray m_start;
};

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
    m_spans.resize(m_spans.size() + HeldCells, Span{0, 0});
    ++m_heldRows;
}

void ResultSet::setHeldCell(int cell, const char *utf8, int length)
{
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
    if (!m_held)
        return shownRow(row).values.value(slot - 1);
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
    const bool cut = std::any_of(shown.values.cbegin(), shown.values.cend(),
                                 [](const QString &v) { return v.size() >= shownvalue::Length; });
    sqlite3 *base = connectionHandle();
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
    const Blocks &kept = wanted == Values::Shown ? m_shownBlocks : m_blocks;
    const auto cached = kept.rows.constFind(block);
    if (cached != kept.rows.cend())
        return cached->value(row % BlockSize);
    return readBlock(block, wanted).value(row % BlockSize);
}

ResultRow ResultSet::rowThrough(int row, sqlite3 *base, Values wanted) const
{
    if (m_held || row < 0 || row >= m_keys.size())
        return rowAs(row, wanted);
    ResultRows rows(1);
    rows[0].values.resize(fields::SlotCount);
    rows[0].indexUn = m_keys[row].indexUn();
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
            ShownReading reading(db, m_table, shownLength(wanted));
            for (int i = first; i < first + rows.size(); ++i)
                reading.read(m_keys[i].rowid, rows[i - first].values);
            return;
        }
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
    try {
        if (base)
            reading = std::make_shared<ShownReading>(base, m_table, shownvalue::Length);
    } catch (const DatabaseError &) {
    }
    return [this, reading](int row) {
        ResultRow r;
        r.values.resize(fields::SlotCount);
        if (row < 0 || row >= m_keys.size())
            return r;
        r.indexUn = m_keys[row].indexUn();
        if (reading) {
            reading->read(m_keys[row].rowid, r.values);
            reading->release();
        }
        return r;
    };
}

ResultRows ResultSet::readBlock(int block, Values wanted) const
{
    const int first = block * BlockSize;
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
    if (kept.order.size() > CachedBlocks)
        kept.rows.remove(kept.order.takeFirst());
    return rows;
}

void ResultQuery::setStatement(const search::Statement &statement)
{
    close();
    m_statement = statement;
}

void ResultQuery::clearStatement()
{
    close();
    m_statement = search::Statement();
}

void ResultQuery::open()
{
    if (isActive() || m_statement.lines.isEmpty())
        return;
    sqlite3 *db = connectionHandle();
    if (!db)
        throw basestore::Connection::instance().isLent() ? basestore::Connection::lentError()
                                                         : DatabaseError(QStringLiteral("Base non ouverte"));
    if (!search::registerLikeFunction(db))
        throw DatabaseError::fromEngine(db);
    Statement stmt = prepare(db, m_statement.text());
    for (const auto &p : m_statement.params) {
        const int index = sqlite3_bind_parameter_index(stmt.get(), p.first.toUtf8().constData());
        if (index <= 0)
            continue;
        int rc;
        if (p.second.typeId() == QMetaType::Int || p.second.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(stmt.get(), index, p.second.toLongLong());
        } else {
            const QByteArray text = p.second.toString().toUtf8();
            rc = sqlite3_bind_text(stmt.get(), index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw DatabaseError::fromEngine(db);
    }
    QVector<ResultSet::Key> keys;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        keys.append(keyOf(stmt.get()));
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
    m_set = QSharedPointer<const ResultSet>::create(m_statement.table, std::move(keys));
    m_current = m_set->size() > 0 ? 0 : -1;
    // The first rows are the ones the grid shows at once: they are read now,
    // as the search found them.
    m_set->shownRow(0);
}

namespace {

bool isProgramTable(const char *name)
{
    if (!name)
        return false;
    const QString table = QString::fromUtf8(name);
    for (int base = 1; base <= bases::BaseCount; ++base)
        if (table.compare(basestore::tableName(base), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isMainSchema(const char *database)
{
    return database && qstricmp(database, "main") == 0;
}

bool isSchemaTable(const char *name)
{
    return name && (qstricmp(name, "sqlite_master") == 0 || qstricmp(name, "sqlite_schema") == 0);
}

// The engine's functions that give rows, read as tables.
bool isTableFunction(const char *name)
{
    return name && (qstricmp(name, "json_each") == 0 || qstricmp(name, "json_tree") == 0);
}

// The functions a free text may call: the engine's functions of values
// (texts, numbers, dates, JSON), of groups and of windows, and the
// program's own. Left out are those that reach past the values (the
// full-text tokenizer's, which hands out and replaces the library's
// pointers; the extensions' loader; the library's own settings) and those
// one call of which works for as long as its arguments' lengths multiplied
// together, which no stop could end (GLOB, json_patch): LIKE matches as
// GLOB does, and can be stopped, as can instr, replace and the trims, which
// the program takes over (watchedtext.h).
const char *const FreeTextFunctions[] = {
    // values
    "abs", "changes", "char", "coalesce", "format", "hex", "ifnull", "iif", "instr", "last_insert_rowid", "length",
    "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "printf", "quote", "random",
    "randomblob", "replace", "round", "rtrim", "sign", "soundex", "substr", "substring", "total_changes", "trim",
    "typeof", "unicode", "unlikely", "upper", "zeroblob",
    // dates
    "current_date", "current_time", "current_timestamp", "date", "datetime", "julianday", "strftime", "time",
    "unixepoch",
    // groups and windows
    "avg", "count", "group_concat", "sum", "total", "cume_dist", "dense_rank", "first_value", "lag", "last_value",
    "lead", "nth_value", "ntile", "percent_rank", "rank", "row_number",
    // numbers
    "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh", "degrees", "exp",
    "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians", "sin", "sinh", "sqrt", "tan",
    "tanh", "trunc",
    // JSON
    "json", "json_array", "json_array_length", "json_extract", "json_group_array", "json_group_object",
    "json_insert", "json_object", "json_quote", "json_remove", "json_replace", "json_set", "json_type", "json_valid",
    "->", "->>",
    // the program's
    "vitro_like", "vitro_sortkey"};

bool isFreeTextFunction(const char *name)
{
    if (!name)
        return false;
    for (const char *allowed : FreeTextFunctions)
        if (qstricmp(name, allowed) == 0)
            return true;
    return false;
}

// What a free text may do, told to the engine as each of its statements
// is prepared: read, add, change and remove the rows of the base's table,
// with the functions above and recursive queries. Anything else would
// outlast the text and its transaction, or reach past the base: another
// file attached or made, the schema (a table, an index, a trigger that
// would run on every later edit, the schema table written by hand, which
// leaves a base no start can open), the connection's settings (pragmas),
// an extension loaded, the engine's other tables (its statements, its
// pages, its tokenizers). Such a statement is refused as it is prepared, so
// nothing of the text has run. The text's own transaction statements are
// refused too, and told apart: the text runs whole or not at all inside
// the program's savepoint, which an inner COMMIT or ROLLBACK would end.
struct FreeTextGuard {
    // Every name a table of the text could stand for apart from its own
    // WITH queries: the tables of the base and the engine's modules, the
    // eponymous tables among them. Lower case. (The program makes no
    // temporary table, and the text may make none.)
    QSet<QByteArray> catalogue;
    bool catalogueRead = false;
    bool transactionStatement = false;
    // The first function refused while the statement was prepared.
    QByteArray refusedFunction;

    static bool isReadable(const char *name)
    {
        return isProgramTable(name) || isSchemaTable(name) || isTableFunction(name);
    }
    // A name read without a column (a count of its rows) comes with no
    // schema: it is one of the readable tables, or a WITH query of the text,
    // the only names the engine finds that the catalogue does not hold.
    bool isReadableWithoutColumn(const char *name) const
    {
        if (!name)
            return false;
        if (isReadable(name))
            return true;
        const QByteArray lower = QByteArray(name).toLower();
        return catalogueRead && !lower.startsWith("pragma_") && !lower.startsWith("sqlite_")
               && !catalogue.contains(lower);
    }
};

// Reads the catalogue of the guard, before the text's statements are
// prepared. Unread, it leaves only the readable tables.
void readCatalogue(sqlite3 *db, FreeTextGuard &guard)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "select name from main.sqlite_schema union all select name from pragma_module_list",
                           -1, &raw, nullptr) != SQLITE_OK)
        return;
    Statement stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        guard.catalogue.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))).toLower());
    guard.catalogueRead = rc == SQLITE_DONE;
}

int guardFreeText(void *data, int action, const char *arg1, const char *arg2, const char *arg3, const char *)
{
    auto *guard = static_cast<FreeTextGuard *>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (isFreeTextFunction(arg2))
            return SQLITE_OK;
        if (guard->refusedFunction.isEmpty() && arg2)
            guard->refusedFunction = arg2;
        return SQLITE_DENY;
    case SQLITE_READ:
        // A statement that reads no column of a table or of a WITH query
        // (a count of its rows) is told with no column, and no schema
        // unless the text names one. The schema table is read by the engine
        // itself as it prepares a table function; reading it shows the user
        // nothing but the base's own statements.
        if (arg2 && !*arg2)
            return guard->isReadableWithoutColumn(arg1) ? SQLITE_OK : SQLITE_DENY;
        return isMainSchema(arg3) && FreeTextGuard::isReadable(arg1) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return isMainSchema(arg3) && isProgramTable(arg1) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_UPDATE:
        // Preparing a table function asks for the schema table's columns
        // too, without writing them. A statement that would write them is
        // refused by the engine itself, the schema being writable only
        // through a pragma, which is refused here.
        return isMainSchema(arg3) && (isProgramTable(arg1) || isSchemaTable(arg1)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        guard->transactionStatement = true;
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// Guards the statements prepared while it lives.
class GuardedPreparing
{
public:
    GuardedPreparing(sqlite3 *db, FreeTextGuard &guard) : m_db(db) { sqlite3_set_authorizer(db, guardFreeText, &guard); }
    ~GuardedPreparing() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    GuardedPreparing(const GuardedPreparing &) = delete;
    GuardedPreparing &operator=(const GuardedPreparing &) = delete;

private:
    sqlite3 *m_db;
};

// While it lives, no value longer than the text a result may keep can be
// made on the connection: a value the result could not hold anyway would
// only take the machine's memory (a blob of a gigabyte asked for in one
// call).
class FreeValueLength
{
public:
    explicit FreeValueLength(sqlite3 *db)
        : m_db(db), m_before(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(ResultQuery::FreeTextLimit)))
    {
    }
    ~FreeValueLength() { sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_before); }
    FreeValueLength(const FreeValueLength &) = delete;
    FreeValueLength &operator=(const FreeValueLength &) = delete;

private:
    sqlite3 *m_db;
    int m_before;
};

// While it lives, the engine as a whole holds no more than FreeEngineMemory
// beyond what it held when it was made: one row of the text is made in one
// step of the engine, its values side by side, and a bound on each value
// alone would let a row of many take the machine's memory. The engine's
// bound is the process's, so it counts what the other connections take
// meanwhile too; while a text runs, the session runs nothing else. The
// bounds that were there before come back after.
class EngineMemoryBound
{
public:
    EngineMemoryBound()
        : m_hardBefore(sqlite3_hard_heap_limit64(-1)), m_softBefore(sqlite3_soft_heap_limit64(-1))
    {
        const sqlite3_int64 bound = sqlite3_memory_used() + ResultQuery::FreeEngineMemory;
        sqlite3_hard_heap_limit64(m_hardBefore > 0 ? qMin(m_hardBefore, bound) : bound);
    }
    ~EngineMemoryBound()
    {
        sqlite3_hard_heap_limit64(m_hardBefore);
        sqlite3_soft_heap_limit64(m_softBefore);
    }
    EngineMemoryBound(const EngineMemoryBound &) = delete;
    EngineMemoryBound &operator=(const EngineMemoryBound &) = delete;

private:
    sqlite3_int64 m_hardBefore;
    sqlite3_int64 m_softBefore;
};

// Why a statement of the text failed: the engine's words, or the bound on
// its memory that it reached.
QString failureOf(sqlite3 *db)
{
    if (sqlite3_errcode(db) == SQLITE_NOMEM)
        return language::tr2(QStringLiteral("le texte demande plus de %1 Mo de mémoire"),
                             QStringLiteral("the text needs more than %1 MB of memory"))
            .arg(ResultQuery::FreeEngineMemory >> 20);
    return reasons::fromEngine(db);
}

// Why a statement was refused for a function the free text may not call,
// in the interface's language (the engine says it in English). GLOB, the
// one a user is likely to write, is answered with what to write instead.
QString refusedFunctionReason(const QByteArray &function)
{
    const QString name = QString::fromUtf8(function);
    QString reason = language::tr2(QStringLiteral("Le texte SQL ne peut pas appeler la fonction %1."),
                                   QStringLiteral("The SQL text may not call the function %1."))
                         .arg(name);
    if (function.compare("glob", Qt::CaseInsensitive) == 0)
        reason += QLatin1Char(' ')
                  + language::tr2(QStringLiteral("LIKE fait la même recherche : % y tient la place de *, et _ celle de ?."),
                                  QStringLiteral("LIKE does the same search: % stands for *, and _ for ?."));
    return reason;
}

bool execQuietly(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Asks the caller's progress of a free text a few times a second: between
// the rows, from inside a statement that works a long time without giving
// one (a recursion without end behind a count), and from inside one call
// of the program's functions that works through a long value (a LIKE over
// megabytes). While it lives the grids read no rows from the base.
class FreeTextPace
{
public:
    // interrupted says true once the window's thread asked the stop
    // (LentConnection::interrupt).
    FreeTextPace(sqlite3 *db, const ResultQuery::FreeProgress &progress, const std::atomic<bool> &interrupted)
        : m_db(db), m_progress(progress), m_interrupted(interrupted)
    {
        m_clock.start();
        if (m_progress) {
            sqlite3_progress_handler(m_db, StepsBetweenChecks, &FreeTextPace::onProgress, this);
            m_watch = std::make_unique<enginestop::Watch>(m_db, [this] { return ask(); });
        }
    }
    ~FreeTextPace()
    {
        m_watch.reset();
        if (m_progress)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    FreeTextPace(const FreeTextPace &) = delete;
    FreeTextPace &operator=(const FreeTextPace &) = delete;

    // True once the caller asked to stop.
    bool ask(qint64 rowsRead)
    {
        m_rows = rowsRead;
        return ask();
    }
    // Asked before each statement and after the last: a text of statements
    // each shorter than the engine's steps between two looks would
    // otherwise never ask. The engine forgets an interrupt that came after
    // the last look of a statement once the next one starts, so the
    // request is read here.
    bool askBetweenStatements()
    {
        if (!m_stopped && m_interrupted.load(std::memory_order_relaxed))
            m_stopped = true;
        return ask(0);
    }
    // Whether a statement that failed with code was stopped: an interrupt
    // comes from a stop asked on the window's thread, which the progress
    // then says at once.
    bool stoppedBy(int code)
    {
        if (!m_stopped && code == SQLITE_INTERRUPT)
            m_stopped = m_interrupted.load(std::memory_order_relaxed) || (m_progress && m_progress(m_rows));
        return m_stopped;
    }

private:
    // Engine steps between two looks at the clock, and the time between
    // two questions: often enough for the window to answer at once.
    static constexpr int StepsBetweenChecks = 10000;
    static constexpr qint64 AskEveryMs = 50;

    bool ask()
    {
        if (!m_stopped && m_progress && m_clock.elapsed() - m_asked >= AskEveryMs) {
            m_stopped = m_progress(m_rows);
            m_asked = m_clock.elapsed();
        }
        return m_stopped;
    }
    // Non-zero interrupts the statement running.
    static int onProgress(void *pace) { return static_cast<FreeTextPace *>(pace)->ask() ? 1 : 0; }

    sqlite3 *m_db;
    const ResultQuery::FreeProgress &m_progress;
    const std::atomic<bool> &m_interrupted;
    std::unique_ptr<enginestop::Watch> m_watch;
    QElapsedTimer m_clock;
    qint64 m_asked = 0;
    qint64 m_rows = 0;
    bool m_stopped = false;
};

using Cut = ResultQuery::FreeRun::Cut;

// The texts of the row a statement stands on, as the result keeps them.
struct RowTexts {
    explicit RowTexts(int columns) : converted(columns), text(columns, nullptr), length(columns, 0) {}
    QVector<QByteArray> converted; // the texts of the values that are not texts
    QVector<const char *> text;
    QVector<int> length;
};

// Keeps the row the statement stands on, unless it would take the rows
// kept beyond one of the bounds: that bound is then returned.
Cut holdRow(sqlite3_stmt *stmt, const QVector<int> &cellOfColumn, RowTexts &texts, ResultSet &rows)
{
    if (rows.size() >= ResultQuery::FreeRowLimit)
        return Cut::Rows;
    const int columns = int(cellOfColumn.size());
    qint64 bytes = 0;
    for (int c = 0; c < columns; ++c) {
        if (cellOfColumn[c] < 0)
            continue;
        // A blob is kept as the bytes of a text, as it is shown: written
        // out through a text of its own it would take three times its
        // length beside the engine's bound.
        const int type = sqlite3_column_type(stmt, c);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            texts.text[c] = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            texts.length[c] = sqlite3_column_bytes(stmt, c);
        } else {
            texts.converted[c] = columnText(stmt, c).toUtf8();
            texts.text[c] = texts.converted[c].constData();
            texts.length[c] = int(texts.converted[c].size());
        }
        bytes += texts.length[c];
    }
    if (rows.heldTextBytes() + bytes > ResultQuery::FreeTextLimit)
        return Cut::Text;
    rows.appendHeldRow();
    for (int c = 0; c < columns; ++c)
        if (cellOfColumn[c] >= 0)
            rows.setHeldCell(cellOfColumn[c], texts.text[c], texts.length[c]);
    return Cut::None;
}

// Runs the statements of a free text one after the other inside the
// transaction the caller opened. Returns false as soon as one fails, is
// refused or is stopped (run tells why); found then holds the rows of the
// last statement that returned columns, and run.cut where they were cut.
bool runFreeStatements(sqlite3 *db, const QString &text, FreeTextPace &pace, ResultQuery::FreeRun &run,
                       QSharedPointer<ResultSet> &found, bool &hasStatement, bool &changedData)
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    FreeTextGuard guard;
    readCatalogue(db, guard);
    GuardedPreparing guarding(db, guard);
    const QByteArray utf8 = text.toUtf8();
    const char *next = utf8.constData();
    const char *end = next + utf8.size();
    for (;;) {
        if (pace.askBetweenStatements()) {
            run.outcome = Outcome::Stopped;
            return false;
        }
        if (next >= end)
            break;
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        // The length counts the terminator the array keeps after the text:
        // given a length whose last byte is not a NUL, the engine copies
        // the whole rest of the text before each statement, and a script
        // of many statements would take the square of its length.
        const int prepared = sqlite3_prepare_v2(db, next, int(end - next) + 1, &raw, &tail);
        if (guard.transactionStatement) {
            sqlite3_finalize(raw);
            run.outcome = Outcome::TransactionStatement;
            return false;
        }
        if (prepared != SQLITE_OK) {
            run.outcome = pace.stoppedBy(prepared) ? Outcome::Stopped : Outcome::EngineError;
            run.error = guard.refusedFunction.isEmpty() ? failureOf(db) : refusedFunctionReason(guard.refusedFunction);
            return false;
        }
        // The engine reads up to a NUL character and no further: the text
        // would stand there for good.
        if (!raw && (!tail || tail <= next)) {
            run.outcome = Outcome::NulCharacter;
            return false;
        }
        next = tail;
        if (!raw) // only blanks or comments left
            continue;
        Statement stmt(raw);
        hasStatement = true;
        const bool query = sqlite3_stmt_readonly(raw) != 0;
        if (!query)
            changedData = true;
        // The cell of each column: 0 for IndexUn, the slot for a field.
        const int columns = sqlite3_column_count(raw);
        QVector<int> cellOfColumn(columns, -1);
        for (int c = 0; c < columns; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(raw, c));
            if (name.compare(QLatin1String("IndexUn"), Qt::CaseInsensitive) == 0)
                cellOfColumn[c] = 0;
            else if (const fields::Slot *s = fields::slotByField(name))
                cellOfColumn[c] = s->number;
        }
        RowTexts texts(columns);
        auto rows = QSharedPointer<ResultSet>::create();
        Cut cut = Cut::None;
        qint64 read = 0;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            ++read;
            if (cut == Cut::None)
                cut = holdRow(raw, cellOfColumn, texts, *rows);
            // A query is read no further; a change runs to its end.
            if (cut != Cut::None && query) {
                rc = SQLITE_DONE;
                break;
            }
            if (pace.ask(read)) {
                run.outcome = Outcome::Stopped;
                return false;
            }
        }
        if (rc != SQLITE_DONE) {
            run.outcome = pace.stoppedBy(rc) ? Outcome::Stopped : Outcome::EngineError;
            run.error = failureOf(db);
            return false;
        }
        if (columns > 0) {
            found = rows;
            run.cut = cut;
        }
    }
    return true;
}

} // namespace

ResultQuery::FreeResult ResultQuery::executeFree(const LentConnection &connection, const QString &text,
                                                 const FreeProgress &progress)
{
    FreeResult result;
    FreeRun &run = result.run;
    sqlite3 *db = connection.handle();
    if (!db) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = QStringLiteral("Base non ouverte");
        return result;
    }
    // A NUL character, from a paste or a loaded file, ends the text for the
    // engine: nothing of it runs.
    if (text.contains(QChar(0))) {
        run.outcome = FreeRun::Outcome::NulCharacter;
        return result;
    }
    // The engine's LIKE, instr, replace and trims, taken over by ones a
    // stop can end.
    if (!search::registerLikeFunction(db) || !search::registerWatchedTextFunctions(db)) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        return result;
    }
    // A savepoint is a transaction of its own when none is open, and nests
    // in one the program has open.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (!execQuietly(db, "SAVEPOINT vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        return result;
    }
    QSharedPointer<ResultSet> found;
    bool hasStatement = false;
    bool changedData = false;
    bool ok;
    {
        FreeValueLength bounded(db);
        EngineMemoryBound memory;
        FreeTextPace pace(db, progress, connection.m_interrupted);
        {
            const std::lock_guard<std::mutex> lock(connection.m_statementsMutex);
            connection.m_statementsRunning = true;
        }
        ok = runFreeStatements(db, text, pace, run, found, hasStatement, changedData);
        const std::lock_guard<std::mutex> lock(connection.m_statementsMutex);
        connection.m_statementsRunning = false;
    }
    if (ok && !hasStatement) {
        run.outcome = FreeRun::Outcome::NoStatement;
        ok = false;
    }
    if (ok && !execQuietly(db, "RELEASE vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        ok = false;
    }
    if (!ok) {
        run.cut = FreeRun::Cut::None;
        // A stopped change may have taken its transaction with it already.
        execQuietly(db, "ROLLBACK TO vitrorama_free_text");
        execQuietly(db, "RELEASE vitrorama_free_text");
        // A commit that failed leaves the transaction open: it goes too.
        if (outermost && !sqlite3_get_autocommit(db))
            execQuietly(db, "ROLLBACK");
        return result;
    }
    run.changedData = changedData;
    result.rows = found;
    return result;
}

void ResultQuery::takeFree(const QString &text, const FreeResult &result)
{
    if (result.run.outcome != FreeRun::Outcome::Done)
        return;
    m_statement = search::Statement();
    m_statement.lines << text;
    m_set = result.rows ? result.rows : QSharedPointer<ResultSet>::create();
    m_current = m_set->size() > 0 ? 0 : -1;
}

ResultQuery::FreeRun ResultQuery::runFree(const QString &text, const FreeProgress &progress)
{
    const LentConnection connection;
    const FreeResult result = executeFree(connection, text, progress);
    takeFree(text, result);
    return result.run;
}

void ResultQuery::LentConnection::interrupt() const
{
    m_interrupted.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(m_statementsMutex);
    if (m_statementsRunning)
        sqlite3_interrupt(m_loan.handle());
}


void ResultQuery::close()
{
    m_set.reset();
    m_current = -1;
}

void ResultQuery::setCurrentRow(int row)
{
    if (row >= 0 && row < recordCount())
        m_current = row;
}
