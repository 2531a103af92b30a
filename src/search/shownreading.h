#pragma once
// Reads records' values as a grid shows them, of a long text or binary
// value only the start that shows. A statement gives the engine's values
// whole, also to a function that cuts them (substr): each long value of a
// row read cost its whole length, in memory and time, for the words a cell
// shows.
//
// A row is read by one statement, as any row is, while the connection's
// bound on a value's length (SQLITE_LIMIT_LENGTH) is the most bytes read
// whole here: the engine refuses a longer value before it reads any of it
// (SQLITE_TOOBIG). Only a row it refuses is read again around its long
// values: a statement gives each value's type, which the engine knows
// without its content; the engine's reading of a value by pieces
// (sqlite3_blob) gives a text or binary value's length and, when it is
// long, its start; a second statement gives every other value, leaving the
// long ones out. In a column of real affinity the engine reads the value
// whole even for its type (it makes it a real first): the second
// statement, under the bound, tells when one of those is long, and only
// then is a reader by pieces tried there, which it refuses for a number or
// none.
//
// In a base whose texts are not kept as UTF-8 the pieces would be of
// another encoding: there no bound is set, and every value is read by the
// statement, then shown as far as it shows.

#include "search/resultcolumns.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct sqlite3;
struct sqlite3_blob;

class ShownReading
{
public:
    ShownReading(sqlite3 *db, const QString &table, qsizetype length);
    ~ShownReading() { release(); }
    ShownReading(const ShownReading &) = delete;
    ShownReading &operator=(const ShownReading &) = delete;

    // The values of the record rowid, in their slots; false when it is no
    // longer there.
    bool read(qint64 rowid, QVector<QString> &values);
    // Lets go of the base between two reads: the pieces' readers hold it
    // as a statement does until they are closed.
    void release();

private:
    // The most bytes of a value read whole; -1 when there is no bound.
    int wholeBytes() const;
    // read() for a record that holds a value longer than wholeBytes().
    bool readAroundLongValues(qint64 rowid, QVector<QString> &values);
    // Shows from its start each value of columns that a reader by pieces
    // finds long, and marks it in isLong; a value the reader refuses (a
    // number, none) is left to the statement.
    void readLongStarts(qint64 rowid, const QVector<int> &columns, QVector<QString> &values, QVector<bool> &isLong);
    // Steps the statement of the values, under the bound, with the long
    // ones left out; the engine's code.
    int stepShortValues(qint64 rowid, const QVector<bool> &isLong);

    sqlite3 *m_db;
    QByteArray m_table;
    QString m_from;
    qsizetype m_length;
    QVector<resultcolumns::SlotColumn> m_columns;
    resultcolumns::Statement m_row;
    // Made for the first record that holds a long value.
    resultcolumns::Statement m_types;
    resultcolumns::Statement m_values;
    QVector<int> m_realColumns;
    bool m_byPieces = false;
    QVector<sqlite3_blob *> m_blobs;
    QByteArray m_start;
};
