/*
 * Builds the modify, insert and delete statements for a collection table as lists of lines, and
 * runs one of them with parameters bound from a RecordChange. For a three-line modification,
 * runUpdateStatement first finds the fields whose shown and new values differ (sameFieldValue).
 * checkStoredRow then re-reads the row by rowid and throws RecordChangedError if any of those
 * fields no longer holds the shown value, and setLineFor narrows the set line to those fields.
 * Parameters are bound by scanning the final SQL for :names. postFailureText adds a cause to a
 * failed save's message from the connection's state and SQLite's last extended error code.
 */
#include "bases/updatesql.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"


#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// One assignment per table field, each bound to a parameter of its column's name. setLineFor
// splits this on commas and keeps the part before '=' as the column name, so the line must stay
// "column = :parameter" pairs joined by commas.
const char *const SetLine =
    "set IndexUn = :IndexUn, Reference = :Reference, Descriptio = :Descriptio, Country= :Country, "
    "Year2 = :Year2, Note = :Note, Picture1 = :Picture1, Picture2 = :Picture2, Alias = :Alias, "
    "Type = :Type, Quantity = :Quantity, Frequency = :Frequency, Mode = :Mode, Builder = :Builder, "
    "Supply = :Supply, Use = :Use, Power = :Power, Tubes = :Tubes, Range = :Range, Weight = :Weight, "
    "Doc = :Doc, QteCollect = :QteCollect, Etat = :Etat, Schema2 = :Schema2, NumSerie = :NumSerie";

// The insertion's column list and values line name the same fields in the same order, so each
// column gets the parameter of its own name.
const char *const ColumnLine =
    "(IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, Picture2, Alias, Type, Quantity, "
    "Frequency, Mode, Builder, Supply, Use, Power, Tubes, Range, Weight, Doc, QteCollect, Etat, Schema2, NumSerie)";

const char *const ValuesLine =
    "values (:IndexUn, :Reference, :Descriptio, :Country, :Year2, :Note, :Picture1, :Picture2, :Alias, "
    ":Type, :Quantity, :Frequency, :Mode, :Builder, :Supply, :Use, :Power, :Tubes, :Range, :Weight, "
    ":Doc, :QteCollect, :Etat, :Schema2, :NumSerie)";

// A row is found by its row id: IndexUn is what the user typed or another
// program wrote, and may be empty, a word or shared by several rows.
const char *const WhereLine = "where rowid = :OLD_RowId";

// Integer and floating types alike count as numbers, so sameFieldValue compares 3 and 3.0 as equal
// doubles.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The table a statement names after its keyword ("update T", "insert into T").
QString statementTable(const QStringList &lines)
{
    // Takes the word after the keyword: "update T" gives section 1, "insert into T" gives section
    // 2. Only the modification path calls this.
    QString first = lines.value(0).trimmed();
    first = first.section(QLatin1Char(' '), first.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) ? 2 : 1);
    return first.trimmed();
}

// The set line reduced to the assignments of the given fields.
QString setLineFor(const QString &setLine, const QList<int> &changed)
{
    // Strips a leading "set " and keeps each assignment whose column is a table field listed in
    // changed. A name tableIndexOf does not know gives -1 and is dropped.
    QString assignments = setLine.trimmed();
    if (assignments.startsWith(QLatin1String("set "), Qt::CaseInsensitive))
        assignments = assignments.mid(4);
    QStringList kept;
    for (const QString &part : assignments.split(QLatin1Char(','))) {
        const int t = fields::tableIndexOf(part.section(QLatin1Char('='), 0, 0).trimmed());
        if (t >= 0 && changed.contains(t))
            kept << part.trimmed();
    }
    return QStringLiteral("set ") + kept.join(QStringLiteral(", "));
}

QString recordChangedMessage()
{
    return QStringLiteral("La fiche a été modifiée par ailleurs depuis son affichage");
}

// Checks that the row is there and still holds the shown values in the
// fields the change writes.
void checkStoredRow(QSqlDatabase db, const QString &table, const RecordChange &change, const QList<int> &changed)
{
    // Selects rowid and then the changed columns, so result column 1 + i belongs to changed[i].
    // When changed is empty the query only checks that the row exists.
    QStringList columns{QStringLiteral("rowid")};
    for (int t : changed)
        columns << basestore::quoteIdentifier(QLatin1String(fields::TableOrder[t].name));
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QStringLiteral(", ")), table)))
        throw DatabaseError::fromEngine(q.lastError());
    q.addBindValue(change.rowid);
    if (!q.exec())
        throw DatabaseError::fromEngine(q.lastError());
    // No row with that id is reported as a failed update, not as a changed record.
    if (!q.next())
        throw DatabaseError(updateFailedMessage());
    // Compares against the values shown, not the new ones. Another writer's change to a field this
    // save also writes is refused. Changes to fields this save leaves alone are not checked, since
    // those fields are not written.
    for (int i = 0; i < changed.size(); ++i)
        if (!sameFieldValue(q.value(1 + i), change.original.values[changed[i]]))
            throw RecordChangedError(recordChangedMessage());
}

} // namespace

