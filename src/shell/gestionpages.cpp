// The management page's four sub-pages.

#include "backup/ui/backuppage.h"
#include "bases/fields.h"
#include "exchange/exchangewiring.h"
#include "exchange/textaccess.h"
#include "reports/ui/toolspage.h"
#include "shell/pages.h"
#include "shell/pageicons.h"
#include "shell/ui/settingspage.h"
#include "shell/widgets.h"

#include <QHeaderView>

namespace pages {

namespace {

// Bold red text, used for the busy notice of the Html export.
void boldRed(QWidget *w) { ui::setBoldTextColor(w, Qt::red); }

void buildParametres(TForm1 &f)
{
    // The settings page lays out its own controls.
    f.settingsPage()->build();
}

void buildImportExport(TForm1 &f)
{
    // Every control here gets a name and a fixed rectangle on the page. The progress bars, busy
    // labels and abort buttons start hidden.
    QWidget *page = f.control(QStringLiteral("_Import_Export"));
    ui::label(f, page, QStringLiteral("Label118"), QRect(25, 10, 200, 16), QStringLiteral("EXPORT"));
    ui::button(f, page, QStringLiteral("BitBtn17"), QRect(25, 32, 180, 25), QStringLiteral(" Exporter vers Excel"));
    ui::progress(f, page, QStringLiteral("ProgressBar1"), QRect(215, 36, 250, 17))->setVisible(false);
    ui::label(f, page, QStringLiteral("Label87"), QRect(475, 36, 200, 16), QStringLiteral("Exportation en cours..."))->setVisible(false);
    // Same rectangle as the Excel export button, so when shown it sits exactly where that button
    // is.
    ui::button(f, page, QStringLiteral("BitBtn18"), QRect(25, 32, 180, 25), QStringLiteral("Abandonner"))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn52"), QRect(25, 64, 180, 25), QStringLiteral("  Exporter vers Ascii"));
    ui::progress(f, page, QStringLiteral("ProgressBar5"), QRect(215, 68, 250, 17))->setVisible(false);
    // Shares the Ascii export button's rectangle, at (25, 64) and 180 by 25.
    auto *abortText = ui::button(f, page, QStringLiteral("BitBtn64"), QRect(25, 64, 180, 25), QStringLiteral("Abandonner"));
    abortText->setVisible(false);
    // Its caption follows the language; this hint is the form's own in both.
    ui::setHint(abortText, QStringLiteral("Abandonner l'exportation vers Excel"));
    ui::button(f, page, QStringLiteral("BitBtn47"), QRect(25, 96, 180, 25), QStringLiteral("  Exporter vers Html"));
    // The busy label sits over the Html button's rectangle rather than beside it, since the Html
    // export has no progress bar.
    auto *html = ui::label(f, page, QStringLiteral("Label111"), QRect(25, 100, 260, 16), QStringLiteral("Exportation vers Html en cours..."));
    boldRed(html);
    html->setVisible(false);

    ui::label(f, page, QStringLiteral("Label139"), QRect(25, 150, 200, 16), QStringLiteral("IMPORT"));
    ui::button(f, page, QStringLiteral("BitBtn22"), QRect(25, 172, 180, 25), QStringLiteral("Importer depuis Excel"));
    ui::label(f, page, QStringLiteral("Label141"), QRect(25, 176, 180, 16), QStringLiteral("Importation en cours..."))->setVisible(false);
    ui::progress(f, page, QStringLiteral("ProgressBar2"), QRect(215, 176, 250, 17))->setVisible(false);
    // On the import side the abort buttons are placed at x 475, past the progress bars, not over
    // their buttons.
    ui::button(f, page, QStringLiteral("BitBtn23"), QRect(475, 172, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn53"), QRect(25, 204, 180, 25), QStringLiteral("Importer depuis  Ascii"));
    ui::progress(f, page, QStringLiteral("ProgressBar6"), QRect(215, 208, 250, 17))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn65"), QRect(475, 204, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn67"), QRect(25, 236, 180, 25), QStringLiteral("Importer depuis Access"));
    // The listed database's path, above its tables.
    auto *accessPath = ui::label(f, page, QStringLiteral("Label116"), QRect(25, 268, 500, 16));
    // Dark blue: red and green at 0, blue at 0x80.
    ui::setBoldTextColor(accessPath, QColor(0, 0, 0x80));
    accessPath->setVisible(false);
    auto *sg5 = ui::stringGrid(f, page, QStringLiteral("SG5"), QRect(25, 286, 385, 110), 3, 6);
    // The three column widths add up to 64 + 253 + 64 = 381, inside the grid's 385.
    sg5->setColumnWidth(0, 64);
    sg5->setColumnWidth(1, 253);
    sg5->setColumnWidth(2, 64);
    sg5->setVisible(false);
    ui::progress(f, page, QStringLiteral("ProgressBar7"), QRect(215, 240, 250, 17))->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn68"), QRect(475, 236, 100, 25), QStringLiteral("Abandonner"))->setVisible(false);
    // Called only after every control of the page has been created.
    exchange::wireAbortButtons(f);
    exchange::wireExcelCommands(f);
    exchange::wireTextAccessCommands(f);
}

} // namespace

// The sub-pages are built in this order: settings, import and export, backup, tools.
void buildGestionPages(TForm1 &form)
{
    buildParametres(form);
    buildImportExport(form);
    form.backupPage()->build();
    form.toolsPage()->build();
}

void buildAll(TForm1 &form)
{
    // Card, search and management pages are built first, and the reports are wired last.
    buildCardPages(form);
    buildSearchPages(form);
    buildGestionPages(form);
    wireReports(form);
}

} // namespace pages
