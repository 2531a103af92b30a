#pragma once
// Reads records' values as a grid shows them, of a long text or binary
// value only the start that shows. A statement gives the engine's values
// whole, also to a function that cuts them (substr): each long value of a
// row read cost its whole length, in memory and time, for the words a cell
// shows. Here a statement gives each value's type, which the engine knows
// without its content; the engine's reading of a value by pieces
// (sqlite3_blob) gives a text or binary value's length and, when it is
// long, its start; a second statement gives every other value, leaving the
// long ones out. In a column of real affinity the engine reads the value
// whole even for its type (it makes it a real first): there a reader by
// pieces is tried on every value, which it refuses for a number or none.
// In a base whose texts are not kept as UTF-8 the pieces would be of
// another encoding: every value is then read by the statement, as far as
// it shows.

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
    // Shows each long text or binary value of the record from its start,
    // and says which columns those are; false when the record is gone.
    bool readLongStarts(qint64 rowid, QVector<QString> &values, QVector<bool> &isLong);

    sqlite3 *m_db;
    QByteArray m_table;
    qsizetype m_length;
    QVector<resultcolumns::SlotColumn> m_columns;
    resultcolumns::Statement m_types;
    resultcolumns::Statement m_values;
    bool m_byPieces = false;
    QVector<sqlite3_blob *> m_blobs;
    QByteArray m_start;
};
