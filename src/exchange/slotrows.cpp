/*
 * Counts a base table's records and walks its 24 user fields with one prepared SQLite statement.
 * The constructor builds a SELECT of every slot column, sorted by Reference and then rowid. next()
 * steps that statement, and row() gives access to the current record's values. A shared_ptr owns
 * the statement and finalizes it. Every engine failure becomes a DatabaseError.
 */
#include "exchange/slotrows.h"

#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace exchange {

qint64 baseRecordCount(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    // Throws when the query fails and also when it yields no row, so the value read below always
    // comes from a result.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(basestore::quoteIdentifier(table))) || !q.next())
        throw DatabaseError::fromEngine(q.lastError());
    return q.value(0).toLongLong();
}

SlotRows::SlotRows(QSqlDatabase db, const QString &table)
    : m_db(basestore::rawHandle(db))
{
    if (!m_db || !db.isOpen())
        throw DatabaseError(QStringLiteral("Base fermée"));
    QStringList columns;
    for (const fields::Slot &s : fields::SlotOrder)
        columns << basestore::quoteIdentifier(QLatin1String(s.field));
    // Rowid breaks ties between equal references, so records with the same Reference come out in
    // the same order on every read.
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, rowid")
                               .arg(columns.join(QStringLiteral(", ")), basestore::quoteIdentifier(table),
                                    basestore::orderTerm(QStringLiteral("Reference")))
                               .toUtf8();
    sqlite3_stmt *statement = nullptr;
    // sqlite3_finalize takes the null statement a failed prepare can leave, and the engine's
    // message is read from m_db before the throw.
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DatabaseError::fromEngine(m_db);
    }
    m_rows.reset(statement, &sqlite3_finalize);
}

bool SlotRows::next()
{
    const int rc = sqlite3_step(m_rows.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DatabaseError::fromEngine(m_db);
}

} // namespace exchange
