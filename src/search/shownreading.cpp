/*
 * Implements the bounded reading of one record at a time. The constructor prepares the whole-row
 * statement and notes every column and the real-affinity ones. read() steps that statement under
 * the length bound. Only a row the engine refuses goes to readAroundLongValues, which builds its
 * two statements once and then alternates readLongStarts and stepShortValues. Readers by pieces
 * stay open in m_blobs between rows and are reopened on the next rowid until release() closes
 * them.
 */
#include "search/shownreading.h"

#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"

#include <QStringList>
#include <sqlite3.h>

using namespace resultcolumns;

namespace {

// The statement, or none when the engine cannot prepare it: a reading
// throws nothing once made, since a grid reads while it paints.
Statement prepareOrNone(sqlite3 *db, const QString &sql)
{
    try {
        return prepare(db, sql);
    } catch (const DatabaseError &) {
        return Statement();
    }
}

} // namespace

ShownReading::ShownReading(sqlite3 *db, const QString &table, qsizetype length)
    : m_db(db),
      m_table(table.toUtf8()),
      m_from(QStringLiteral(" from %1 where rowid = ?1").arg(basestore::quoteIdentifier(table))),
      m_length(length)
{
    // prepare() is not wrapped here, so a DatabaseError reaches whoever makes the reading; later
    // statements go through prepareOrNone instead.
    m_row = prepare(db, QStringLiteral("select *") + m_from);
    m_columns = slotColumnsOf(m_row.get());
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].realAffinity)
            m_realColumns.append(c);
    m_byPieces = basestore::keepsUtf8(db);
    m_blobs.resize(m_columns.size());
    // The buffer that receives a long value's first bytes, sized for m_length shown characters.
    m_start.resize(shownvalue::utf8Start(m_length));
}

int ShownReading::wholeBytes() const
{
    // A base not kept as UTF-8 gets -1, so no bound is set and no row is ever refused.
    return m_byPieces ? int(shownvalue::utf8Enough(m_length)) : -1;
}

bool ShownReading::read(qint64 rowid, QVector<QString> &values)
{
    sqlite3_stmt *row = m_row.get();
    // Reset before binding, since the previous read may have left the statement stepped.
    sqlite3_reset(row);
    sqlite3_bind_int64(row, 1, rowid);
    int step;
    {
        // The bound is held only for the step; the values are turned into text after it is lifted.
        const LengthBound bound(m_db, wholeBytes());
        step = sqlite3_step(row);
    }
    // On SQLITE_DONE the record is gone: values stay untouched and false is returned.
    if (step == SQLITE_ROW)
        for (const SlotColumn &c : m_columns)
            values[c.value] = shownColumnText(row, c.column, m_length);
    // Reset at once so the statement does not hold the base between reads.
    sqlite3_reset(row);
    if (step == SQLITE_TOOBIG)
        return readAroundLongValues(rowid, values);
    return step == SQLITE_ROW;
}

void ShownReading::release()
{
    for (sqlite3_blob *&blob : m_blobs) {
        sqlite3_blob_close(blob);
        blob = nullptr;
    }
}

