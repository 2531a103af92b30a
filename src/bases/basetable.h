#pragma once
// The open base's table: which file it is, whether it is open, its count.

#include "platform/errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;
struct sqlite3;

class BaseTable
{
public:
    // The folder of the base files.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &folder) { m_databaseName = folder; }
    // "COLLECT<n>" (an import may add ".db").
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }

    // Opens the base file of tableName in databaseName; throws DatabaseError
    // when it is missing or unreadable. Never creates a file.
    void open();
    void close();
    bool isOpen() const;
    // The table name without any ".db" the imports add.
    QString sqlName() const;
    QString filePath() const;

    // The connection the base is read and written through, for the
    // statements of the open base's own (statistics, look-ups, emptying).
    QSqlDatabase database() const;

    int recordCount() const;   // throws DatabaseError
    double maxIndex() const;   // largest IndexUn, 0 for an empty table

private:
    QString m_databaseName;
    QString m_tableName;
};

// The error of a failed statement on the open base. A file that the engine
// finds damaged, or that is not a base at all, says so with the engine's own
// words, so that it is never taken for a missing table or an empty base.
DatabaseError baseError(const QSqlError &error);
// The same for a failed call on a connection's own handle, or for the
// engine's extended result code and message of one.
DatabaseError baseError(sqlite3 *db);
DatabaseError baseError(int extendedCode, const QString &engineText);

// The fields of the record layout that a table lacks (names compared
// without regard to case), in table order.
QStringList missingFields(const QStringList &columns);