// Each statement is a list of lines joined by newlines when run. The modification's set line must
// stay element 1, because runUpdateStatement replaces exactly that element.
UpdateStatements buildUpdateStatements(const QString &table)
{
    UpdateStatements s;
    s.ModifySQL = {QStringLiteral("update ") + table, QLatin1String(SetLine), QLatin1String(WhereLine)};
    s.InsertSQL = {QStringLiteral("insert into ") + table, QLatin1String(ColumnLine), QLatin1String(ValuesLine)};
    s.DeleteSQL = {QStringLiteral("delete from ") + table, QLatin1String(WhereLine)};
    return s;
}

QString postFailureText(const QString &postMessage)
{
    const basestore::Connection &base = basestore::Connection::instance();
    sqlite3 *db = base.handle();
    // Without an open handle the code counts as SQLITE_OK, so only the replaced-file test can add
    // a cause.
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_OK;
    if (base.fileReplaced() || code == SQLITE_READONLY_DBMOVED)
        return postMessage
               + language::tr2(QStringLiteral("\n\nLa base a été remplacée par un autre programme (une autre copie de "
                                           "Vitrorama, par exemple) depuis son ouverture : la modification n'a pas été "
                                           "enregistrée. Vos saisies sont restées à l'écran ; rouvrez la base par son "
                                           "bouton pour voir ce qu'elle contient maintenant."),
                            QStringLiteral("\n\nThe database was replaced by another program (another copy of "
                                           "Vitrorama, say) since it was opened: the change was not stored. Your "
                                           "entries are still on screen; open the database again by its button to see "
                                           "what it holds now."));
    // The low byte of an extended code is its primary code, so extended variants of busy and
    // locked match too.
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
        return postMessage
               + language::tr2(QStringLiteral("\n\nUn autre programme (une autre copie de Vitrorama, par exemple) est en "
                                           "train de modifier la base : la modification n'a pas été enregistrée. "
                                           "Réessayez dans un moment."),
                            QStringLiteral("\n\nAnother program (another copy of Vitrorama, say) is changing the "
                                           "database: the change was not stored. Try again in a moment."));
    return postMessage;
}

QString updateFailedMessage()
{
    return QStringLiteral("Echec de la mise à jour");
}

bool sameFieldValue(const QVariant &a, const QVariant &b)
{
    // A null equals only another null; a null on one side alone makes the values differ.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Numbers compare by double value, and a number never equals a non-number: 3 and the string
    // "3" differ.
    if (isNumber(a) || isNumber(b))
        return isNumber(a) && isNumber(b) && a.toDouble() == b.toDouble();
    // A byte array equals only another byte array with the same bytes.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

qint64 runUpdateStatement(QSqlDatabase db, const QStringList &lines, const RecordChange &change)
{
    QStringList statement = lines;
    // Only a three-line modification is checked and narrowed; insertions, deletions and other line
    // counts run as given.
    if (change.kind == RecordChange::Modification && lines.size() == 3) {
        QList<int> changed;
        for (int t = 0; t < fields::TableFieldCount; ++t)
            if (!sameFieldValue(change.original.values[t], change.record.values[t]))
                changed << t;
        // The row is checked before the empty test, so a save that changes nothing still fails if
        // the row is gone.
        checkStoredRow(db, statementTable(lines), change, changed);
        if (changed.isEmpty())
            return change.rowid; // the row is there and nothing differs
        statement[1] = setLineFor(lines[1], changed);
    }
    const QString sql = statement.join(QLatin1Char('\n'));
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DatabaseError::fromEngine(q.lastError());
    // Parameters are found in the final text, so after narrowing only the kept assignments and
    // :OLD_RowId are bound. A name met twice is bound twice with the same value.
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    auto it = param.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        QVariant value;
        if (name.compare(QLatin1String("OLD_RowId"), Qt::CaseInsensitive) == 0) {
            q.bindValue(QLatin1Char(':') + name, change.rowid);
            continue;
        }
        // An :OLD_x name takes the shown value of x; any other name takes the change's value
        // passed through fitToField.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            value = change.original.value(name.mid(4));
        } else {
            value = fitToField(name, change.record.value(name));
        }
        // Float fields bind a typed null for a null or empty value and a double otherwise: ""
        // gives NULL, "2.5" gives 2.5.
        const int t = fields::tableIndexOf(name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name);
        if (t >= 0 && fields::TableOrder[t].kind == fields::Kind::Float)
            value = value.isNull() || value.toString().isEmpty() ? QVariant(QMetaType(QMetaType::Double))
                                                                  : QVariant(value.toDouble());
        q.bindValue(QLatin1Char(':') + name, value);
    }
    if (!q.exec())
        throw DatabaseError::fromEngine(q.lastError());
    // Zero rows (the id no longer exists) and several rows both fail the same way.
    if (q.numRowsAffected() != 1)
        throw DatabaseError(updateFailedMessage());
    // An insertion returns the engine's new row id; a modification or deletion returns the id it
    // was given.
    return change.kind == RecordChange::Insertion ? q.lastInsertId().toLongLong() : change.rowid;
}
