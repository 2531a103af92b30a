#pragma once
// The keys the main list sorts its rows by (listreader.h): a key a row,
// made of its sort fields' values, whose plain byte order is the list's
// order. A long value's key is made of its start; the rows such keys leave
// alike are put in order by their whole keys, made a stretch at a time.

#include "bases/listreader.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace listreader {

struct Finalize {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A statement prepared on db; null when the engine refuses it.
sqlite3_stmt *prepare(sqlite3 *db, const QByteArray &sql);

// A sort field as the list reads it.
struct SortColumn {
    int column; // in the statement
    bool collated;
    bool descending;
};

// The bytes of a text or binary value that its key is made of: a longer
// value's key is made of its start only, so that the keys of a table of
// long values stay small. Values of a list seldom go on alike that far;
// those that do are put in order by their whole keys (WholeKeyOrder).
constexpr int KeyedBytes = 1024;

// Appends the key of one value of a sort field, so that the plain byte
// order of the keys is the order the engine gives the values: no value
// first, then numbers, then texts (in the collector's order for a text
// field, byte by byte for a number field), then binary values. A field
// sorted downwards has every byte of its key inverted. Each key ends where
// no other key of the field goes on, so keys of several fields follow one
// another. A value longer than `keyed` bytes gives the key of its start
// (collation::appendSortKeyStart) and true: its key has no end, it is the
// last of the row's keys, and where it is the start of another row's key
// the whole values decide.
bool appendFieldKey(std::string &key, sqlite3_stmt *stmt, int column, bool collated, bool descending,
                    int keyed = KeyedBytes);

class KeyReader;

// Puts rows of a table of the open base in the order of their whole keys,
// reading each of their long values about once and holding none whole.
// Throws DatabaseError.
class WholeKeyOrder
{
public:
    WholeKeyOrder(sqlite3 *db, const QString &table, const QList<SortField> &order, const QVector<SortColumn> &columns);
    ~WholeKeyOrder();
    WholeKeyOrder(const WholeKeyOrder &) = delete;
    WholeKeyOrder &operator=(const WholeKeyOrder &) = delete;

    // Rows, by their ids, whose keys all start with the same `alike`
    // bytes: their indexes in the order of their whole keys, rows with
    // equal keys in the order of their ids.
    std::vector<quint32> order(const std::vector<qint64> &rowids, size_t alike);

private:
    std::unique_ptr<KeyReader> m_reader;
};

} // namespace listreader
