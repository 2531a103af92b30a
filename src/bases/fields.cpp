/*
 * Holds the fixed tables of the 24 user slots and the card order, and answers lookups on them by
 * slot number or by field name. Text kind and width come from the table layout through
 * tableIndexOf, and a name it does not find gives false or 0.
 */
#include "bases/fields.h"

namespace fields {

// Each entry's number is its position plus one, which slot() relies on. Its cardPosition p points
// at CardOrder[p-1], so moving a field in one table means moving it in the other too (Picture1 has
// card position 5, and CardOrder[4] is "Picture1").
const std::array<Slot, SlotCount> SlotOrder = {{
    {1, "Reference", 1, 1, "Label1", "150", "150", "Reference"},
    {2, "Alias", 8, 2, "Label2", "150", "150", "Alias"},
    {3, "Country", 3, 3, "Label3", "150", "150", "Pays"},
    {4, "Year2", 4, 4, "Label4", "150", "150", "Année"},
    {5, "NumSerie", 24, 21, "Label122", "150", "150", "Num série"},
    {6, "Tubes", 17, 22, "Label36", "150", "150", "Tubes"},
    {7, "Descriptio", 2, 23, "Label5", "150", "150", "Description"},
    {8, "Type", 9, 8, "Label8", "150", "150", "Type"},
    {9, "Frequency", 11, 9, "Label30", "150", "150", "Fréquences"},
    {10, "Mode", 12, 10, "Label31", "150", "150", "Mode"},
    {11, "Builder", 13, 11, "Label32", "150", "150", "Constructeur"},
    {12, "Supply", 14, 12, "Label33", "150", "150", "Alimentation"},
    {13, "Use", 15, 13, "Label34", "150", "150", "Utilisation"},
    {14, "Power", 16, 14, "Label35", "150", "150", "Puissance"},
    {15, "Range", 18, 16, "Label37", "150", "150", "Type de tubes"},
    {16, "Weight", 19, 17, "Label38", "150", "150", "Poids"},
    {17, "Doc", 20, 18, "Label39", "150", "150", "Documentation"},
    {18, "QteCollect", 21, 19, "Label119", "150", "150", "Quantité postes"},
    {19, "Etat", 22, 20, "Label120", "150", "150", "Etat"},
    {20, "Quantity", 10, 15, "Label9", "Numérique", "Numeric", "Nombre tubes"},
    {21, "Picture1", 6, 5, "Label6", "200  Photo1", "200  Pict1", "Image 1"},
    {22, "Picture2", 7, 6, "Label7", "200  Photo2", "200  Pict2", "Image 2"},
    {23, "Schema2", 23, 7, "Label121", "200  Fichier", "200  File", "Schéma"},
    {24, "Note", 5, 24, "Label90", "Memo", "Memo", "Note"},
}};

const std::array<const char *, SlotCount> CardOrder = {{
    "Reference", "Alias", "Country", "Year2", "Picture1", "Picture2", "Schema2", "Type",
    "Frequency", "Mode", "Builder", "Supply", "Use", "Power", "Quantity", "Range",
    "Weight", "Doc", "QteCollect", "Etat", "NumSerie", "Tubes", "Descriptio", "Note",
}};

const Slot &slot(int number)
{
    Q_ASSERT(number >= 1 && number <= SlotCount);
    // Works only because the entries are stored in slot-number order: slot 1 is at index 0.
    return SlotOrder[number - 1];
}

const Slot *slotByField(const QString &field)
{
    // This is a linear scan of the 24 slots, and the first match wins, so "alias" finds slot 2.
    for (const Slot &s : SlotOrder)
        if (field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool isTextField(const QString &field)
{
    const int i = tableIndexOf(field);
    // A field missing from the table layout gives -1, and so counts as not text.
    return i >= 0 && TableOrder[i].kind == Kind::Text;
}

int fieldWidth(const QString &field)
{
    const int i = tableIndexOf(field);
    return i >= 0 ? TableOrder[i].width : 0;
}

QString twoDigits(int n)
{
    // Pads to at least two digits, so 7 gives "07" and 24 stays "24".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QStringList tableFieldNames()
{
    QStringList names;
    for (const TableField &f : TableOrder)
        names << QLatin1String(f.name);
    return names;
}

} // namespace fields
