/*
 * Turns the query form's rows into two SQL selections, and formats the statistics of the Quantity
 * field. buildStatement walks the rows twice. On the first pass, each row with both an operator
 * and a value adds one quoted condition, with the value prepared for that row's kind. On the
 * second pass, the sort priorities choose up to three keys, which are used in order until the
 * first one that is missing. operatorText reads the form's chosen index against the list that
 * operators gives for that row. The statistics are used in order: statisticsStatement selects sum1
 * to max1, statisticsFigure writes each figure, and statisticsMessage assembles them.
 */
#include "search/querysql.h"

#include "bases/fields.h"
#include "card/editrules.h"
#include "platform/basestore.h"
#include "search/searchsql.h"

#include <QLocale>
#include <cmath>

namespace query {

namespace {

// The significant digits of a number's general form: all a double keeps
// for sure, so no binary noise shows.
constexpr int GeneralDigits = 15;

const QStringList &comparisons()
{
    // The blank first item stands for no comparison: index 0 gives an empty operator, which
    // buildStatement skips.
    static const QStringList list = {QString(), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!=")};
    return list;
}

// The head of a row's condition: text fields compared upper-cased, the
// quantity and the note as stored.
QString conditionHead(int row)
{
    const QString field = QLatin1String(fields::slot(row).field);
    if (row == QuantityRow || row == NoteRow)
        return field + QLatin1Char(' ');
    // The value compared against was upper-cased by search::upperAZ in buildStatement, so both
    // sides of a text comparison have the same case.
    return QStringLiteral("upper(%1) ").arg(field);
}

QString quoted(QString value)
{
    // Doubling each quote keeps the value one literal: it's becomes " 'it''s'", with the leading
    // space separating it from the operator.
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(" '") + value + QLatin1Char('\'');
}

} // namespace

const QStringList &operators(int row)
{
    // The general list has eight items: the blank one, the six comparisons and "like". The
    // quantity row has no "like", and the note row offers nothing but it.
    static const QStringList general = comparisons() + QStringList{QStringLiteral("like")};
    static const QStringList note = {QString(), QStringLiteral("like")};
    if (row == QuantityRow)
        return comparisons();
    if (row == NoteRow)
        return note;
    return general;
}

QString operatorText(int row, int index)
{
    return operators(row).value(index);
}

QString nextPriority(const QString &caption)
{
    bool ok = false;
    // A caption that is not a number counts as 0: "" gives "1", "3" gives "", and "7" is returned
    // unchanged.
    int n = caption.toInt(&ok);
    if (!ok)
        n = 0;
    switch (n) {
    case 0:
        return QStringLiteral("1");
    case 1:
        return QStringLiteral("2");
    case 2:
        return QStringLiteral("3");
    case 3:
        return QString();
    default:
        return caption;
    }
}

Statement buildStatement(const QString &table, const FormRows &rows)
{
    Statement st;
    QString conditions;
    for (int r = 1; r <= RowCount; ++r) {
        const FormRow &row = rows[r - 1];
        // An index outside the row's list reads as empty through QStringList::value, so that row
        // is skipped just like a blank operator.
        const QString op = operatorText(r, row.op);
        if (op.isEmpty() || row.value.isEmpty())
            continue;
        QString value;
        if (r == QuantityRow) {
            // A number compares as a number only when it reads as one.
            const editing::ParsedQuantity q = editing::parseQuantity(row.value);
            // A quantity that does not read as a number drops only its own condition. The
            // statement is still built, and refusedRow tells the caller which row was left out.
            if (q.kind != editing::ParsedQuantity::Number) {
                st.refusedRow = r;
                continue;
            }
            // The condition carries the text that quantityText makes of the parsed number, not the
            // text as typed.
            value = editing::quantityText(q.value);
        } else if (r == NoteRow) {
            value = row.value;
        } else {
            value = search::upperAZ(row.value);
        }
        // The first condition opens with "where " and later ones are joined with " and ". For
        // example: "where H1 = 'A' and H2 > '5'", where H1 and H2 stand for the rows' heads.
        conditions += (conditions.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and ")) + conditionHead(r) + op
                      + quoted(value);
    }

    // A later row of the same priority takes the key.
    std::array<QString, 3> keys;
    // Each row writes into the key slot for its priority. If rows 3 and 7 both read "2", keys[1]
    // ends up holding row 7's field.
    for (int r = 1; r <= RowCount; ++r) {
        const QString &p = rows[r - 1].priority;
        for (int k = 0; k < 3; ++k)
            if (p == QString::number(k + 1))
                keys[k] = QLatin1String(fields::slot(r).field);
    }
    QString order, runOrder;
    // A key counts only after the keys before it.
    for (int k = 0; k < 3 && !keys[k].isEmpty(); ++k) {
        // With priorities "1" and "3" but no "2", only the first key is used. The shown text
        // qualifies each key with the table name, while the run text uses basestore::orderTerm
        // instead.
        order += (k == 0 ? QStringLiteral(" order by ") : QStringLiteral(", ")) + table + QLatin1Char('.') + keys[k];
        runOrder += (k == 0 ? QStringLiteral(" order by ") : QStringLiteral(", ")) + basestore::orderTerm(keys[k]);
    }

    st.text = QStringLiteral("select * from ") + table + QLatin1Char(' ') + conditions + order;
    // The conditions are the same in both texts, so the run selects exactly the records the shown
    // statement would, but keeps only rowid and IndexUn.
    st.runText = QStringLiteral("select rowid, \"IndexUn\" from ") + basestore::quoteIdentifier(table) + QLatin1Char(' ')
                 + conditions + runOrder;
    return st;
}

QString statisticsStatement(const QString &table)
{
    return QStringLiteral("select SUM(Quantity) as sum1, AVG(Quantity) as avg1, MIN(Quantity) as min1, "
                          "MAX(Quantity) as max1 from ")
           + table;
}

QString statisticsFigure(const QVariant &value, bool french)
{
    if (value.isNull())
        return QString();
    // Integer results such as SUM over whole quantities are written without any decimals.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A value that is not a finite number is passed through as its own text.
    if (!ok || !std::isfinite(d))
        return value.toString();
    QLocale locale(french ? QLocale::French : QLocale::English);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::OmitLeadingZeroInExponent);
    QString text = locale.toString(d, 'G', GeneralDigits);
    // A negative zero average or sum would print as "-0", so it is written as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString statisticsMessage(bool french, const QString &caption, const QString &sum, const QString &avg,
                          const QString &min, const QString &max)
{
    if (french)
        return QStringLiteral("Champ ") + caption + QStringLiteral(" :\n\n\nSomme totale = ") + sum
               + QStringLiteral("\nValeur moyenne = ") + avg + QStringLiteral("\nValeur minimum = ") + min
               + QStringLiteral("\nValeur maximum = ") + max;
    return QStringLiteral("Field ") + caption + QStringLiteral(" :\n\n\nTotal sum = ") + sum
           + QStringLiteral("\nMean value = ") + avg + QStringLiteral("\nMinimum value = ") + min
           + QStringLiteral("\nMaximum value = ") + max;
}

} // namespace query
