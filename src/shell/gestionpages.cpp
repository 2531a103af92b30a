// The management page's four sub-pages.

#include "bases/emptying.h"
#include "bases/fields.h"
#include "exchange/exchangewiring.h"
#include "exchange/textaccess.h"
#include "reports/toolcommands.h"
#include "shell/pages.h"
#include "shell/pageicons.h"
#include "shell/settingspage.h"
#include "shell/widgets.h"

#include <QHeaderView>

namespace pages {

namespace {

void boldColoured(QWidget *w, const QColor &colour)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    ui::setTextColor(w, colour);
}

void boldRed(QWidget *w) { boldColoured(w, Qt::red); }

void buildParametres(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Parametres"));
    ui::button(f, page, QStringLiteral("BitBtn21"), QRect(25, 19, 161, 25), QStringLiteral("  Choix des options"));
    ui::label(f, page, QStringLiteral("Label144"), QRect(229, 9, 100, 14), QStringLiteral("Langue"))->setVisible(false);
    auto *language = ui::combo(f, page, QStringLiteral("ComboBox1"), QRect(227, 25, 113, 21));
    language->addItems({QStringLiteral("English"), QStringLiteral("Français")});
    language->setVisible(false);
    ui::checkBox(f, page, QStringLiteral("CheckBox4"), QRect(372, 6, 200, 17), QStringLiteral("Skin"))->setVisible(false);
    ui::checkBox(f, page, QStringLiteral("CheckBox3"), QRect(372, 23, 200, 17), QStringLiteral("Image 1 = icône"))->setVisible(false);
    ui::checkBox(f, page, QStringLiteral("CheckBox2"), QRect(372, 41, 200, 17), QStringLiteral("Back-up automatique"))->setVisible(false);
    auto *saveOptions = ui::button(f, page, QStringLiteral("BitBtn42"), QRect(636, 19, 75, 25), QStringLiteral("Enregistrer"));
    boldRed(saveOptions);
    saveOptions->setVisible(false);
    // Out of the tab order: reached with the mouse only.
    saveOptions->setFocusPolicy(Qt::ClickFocus);

    ui::button(f, page, QStringLiteral("BitBtn27"), QRect(25, 132, 161, 25), QStringLiteral(" Choix des libellés"));
    ui::onClick(f, QStringLiteral("BitBtn27"), &TForm1::BitBtn27Click);
    auto *sg1 = ui::stringGrid(f, page, QStringLiteral("SG1"), QRect(228, 81, 325, 125), 3, 25);
    // The length column takes six pixels of the number column, for "LONGUEUR".
    sg1->setColumnWidth(0, 58);
    sg1->setColumnWidth(1, 70);
    sg1->setColumnWidth(2, 171);
    sg1->verticalHeader()->setDefaultSectionSize(16);
    // Out of the tab order, but a click still gives it the keys to edit.
    sg1->setFocusPolicy(Qt::ClickFocus);
    sg1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sg1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    sg1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sg1->setTextElideMode(Qt::ElideNone);
    sg1->setVisible(false);
    ui::label(f, page, QStringLiteral("Label143"), QRect(574, 98, 141, 14), QStringLiteral("Nom de cette base"))->setVisible(false);
    ui::edit(f, page, QStringLiteral("Edit54"), QRect(574, 116, 141, 21))->setVisible(false);
    auto *saveCaptions = ui::button(f, page, QStringLiteral("BitBtn28"), QRect(640, 155, 75, 25), QStringLiteral("Enregistrer"));
    boldRed(saveCaptions);
    saveCaptions->setFocusPolicy(Qt::NoFocus);
    ui::onClick(f, QStringLiteral("BitBtn28"), &TForm1::BitBtn28Click);
    auto *cancelCaptions = ui::button(f, page, QStringLiteral("BitBtn29"), QRect(640, 179, 75, 25), QStringLiteral("Abandonner"));
    cancelCaptions->setFocusPolicy(Qt::NoFocus);
    cancelCaptions->setVisible(false);
    ui::onClick(f, QStringLiteral("BitBtn29"), &TForm1::BitBtn29Click);

    ui::button(f, page, QStringLiteral("BitBtn30"), QRect(25, 248, 161, 25), QStringLiteral("Choix des couleurs"));
    auto *window = ui::edit(f, page, QStringLiteral("Edit55"), QRect(202, 234, 52, 51));
    window->setText(QStringLiteral("Fenêtre"));
    window->setReadOnly(true);
    window->setCursor(Qt::PointingHandCursor);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const int x = 262 + ((s - 1) % 12) * 32;
        const int y = s <= 12 ? 234 : 264;
        auto *swatch = ui::edit(f, page, QLatin1String(fields::slot(s).swatch), QRect(x, y, 25, 21));
        swatch->setText(fields::twoDigits(s));
        swatch->setReadOnly(true);
        swatch->setCursor(Qt::PointingHandCursor);
    }
    auto *saveColours = ui::button(f, page, QStringLiteral("BitBtn40"), QRect(646, 236, 75, 25), QStringLiteral("Enregistrer"));
    boldRed(saveColours);
    auto *cancelColours = ui::button(f, page, QStringLiteral("BitBtn41"), QRect(646, 260, 75, 25), QStringLiteral("Abandonner"));
    for (QPushButton *b : {saveColours, cancelColours})
        b->setFocusPolicy(Qt::ClickFocus);

