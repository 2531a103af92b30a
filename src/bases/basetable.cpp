#include "bases/basetable.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>
#include <QSqlQuery>

using basestore::quoteIdentifier;

QString BaseTable::sqlName() const
{
    QString name = tableName;
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

QString BaseTable::filePath() const
{
    return basestore::baseFilePath(databaseName, sqlName());
}

void BaseTable::open()
{
    basestore::Connection &c = basestore::Connection::instance();
    if (c.isOpen() && c.path() == filePath())
        return;
    c.open(filePath());
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(sqlName());
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0) {
        c.close();
        throw DatabaseError(QStringLiteral("Table %1 introuvable dans %2").arg(sqlName(), filePath()));
    }
}

void BaseTable::close()
{
    basestore::Connection::instance().close();
}

bool BaseTable::isOpen() const
{
    return basestore::Connection::instance().isOpen();
}

int BaseTable::recordCount() const
{
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(sqlName()))) || !q.next())
        throw DatabaseError(q.lastError().text());
    return q.value(0).toInt();
}

double BaseTable::maxIndex() const
{
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(QStringLiteral("SELECT max(CAST(IndexUn AS REAL)) FROM %1").arg(quoteIdentifier(sqlName()))) || !q.next())
        throw DatabaseError(q.lastError().text());
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}
