#pragma once
// The values of a result's columns as the result sets and the free text
// read them from the engine's statements, and the statements themselves.

#include "platform/basestore.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace resultcolumns {

inline sqlite3 *connectionHandle()
{
    return basestore::Connection::instance().handle();
}

struct Finalize {
    void operator()(sqlite3_stmt *s) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// While it lives, the connection refuses to make or read a value longer
// than bytes (-1: the bound stays as it is): the engine says SQLITE_TOOBIG
// before it holds any of it.
class LengthBound
{
public:
    LengthBound(sqlite3 *db, int bytes);
    ~LengthBound();
    LengthBound(const LengthBound &) = delete;
    LengthBound &operator=(const LengthBound &) = delete;

private:
    sqlite3 *m_db;
    int m_before;
};

// Prepares sql on db; throws DatabaseError with the engine's message.
Statement prepare(sqlite3 *db, const QString &sql);

QString realText(double d);

// The value of column i of the row the statement stands on, as the grids
// write it out.
QString columnText(sqlite3_stmt *stmt, int i);

// columnText as a control shows it, cut to length (shownvalue::of): of a
// text, only the start that shows is decoded.
QString shownColumnText(sqlite3_stmt *stmt, int i, qsizetype length);

// Each column of a table's statement that holds a slot's value: its name,
// the slot's place in a row's values, and whether the engine turns the
// whole numbers it reads there into reals (a column declared REAL, FLOAT or
// DOUBLE, the engine's rules for a declared type).
struct SlotColumn {
    int column;
    QByteArray name;
    int value;
    bool realAffinity;
};

QVector<SlotColumn> slotColumnsOf(sqlite3_stmt *stmt);

} // namespace resultcolumns