    ui::button(f, page, QStringLiteral("BitBtn20"), QRect(25, 310, 161, 25), QStringLiteral("Repertoire des photos"));
    auto *pictures = ui::edit(f, page, QStringLiteral("Edit43"), QRect(259, 311, 369, 21));
    pictures->setReadOnly(true);
    pictures->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn70"), QRect(25, 358, 161, 25), QStringLiteral("Repertoire des bases"));
    auto *bases = ui::edit(f, page, QStringLiteral("Edit19"), QRect(259, 359, 369, 21));
    bases->setReadOnly(true);
    bases->setVisible(false);
    // The version, the same in both languages.
    ui::label(f, page, QStringLiteral("Label145"), QRect(25, 560, 200, 16), QStringLiteral("Vitrorama V 2.7b"));
    shell::wireSettingsPage(f);
}

void buildImportExport(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Import_Export"));
    ui::label(f, page, QStringLiteral("Label118"), QRect(25, 10, 200, 16), QStringLiteral("EXPORT"));
    ui::button(f, page, QStringLiteral("BitBtn17"), QRect(25, 32, 180, 25), QStringLiteral(" Exporter vers Excel"));
    ui::progress(f, page, QStringLiteral("ProgressBar1"), QRect(215, 36, 250, 17))->setVisible(false);
    ui::label(f, page, QStringLiteral("Label87"), QRect(475, 36, 200, 16), QStringLiteral("Exportation en cours..."))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn18"), QRect(25, 32, 180, 25), QStringLiteral("Abandonner"))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn52"), QRect(25, 64, 180, 25), QStringLiteral("  Exporter vers Ascii"));
    ui::progress(f, page, QStringLiteral("ProgressBar5"), QRect(215, 68, 250, 17))->setVisible(false);
    auto *abortText = ui::button(f, page, QStringLiteral("BitBtn64"), QRect(25, 64, 180, 25), QStringLiteral("Abandonner"));
    abortText->setVisible(false);
    // Its caption follows the language; this hint is the form's own in both.
    ui::setHint(abortText, QStringLiteral("Abandonner l'exportation vers Excel"));
    ui::button(f, page, QStringLiteral("BitBtn47"), QRect(25, 96, 180, 25), QStringLiteral("  Exporter vers Html"));
    auto *html = ui::label(f, page, QStringLiteral("Label111"), QRect(25, 100, 260, 16), QStringLiteral("Exportation vers Html en cours..."));
    boldRed(html);
    html->setVisible(false);

    ui::label(f, page, QStringLiteral("Label139"), QRect(25, 150, 200, 16), QStringLiteral("IMPORT"));
    ui::button(f, page, QStringLiteral("BitBtn22"), QRect(25, 172, 180, 25), QStringLiteral("Importer depuis Excel"));
    ui::label(f, page, QStringLiteral("Label141"), QRect(25, 176, 180, 16), QStringLiteral("Importation en cours..."))->setVisible(false);
    ui::progress(f, page, QStringLiteral("ProgressBar2"), QRect(215, 176, 250, 17))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn23"), QRect(475, 172, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn53"), QRect(25, 204, 180, 25), QStringLiteral("Importer depuis  Ascii"));
    ui::progress(f, page, QStringLiteral("ProgressBar6"), QRect(215, 208, 250, 17))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn65"), QRect(475, 204, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    auto *access = ui::button(f, page, QStringLiteral("BitBtn67"), QRect(25, 236, 180, 25), QStringLiteral("Importer depuis Access"));
    ui::setHint(access, QStringLiteral("Importer un fichier Access dans une nouvelle  base"));
    // The listed database's path, above its tables.
    auto *accessPath = ui::label(f, page, QStringLiteral("Label116"), QRect(25, 268, 500, 16));
    boldColoured(accessPath, QColor(0, 0, 0x80));
    accessPath->setVisible(false);
    auto *sg5 = ui::stringGrid(f, page, QStringLiteral("SG5"), QRect(25, 286, 385, 110), 3, 6);
    sg5->setColumnWidth(0, 64);
    sg5->setColumnWidth(1, 253);
    sg5->setColumnWidth(2, 64);
    sg5->setVisible(false);
    ui::progress(f, page, QStringLiteral("ProgressBar7"), QRect(215, 240, 250, 17))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn68"), QRect(475, 236, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    exchange::wireAbortButtons(f);
    exchange::wireExcelCommands(f);
    exchange::wireTextAccessCommands(f);
}

