/*
 * Holds the stored layout of the 25 columns of a base table and finds a column's position by its
 * name.
 */
#include "platform/tablelayout.h"

namespace fields {

// The position in this array is the column's table index. Width is 0 for the Float and Memo
// columns.
const std::array<TableField, TableFieldCount> TableOrder = {{
    {"IndexUn", Kind::Float, 0},    {"Reference", Kind::Text, 150}, {"Descriptio", Kind::Text, 150},
    {"Country", Kind::Text, 150},    {"Year2", Kind::Text, 150},     {"Note", Kind::Memo, 0},
    {"Picture1", Kind::Text, 200},  {"Picture2", Kind::Text, 200},  {"Alias", Kind::Text, 150},
    {"Type", Kind::Text, 150},       {"Quantity", Kind::Float, 0},   {"Frequency", Kind::Text, 150},
    {"Mode", Kind::Text, 150},       {"Builder", Kind::Text, 150},   {"Supply", Kind::Text, 150},
    {"Use", Kind::Text, 150},        {"Power", Kind::Text, 150},     {"Tubes", Kind::Text, 150},
    {"Range", Kind::Text, 150},      {"Weight", Kind::Text, 150},    {"Doc", Kind::Text, 150},
    {"QteCollect", Kind::Text, 150}, {"Etat", Kind::Text, 150},      {"Schema2", Kind::Text, 200},
    {"NumSerie", Kind::Text, 150},
}};

int tableIndexOf(const QString &field)
{
    // A linear scan that ignores case, so "note" gives 5.
    for (int i = 0; i < TableFieldCount; ++i)
        if (field.compare(QLatin1String(TableOrder[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace fields
