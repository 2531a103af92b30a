// Emptying the open base, or one field of every record: the plain steps
// behind the tools page's two commands.

#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

using basestore::quoteIdentifier;

namespace bases {

namespace {

// Padding that lines the second and last lines of the warnings up under the first.
const QString Blanks29(29, QLatin1Char(' '));
const QString Blanks30(30, QLatin1Char(' '));

QString quoted(const QString &text)
{
    // Wraps a name or caption in double quotes for the messages.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Runs one statement in a transaction of its own, all or nothing.
void runInTransaction(QSqlDatabase db, QSqlQuery &q)
{
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError());
    if (!q.exec()) {
        // The error is taken before finish and rollback, so it is the statement's own; nothing is
        // committed.
        const QSqlError error = q.lastError();
        q.finish();
        db.rollback();
        throw DatabaseError::fromEngine(error);
    }
    // The statement is finished before the commit, so none stays active on the connection.
    q.finish();
    basestore::commit(db);
}

} // namespace

QString emptyBaseWarning(const QString &name, bool french)
{
    if (french)
        return QStringLiteral("ATTENTION !!!     La base de données ") + quoted(name) + QStringLiteral(" va être\n")
               + Blanks29 + QStringLiteral("vidée de tous ses enregistrements.\n\n")
               + QStringLiteral("*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n") + Blanks30
               + QStringLiteral("Vider la base ?");
    // The English warning has no closing question line.
    return QStringLiteral("WARNING !!!     The database ") + quoted(name) + QStringLiteral(" will be\n") + Blanks29
           + QStringLiteral("emptied from all records.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST.");
}

QString emptiedBaseName(int n, bool french)
{
    return french ? QStringLiteral("Base %1 vide!").arg(n) : QStringLiteral("Database %1 empty!").arg(n);
}

QString emptyFieldQuestion(const QString &caption, bool french)
{
    if (french)
        return QStringLiteral("ATTENTION !!!     Le champ ") + quoted(caption) + QStringLiteral(" va être\n") + Blanks29
               + QStringLiteral("vidé de tous ses enregistrements.\n\n*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n")
               + Blanks30 + QStringLiteral("Vider ce champ ?");
    return QStringLiteral("WARNING !!!     The datafield ") + quoted(caption) + QStringLiteral(" will be\n") + Blanks29
           + QStringLiteral("emptied of all its records.\n\n*** THE CURRENT DATA WILL DEFINITLY BE LOST ***\n\n\n")
           + Blanks30 + QStringLiteral("Do it ?");
}

QString emptyFieldDoneText(const QString &caption, bool french)
{
    return french ? QStringLiteral("Le champ ") + quoted(caption) + QStringLiteral(" a été vidé de tous ses enregistrements")
                  : QStringLiteral("The datafield ") + quoted(caption) + QStringLiteral(" has been emptied of all its records");
}

void deleteAllRecords(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    // Only preparation can fail here; running the statement goes through its own transaction.
    if (!q.prepare(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table))))
        throw DatabaseError::fromEngine(q.lastError());
    runInTransaction(db, q);
}

QVariant emptiedValue(const QString &field)
{
    // Alias empties to a single space and Quantity to 0; every other field empties to the empty
    // text. emptyFieldEverywhere binds this value twice, so records that already hold it are
    // skipped.
    if (field == QLatin1String("Alias"))
        return QStringLiteral(" ");
    if (field == QLatin1String("Quantity"))
        return 0.0;
    return QString(QLatin1String("")); // the empty text, not NULL
}

void emptyFieldEverywhere(QSqlDatabase db, const QString &table, const QString &field, const EmptyingStep &step, int part)
{
    // Unknown names, and the field at table index 0, are refused before any statement runs.
    if (fields::tableIndexOf(field) <= 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    const QString t = quoteIdentifier(table);
    const QString f = quoteIdentifier(field);
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT count(*) FROM %1").arg(t)) || !count.next())
        throw DatabaseError::fromEngine(count.lastError());
    // The total bounds the loop and is the end value the progress reports against.
    const qint64 total = count.value(0).toLongLong();
    count.finish();

    // The records go by parts of consecutive row ids, so that the progress
    // can be shown between them; records that already hold the value are
    // not written again.
    const QString nextPart = QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(t);
    QSqlQuery end(db);
    QSqlQuery update(db);
    // end finds the last row id and the size of the next part. update sets the field in that row
    // id range, only where the field differs from the new value.
    if (!end.prepare(QStringLiteral("SELECT max(rowid), count(*) FROM (%1)").arg(nextPart))
        || !update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid > ? AND rowid <= ? AND %2 IS NOT ?").arg(t, f)))
        throw DatabaseError::fromEngine(end.lastError().isValid() ? end.lastError() : update.lastError());
    // One transaction covers every part, so any failure rolls back all the parts already written.
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError());
    // fail always throws, so the loop never carries on after a failed statement.
    auto fail = [&db](const QSqlQuery &q) {
        const QSqlError error = q.lastError();
        db.rollback();
        throw DatabaseError::fromEngine(error);
    };
    // Starts below every possible rowid, so the first part begins at the smallest one, negative
    // ids included.
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    while (done < total) {
        end.addBindValue(after);
        // A part size below 1 is taken as 1.
        end.addBindValue(qMax(part, 1));
        if (!end.exec() || !end.next())
            fail(end);
        const qint64 upTo = end.value(0).toLongLong();
        const qint64 inPart = end.value(1).toLongLong();
        end.finish();
        // When no row follows the last part, the loop ends, even if fewer records than the counted
        // total were seen.
        if (inPart == 0)
            break;
        update.addBindValue(emptiedValue(field));
        update.addBindValue(after);
        update.addBindValue(upTo);
        // The binds follow the placeholders in order: the new value, the lower bound (excluded),
        // the upper bound (included), then the value for IS NOT.
        update.addBindValue(emptiedValue(field));
        if (!update.exec())
            fail(update);
        update.finish();
        after = upTo;
        done += inPart;
        if (step)
            step(done - 1, total);
    }
    // The commit happens only once every part has been written.
    basestore::commit(db);
}

} // namespace bases
