#include "bases/fields.h"

namespace fields {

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

const std::array<Slot, SlotCount> SlotOrder = {{
    {1, "Reference", 1, 1, "Label1", "Label49", "Label68", "Label10", "DBText1", "DBEdit1", "Edit17", "Edit1", "Edit56", "150", "150", "Reference"},
    {2, "Alias", 8, 2, "Label2", "Label50", "Label69", "Label11", "DBText2", "ComboBox10", "ComboBox12", "Edit2", "Edit57", "150", "150", "Alias"},
    {3, "Country", 3, 3, "Label3", "Label51", "Label70", "Label12", "DBText3", "ComboBox3", "ComboBox2", "Edit3", "Edit58", "150", "150", "Pays"},
    {4, "Year2", 4, 4, "Label4", "Label52", "Label71", "Label13", "DBText4", "ComboBox14", "ComboBox26", "Edit4", "Edit59", "150", "150", "Année"},
    {5, "NumSerie", 24, 21, "Label122", "Label126", "Label130", "Label132", "DBText23", "ComboBox23", "ComboBox35", "Edit51", "Edit60", "150", "150", "Num série"},
    {6, "Tubes", 17, 22, "Label36", "Label64", "Label83", "Label94", "DBText16", "ComboBox24", "ComboBox36", "Edit42", "Edit61", "150", "150", "Tubes"},
    {7, "Descriptio", 2, 23, "Label5", "Label53", "Label72", "Label14", "DBText5", "ComboBox25", "ComboBox37", "Edit5", "Edit62", "150", "150", "Description"},
    {8, "Type", 9, 8, "Label8", "Label56", "Label75", "Label17", "DBText8", "ComboBox5", "ComboBox4", "Edit8", "Edit63", "150", "150", "Type"},
    {9, "Frequency", 11, 9, "Label30", "Label58", "Label77", "Label40", "DBText10", "ComboBox15", "ComboBox27", "Edit11", "Edit64", "150", "150", "Fréquences"},
    {10, "Mode", 12, 10, "Label31", "Label59", "Label78", "Label41", "DBText11", "ComboBox7", "ComboBox6", "Edit12", "Edit65", "150", "150", "Mode"},
    {11, "Builder", 13, 11, "Label32", "Label60", "Label79", "Label42", "DBText12", "ComboBox9", "ComboBox8", "Edit13", "Edit66", "150", "150", "Constructeur"},
    {12, "Supply", 14, 12, "Label33", "Label61", "Label80", "Label88", "DBText13", "ComboBox16", "ComboBox28", "Edit36", "Edit67", "150", "150", "Alimentation"},
    {13, "Use", 15, 13, "Label34", "Label62", "Label81", "Label89", "DBText14", "ComboBox17", "ComboBox29", "Edit37", "Edit68", "150", "150", "Utilisation"},
    {14, "Power", 16, 14, "Label35", "Label63", "Label82", "Label43", "DBText15", "ComboBox18", "ComboBox30", "Edit14", "Edit69", "150", "150", "Puissance"},
    {15, "Range", 18, 16, "Label37", "Label65", "Label84", "Label91", "DBText17", "ComboBox11", "ComboBox13", "Edit39", "Edit70", "150", "150", "Type de tubes"},
    {16, "Weight", 19, 17, "Label38", "Label66", "Label85", "Label92", "DBText18", "ComboBox19", "ComboBox31", "Edit40", "Edit71", "150", "150", "Poids"},
    {17, "Doc", 20, 18, "Label39", "Label67", "Label86", "Label93", "DBText19", "ComboBox20", "ComboBox32", "Edit41", "Edit72", "150", "150", "Documentation"},
    {18, "QteCollect", 21, 19, "Label119", "Label123", "Label127", "Label29", "DBText20", "ComboBox21", "ComboBox33", "Edit49", "Edit73", "150", "150", "Quantité postes"},
    {19, "Etat", 22, 20, "Label120", "Label124", "Label128", "Label131", "DBText21", "ComboBox22", "ComboBox34", "Edit50", "Edit74", "150", "150", "Etat"},
    {20, "Quantity", 10, 15, "Label9", "Label57", "Label76", "Label18", "DBText9", "DBEdit7", "Edit25", "Edit9", "Edit75", "Numérique", "Numeric", "Nombre tubes"},
    {21, "Picture1", 6, 5, "Label6", "Label54", "Label73", "Label15", "DBText6", "Edit15", "Edit22", "Edit6", "Edit76", "200  Photo1", "200  Pict1", "Image 1"},
    {22, "Picture2", 7, 6, "Label7", "Label55", "Label74", "Label16", "DBText7", "Edit16", "Edit23", "Edit7", "Edit77", "200  Photo2", "200  Pict2", "Image 2"},
    {23, "Schema2", 23, 7, "Label121", "Label125", "Label129", "Label133", "DBText22", "Edit53", "Edit27", "Edit52", "Edit78", "200  Fichier", "200  File", "Schéma"},
    {24, "Note", 5, 24, "Label90", "", "", "", "DBMemo1", "DBMemo2", "Memo1", "Edit38", "Edit79", "Memo", "Memo", "Note"},
}};

const std::array<const char *, SlotCount> CardOrder = {{
    "Reference", "Alias", "Country", "Year2", "Picture1", "Picture2", "Schema2", "Type",
    "Frequency", "Mode", "Builder", "Supply", "Use", "Power", "Quantity", "Range",
    "Weight", "Doc", "QteCollect", "Etat", "NumSerie", "Tubes", "Descriptio", "Note",
}};

const Slot &slot(int number)
{
    Q_ASSERT(number >= 1 && number <= SlotCount);
    return SlotOrder[number - 1];
}

const Slot *slotByField(const QString &field)
{
    for (const Slot &s : SlotOrder)
        if (field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int tableIndexOf(const QString &field)
{
    for (int i = 0; i < TableFieldCount; ++i)
        if (field.compare(QLatin1String(TableOrder[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isTextField(const QString &field)
{
    const int i = tableIndexOf(field);
    return i >= 0 && TableOrder[i].kind == Kind::Text;
}

int fieldWidth(const QString &field)
{
    const int i = tableIndexOf(field);
    return i >= 0 ? TableOrder[i].width : 0;
}

QString twoDigits(int n)
{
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
