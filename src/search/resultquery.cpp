#include "search/resultquery.h"

#include "platform/basestore.h"
#include "platform/errors.h"

#include <QLocale>
#include <QSqlDriver>
#include <memory>
#include <sqlite3.h>

namespace {

sqlite3 *connectionHandle()
{
    const QVariant h = basestore::Connection::instance().database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("Base non ouverte"));
    sqlite3 *db = *static_cast<sqlite3 *const *>(h.constData());
    if (!db)
        throw DatabaseError(QStringLiteral("Base non ouverte"));
    return db;
}

struct Finalize {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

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

// The rows are read straight from the engine: a result may hold every
// record of a large base, and this keeps reading it well under a second.
void ResultQuery::open()
{
    if (m_active || m_statement.lines.isEmpty())
        return;
    sqlite3 *db = connectionHandle();
    const QByteArray sql = m_statement.text().toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    std::unique_ptr<sqlite3_stmt, Finalize> stmt(raw);
    for (const auto &p : m_statement.params) {
        const int index = sqlite3_bind_parameter_index(raw, p.first.toUtf8().constData());
        if (index <= 0)
            continue;
        int rc;
        if (p.second.typeId() == QMetaType::Int || p.second.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(raw, index, p.second.toLongLong());
        else {
            const QByteArray text = p.second.toString().toUtf8();
            rc = sqlite3_bind_text(raw, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    const int columns = sqlite3_column_count(raw);
    QVector<int> slotOfColumn(columns, -1);
    int indexColumn = -1;
    for (int i = 0; i < columns; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(raw, i));
        if (name.compare(QLatin1String("IndexUn"), Qt::CaseInsensitive) == 0)
            indexColumn = i;
        else if (const fields::Slot *s = fields::slotByField(name))
            slotOfColumn[i] = s->number - 1;
    }
    ResultRows rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        ResultRow r;
        r.values.resize(fields::SlotCount);
        for (int i = 0; i < columns; ++i)
            if (slotOfColumn[i] >= 0)
                r.values[slotOfColumn[i]] = columnText(raw, i);
        if (indexColumn >= 0)
            r.indexUn = columnText(raw, indexColumn);
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    m_rows = std::move(rows);
    m_active = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
}

void ResultQuery::close()
{
    m_rows.clear();
    m_active = false;
    m_current = -1;
}

void ResultQuery::setCurrentRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_current = row;
}
