/*
 * Maps grid columns to table columns and decides which title sorts are accepted, the two keys of a
 * sort, and which columns the second-column buttons offer. The Reference, Country and Note
 * positions are looked up once from the field table.
 */
#include "card/mainlistrules.h"
#include "bases/fields.h"

namespace mainlist {

namespace {
const int ReferenceColumn = fields::tableIndexOf(QStringLiteral("Reference"));
const int CountryColumn = fields::tableIndexOf(QStringLiteral("Country"));
const int NoteColumn = fields::tableIndexOf(QStringLiteral("Note"));
} // namespace

bool isSortable(int gridColumn)
{
    const int k = gridColumn - 1;
    // k >= 1 turns away the row indicator and table column 0, and the Note column never sorts.
    return k >= 1 && k < fields::TableFieldCount && k != NoteColumn;
}

QList<MainList::SortKey> titleSortOrder(int gridColumn, bool descending)
{
    if (!isSortable(gridColumn))
        return {};
    const int k = gridColumn - 1;
    // The second key settles ties: sorting by Reference orders equal references by Country, and
    // any other column by Reference.
    const int tieBreak = k == ReferenceColumn ? CountryColumn : ReferenceColumn;
    return {{k, descending}, {tieBreak, false}};
}

bool sortRestoresReferenceWidth(int gridColumn)
{
    const int k = gridColumn - 1;
    return k != fields::tableIndexOf(QStringLiteral("Etat")) && k != fields::tableIndexOf(QStringLiteral("Schema2"));
}

QList<int> secondColumns()
{
    QList<int> columns;
    for (int k = 2; k < fields::TableFieldCount; ++k)
        if (k != NoteColumn)
            columns << k;
    return columns;
}

QString secondColumnButton(int tableColumn)
{
    return QStringLiteral("BitBtn_%1").arg(fields::twoDigits(tableColumn));
}

} // namespace mainlist
