#include "card/recordview.h"

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "shell/shellstate.h"

namespace card {

void openShownList()
{
    DM->Table1.databaseName = shell::DatabasePath;
    if (!DM->Table1.isOpen()) {
        const int n = bases::CurrentBase;
        if (n >= 1 && n <= 7) {
            DM->Table1.tableName = basestore::tableName(n);
            DM->Query2.close();
            DM->Query2.setStatement(basestore::tableName(n), QStringLiteral("Reference, Country"));
        } else {
            prompts::message(QStringLiteral("Base inconnue.  Erreur 26"));
        }
    }
    DM->Table1.open();
    DM->Query2.open();
}

} // namespace card
