// The management page's four sub-pages.

#include "bases/emptying.h"
#include "bases/fields.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/ui/exchangepage.h"
#include "reports/toolcommands.h"
#include "shell/pages.h"
#include "shell/pageicons.h"
#include "shell/ui/settingspage.h"
#include "shell/widgets.h"

#include <QHeaderView>

namespace pages {

namespace {

void buildParametres(TForm1 &f)
{
    f.settingsPage()->build();
    // The caption editor sits on the settings page; its handlers belong to the bases.
    ui::onClicks(f, {{"BitBtn27", &TForm1::BitBtn27Click}, {"BitBtn28", &TForm1::BitBtn28Click},
                     {"BitBtn29", &TForm1::BitBtn29Click}});
}

void buildImportExport(TForm1 &f)
{
    f.exchangePage()->build();
    // The search and query pages' result exports.
    exchange::wireResultExports(f);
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