void buildSauvegarde(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Sauvegarde"));
    ui::button(f, page, QStringLiteral("BitBtn19"), QRect(25, 32, 260, 25), QStringLiteral("Recharger la sauvegarde automatique"));
    ui::button(f, page, QStringLiteral("BitBtn66"), QRect(25, 72, 260, 25), QStringLiteral("Sauvegarder manuellement la base active"));
    ui::onClick(f, QStringLiteral("BitBtn19"), &TForm1::BitBtn19Click);
    ui::onClick(f, QStringLiteral("BitBtn66"), &TForm1::BitBtn66Click);
}

void buildOutils(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Outils"));
    ui::button(f, page, QStringLiteral("BitBtn24"), QRect(25, 32, 161, 25), QStringLiteral("Calculs Statistiques"));
    auto *sg2 = ui::stringGrid(f, page, QStringLiteral("SG2"), QRect(243, 32, 390, 90), 3, 2);
    sg2->setColumnWidth(0, 110);
    sg2->setColumnWidth(1, 143);
    sg2->setColumnWidth(2, 117);
    sg2->setVisible(false);
    QPushButton *print = ui::button(f, page, QStringLiteral("BitBtn45"), QRect(640, 32, 30, 25), QString());
    print->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));
    print->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn44"), QRect(25, 133, 161, 25), QStringLiteral("Vider la base en cours"));
    ui::button(f, page, QStringLiteral("BitBtn69"), QRect(25, 202, 161, 25), QStringLiteral("Vider un des champs"));
    auto *sg6 = ui::stringGrid(f, page, QStringLiteral("SG6"), QRect(243, 177, 295, 90), 2, 25);
    sg6->setColumnWidth(0, 64);
    sg6->setColumnWidth(1, 205);
    sg6->setVisible(false);
    ui::progress(f, page, QStringLiteral("ProgressBar8"), QRect(240, 204, 466, 17));
    bases::wireEmptying(f);
    ui::button(f, page, QStringLiteral("BitBtn63"), QRect(25, 260, 161, 25), QStringLiteral("Validité des photos"));
    ui::progress(f, page, QStringLiteral("ProgressBar4"), QRect(240, 264, 466, 17));
    // The base's name, above the statistics grid it goes with.
    auto *title = ui::label(f, page, QStringLiteral("Label146"), QRect(243, 12, 390, 16));
    QFont b = title->font();
    b.setBold(true);
    title->setFont(b);
    title->setVisible(false);
    reports::wireToolCommands(f);
}

} // namespace

void buildGestionPages(TForm1 &form)
{
    buildParametres(form);
    buildImportExport(form);
    buildSauvegarde(form);
    buildOutils(form);
}

void buildAll(TForm1 &form)
{
    buildCardPages(form);
    buildSearchPages(form);
    buildGestionPages(form);
    wireReports(form);
}

} // namespace pages
