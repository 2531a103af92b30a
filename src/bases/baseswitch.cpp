// Opening a base by its number.

#include "bases/baseswitch.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/prompts.h"

#include <QDir>

namespace {

const QString MainListOrder = QStringLiteral("Reference, Country");

} // namespace

namespace bases {

void OpenBaseTable(int n)
{
    // Relative picture names of a base without a picture folder are then
    // found beside the base files.
    if (!app().shell().DatabasePath.isEmpty())
        QDir::setCurrent(app().shell().DatabasePath);
    const QString table = basestore::tableName(n);
    app().base().table.tableName = table;
    app().base().mainList.close();
    app().base().mainList.setStatement(table, MainListOrder);
    app().setCurrentBase(n);
    app().base().table.open();
    app().base().mainList.open();
}

bool BaseNumberSwitch(int n, int code)
{
    if (n >= 1 && n <= 7)
        return true;
    prompts::message(QStringLiteral("Base inconnue.  Erreur %1").arg(code));
    return false;
}

} // namespace bases
