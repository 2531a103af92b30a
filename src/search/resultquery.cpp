#include "search/resultquery.h"

#include "platform/basestore.h"
#include "platform/errors.h"
#include "search/likematch.h"

#include <QLocale>
#include <QSet>
#include <QSqlDriver>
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

QString columnText(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, i);
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

Statement prepare(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(db)));
    return Statement(raw);
}

} // namespace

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

QString ResultSet::indexText(int row) const
{
    if (m_held)
        return row >= 0 && row < m_heldRows ? heldText(row, 0) : QString();
    return row >= 0 && row < m_keys.size() ? m_keys[row].indexUn : QString();
}

ResultRow ResultSet::row(int row) const
{
    if (m_held) {
        ResultRow r;
        r.values.resize(fields::SlotCount);
        if (row < 0 || row >= m_heldRows)
            return r;
        r.indexUn = heldText(row, 0);
        for (int s = 0; s < fields::SlotCount; ++s)
            r.values[s] = heldText(row, s + 1);
        return r;
    }
    if (row < 0 || row >= m_keys.size())
        return ResultRow();
    const int block = row / BlockSize;
    if (!m_blocks.contains(block))
        readBlock(block);
    return m_blocks.value(block).value(row % BlockSize);
}

void ResultSet::readBlock(int block) const
{
    const int first = block * BlockSize;
    const int last = qMin(int(m_keys.size()), first + BlockSize);
    ResultRows rows(last - first);
    for (int i = first; i < last; ++i) {
        rows[i - first].values.resize(fields::SlotCount);
        rows[i - first].indexUn = m_keys[i].indexUn;
    }
    // A base that is closed or replaced leaves the values empty; nothing
    // here may throw, since the grid asks while it paints.
    if (sqlite3 *db = connectionHandle()) {
        try {
            Statement stmt = prepare(db, QStringLiteral("select * from %1 where rowid = ?1").arg(basestore::quoteIdentifier(m_table)));
            const int columns = sqlite3_column_count(stmt.get());
            QVector<int> slotOfColumn(columns, -1);
            for (int c = 0; c < columns; ++c)
                if (const fields::Slot *s = fields::slotByField(QString::fromUtf8(sqlite3_column_name(stmt.get(), c))))
                    slotOfColumn[c] = s->number - 1;
            for (int i = first; i < last; ++i) {
                sqlite3_reset(stmt.get());
                sqlite3_bind_int64(stmt.get(), 1, m_keys[i].rowid);
                if (sqlite3_step(stmt.get()) != SQLITE_ROW)
                    continue;
                QVector<QString> &values = rows[i - first].values;
                for (int c = 0; c < columns; ++c)
                    if (slotOfColumn[c] >= 0)
                        values[slotOfColumn[c]] = columnText(stmt.get(), c);
            }
        } catch (const DatabaseError &) {
        }
    }
    m_blocks.insert(block, rows);
    m_blockOrder.append(block);
    if (m_blockOrder.size() > CachedBlocks)
        m_blocks.remove(m_blockOrder.takeFirst());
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
        throw DatabaseError(QStringLiteral("Base non ouverte"));
    if (!search::registerLikeFunction(db))
        throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(db)));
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
            throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    QVector<ResultSet::Key> keys;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        keys.append({sqlite3_column_int64(stmt.get(), 0), columnText(stmt.get(), 1)});
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(db)));
    m_set = QSharedPointer<const ResultSet>::create(m_statement.table, std::move(keys));
    m_current = m_set->size() > 0 ? 0 : -1;
    // The first rows are the ones the grid shows at once: they are read now,
    // as the search found them.
    m_set->row(0);
}

