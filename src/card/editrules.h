#pragma once
// The rules behind the editing pages, as plain functions: reading a typed
// quantity, storing a chosen picture relative to the picture folder, the
// next index of a new record, the duplicate-reference test and the values
// already used in a field. Every statement binds its values; table and field
// names come from the program's own tables and are quoted.

#include "bases/record.h"
#include "platform/errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace editing {

struct ParsedQuantity {
    enum Kind { Empty, Number, Invalid } kind = Empty;
    double value = 0.0;
};

// A quantity typed by the user: blanks only give Empty; a decimal number
// (a point or a single comma as separator, an exponent allowed) gives
// Number; anything else Invalid.
ParsedQuantity parseQuantity(const QString &text);

// The shortest text that reads back as the same number ("12", "2.5");
// empty for an empty field.
QString quantityText(const QVariant &value);

// A chosen picture file as stored: relative to the picture folder (the bare
// name for a file in the folder, through the sub-folders below it, with
// "../" for each level to climb for a file elsewhere). Without a picture
// folder the full path is kept.
QString relativePicturePath(const QString &picturesFolder, const QString &file);

// The index a new record gets: the largest IndexUn read as a whole number,
// plus one (1 for an empty table). An index is stored as a floating-point
// number, which holds every whole number up to 2^53 exactly; when the next
// index would lie beyond, it could not be told from the largest one, and
// IndexRangeError says so.
double nextIndexUn(QSqlDatabase db, const QString &table);

class IndexRangeError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// True when some record of the table holds exactly this reference.
bool referenceExists(QSqlDatabase db, const QString &table, const QString &reference);

// Inserts the record with the next index, read and used in one transaction:
// on any failure nothing is left in the table. Returns the index given.
// Throws DatabaseError (IndexRangeError when no next index can be stored).
double insertWithNextIndex(QSqlDatabase db, const QString &table, CollectionRecord record);

// The distinct values of one field in ascending order, without the empty
// and missing ones. The field must be one of the table's fields.
QStringList distinctValues(QSqlDatabase db, const QString &table, const QString &field);

} // namespace editing
