// The search page and the query page, built in the window's order.

#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pages.h"

namespace pages {

void buildSearchPages(TForm1 &form)
{
    form.searchPage()->build();
    form.queryPage()->build();
}

} // namespace pages
