/*
 * Runs the stored statement on the base's connection, binding its named values, and keeps only
 * each found row's row id and IndexUn in a shared ResultSet that reads the values later.
 * setStatement and clearStatement close first, so an open result always belongs to the current
 * statement. open returns at once when already active or when the statement has no lines.
 */
#include "search/resultquery.h"

#include "platform/basestore.h"
#include "platform/errors.h"
#include "search/likematch.h"
#include "search/resultcolumns.h"

#include <sqlite3.h>

using namespace resultcolumns;

namespace {

// Column 0 is the row id; column 1 keeps the engine's own type: NULL leaves kind Null, integers
// and floats stay numbers, and anything else, blobs included, becomes text.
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

} // namespace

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
    // With no handle, the error says whether a free text holds the connection on loan or no base
    // is open.
    if (!db)
        throw basestore::Connection::instance().isLent() ? basestore::Connection::lentError()
                                                         : DatabaseError(QStringLiteral("Base non ouverte"));
    if (!search::registerLikeFunction(db))
        throw DatabaseError::fromEngine(db);
    Statement stmt = prepare(db, m_statement.text());
    for (const auto &p : m_statement.params) {
        // A name the statement does not use gives index 0 and is skipped, so extra bound values do
        // no harm.
        const int index = sqlite3_bind_parameter_index(stmt.get(), p.first.toUtf8().constData());
        if (index <= 0)
            continue;
        int rc;
        // Int and LongLong go in as 64-bit integers, every other type as the UTF-8 of toString;
        // SQLITE_TRANSIENT makes the engine copy the bytes, since text dies at the end of this
        // iteration.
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
    // Anything but SQLITE_DONE after the last row throws before m_set is assigned, so the dataset
    // stays closed.
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
    m_set = QSharedPointer<const ResultSet>::create(m_statement.table, std::move(keys));
    // Row 0 is current when anything was found, -1 when the result is empty.
    m_current = m_set->size() > 0 ? 0 : -1;
    // The first rows are the ones the grid shows at once: they are read now,
    // as the search found them.
    m_set->shownRow(0);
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