bool ShownReading::readAroundLongValues(qint64 rowid, QVector<QString> &values)
{
    // m_types doubles as the mark that both statements were built; clearing it on failure makes
    // the next long row try again.
    if (!m_types) {
        // The leading constant shifts column c to result c + 1 and its flag to parameter ?c+2,
        // leaving ?1 for the rowid.
        QStringList types{QStringLiteral("1")};
        QStringList shortValues{QStringLiteral("1")};
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString column = basestore::quoteIdentifier(QString::fromUtf8(m_columns[c].name));
            // Real-affinity columns get null here, so they never join texts in the first pass.
            types << (m_columns[c].realAffinity ? QStringLiteral("null") : QStringLiteral("typeof(%1)").arg(column));
            // Left out unless asked: the engine then does not read it.
            shortValues << QStringLiteral("case when ?%1 then %2 end").arg(c + 2).arg(column);
        }
        m_types = prepareOrNone(m_db, QStringLiteral("select ") + types.join(QLatin1Char(',')) + m_from);
        m_values = prepareOrNone(m_db, QStringLiteral("select ") + shortValues.join(QLatin1Char(',')) + m_from);
        if (!m_types || !m_values) {
            m_types.reset();
            return false;
        }
    }
    // The types are asked without the bound: the engine tells them without
    // reading a value that goes on over pages of its own, but it copies one
    // that lies whole on the record's page, which the bound would refuse.
    sqlite3_stmt *types = m_types.get();
    sqlite3_reset(types);
    sqlite3_bind_int64(types, 1, rowid);
    if (sqlite3_step(types) != SQLITE_ROW) {
        sqlite3_reset(types);
        return false;
    }
    QVector<int> texts;
    for (int c = 0; c < m_columns.size(); ++c) {
        const char *type = reinterpret_cast<const char *>(sqlite3_column_text(types, c + 1));
        // Only text and binary values can be long; null, integer and real ones are left to the
        // statement.
        if (type && (qstrcmp(type, "text") == 0 || qstrcmp(type, "blob") == 0))
            texts.append(c);
    }
    sqlite3_reset(types);
    QVector<bool> isLong(m_columns.size(), false);
    readLongStarts(rowid, texts, values, isLong);
    int step = stepShortValues(rowid, isLong);
    // Still too long: a column of real affinity holds a long text or binary
    // value.
    if (step == SQLITE_TOOBIG) {
        // Only now are readers tried on the real-affinity columns; a number there is refused by
        // the reader and stays with the statement.
        readLongStarts(rowid, m_realColumns, values, isLong);
        step = stepShortValues(rowid, isLong);
    }
    sqlite3_stmt *stmt = m_values.get();
    // Long values already hold their starts from readLongStarts; only the others are taken from
    // the statement.
    if (step == SQLITE_ROW)
        for (int c = 0; c < m_columns.size(); ++c)
            if (!isLong[c])
                values[m_columns[c].value] = shownColumnText(stmt, c + 1, m_length);
    sqlite3_reset(stmt);
    return step == SQLITE_ROW;
}

void ShownReading::readLongStarts(qint64 rowid, const QVector<int> &columns, QVector<QString> &values,
                                  QVector<bool> &isLong)
{
    for (const int c : columns) {
        sqlite3_blob *&blob = m_blobs[c];
        // An open reader is moved to the new row rather than opened again.
        const int opened = blob ? sqlite3_blob_reopen(blob, rowid)
                                : sqlite3_blob_open(m_db, "main", m_table.constData(), m_columns[c].name.constData(),
                                                    rowid, 0, &blob);
        if (opened != SQLITE_OK) {
            // A failed open or reopen leaves no usable reader; closing it (a no-op on null) lets
            // the next row open a fresh one.
            sqlite3_blob_close(blob);
            blob = nullptr;
            continue;
        }
        // A value shorter than the start buffer, or a read that fails, is not marked long and is
        // left to the statement.
        if (sqlite3_blob_bytes(blob) < m_start.size()
            || sqlite3_blob_read(blob, m_start.data(), int(m_start.size()), 0) != SQLITE_OK)
            continue;
        values[m_columns[c].value] = shownvalue::ofUtf8(m_start.constData(), m_start.size(), m_length);
        isLong[c] = true;
    }
}

int ShownReading::stepShortValues(qint64 rowid, const QVector<bool> &isLong)
{
    sqlite3_stmt *stmt = m_values.get();
    sqlite3_reset(stmt);
    sqlite3_bind_int64(stmt, 1, rowid);
    for (int c = 0; c < m_columns.size(); ++c)
        sqlite3_bind_int(stmt, c + 2, isLong[c] ? 0 : 1);
    // The bound is held until this function returns, so it covers the step only.
    const LengthBound bound(m_db, wholeBytes());
    return sqlite3_step(stmt);
}
