/*
 * Builds engine-worded database errors from a failed statement or a connection, and the error
 * box's text with a full stop added.
 */
#include "platform/errors.h"

#include "platform/reasons.h"

#include <QSqlError>

DatabaseError DatabaseError::fromEngine(const QSqlError &error)
{
    return fromEngine(reasons::fromEngine(error));
}

DatabaseError DatabaseError::fromEngine(sqlite3 *db)
{
    return fromEngine(reasons::fromEngine(db));
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
