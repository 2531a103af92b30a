#pragma once
// Reading the main list: the row id, IndexUn and shown texts of every
// record of a table, in the list's order. The rows are read straight from
// the engine into the list's arrays and sorted here, in the collector's
// order (platform/collation.h), by keys made once per value (of a long
// value's start only: rows whose keys those starts leave alike are then
// put in order by their whole keys, made a stretch at a time, each value
// read about once more; bases/listkeys.h); a large table is read in parts
// at once, each part by its own read-only connection to the base file.
// The order is the one the engine gives "ORDER BY" the same fields under
// the collector's order, then the row id; the base file itself holds
// nothing of it.

#include <QByteArray>
#include <QByteArrayView>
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

// The shown texts of the rows of one part, one after another: one buffer
// rather than a string per cell keeps a large base small in memory. Each
// text starts where the one before it ends, so only the ends are kept.
struct TextPart {
    QByteArray text;
    QVector<quint32> ends;

    QByteArrayView at(quint32 index) const
    {
        const quint32 begin = index ? ends[index - 1] : 0;
        return QByteArrayView(text.constData() + begin, qsizetype(ends[index] - begin));
    }
    // Appends a text; gives its index.
    quint32 append(QByteArrayView utf8)
    {
        text.append(utf8);
        ends.push_back(quint32(text.size()));
        return quint32(ends.size() - 1);
    }
};

struct Row {
    qint64 rowid;
    double indexUn;
    quint32 firstText; // its shown texts: parts[part].at(firstText ...)
    quint32 part;
};

struct List {
    QVector<Row> rows;
    QVector<TextPart> parts;
};

// Reads the rows of a table of the open base, with the texts of the
// shown fields (table indexes), in the given order. A number shows as the
// program writes it, no value as an empty text, a long value as much of its
// start as a cell can show (the sort still goes by whole values). Throws DatabaseError
// (a damaged file says so).
List read(const QString &table, const QList<int> &shown, const QList<SortField> &order);

} // namespace listreader
