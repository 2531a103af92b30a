#pragma once
// The records of a base table as the exports write them: the 24 user fields
// in slot order, in the main list's first order (Reference in the
// collector's order, equal references by row id). A whole base goes
// through here, so the rows are read straight through SQLite, each value
// as it is stored, without a value layer between.

#include "platform/basestore.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace exchange {

qint64 baseRecordCount(QSqlDatabase db, const QString &table);

class SlotRows
{
public:
    // Throws DatabaseError when the base is closed or the table unreadable.
    SlotRows(QSqlDatabase db, const QString &table);

    // Steps to the next record; false after the last. Throws DatabaseError
    // on a failure met half-way (a damaged page), never a shorter list.
    bool next();
    // The current record; column i is slot i + 1.
    sqlite3_stmt *row() const { return m_rows.get(); }

private:
    sqlite3 *m_db = nullptr;
    // The whole base is sorted before the first row comes.
    basestore::SortHelpers m_sortHelpers{m_db};
    std::shared_ptr<sqlite3_stmt> m_rows;
};

} // namespace exchange
