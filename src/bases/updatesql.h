#pragma once
// The three statements by which the main list's changes reach the table,
// and the code that runs them with bound parameters.

#include "bases/mainlist.h"
#include <QSqlDatabase>
#include <QStringList>

struct UpdateStatements {
    QStringList ModifySQL;
    QStringList InsertSQL;
    QStringList DeleteSQL;
};

// The statements for one table (the table name comes from the base number,
// never from user text).
UpdateStatements buildUpdateStatements(const QString &table);

// Runs one statement bound from a change: ":OLD_x" from the key as stored,
// any other ":x" from the change's values. It must change exactly one row;
// otherwise it throws DatabaseError("Echec de la mise à jour").
void runUpdateStatement(QSqlDatabase db, const QStringList &lines, const PendingChange &change);

// The message of a statement that changed no row or several rows.
QString updateFailedMessage();
