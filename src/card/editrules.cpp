/*
 * Reads typed and stored quantities, stores picture paths relative to the picture folder, and runs
 * the SQL behind new records, the duplicate test and pick lists. The hidden nextIndexIn reads the
 * largest IndexUn and is shared by nextIndexUn and insertWithNextIndex. insertWithNextIndex calls
 * it inside a transaction, so the index read and the insert succeed or fail together. Engine
 * failures surface as DatabaseError built from the query's or connection's last error.
 */
#include "card/editrules.h"
#include "bases/fields.h"
#include "bases/updatesql.h"
#include "platform/basestore.h"
#include "platform/collation.h"
#include "platform/errors.h"
#include "platform/language.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

using basestore::quoteIdentifier;

namespace editing {

ParsedQuantity parseQuantity(const QString &text)
{
    ParsedQuantity q;
    QString t = text.trimmed();
    if (t.isEmpty())
        return q;
    // French users type a decimal comma; a comma is never a group separator here.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    // The C-locale parse keeps only one form: "12,5" has become "12.5" and gives 12.5, while
    // "1,234.5" keeps its comma and fails.
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Text that reads as infinity or not-a-number is refused, so Number always holds a finite
    // value.
    if (!ok || !std::isfinite(d)) {
        q.kind = ParsedQuantity::Invalid;
        return q;
    }
    q.kind = ParsedQuantity::Number;
    q.value = d;
    return q;
}

QString quantityText(const QVariant &value)
{
    // A null or empty stored value shows as an empty field, not as 0.
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A stored value that is not a number is shown as it is.
    if (!ok)
        return value.toString();
    // The shortest form drops useless digits: 12.0 gives "12" and 2.5 gives "2.5".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString relativePicturePath(const QString &picturesFolder, const QString &file)
{
    if (picturesFolder.isEmpty())
        return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString folder = picturesFolder;
    // Backslashes become slashes so that QDir handles a folder stored in Windows form. With folder
    // "/pics", "/pics/a/b.jpg" gives "a/b.jpg" and "/other/c.jpg" gives "../other/c.jpg".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).relativeFilePath(QFileInfo(file).absoluteFilePath());
}

namespace {

double nextIndexIn(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    // The CAST makes IndexUn values stored as text compare as numbers. max() over an empty table
    // is NULL, which gives 0 and so a first index of 1.
    if (!q.exec(QStringLiteral("SELECT max(CAST(\"IndexUn\" AS REAL)) FROM %1").arg(quoteIdentifier(table))) || !q.next())
        throw DatabaseError::fromEngine(q.lastError());
    // A fractional largest index is rounded down first: 41.7 becomes 41, and the next index is 42.
    const double largest = q.value(0).isNull() ? 0.0 : std::floor(q.value(0).toDouble());
    // Beyond 2^53 adding one may give the same number back: a second record
    // with the largest index.
    constexpr double LargestExact = 9007199254740992.0; // 2^53
    // Written as a negated test, so a value that cannot be compared (not-a-number) is refused as
    // well.
    if (!(largest < LargestExact))
        throw IndexRangeError(language::tr2(
            QStringLiteral("Le plus grand index de la base (%1) est trop grand : l'index suivant ne pourrait pas "
                           "être enregistré exactement.\nLa fiche n'a pas été créée.")
                .arg(q.value(0).toString()),
            QStringLiteral("The largest index of the base (%1) is too large: the next index could not be stored "
                           "exactly.\nThe record was not created.")
                .arg(q.value(0).toString())));
    return largest + 1.0;
}

} // namespace

double nextIndexUn(QSqlDatabase db, const QString &table)
{
    return nextIndexIn(db, table);
}

bool referenceExists(QSqlDatabase db, const QString &table, const QString &reference)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE \"Reference\" = :param0").arg(quoteIdentifier(table)));
    q.bindValue(QStringLiteral(":param0"), reference);
    if (!q.exec() || !q.next())
        throw DatabaseError::fromEngine(q.lastError());
    return q.value(0).toInt() > 0;
}

double insertWithNextIndex(QSqlDatabase db, const QString &table, CollectionRecord record)
{
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError());
    double index = 0.0;
    try {
        index = nextIndexIn(db, table);
        // The new index replaces whatever the record's first value held.
        record.values[0] = index;
        RecordChange change{RecordChange::Insertion, -1, CollectionRecord(), record};
        runUpdateStatement(db, buildUpdateStatements(quoteIdentifier(table)).InsertSQL, change);
    } catch (...) {
        // Undoes the read and any partial insert, then rethrows the same exception to the caller.
        db.rollback();
        throw;
    }
    basestore::commit(db);
    return index;
}

QStringList distinctValues(QSqlDatabase db, const QString &table, const QString &field)
{
    // An unknown field is refused before any SQL runs.
    if (fields::tableIndexOf(field) < 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    // The column name comes from the program's field table, not from the caller's string.
    const QString column = quoteIdentifier(QLatin1String(fields::TableOrder[fields::tableIndexOf(field)].name));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // In the program's order of text ("École" beside "ecole", not after "radio").
    if (!q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1 COLLATE %3")
                    .arg(column, quoteIdentifier(table), QLatin1String(collation::Name))))
        throw DatabaseError::fromEngine(q.lastError());
    QStringList values;
    while (q.next()) {
        const QString v = q.value(0).isNull() ? QString() : q.value(0).toString();
        // Null and empty values are skipped, so a pick list never holds a blank entry.
        if (!v.isEmpty())
            values << v;
    }
    return values;
}

} // namespace editing
