/*
 * Merges the program's fixed page table with the pages added at run time into the one ordered list
 * the window builds its tabs from. all() starts from a copy of the table, then inserts the added
 * pages one by one in the order add() received them, so a later added page may name an earlier one
 * as the page it follows. captionRows() reads the same merged list, so added pages get caption
 * rows too.
 */
#include "shell/ui/mainpages.h"

#include "backup/ui/backuppage.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
#include "exchange/ui/exchangepage.h"
#include "reports/ui/toolspage.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/helppage.h"
#include "shell/ui/managementpage.h"
#include "shell/ui/pageicons.h"
#include "shell/ui/settingspage.h"

namespace shell::pages {

namespace {

using Page = PageFrame::Page;

// The program's pages, in the order of their tabs. The management page's
// own tabs keep the same texts in both languages.
const MainPage Program[] = {
    {Tabs::Main, "_Fiche", "Visualisation", "Visualization", cardIcon, make<CardPage>, Page::Card},
    {Tabs::Main, "_Modification", "Modification", "Modification", editingIcon, make<ModificationPage>, Page::Modification},
    {Tabs::Main, "_Creation", "Création", "Creation", creationIcon, make<CreationPage>, Page::Creation},
    {Tabs::Main, "_Recherche", "Recherche", "Seek", searchIcon, make<SearchPage>, Page::Search},
    {Tabs::Main, "_SQL", "SQL", "SQL", queryIcon, make<QueryPage>, Page::Query, "  SQL"},
    {Tabs::Main, "_Gestion", "Gestion base", "Database", baseIcon, make<ManagementPage>, Page::Management},
    {Tabs::Main, "_Aide", "Aide", "Help", helpIcon, make<HelpPage>, Page::Help},
    {Tabs::Management, "_Parametres", "Parametres", "Parametres", nullptr, make<SettingsPage>},
    {Tabs::Management, "_Import_Export", "Import Export", "Import Export", nullptr, make<ExchangePage>},
    {Tabs::Management, "_Sauvegarde", "Sauvegarde", "Sauvegarde", nullptr, make<BackupPage>},
    {Tabs::Management, "_Outils", "Outils", "Outils", nullptr, make<ToolsPage>},
};

// One call of add(): the page and the object name it is to follow, empty for last.
struct Added {
    MainPage page;
    QString after;
};

// A function-local static, so the list exists on first use whichever caller comes first; nothing
// clears it, so each added page is in every later all().
QVector<Added> &added()
{
    static QVector<Added> pages;
    return pages;
}

} // namespace

QVector<MainPage> all()
{
    QVector<MainPage> out(std::begin(Program), std::end(Program));
    for (const Added &a : added()) {
        // After the named page, else after the last page of its tabs.
        qsizetype named = -1, last = out.size() - 1;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i].tabs != a.page.tabs)
                continue;
            last = i;
            if (!a.after.isEmpty() && a.after == QLatin1String(out[i].name))
                named = i;
        }
        // Example: a management page added after "_Sauvegarde" finds named 9 and goes in at 10,
        // before "_Outils"; with after empty, last is 10 and it goes in at 11.
        out.insert((named >= 0 ? named : last) + 1, a.page);
    }
    return out;
}

void add(const MainPage &page, const QString &after)
{
    added().append({page, after});
}

std::vector<langtexts::Row> captionRows()
{
    std::vector<langtexts::Row> rows;
    // One row per page for the main window, keyed by its object name, French caption before
    // English.
    for (const MainPage &p : all())
        rows.push_back({langtexts::Window::Main, QLatin1String(p.name), langtexts::Property::Caption, p.caption(true),
                        p.caption(false)});
    return rows;
}

} // namespace shell::pages
