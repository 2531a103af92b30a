#include "card/recordview.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/prompts.h"

namespace card {

void openShownList()
{
    app().base().table.databaseName = app().session().databaseFolder();
    if (!app().base().table.isOpen()) {
        const int n = app().session().number();
        if (n >= 1 && n <= 7) {
            app().base().table.tableName = basestore::tableName(n);
            app().base().mainList.close();
            app().base().mainList.setStatement(basestore::tableName(n), QStringLiteral("Reference, Country"));
        } else {
            prompts::message(QStringLiteral("Base inconnue.  Erreur 26"));
        }
    }
    app().base().table.open();
    app().base().mainList.open();
}

} // namespace card