namespace {

// What the engine showed of one statement of a free text while it was
// prepared: statements that would end or split the text's transaction, and
// the program's tables it drops or alters.
struct FreeTextWatch {
    bool transactionStatement = false;
    QList<QPair<QString, ResultQuery::TableChange>> changes;
};

bool isProgramTable(const char *name)
{
    if (!name)
        return false;
    const QString table = QString::fromUtf8(name);
    for (int base = 1; base <= 7; ++base)
        if (table.compare(basestore::tableName(base), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int watchFreeText(void *data, int action, const char *arg1, const char *arg2, const char *, const char *)
{
    auto *watch = static_cast<FreeTextWatch *>(data);
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        watch->transactionStatement = true;
        return SQLITE_DENY;
    case SQLITE_DROP_TABLE:
        if (isProgramTable(arg1))
            watch->changes.append({QString::fromUtf8(arg1), ResultQuery::TableChange::Drop});
        break;
    case SQLITE_ALTER_TABLE:
        if (isProgramTable(arg2))
            watch->changes.append({QString::fromUtf8(arg2), ResultQuery::TableChange::Alter});
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// Watches the statements prepared while it lives.
class WatchedPreparing
{
public:
    WatchedPreparing(sqlite3 *db, FreeTextWatch &watch) : m_db(db) { sqlite3_set_authorizer(db, watchFreeText, &watch); }
    ~WatchedPreparing() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    WatchedPreparing(const WatchedPreparing &) = delete;
    WatchedPreparing &operator=(const WatchedPreparing &) = delete;

private:
    sqlite3 *m_db;
};

bool execQuietly(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the statements of a free text one after the other inside the
// transaction the caller opened. Returns false as soon as one fails or is
// refused (run tells why); found then holds the rows of the last statement
// that returned columns.
bool runFreeStatements(sqlite3 *db, const QString &text, const ResultQuery::MayChangeTable &mayChange,
                       ResultQuery::FreeRun &run, QSharedPointer<ResultSet> &found, bool &hasStatement,
                       bool &changedData)
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    FreeTextWatch watch;
    WatchedPreparing watching(db, watch);
    QSet<QString> allowed;
    const QByteArray utf8 = text.toUtf8();
    const char *next = utf8.constData();
    const char *end = next + utf8.size();
    while (next < end) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        watch.changes.clear();
        const int prepared = sqlite3_prepare_v2(db, next, int(end - next), &raw, &tail);
        if (watch.transactionStatement) {
            sqlite3_finalize(raw);
            run.outcome = Outcome::TransactionStatement;
            return false;
        }
        if (prepared != SQLITE_OK) {
            run.outcome = Outcome::EngineError;
            run.error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        next = tail;
        if (!raw) // only blanks or comments left
            continue;
        Statement stmt(raw);
        hasStatement = true;
        for (const auto &change : std::as_const(watch.changes)) {
            const QString key = change.first.toUpper();
            if (allowed.contains(key))
                continue;
            if (!mayChange || !mayChange(change.first, change.second)) {
                run.outcome = Outcome::Declined;
                return false;
            }
            allowed.insert(key);
        }
        if (!sqlite3_stmt_readonly(raw))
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
        auto rows = QSharedPointer<ResultSet>::create();
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            rows->appendHeldRow();
            for (int c = 0; c < columns; ++c) {
                if (cellOfColumn[c] < 0)
                    continue;
                if (sqlite3_column_type(raw, c) == SQLITE_TEXT) {
                    const char *value = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
                    rows->setHeldCell(cellOfColumn[c], value, sqlite3_column_bytes(raw, c));
                } else {
                    const QByteArray value = columnText(raw, c).toUtf8();
                    rows->setHeldCell(cellOfColumn[c], value.constData(), int(value.size()));
                }
            }
        }
        if (rc != SQLITE_DONE) {
            run.outcome = Outcome::EngineError;
            run.error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        if (columns > 0)
            found = rows;
    }
    return true;
}

} // namespace

ResultQuery::FreeRun ResultQuery::runFree(const QString &text, const MayChangeTable &mayChange)
{
    FreeRun run;
    sqlite3 *db = connectionHandle();
    if (!db) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = QStringLiteral("Base non ouverte");
        return run;
    }
    // A savepoint is a transaction of its own when none is open, and nests
    // in one the program has open.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (!execQuietly(db, "SAVEPOINT vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = QString::fromUtf8(sqlite3_errmsg(db));
        return run;
    }
    QSharedPointer<ResultSet> found;
    bool hasStatement = false;
    bool changedData = false;
    bool ok = runFreeStatements(db, text, mayChange, run, found, hasStatement, changedData);
    if (ok && !hasStatement) {
        run.outcome = FreeRun::Outcome::NoStatement;
        ok = false;
    }
    if (ok && !execQuietly(db, "RELEASE vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = QString::fromUtf8(sqlite3_errmsg(db));
        ok = false;
    }
    if (!ok) {
        execQuietly(db, "ROLLBACK TO vitrorama_free_text");
        execQuietly(db, "RELEASE vitrorama_free_text");
        // A commit that failed leaves the transaction open: it goes too.
        if (outermost && !sqlite3_get_autocommit(db))
            execQuietly(db, "ROLLBACK");
        return run;
    }
    run.changedData = changedData;
    m_statement = search::Statement();
    m_statement.lines << text;
    m_set = found ? found : QSharedPointer<ResultSet>::create();
    m_current = m_set->size() > 0 ? 0 : -1;
    return run;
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
