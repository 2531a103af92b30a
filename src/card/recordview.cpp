#include "card/recordview.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "shell/shellstate.h"

namespace card {

void openShownList()
{
    app().base().Table1.databaseName = app().shell.DatabasePath;
    if (!app().base().Table1.isOpen()) {
        const int n = app().bases.CurrentBase;
        if (n >= 1 && n <= 7) {
            app().base().Table1.tableName = basestore::tableName(n);
            app().base().Query2.close();
            app().base().Query2.setStatement(basestore::tableName(n), QStringLiteral("Reference, Country"));
        } else {
            prompts::message(QStringLiteral("Base inconnue.  Erreur 26"));
        }
    }
    app().base().Table1.open();
    app().base().Query2.open();
}

} // namespace card
