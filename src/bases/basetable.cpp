/*
 * Ties a base's folder and table name to the one shared SQLite connection, and turns engine
 * failures into DatabaseError. open checks three things in turn: that the file reads as a
 * database, that the table exists in any letter case, and that it has every field of the record
 * layout. It closes the connection before any throw. The baseError overloads single out damaged
 * files and files that are not databases, so their message names the file; every other failure
 * goes to DatabaseError::fromEngine.
 */
#include "bases/basetable.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/reasons.h"
#include "bases/fields.h"
#include "platform/language.h"

#include <QDir>

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

using basestore::quoteIdentifier;

QSqlDatabase BaseTable::database() const
{
    return basestore::Connection::instance().database();
}

QString BaseTable::sqlName() const
{
    QString name = m_tableName;
    // For example, "COLLECT3.db" gives "COLLECT3"; the test ignores letter case.
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

QString BaseTable::filePath() const
{
    return basestore::baseFilePath(m_databaseName, sqlName());
}

namespace {

// SQLITE_CORRUPT and SQLITE_NOTADB, with or without their extended codes.
bool damagedFile(int code)
{
    // Extended codes keep the primary code in their low eight bits, so masking catches every
    // variant of the two codes.
    return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB;
}

DatabaseError damagedFileError(const QString &engine)
{
    // This names the connection's own path, so it must run while the connection is still open.
    const QString file = QDir::toNativeSeparators(basestore::Connection::instance().path());
    return DatabaseError(language::tr2(QStringLiteral("Le fichier de base %1 est endommagé ou n'est pas une base de données.\n"
                                                   "Le moteur de base de données dit : %2"),
                                    QStringLiteral("The base file %1 is damaged or is not a database.\n"
                                                   "The database engine says: %2"))
                             .arg(file, engine));
}

} // namespace

DatabaseError baseError(const QSqlError &error)
{
    bool ok = false;
    // A native code that is not a number is treated as an ordinary engine error.
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok || !damagedFile(code))
        return DatabaseError::fromEngine(error);
    // The engine's own text is used when there is one, otherwise Qt's text.
    return damagedFileError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

DatabaseError baseError(sqlite3 *db)
{
    if (!db)
        return DatabaseError(QStringLiteral("Base non ouverte"));
    const int code = sqlite3_extended_errcode(db);
    return damagedFile(code) ? damagedFileError(QString::fromUtf8(sqlite3_errmsg(db))) : DatabaseError::fromEngine(db);
}

DatabaseError baseError(int extendedCode, const QString &engineText)
{
    return damagedFile(extendedCode) ? damagedFileError(engineText)
                                     : DatabaseError::fromEngine(reasons::fromEngine(extendedCode, 0, engineText));
}

QStringList missingFields(const QStringList &columns)
{
    QStringList missing;
    for (const fields::TableField &f : fields::TableOrder)
        if (!columns.contains(QLatin1String(f.name), Qt::CaseInsensitive))
            missing << QLatin1String(f.name);
    return missing;
}

void BaseTable::open()
{
    basestore::Connection &c = basestore::Connection::instance();
    // The same file is already open, so nothing is checked again.
    if (c.isOpen() && c.path() == filePath())
        return;
    c.open(filePath());
    QSqlQuery q(c.database());
    // A file that is not a base fails already here, with the engine's words.
    bool ok = q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    if (ok) {
        q.addBindValue(sqlName());
        ok = q.exec();
    }
    if (!ok) {
        // The error is built before close, because the damaged-file message reads the path of the
        // open connection.
        const DatabaseError error = baseError(q.lastError());
        c.close();
        throw error;
    }
    // No row means the file holds no table of that name, in any letter case.
    if (!q.next()) {
        c.close();
        throw DatabaseError(QStringLiteral("Table %1 introuvable dans %2").arg(sqlName(), filePath()));
    }
    // A table of another layout is refused: its records would be shown,
    // searched and written by fields it does not have.
    QStringList columns;
    // Frees the first statement before the same query object runs the next one.
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(sqlName())))) {
        const DatabaseError error = baseError(q.lastError());
        c.close();
        throw error;
    }
    // Column 1 of each table_info row is the column name.
    while (q.next())
        columns << q.value(1).toString();
    const QStringList missing = missingFields(columns);
    if (!missing.isEmpty()) {
        c.close();
        throw DatabaseError(
            language::tr2(QStringLiteral("La table %1 du fichier %2 n'est pas une base de Vitrorama.\nChamps manquants : %3"),
                       QStringLiteral("The table %1 in the file %2 is not a Vitrorama base.\nMissing fields: %3"))
                .arg(sqlName(), QDir::toNativeSeparators(filePath()), missing.join(QStringLiteral(", "))));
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
        throw baseError(q.lastError());
    return q.value(0).toInt();
}

double BaseTable::maxIndex() const
{
    QSqlQuery q(basestore::Connection::instance().database());
    // CAST AS REAL compares text numbers as numbers: stored values "9" and "10" give 10, not "9".
    if (!q.exec(QStringLiteral("SELECT max(CAST(IndexUn AS REAL)) FROM %1").arg(quoteIdentifier(sqlName()))) || !q.next())
        throw baseError(q.lastError());
    // max over no rows is NULL, which is read here as 0.
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}
