#pragma once
// The open base's table: which file it is, whether it is open, its count.

#include <QString>

class BaseTable
{
public:
    QString databaseName;  // folder of the base files
    QString tableName;     // "COLLECT<n>" (an import may add ".db")

    // Opens the base file of tableName in databaseName; throws DatabaseError
    // when it is missing or unreadable. Never creates a file.
    void open();
    void close();
    bool isOpen() const;
    // The table name without any ".db" the imports add.
    QString sqlName() const;
    QString filePath() const;

    int recordCount() const;   // throws DatabaseError
    double maxIndex() const;   // largest IndexUn, 0 for an empty table
};
