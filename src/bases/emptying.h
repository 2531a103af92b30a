#pragma once
// Emptying the open base of its records, or one field of every record.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

namespace bases {

// The warning before a base is emptied, naming it by the given name.
QString emptyBaseWarning(const QString &name, bool french);
// The name a base takes once emptied: "Base <n> vide!" is stored whatever
// the language; the screen shows "Database <n> empty!" in English.
QString emptiedBaseName(int n, bool french);
// The question before a field is emptied, and the report once it is.
QString emptyFieldQuestion(const QString &caption, bool french);
QString emptyFieldDoneText(const QString &caption, bool french);

// Deletes every record of a table in one transaction; the table stays.
// Throws DatabaseError with the engine's message, leaving every record.
void deleteAllRecords(QSqlDatabase db, const QString &table);

// The value an emptied field holds: a single blank for Alias, 0 for
// Quantity, the empty text for any other field.
QVariant emptiedValue(const QString &field);
// Called as the records are emptied, in the order of their row ids, with
// the number (from 0) of the last record done and the number of records.
using EmptyingStep = std::function<void(qint64 last, qint64 total)>;

// Empties a field in every record of a table in one transaction, a part
// of `part` records at a time, calling step after each part; the other
// fields stay as they are. Throws DatabaseError with the engine's
// message, leaving every record as it was.
void emptyFieldEverywhere(QSqlDatabase db, const QString &table, const QString &field, const EmptyingStep &step = {},
                          int part = 5000);

} // namespace bases
