// The management page's four sub-pages.

#include "backup/ui/backuppage.h"
#include "bases/fields.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/ui/exchangepage.h"
#include "reports/ui/toolspage.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/pages.h"
#include "shell/ui/pageicons.h"
#include "shell/ui/settingspage.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QHeaderView>

namespace pages {

namespace {

// The settings page builds its own controls.
void buildParametres(TForm1 &f)
{
    f.settingsPage()->build();
}

void buildImportExport(TForm1 &f)
{
    f.exchangePage()->build();
}

} // namespace

// Builds the four management sub-pages in a fixed order: settings, import/export, backup, then
// tools.
void buildGestionPages(TForm1 &form)
{
    buildParametres(form);
    buildImportExport(form);
    form.backupPage()->build();
    form.toolsPage()->build();
}

// Builds the search and query pages first, then the management sub-pages.
void buildAll(TForm1 &form)
{
    form.searchPage()->build();
    form.queryPage()->build();
    buildGestionPages(form);
}

} // namespace pages
