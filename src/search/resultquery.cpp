#include "search/resultquery.h"

#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>
#include <QSqlQuery>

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
    if (m_active)
        return;
    if (m_statement.lines.isEmpty())
        return;
    QSqlQuery q(basestore::Connection::instance().database());
    q.setForwardOnly(true);
    if (!q.prepare(m_statement.text()))
        throw DatabaseError(q.lastError().text());
    for (const auto &p : m_statement.params)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
    m_rows = readResultRows(q);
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
