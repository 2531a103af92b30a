#pragma once
// The HTML table of a whole base: two header lines, a table with a title
// row and one row per record in the main list's order, then a footer line
// naming the base and its record count. Windows-1252 text, CR LF line ends,
// no page frame around it; every value, caption and the base name escaped.

#include "bases/mainlist.h"
#include "bases/record.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QStringList>

namespace reports {

// The default name of the file for a base.
QString htmlTableFileName(int base);

struct HtmlTableSetup {
    bool french = true;
    QString baseName;
    QStringList titles; // the 24 column titles
};

// The 24 column titles from the master captions of slots 1 to 23 (the
// note's, when given, is not used): "Index", then each caption, an empty
// one giving "Reference" for slot 1 and "-nn-" for the others.
QStringList htmlTableTitles(const QStringList &captions);

// The file's pieces: the header lines, the table's start and the title row;
// one record's row; the table's end and the footer line.
QByteArray htmlTableHead(const HtmlTableSetup &setup);
void appendHtmlTableRow(QByteArray &out, const CollectionRecord &record);
QByteArray htmlTableFoot(const HtmlTableSetup &setup, qint64 records);

// Writes every record of the base's table, read through base (a connection
// made by basestore, with the collector's order), in the given order, into path:
// written beside and put in place once complete, so that a failure leaves
// any older file as it was. Returns the number of records written. Throws
// DatabaseError when the base cannot be read and VitroError with the reason
// when the file cannot be written.
qint64 writeHtmlTable(const QSqlDatabase &base, const QString &path, const QString &table,
                      const QList<MainList::SortKey> &order, const HtmlTableSetup &setup);

} // namespace reports
