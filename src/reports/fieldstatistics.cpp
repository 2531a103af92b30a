/*
 * Counts, for each captioned field slot, how many records fill it and how many different values
 * they hold. It runs one forward-only SELECT per slot through run() and tells the values apart in
 * a set, and the quantity slot also gets a SUM from the engine. The whole-number sums read each
 * text with wholeNumber() and add it into a 128-bit WholeSum, so wholeNumberSum() and fieldSum()
 * add the same way and print through decimal(). A failing statement throws, so no partly filled
 * result is returned.
 */
#include "reports/fieldstatistics.h"

#include "bases/basetable.h"
#include "bases/fields.h"
#include "bases/record.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace reports {

namespace {

// The loop in fieldStatistics stops at this slot, so slot 24 never gets a row, even when it has a
// caption.
constexpr int StatisticsSlots = 23; // the note has no row

// Each call makes its own query on db, read once from first row to last; a statement that fails
// throws the engine's error instead of handing back an empty query.
QSqlQuery run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw baseError(q.lastError());
    return q;
}

// A 128-bit sum never wraps around: it would take 2^64 records of the
// largest 64-bit values.
QString decimal(__int128 n)
{
    // Zero is handled apart because the loop below would leave digits empty.
    if (n == 0)
        return QStringLiteral("0");
    const bool negative = n < 0;
    QString digits;
    while (n != 0) {
        // For a negative n the remainder is 0 or negative, as C++ rounds the quotient toward zero,
        // so the digit is made positive here and n itself is never negated: -25 gives -5 then -2,
        // so digits "25", then "-25".
        const int d = int(n % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        n /= 10;
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// Adds only texts that read as whole numbers; a blank, "3.5" or "abc" adds nothing.
class WholeSum
{
public:
    void add(const QString &text)
    {
        if (const std::optional<qint64> n = wholeNumber(text))
            m_sum += *n;
    }
    QString text() const { return decimal(m_sum); }

private:
    __int128 m_sum = 0;
};

} // namespace

// The WHERE clause drops unfilled values in the engine; the loop counts the rows left as filled,
// and the set counts the different ones. Quantities are compared as doubles, so a stored 2 and "2"
// count once; other fields as text, so " a" and "a" count apart.
QVector<StatisticsRow> fieldStatistics(QSqlDatabase db, const QString &table, const QStringList &captions)
{
    const QString from = basestore::quoteIdentifier(table);
    QVector<StatisticsRow> rows;
    for (int s = 1; s <= StatisticsSlots; ++s) {
        const QString caption = captions.value(s - 1);
        if (caption.isEmpty())
            continue;
        const QString name = QLatin1String(fields::slot(s).field);
        const QString field = basestore::quoteIdentifier(name);
        StatisticsRow row;
        row.slot = s;
        row.caption = caption;
        // The quantity slot is found by its field name, so hasTotal holds for that one slot.
        row.hasTotal = name == QLatin1String("Quantity");
        // An emptied field holds NULL, an empty text or a blank: none is a
        // value. A quantity counts when it is above 0. The different values
        // are told apart here rather than by the engine, whose sorted copy
        // of them takes several times as long on a large base.
        const QString filled = row.hasTotal ? QStringLiteral("%1 > 0").arg(field)
                                            : QStringLiteral("TRIM(%1) <> ''").arg(field);
        // The field and table names are put into the statement only after quoteIdentifier.
        QSqlQuery q = run(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(field, from, filled));
        if (row.hasTotal) {
            QSet<double> values;
            for (; q.next(); ++row.filled)
                values.insert(q.value(0).toDouble());
            row.distinct = values.size();
        } else {
            QSet<QString> values;
            for (; q.next(); ++row.filled)
                values.insert(q.value(0).toString());
            row.distinct = values.size();
        }
        // next() also returns false on a read error, so the error is checked here to keep a failed
        // read from passing as a shorter count.
        if (q.lastError().isValid())
            throw baseError(q.lastError());
        if (row.hasTotal) {
            // The total is over every record of the table, not only the filled ones, so negative
            // quantities lower it.
            QSqlQuery sum = run(db, QStringLiteral("SELECT SUM(%1) FROM %2").arg(field, from));
            row.total = sum.next() ? storedText(sum.value(0)) : QString();
        }
        rows << row;
    }
    return rows;
}

QStringList statisticsTitles(bool french)
{
    if (french)
        return {QStringLiteral("CHAMP"), QStringLiteral("VALEURS_DISTINCTES"), QStringLiteral("NOMBRE_TOTAL")};
    return {QStringLiteral("FIELD"), QStringLiteral("DISTINCT_VALUES"), QStringLiteral("TOTAL_NUMBER")};
}

// With filled 12 and total "40" this gives "12  (Total = 40)".
QString filledText(const StatisticsRow &row)
{
    QString text = QString::number(row.filled);
    if (row.hasTotal)
        text += QStringLiteral("  (Total = ") + row.total + QLatin1Char(')');
    return text;
}

// The characters are checked one by one before toLongLong, so text such as "1e3" or "1 2" is
// refused; toLongLong's ok then refuses anything beyond 64 bits, such as "9223372036854775808".
std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    // A sign alone, "+" or "-", has no digits.
    if (i == t.size())
        return std::nullopt;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString wholeNumberSum(const QStringList &values)
{
    WholeSum sum;
    for (const QString &v : values)
        sum.add(v);
    return sum.text();
}

// The name is checked against the table's fields before it is put into the statement, so an
// unknown name throws without reaching the engine. Each record's value is read as text and summed
// as wholeNumberSum does.
QString fieldSum(QSqlDatabase db, const QString &table, const QString &field)
{
    if (fields::tableIndexOf(field) < 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    QSqlQuery q = run(db, QStringLiteral("SELECT %1 FROM %2")
                              .arg(basestore::quoteIdentifier(field), basestore::quoteIdentifier(table)));
    WholeSum sum;
    while (q.next())
        sum.add(storedText(q.value(0)));
    return sum.text();
}

QString sumMessage(const QString &caption, const QString &sum, bool french)
{
    // The twenty blanks indent the sum on its own line below the sentence.
    const QString blanks(20, QLatin1Char(' '));
    if (french)
        return QStringLiteral("La somme des valeurs numériques contenues \ndans le champ \"") + caption
               + QStringLiteral("\"  est :  \n\n") + blanks + sum;
    return QStringLiteral("The sum of all numerical values existing \nin field \"") + caption
           + QStringLiteral("\"  is :  \n\n") + blanks + sum;
}

} // namespace reports
