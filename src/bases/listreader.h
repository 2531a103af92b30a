#pragma once
// Reading the main list: the row id, IndexUn and shown texts of every
// record of a table, in the list's order. The rows are read straight from
// the engine into the list's arrays and sorted here, in the collector's
// order (platform/collation.h), by keys made once per value; a large table
// is read in parts at once, each part by its own read-only connection to
// the base file. The order is the one the engine gives "ORDER BY" the same
// fields under the collector's order, then the row id; the base file
// itself holds nothing of it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace listreader {

// One field of the list's order, by its index in the table.
struct SortField {
    int tableIndex;
    bool descending;
    bool operator==(const SortField &o) const { return tableIndex == o.tableIndex && descending == o.descending; }
};

// Where a text lies in its part's buffer (UTF-8).
struct Span {
    quint32 offset;
    quint32 length;
};

// The shown texts of the rows of one part, one after another: one buffer
// rather than a string per cell keeps a large base small in memory.
struct TextPart {
    QByteArray text;
    QVector<Span> spans;
};

struct Row {
    qint64 rowid;
    double indexUn;
    quint32 firstSpan; // its shown texts: parts[part].spans[firstSpan ...]
    quint32 part;
};

struct List {
    QVector<Row> rows;
    QVector<TextPart> parts;
};

// Reads the rows of a table of the open base, with the texts of the
// shown fields (table indexes), in the given order. A number shows as the
// program writes it, no value as an empty text. Throws DatabaseError
// (a damaged file says so).
List read(const QString &table, const QList<int> &shown, const QList<SortField> &order);

} // namespace listreader
