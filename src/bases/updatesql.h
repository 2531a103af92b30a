#pragma once
// The three statements by which a record's change reaches the table, and
// the code that runs them with bound parameters.

#include "bases/record.h"
#include "platform/errors.h"
#include <QSqlDatabase>
#include <QStringList>

// One change of a record as the statements bind it. A row is found by its
// SQLite row id, whatever its IndexUn holds.
struct RecordChange {
    enum Kind { Modification, Insertion, Deletion } kind;
    qint64 rowid = -1;
    CollectionRecord original; // the values as they were shown (a modification)
    CollectionRecord record;   // the values the change leaves
};

struct UpdateStatements {
    QStringList ModifySQL;
    QStringList InsertSQL;
    QStringList DeleteSQL;
};

// The statements for one table (the table name comes from the base number,
// never from user text).
UpdateStatements buildUpdateStatements(const QString &table);

// The stored row no longer holds, in a field the save changes, the value
// that was shown: another program (or another copy of this one) changed
// it meanwhile. Nothing was written.
class RecordChangedError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Runs one statement bound from a change: ":OLD_RowId" from the row's id,
// ":OLD_x" from the value shown, any other ":x" from the change's values.
// A modification sets only the fields the change holds apart from the
// values shown, and only after checking that the row still holds those
// values there (RecordChangedError otherwise); every other field of the
// row stays exactly as stored. The statement must change exactly one row;
// otherwise it throws DatabaseError("Echec de la mise à jour"). Returns
// the row id of the row it wrote (the new one for an insertion).
qint64 runUpdateStatement(QSqlDatabase db, const QStringList &lines, const RecordChange &change);

// The box after a failed save: postMessage, and when the cause lies with
// another program, what it is: the base's file was replaced or removed
// since it was opened (another copy's import or restore, say; the save
// then cannot reach the base), or another program holds the base.
QString postFailureText(const QString &postMessage);

// The message of a statement that changed no row or several rows.
QString updateFailedMessage();

// Whether two values read from or meant for a field are the same value.
bool sameFieldValue(const QVariant &a, const QVariant &b);
