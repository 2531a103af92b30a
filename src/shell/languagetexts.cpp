/*
 * Holds the bilingual texts of the interface's fixed controls and applies them to live widgets.
 * The static Group tables name controls as space-separated lists with numeric ranges. expand turns
 * each group into one Row per control; rows() and helpTabRows() build these rows once and cache
 * them. applyRows asks a caller-supplied Finder for each row's widget and sends the text either to
 * a hint or to setCaption. setCaption chooses the setter by widget type and treats a tab page as
 * its tab's label. caption reads texts back the same way, and loadHelpPage fills a help page from
 * an RTF file, with a plain-text fallback.
 */
#include "shell/languagetexts.h"
#include "platform/rtfreader.h"
#include "shell/widgets.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

namespace langtexts {

namespace {

// A line of the table: the controls that share a text, by name, where
// "Name2..37" stands for Name2 to Name37 and "Name_02..04" keeps the two digits.
// The texts are the program's own, slips included: users and the help pages
// quote them as they read them.
struct Group {
    // Selects which window the Finder searches for the row's names; the same name can mean
    // different controls in Main and Print, as CheckBox3 does.
    Window window;
    // Either plain control names or ranges, both expanded by expandNames.
    const char *controls;
    // In applyRows, Hint goes through ui::setHint and every other property through setCaption.
    Property property;
    // Decoded as UTF-8 in expand, so accented letters are written directly in the literals.
    const char *french;
    const char *english;
};

// Short aliases that keep each table line compact; they mean exactly the enum values.
constexpr Window Main = Window::Main;
constexpr Window Print = Window::Print;
constexpr Property Caption = Property::Caption;
constexpr Property Hint = Property::Hint;

// applyRows sets texts in table order, so if one control and property appeared in two rows the
// later one would win. A caption row and a hint row for one control, like BitBtn8's, set different
// properties and do not clash. Leading spaces in captions such as " Exporter vers Excel" are part
// of the text and are applied as written.
const Group Groups[] = {
    // Tabs of the main page control
    {Main, "_Fiche", Caption,
     "Visualisation",
     "Visualization"},
    {Main, "_Modification", Caption,
     "Modification",
     "Modification"},
    {Main, "_Creation", Caption,
     "Création",
     "Creation"},
    {Main, "_Recherche", Caption,
     "Recherche",
     "Seek"},
    {Main, "_SQL", Caption,
     "SQL",
     "SQL"},
    {Main, "_Gestion", Caption,
     "Gestion base",
     "Database"},
    {Main, "_Aide", Caption,
     "Aide",
     "Help"},
    // Button captions
    {Main, "BitBtn8", Caption,
     "Validation modif.",
     "Validate modif."},
    {Main, "BitBtn9", Caption,
     "Annulation modif.",
     "Cancel modif."},
    {Main, "BitBtn10", Caption,
     "Suppression fiche",
     "Destroy card"},
    {Main, "BitBtn13 BitBtn57", Caption,
     "Effacer",
     "Erase"},
    {Main, "BitBtn14", Caption,
     "Valider création",
     "Validate creation"},
    {Main, "BitBtn15", Caption,
     "Abandon création",
     "Cancel creation"},
    {Main, "BitBtn17", Caption,
     " Exporter vers Excel",
     " Export to Excel"},
    {Main, "BitBtn18 BitBtn23 BitBtn29 BitBtn41 BitBtn64 BitBtn65 BitBtn68", Caption,
     "Abandonner",
     "Cancel"},
    {Main, "BitBtn19", Caption,
     "Recharger la sauvegarde automatique",
     "Reload the automatic backup"},
    {Main, "BitBtn20", Caption,
     "Repertoire des photos",
     "Pictures directory"},
    {Main, "BitBtn21", Caption,
     "  Choix des options",
     "Choose prog options"},
    {Main, "BitBtn22", Caption,
     "Importer depuis Excel",
     "Import from Excel"},
    {Main, "BitBtn24", Caption,
     "Calculs Statistiques",
     "Statistical data"},
    {Main, "BitBtn27", Caption,
     " Choix des libellés",
     "Choose field captions"},
    {Main, "BitBtn28 BitBtn40 BitBtn42", Caption,
     "Enregistrer",
     "Save"},
    {Main, "BitBtn30", Caption,
     "Choix des couleurs",
     "Choose colors"},
    {Main, "BitBtn43", Caption,
     "Dupliquer",
     "Duplicate"},
    {Main, "BitBtn44", Caption,
     "Vider la base en cours",
     "Empty the current database"},
    {Main, "BitBtn47", Caption,
     "  Exporter vers Html",
     "  Export to Html"},
    {Main, "BitBtn52", Caption,
     " Exporter vers Ascii",
     " Export to Ascii"},
    {Main, "BitBtn53", Caption,
     " Importer depuis Ascii",
     " Import from Ascii"},
    {Main, "BitBtn56", Caption,
     "Lancer SQL",
     "Run SQL"},
    {Main, "BitBtn58", Caption,
     "Charger requète",
     "Load request"},
    {Main, "BitBtn59", Caption,
     "Sauver requète",
     "Save request"},
    {Main, "BitBtn60", Caption,
     "Export Excel",
     "Excel export"},
    {Main, "BitBtn62", Caption,
     "Statistiques",
     "Statistics"},
    {Main, "BitBtn66", Caption,
     "Sauvegarder manuellement la base active",
     "Manually save the current database"},
    {Main, "BitBtn69", Caption,
     "Vider un des champs",
     "Empty one of the fields"},
    {Main, "BitBtn70", Caption,
     "Repertoire des bases",
     "Databases directory"},
    // Other captions, and the text of the window-colour swatch
    {Main, "CheckBox1", Caption,
     "Sans photo",
     "No pictures"},
    {Main, "CheckBox2", Caption,
     "Back-up automatique",
     "Automatic back-up"},
    {Main, "CheckBox3", Caption,
     "Image 1 = icône",
     "Picture 1 = icon"},
    {Main, "Label48 Label112", Caption,
     "Enregistrements trouvés  =",
     "Records found  ="},
    {Main, "Label87", Caption,
     "Exportation en cours...",
     "Export in progress..."},
    {Main, "Label102", Caption,
     "à",
     "to"},
    {Main, "Label104 Label114", Caption,
     "JOKERS :    %   = n'importe quel nombre de caractères",
     "JOKERS :    %   = any nomber of characters"},
    {Main, "Label105 Label115", Caption,
     " _   =  n'importe quel caractère",
     " _   =  any character"},
    {Main, "Label106 Label107 Label108 Label109 Label110", Caption,
     "et",
     "and"},
    {Main, "Label111", Caption,
     "Exportation vers Html en cours...",
     "Export toward Html in progress..."},
    {Main, "Label141", Caption,
     "Importation en cours...",
     "Import in progress..."},
    {Main, "Label143", Caption,
     "Nom de cette base",
     "Name of this database"},
    {Main, "Label144", Caption,
     "Langue",
     "Language"},
    {Main, "Edit55", Caption,
     "Fenêtre",
     "Window"},
    // Hints shared by several controls
    {Main, "BitBtn_02..04 BitBtn_06..24", Hint,
     "Cliquez ici pour affecter un autre champ à la seconde colonne de la grille de données ci-contre",
     "Click here to use another field for the second column of the left-hand datagrid"},
    {Main, "BitBtn6 BitBtn7 BitBtn11 BitBtn12", Hint,
     "Cliquez ici pour choisir un fichier Jpg ou Bmp",
     "Click here to choose a Jpg or Bmp file"},
    {Main, "BitBtn25 BitBtn50 BitBtn51", Hint,
     "Ouvre le fichier indiqué en utilisant l'association habituelle Windows.",
     "Open the indicated file, using standard Windows association."},
    {Main, "BitBtn26 BitBtn31", Hint,
     "Cliquez ici pour choisir un fichier (exe, zip, html, bmp, jpg...)",
     "Click here to choose a file (exe, zip, html, bmp, jpg...)"},
    {Main, "BitBtn48 DBText6", Hint,
     "Cliquez ici pour voir la première photo",
     "Click here to see the first picture"},
    {Main, "BitBtn49 DBText7", Hint,
     "Cliquez ici pour voir la seconde photo",
     "Click here to see the second picture"},
    {Main, "ComboBox2..37 DBEdit1 Edit17", Hint,
     "150 caractères maximum",
     "150 characters maximum"},
    {Main, "DBEdit7 Edit25", Hint,
     "Valeur numèrique seulement",
     "Numerical values only"},
    {Main, "Edit9 Edit10 Edit_20", Hint,
     "Valeur numérique seule",
     "Numerical value only"},
    {Main, "Edit38 Edit44..48 Edit_24", Hint,
     "Attention : La recherche sur le \nchamp mémo est sensible à la casse",
     "Warning : Seek in the memo field \nis case sensitive"},
    {Main, "Edit15 Edit16 Edit22 Edit23 Edit27 Edit53", Hint,
     "200 caractères maximum",
     "200 characters maximum"},
    {Main, "Edit56..79", Hint,
     "Double clic pour changer la couleur du texte des libellés",
     "Double-click to modify color of the field captions"},
    {Main, "Image1 Image4 Image5", Hint,
     "Double clic pour voir la photo en taille réélle",
     "Double-click to see the picture in real size"},
    // Hints of single buttons on the record, search and query pages
    {Main, "BitBtn1", Hint,
     "Lance la recherche selon les critères indiqués",
     "Start seek accarding to criteria"},
    {Main, "BitBtn2", Hint,
     "Efface la recherche précedente",
     "Erase previous seek"},
    {Main, "BitBtn3", Hint,
     "Pour visualiser toutes les colonnes",
     "To visualize all columns"},
    {Main, "BitBtn4", Hint,
     "Pour restituer la largeur des colonnes",
     "To restore column width"},
    {Main, "BitBtn5", Hint,
     "Prévisualisation et impression sur 1 colonne",
     "Preview and print (1 column)"},
    {Main, "BitBtn8", Hint,
     "Sauvegarde les modifications faites sur la fiche selectionnée",
     "Save modifications made"},
    {Main, "BitBtn9", Hint,
     "Remet la fiche dans son êtat initial",
     "Restore original card"},
    {Main, "BitBtn10", Hint,
     "Supprime la fiche selectionnée",
     "Suppress the selected card"},
    {Main, "BitBtn13", Hint,
     "Efface les zones ci-dessus (Ne modifie pas la base)",
     "Erase above boxes (Do not modify database)"},
    {Main, "BitBtn14", Hint,
     "Ecrit dans la base cette nouvelle fiche",
     "Write this new card in the database"},
    {Main, "BitBtn15", Hint,
     "Abandonne la création sans modifier la base",
     "Leave creation without modifying the database"},
    {Main, "BitBtn16", Hint,
     "Prévisualisation et impression sur 3 colonnes",
     "Preview and print (3 columns)"},
    {Main, "BitBtn43", Hint,
     "Duplique les valeurs contenues dans la fiche actuellement selectionnée",
     "Duplicates values from the currently selected record-card"},
    {Main, "BitBtn46", Hint,
     "Pour prévisualiser ou imprimer une ou plusieurs fiches",
     "To preview or print one or several cards"},
    {Main, "BitBtn54", Hint,
     "Cliquez ici pour voir la troisième photo",
     "Click here to see the third picture"},
    {Main, "BitBtn55", Hint,
     "Exporte le resultat vers un fichier Excel",
     "Export result toward an Excel file"},
    {Main, "BitBtn56", Hint,
     "Executer la requète SQL",
     "Run the SQL request"},
    {Main, "BitBtn60", Hint,
     "Sauvegarde les résultats dans un fichier Excel",
     "Save result as an Excel file"},
    {Main, "BitBtn62", Hint,
     "Statistiques",
     "Statistics"},
    // Hints of single buttons on the management pages
    {Main, "BitBtn17", Hint,
     "Ecrit toute la base dans un classeur Excel (.xlsx)",
     "Writes the whole database into an Excel workbook (.xlsx)"},
    {Main, "BitBtn18", Hint,
     "Abandonner l'exportation vers Excel",
     "Cancel exportation toward Excel"},
    {Main, "BitBtn19", Hint,
     "Attention : La base actuelle sera écrasée",
     "Warning : The current database will be destroyed"},
    {Main, "BitBtn20", Hint,
     "Permet de modifier le répertoire où on va lire les fichiers photo POUR CETTE BASE\nChacune des 7 bases peut avoir un répertoire photo différent.",
     "Allow modification of the directory from where the pictures will be read FOR THE CURRENT DATABASE\nEach database can have its own separate picture directory."},
    {Main, "BitBtn21", Hint,
     "Langue, sauvegarde automatique, skin...",
     "Language, automatic backup, skin..."},
    {Main, "BitBtn22", Hint,
     "Remplace la base en cours par la première feuille d'un classeur Excel (.xlsx ou .xls). ATTENTION : La base actuelle sera remplacée ; l'ancienne va dans la corbeille.",
     "Replaces the current database by the first sheet of an Excel workbook (.xlsx or .xls). CAUTION : The current database will be replaced; the old one goes to the trash."},
    {Main, "BitBtn23", Hint,
     "Arrête l'importation Excel en cours ; la base actuelle reste telle qu'elle était.",
     "Stops the running Excel import; the current database stays as it was."},
    {Main, "BitBtn24", Hint,
     "Fournit des statistiques pour chacun des champs de la base actuellement active",
     "Provide statistics for each field of the currently active database"},
    {Main, "BitBtn27", Hint,
     "Permet de modifier les libéllés de chacun des champs de la base actuellement ouverte",
     "Allow modification of captions for each field of the currently opened database"},
    {Main, "BitBtn28", Hint,
     "Enregistrer les nouveaux libellés",
     "Save the new captions"},
    {Main, "BitBtn29", Hint,
     "Abandonner sans enregistrer les nouveaux libellés",
     "Leave without saving the new captions"},
    {Main, "BitBtn30", Hint,
     "Pour choisir la couleur de la fenêtre principale et des libellés",
     "To choose color for the main window and for each field caption"},
    {Main, "BitBtn40", Hint,
     "Enregistrer les nouvelles couleurs",
     "Save the new colors"},
    {Main, "BitBtn41", Hint,
     "Abandonner sans sauvegarger les nouvelles couleurs",
     "Leave without saving the new colors"},
    // The options' save button names what it saves, as the other two do.
    {Main, "BitBtn42", Hint,
     "Enregistrer les options",
     "Save the options"},
    {Main, "BitBtn44", Hint,
     "ATTENTION : La base en cours sera vidée de ses enregistrements.",
     "CAUTION : The current database will be emptied of all records."},
    {Main, "BitBtn45", Hint,
     "Imprime les statistiques",
     "Print statistics"},
    {Main, "BitBtn47", Hint,
     "Créer un fichier au format Html avec la totalité de la base",
     "Generates a html file from the whole database"},
    {Main, "BitBtn52", Hint,
     "Créer un fichier au format Ascii délimité avec la totalité de la base",
     "Generates a Ascii delimited file (csv) with the whole database"},
    // The imports' hints say where the old base goes (ApplyLanguageTexts
    // puts it as it goes on this machine).
    {Main, "BitBtn53", Hint,
     "Importer un fichier au format Ascii délimité dans la base en cours. ATTENTION : La base actuelle sera remplacée ; l'ancienne va dans la corbeille.",
     "Import a Ascii delimited file into the active database. WARNING : The current database will be replaced; the old one goes to the trash."},
    {Main, "BitBtn67", Hint,
     "Importer une table d'un fichier Access dans la base en cours. ATTENTION : La base actuelle sera remplacée ; l'ancienne va dans la corbeille.",
     "Import a table of an Access file into the active database. WARNING : The current database will be replaced; the old one goes to the trash."},
    {Main, "BitBtn65", Hint,
     "Arrête l'importation Ascii en cours ; la base actuelle reste telle qu'elle était.",
     "Stops the running Ascii import; the current database stays as it was."},
    {Main, "BitBtn68", Hint,
     "Arrête l'importation Access en cours ; la base actuelle reste telle qu'elle était.",
     "Stops the running Access import; the current database stays as it was."},
    {Main, "BitBtn69", Hint,
     "Un des champs de la base en cours sera vidé de ses enregistrements.",
     "One of the fields of the current database will be emptied of all records."},
    {Main, "BitBtn70", Hint,
     "Permet de modifier le répertoire où on va lire et écrire les bases de données Vitrorama",
     "Allow modification of the directory from where the Vitrorama databases are read or written."},
    // Hints of other single controls
    {Main, "CheckBox1", Hint,
     "Cocher ici pour imprimer le texte seul",
     "Check here to print text only"},
    {Main, "CheckBox2", Hint,
     "Crée une sauvegarge zip de la base quand on quitte le programme",
     "Do a database zip-backup at program exit"},
    {Main, "CheckBox3", Hint,
     "Permet de ne pas redimensionner la 1ere des 3 images\nsi on veut l'utiliser comme icône",
     "No resize for image 1\nin order to use it as an icon"},
    {Main, "CheckBox6", Hint,
     "Cocher pour recherche globale dans tous les champs de la base",
     "Check to look for the same value inside all fields of the database"},
    {Main, "ComboBox1", Hint,
     "Choix de la langue utilisée",
     "Choose the language used"},
    {Main, "DBGrid1", Hint,
     "Clic droit sur le titre pour trier.  Clic sur une des lignes pour selectionner une fiche.",
     "Right click on the caption to sort data.  Click one of the rows to select a card"},
    {Main, "DBGrid2", Hint,
     "Clic droit sur le titre pour trier \nClic gauche sur le titre pour déplacer une colonne.  \n---------- \nClic droit sur une des lignes pour selectionner une fiche \nClic gauche sur une des lignes pour fenêtre détail| ",
     "Richt click the caption to sort data \nLeft click the caption to move a column. \n---------- \n Right click one of the rows to select a card \nLeft click one of the rows to see the details| "},
    {Main, "DBGrid3", Hint,
     "Clic sur une des lignes pour selectionner une fiche (Clic gauche = fugitif.  Clic droit = permanent",
     "Click one of the rows to select a card (Left click = temporary.  Right click = permanent)"},
    {Main, "DBText25", Hint,
     "N° de fiche dans la base",
     "Card number in the database"},
    {Main, "Edit54", Hint,
     "Nom de la base actuellement selectionnée",
     "Name of the currently used database"},
    {Main, "Edit55", Hint,
     "Double clic pour changer la couleur de fenêtre",
     "Double-click to modify color of the main window"},
    {Main, "SG1", Hint,
     "Si le nom est à blanc : Données cachées.\nSi le nom commence par souligné : Données pas imprimées.",
     "If the label is left blank : Data hidden.\nIf the label starts with Underscore : Data not printed."},
    {Main, "SG2", Hint,
     "Clic sur une ligne = Additionne les valeurs numèriques du champ cliqué.",
     "Click on a row = Add numerical values for that field."},
    // The print-selection window
    {Print, "Label1", Caption,
     "Imprimer selon tri actuel = ",
     "Print ordered by "},
    {Print, "Label2", Caption,
     "de",
     "from"},
    {Print, "Label3", Caption,
     "à",
     "to"},
    {Print, "Edit_1", Hint,
     "Première fiche à imprimer",
     "First card to print"},
    {Print, "ComboBox_1", Hint,
     "Dernière fiche à imprimer",
     "Last card to print"},
    {Print, "CheckBox3", Caption,
     "Imprimer photo 1",
     "Print picture 1"},
    {Print, "CheckBox4", Caption,
     "Imprimer photo 2",
     "Print picture 2"},
    {Print, "CheckBox5", Caption,
     "Imprimer note",
     "Print note"},
    {Print, "CheckBox3", Hint,
     "Imprimer la photo 1",
     "Print picture 1"},
    {Print, "CheckBox4", Hint,
     "Imprimer la photo 2",
     "Print picture 2"},
    {Print, "CheckBox5", Hint,
     "Imprimer la note mémo",
     "Print memo note"},
    {Print, "BitBtn_1", Hint,
     "Prévisualisation",
     "Preview"},
    {Print, "BitBtn_2", Hint,
     "Impression",
     "Print"},
    {Print, "BitBtn_3", Hint,
     "Création d'un fichier html",
     "Create a html file"},
};

// Kept out of Groups, and so out of rows(), so these tab captions can be applied separately
// through helpTabRows; they are looked up in the Main window.
const Group HelpTabs[] = {
    {Main, "TabSheet1", Caption,
     "Base de données",
     "General"},
    {Main, "TabSheet2", Caption,
     "Utilisation",
     "Instructions for use"},
    {Main, "TabSheet3", Caption,
     "Import Excel",
     "Excel Import"},
    {Main, "TabSheet4", Caption,
     "Export Excel",
     "Excel Export "},
    {Main, "TabSheet5", Caption,
     "Sauvegarde de sécurité",
     "Backup"},
    {Main, "TabSheet6", Caption,
     "A propos",
     "About"},
};

// Splits a controls string on spaces and replaces each range token by its run of names.
// "ComboBox2..37" gives ComboBox2 to ComboBox37, which is 36 names. "BitBtn_02..04" gives
// BitBtn_02, BitBtn_03 and BitBtn_04.
QStringList expandNames(const char *controls)
{
    // The prefix is lazy so the first number keeps all its digits: "Edit44..48" captures "Edit",
    // "44" and "48", where a greedy prefix would give "Edit4" and "4". The pattern is static so it
    // is compiled only once.
    static const QRegularExpression range(QStringLiteral("^(.*?)(\\d+)\\.\\.(\\d+)$"));
    QStringList out;
    // Names are read as Latin-1, and SkipEmptyParts makes doubled spaces harmless.
    for (const QString &token : QString::fromLatin1(controls).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = range.match(token);
        if (!m.hasMatch()) {
            // A token without a range, such as "Edit_20", passes through as one name.
            out << token;
            continue;
        }
        // The first bound is kept as a string so its leading zeros can set the width.
        const QString first = m.captured(2);
        // Padding comes only from the first bound, and only when it starts with 0. In "_06..24"
        // the width is 2, so 6 becomes "06" and 10 stays "10". An unpadded first bound gives width
        // 0, which means no padding.
        const int width = first.startsWith(QLatin1Char('0')) ? int(first.size()) : 0;
        // Both bounds are inclusive; a range whose last bound is below its first yields no names
        // at all.
        for (int i = first.toInt(), last = m.captured(3).toInt(); i <= last; ++i)
            out << m.captured(1) + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    }
    return out;
}

// Flattens a Group array into one Row per expanded name, copying the group's window, property and
// both decoded texts into each row. N is deduced from the array, so both tables share this code.
template <std::size_t N> std::vector<Row> expand(const Group (&groups)[N])
{
    std::vector<Row> out;
    for (const Group &g : groups)
        for (const QString &name : expandNames(g.controls))
            out.push_back(Row{g.window, name, g.property, QString::fromUtf8(g.french), QString::fromUtf8(g.english)});
    return out;
}

// The tab widget that shows a page, and the page's index in it.
QTabWidget *tabsOf(const QWidget *w, int *index)
{
    // A tab page is not a direct child of its QTabWidget but sits in the tab widget's internal
    // QStackedWidget, so the lookup climbs two parents. A null widget, or any other parent chain,
    // ends in nullptr.
    auto *stack = w ? qobject_cast<QStackedWidget *>(w->parentWidget()) : nullptr;
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    // index is written only once a tab widget is found; callers start it at -1, so the test below
    // also covers the other paths.
    if (tabs)
        *index = tabs->indexOf(const_cast<QWidget *>(w));
    // indexOf gives -1 for a widget that is not among the tabs, and that case also counts as no
    // tab.
    return tabs && *index >= 0 ? tabs : nullptr;
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid; C++ makes the one-time initialisation of a function-local static thread-safe.
const std::vector<Row> &rows()
{
    static const std::vector<Row> all = expand(Groups);
    return all;
}

// Same caching as rows(), over the help tab table.
const std::vector<Row> &helpTabRows()
{
    static const std::vector<Row> all = expand(HelpTabs);
    return all;
}

// Case and length must match: "f", "FR" or " F" all select English.
bool frenchTexts(const QString &languageSetting)
{
    return languageSetting == QLatin1String("F");
}

// The page number is inserted in plain decimal, without padding.
QString helpFileName(int page, bool french)
{
    return french ? QStringLiteral("HelpTab%1.rtf").arg(page) : QStringLiteral("HelpTab%1_Eng.rtf").arg(page);
}

// For each row, asks find for the widget named by the row's window and control. Rows with no
// widget are skipped silently, so a control missing from its window keeps its current text.
void applyRows(const std::vector<Row> &rows, bool french, const Finder &find)
{
    for (const Row &row : rows) {
        QWidget *w = find(row.window, row.control);
        if (!w)
            continue;
        if (row.property == Property::Hint)
            ui::setHint(w, row.text(french));
        else
            setCaption(w, row.text(french));
    }
}

// Tab pages are tested first, so a page gets its tab label rather than a text of its own. Then
// come labels, any button kind (push buttons and check boxes alike), line edits such as the Edit55
// swatch, and group box titles. A widget of any other type is left unchanged, without error.
void setCaption(QWidget *w, const QString &text)
{
    int index = -1;
    if (QTabWidget *tabs = tabsOf(w, &index))
        tabs->setTabText(index, text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        box->setTitle(text);
}

// Reads back the text that setCaption would set, testing widget types in the same order; gives an
// empty string for a null or unsupported widget.
QString caption(const QWidget *w)
{
    int index = -1;
    if (QTabWidget *tabs = tabsOf(w, &index))
        return tabs->tabText(index);
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    return QString();
}

// Returns false if the file cannot be opened or fully read, leaving the page untouched. Otherwise
// it returns true, even when the content falls back to plain text.
bool loadHelpPage(QTextEdit *page, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll does not report failures itself, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        return false;
    // Loading is not an edit the user could undo.
    page->document()->setUndoRedoEnabled(false);
    // If the bytes do not parse as RTF, the raw file is shown instead, decoded by
    // rtf::fromWindows1252, with CRLF line ends reduced to LF.
    if (!rtf::read(bytes, *page->document()))
        page->setPlainText(rtf::fromWindows1252(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Re-enabled after loading, so the user's own edits can be undone from the loaded state
    // onward.
    page->document()->setUndoRedoEnabled(true);
    // Puts the cursor at the start so the page opens at its top, wherever loading left the cursor.
    page->moveCursor(QTextCursor::Start);
    return true;
}

} // namespace langtexts
