/*
 * Builds the SQL text and the bound values of the criteria search and of the re-sort of its
 * results. SearchClauseOrder fixes the order of the clauses, and fieldWhere or globalWhere turn a
 * SavedSearch into WHERE text that names only ":paramN" placeholders. parametersFor scans that
 * text back for the names it holds and computes each value from the same SavedSearch.
 * searchStatement stores the WHERE text in the search, so resortStatement can later pair it with
 * another order line. popupRows separately assembles the caption and value rows of the record
 * pop-up.
 */
#include "search/searchsql.h"

#include "bases/fields.h"
#include "platform/basestore.h"

#include <QRegularExpression>

namespace search {

// Twenty-nine clauses whose parameter numbers cover 0 to 29 except 9, which the quantity takes as
// its maximum. The note's six words use 16 and 21 to 25 but sit together, ahead of Range at 17.
const std::array<Criterion, CriterionCount> SearchClauseOrder = {{
    {"Reference", "Edit1", 0, Criterion::Text},
    {"Descriptio", "Edit5", 1, Criterion::Text},
    {"Country", "Edit3", 2, Criterion::Text},
    {"Year2", "Edit4", 3, Criterion::Text},
    {"Picture1", "Edit6", 4, Criterion::Text},
    {"Picture2", "Edit7", 5, Criterion::Text},
    {"Alias", "Edit2", 6, Criterion::Text},
    {"Type", "Edit8", 7, Criterion::Text},
    {"Quantity", "Edit9", 8, Criterion::Quantity},
    {"Frequency", "Edit11", 10, Criterion::Text},
    {"Mode", "Edit12", 11, Criterion::Text},
    {"Builder", "Edit13", 12, Criterion::Text},
    {"Power", "Edit14", 13, Criterion::Text},
    {"Supply", "Edit36", 14, Criterion::Text},
    {"Use", "Edit37", 15, Criterion::Text},
    {"Note", "Edit38", 16, Criterion::Note},
    {"Note", "Edit44", 21, Criterion::Note},
    {"Note", "Edit45", 22, Criterion::Note},
    {"Note", "Edit46", 23, Criterion::Note},
    {"Note", "Edit47", 24, Criterion::Note},
    {"Note", "Edit48", 25, Criterion::Note},
    {"Range", "Edit39", 17, Criterion::Text},
    {"Weight", "Edit40", 18, Criterion::Text},
    {"Doc", "Edit41", 19, Criterion::Text},
    {"Tubes", "Edit42", 20, Criterion::Text},
    {"QteCollect", "Edit49", 26, Criterion::Text},
    {"Etat", "Edit50", 27, Criterion::Text},
    {"NumSerie", "Edit51", 28, Criterion::Text},
    {"Schema2", "Edit52", 29, Criterion::Text},
}};

namespace {

// Reference first, then the others in alphabetical order; the quantity is
// not tested.
const char *const GlobalFields[] = {
    "Reference", "Alias", "Builder", "Country", "Descriptio", "Doc", "Etat", "Frequency",
    "Mode", "Note", "NumSerie", "Picture1", "Picture2", "Power", "QteCollect", "Range",
    "Schema2", "Supply", "Tubes", "Type", "Use", "Weight", "Year2",
};

// Whether a parameter holds one of the note's words, which are sought
// anywhere in the note.
bool isNoteWord(int param)
{
    // The first entry with this number decides. A number found nowhere, such as 9, counts as no
    // note word.
    for (const Criterion &c : SearchClauseOrder)
        if (c.param == param)
            return c.kind == Criterion::Note;
    return false;
}

QString column(const char *field)
{
    return basestore::quoteIdentifier(QLatin1String(field));
}

QString paramName(int n)
{
    // For example, 3 gives ":param3".
    return QStringLiteral(":param%1").arg(n);
}

// The test of one field against a parameter: text fields without regard to
// the case of a to z, the note as stored.
QString test(const char *field, int param)
{
    // The third argument is 1 for every field but the note, so only those fields have a to z
    // folded.
    const bool note = qstrcmp(field, "Note") == 0;
    return QStringLiteral("vitro_like(%1, %2, %3)").arg(column(field), paramName(param), note ? QStringLiteral("0") : QStringLiteral("1"));
}

QString selectLine(const QString &table)
{
    // Only the row id and IndexUn are read; the table name is quoted as an identifier.
    return QStringLiteral("select rowid, \"IndexUn\" from ") + basestore::quoteIdentifier(table);
}

} // namespace

qint32 readWholeNumber(const QString &text)
{
    bool ok = false;
    // Spaces around the number are dropped: " 42 " gives 42, while "4.5", "abc" or a value too
    // large for 32 bits fail toInt and give 0.
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString upperAZ(const QString &text)
{
    QString out = text;
    // Only the ASCII range is shifted, so "école" becomes "éCOLE".
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString upperLetters(const QString &text)
{
    // Each code point is mapped through UCS-4, so a character outside the 16-bit range is
    // upper-cased as one unit. QChar::toUpper maps one code point to one, which keeps the length
    // unchanged.
    QList<uint> characters = text.toUcs4();
    for (uint &c : characters)
        c = QChar::toUpper(c);
    // uint and char32_t are both 32 bits, so the list's data is read as UTF-32.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
}

QString fieldWhere(const SavedSearch &s)
{
    QString where;
    // The first clause opens with "where " and each later one with "and ", and every clause ends
    // in a space.
    auto append = [&where](const QString &condition) {
        where += (where.isEmpty() ? QStringLiteral("where ") : QStringLiteral("and ")) + condition + QLatin1Char(' ');
    };
    for (const Criterion &c : SearchClauseOrder) {
        if (c.kind == Criterion::Quantity) {
            const QString between = QStringLiteral("%1 between %2 and %3")
                                        .arg(column(c.field), paramName(QuantityMinParam), paramName(QuantityMaxParam));
            // A minimum of 0 adds the range and also accepts a null quantity, for example
            // "(<Quantity> between :param8 and :param9 or <Quantity> is null)". A negative minimum
            // adds no quantity clause at all. Because of this, a run with every box empty but a
            // minimum of 0 still has a WHERE line.
            if (s.quantityMin == 0)
                append(QStringLiteral("(%1 or %2 is null)").arg(between, column(c.field)));
            else if (s.quantityMin > 0 && s.quantityMax >= 0)
                append(between);
            continue;
        }
        // The texts are indexed by parameter number, not by position in the table.
        if (!s.texts[c.param].isEmpty())
            append(test(c.field, c.param));
    }
    return where;
}

QString globalWhere(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QStringList tests;
    for (const char *f : GlobalFields)
        tests << test(f, 0);
    return QStringLiteral("where ") + tests.join(QStringLiteral(" or "));
}

QString orderLine(int slot, bool descending)
{
    // Slot 0 means no order, and NoteSlot or anything above gives no order line either.
    if (slot < 1 || slot >= NoteSlot)
        return QString();
    // Text sorts with the program's collation, as the main list does.
    const QString field = basestore::orderTerm(QLatin1String(fields::slot(slot).field), descending);
    // Any other slot takes Reference as its second key, so equal values still come out in a fixed
    // order.
    if (slot == 1)
        return QStringLiteral("order by ") + field;
    return QStringLiteral("order by %1, %2").arg(field, basestore::orderTerm(QStringLiteral("Reference")));
}

Parameters parametersFor(const QString &where, const SavedSearch &s)
{
    Parameters out;
    // The \b keeps the digits whole. parametersFor also drops repeated names, so the 23 uses of
    // :param0 in a global search bind one value.
    static const QRegularExpression named(QStringLiteral(":param(\\d+)\\b"));
    QVector<int> seen;
    for (auto it = named.globalMatch(where); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        // A number outside 0 to ParamCount - 1 is skipped, because texts has no entry for it.
        if (n < 0 || n >= ParamCount || seen.contains(n))
            continue;
        seen << n;
        QVariant value;
        if (n == QuantityMinParam)
            value = s.quantityMin;
        else if (n == QuantityMaxParam)
            value = s.quantityMax;
        else if (isNoteWord(n))
            value = QString(QLatin1Char('%') + s.texts[n] + QLatin1Char('%'));
        else
            value = upperLetters(s.texts[n]);
        out.append({paramName(n), value});
    }
    return out;
}

Statement searchStatement(const QString &table, SavedSearch &s, bool global, int orderSlot)
{
    // A global search ignores orderSlot and always orders by slot 1, Reference. The WHERE text is
    // kept in s so that a re-sort can reuse it.
    s.where = global ? globalWhere(s.texts[0]) : fieldWhere(s);
    return resortStatement(table, s, global ? 1 : orderSlot, false);
}

Statement resortStatement(const QString &table, const SavedSearch &s, int slot, bool descending)
{
    Statement st;
    st.table = table;
    // s.where can be empty, which leaves an empty line in text().
    st.lines << selectLine(table) << s.where;
    const QString order = orderLine(slot, descending);
    if (!order.isEmpty())
        st.lines << order;
    // The values are computed again from s, so s must still hold the texts of the run that built
    // s.where.
    st.params = parametersFor(s.where, s);
    return st;
}

QVector<PopupRow> popupRows(const std::array<QString, fields::SlotCount> &captions,
                            const std::array<QString, fields::SlotCount> &values, const QModelIndex &wholeRow)
{
    QVector<PopupRow> rows;
    for (int i = 0; i < fields::SlotCount; ++i) {
        // Slot i + 1 is read from index i, and slots with an empty caption give no row.
        if (captions[i].isEmpty())
            continue;
        QString value = values[i];
        if (i + 1 == QuantitySlot && value == QLatin1String("0"))
            value.clear();
        // The grid cell is taken at column i for slot i + 1. Being persistent, it keeps following
        // that cell while the model changes.
        rows.append({captions[i], value, wholeRow.isValid() ? wholeRow.siblingAtColumn(i) : QModelIndex()});
    }
    return rows;
}

} // namespace search
