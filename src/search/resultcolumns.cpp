/*
 * Wraps the engine's C interface for the result code. Statements are owned by a unique_ptr whose
 * deleter finalizes them, and a scoped length limit restores the previous bound when it ends.
 * Column values are turned into text: columnText writes each storage class, and shownColumnText
 * decodes only the part of a text or blob that shows. slotColumnsOf maps a statement's columns to
 * slot places and notes which ones have real affinity.
 */
#include "search/resultcolumns.h"

#include "bases/fields.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"

#include <QLocale>
#include <sqlite3.h>

namespace resultcolumns {

void Finalize::operator()(sqlite3_stmt *s) const
{
    sqlite3_finalize(s);
}

// sqlite3_limit returns the previous limit, which is kept so the destructor can restore it; with
// -1 it only reads the limit and changes nothing.
LengthBound::LengthBound(sqlite3 *db, int bytes) : m_db(db), m_before(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, bytes)) {}

LengthBound::~LengthBound()
{
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_before);
}

Statement prepare(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    return Statement(raw);
}

QString realText(double d)
{
    // A real with no fraction, such as 3.0, is written as "3". Any other real gets the shortest
    // form that reads back to the same double, for example 0.1 gives "0.1".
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
    default: {
        // The text before its size: in a base kept in UTF-16 the engine
        // makes the UTF-8 when the text is asked for, and the size asked
        // before it is that of the value as stored.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    }
}

QString shownColumnText(sqlite3_stmt *stmt, int i, qsizetype length)
{
    const int type = sqlite3_column_type(stmt, i);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return columnText(stmt, i);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return shownvalue::ofUtf8(text, sqlite3_column_bytes(stmt, i), length);
}

namespace {

bool hasRealAffinity(const char *declared)
{
    const QByteArray type = QByteArray(declared).toUpper();
    // The checks follow the engine's affinity order: INT is tested first, so "FLOATING INT" has
    // integer affinity, not real. A null declared type, as for an expression column, reads as
    // empty and gives false.
    if (type.contains("INT") || type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT")
        || type.contains("BLOB"))
        return false;
    return type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB");
}

} // namespace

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

} // namespace resultcolumns
