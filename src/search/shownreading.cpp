#include "search/shownreading.h"

#include "platform/basestore.h"
#include "platform/shownvalue.h"

#include <QStringList>
#include <sqlite3.h>

using namespace resultcolumns;

ShownReading::ShownReading(sqlite3 *db, const QString &table, qsizetype length)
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

bool ShownReading::read(qint64 rowid, QVector<QString> &values)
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

void ShownReading::release()
{
    for (sqlite3_blob *&blob : m_blobs) {
        sqlite3_blob_close(blob);
        blob = nullptr;
    }
}

bool ShownReading::readLongStarts(qint64 rowid, QVector<QString> &values, QVector<bool> &isLong)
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
