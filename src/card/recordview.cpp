/*
 * Opens the current base's table and its main list for the card's refresh, naming the table from
 * the session's base number only when the table is still closed.
 */
#include "card/recordview.h"

#include "bases/basecount.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/prompts.h"

namespace card {

void openShownList(BaseSession &session)
{
    DataModule &data = session.data();
    // Open already: a refresh reads nothing more.
    if (data.mainList().isActive())
        return;
    // The folder is set on every call that gets past the active-list test, before the table's open
    // state is checked.
    data.table().setDatabaseName(session.databaseFolder());
    if (!data.table().isOpen()) {
        const int n = session.number();
        if (bases::isBaseNumber(n)) {
            data.table().setTableName(basestore::tableName(n));
            // The list is closed before its statement is set, so it reopens on the new table in
            // its first order.
            data.mainList().close();
            data.mainList().setStatement(basestore::tableName(n), QStringLiteral("Reference, Country"));
        } else {
            prompts::message(QStringLiteral("Base inconnue.  Erreur 26"));
        }
    }
    data.table().open();
    data.mainList().open();
}

} // namespace card
