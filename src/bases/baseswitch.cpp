// Switching the open base, and the statements of the main list.

#include "bases/baseswitch.h"
#include "bases/basestate.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/mainwindow.h"
#include "shell/settingspage.h"
#include "shell/shellstate.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString MainListOrder = QStringLiteral("Reference, Country");

} // namespace

namespace bases {

void OpenBaseTable(int n)
{
    // Relative picture names of a base without a picture folder are then
    // found beside the base files.
    if (!shell::DatabasePath.isEmpty())
        QDir::setCurrent(shell::DatabasePath);
    const QString table = basestore::tableName(n);
    DM->Table1.tableName = table;
    DM->Query2.close();
    DM->Query2.setStatement(table, MainListOrder);
    CurrentBase = n;
    DM->Table1.open();
    DM->Query2.open();
}

bool BaseNumberSwitch(int n, int code)
{
    if (n >= 1 && n <= 7)
        return true;
    prompts::message(QStringLiteral("Base inconnue.  Erreur %1").arg(code));
    return false;
}

} // namespace bases

void TForm1::BuildUpdateSql()
{
    // The table name comes from the base number that opened the table.
    DM->UpdateSQL1 = buildUpdateStatements(DM->Table1.sqlName());
}

void TForm1::switchToBase(int n)
{
    if (n < 1 || n > 7)
        throw VitroError(QStringLiteral("Base inconnue."));
    // An edit or a creation in progress is not dropped behind the user's back.
    if (!confirmLeaveEditing())
        return;
    // The card page first: its show handler refreshes the base still open.
    setActivePage(QStringLiteral("_Fiche"));
    if (DM->Table1.isOpen())
        DM->closeBaseDatasets();
    resetSearchPages();

    const int previous = bases::CurrentBase;
    DM->Table1.databaseName = shell::DatabasePath;
    try {
        bases::OpenBaseTable(n);
    } catch (...) {
        // The chosen base cannot be opened: nothing is created, and the
        // previous base comes back as it was (its button still disabled,
        // its captions, name and settings untouched), so that the user can
        // go on with it or choose another base.
        DM->closeBaseDatasets();
        bases::CurrentBase = previous;
        if (previous >= 1 && previous <= 7) {
            try {
                RefreshRecordView();
            } catch (const VitroError &) {
                DM->closeBaseDatasets();
            }
        }
        throw;
    }
    // The statements follow the open table at once: a settings error later
    // in the switch must not leave them writing to the previous base.
    BuildUpdateSql();
    UpdateRecordCountLine();
    for (int b = 1; b <= 7; ++b)
        control(QStringLiteral("BitBtn%1").arg(32 + b))->setEnabled(b != n);

    // One opening of the settings for every read and the one write.
    settings::AppPathsKey key;
    ApplyFieldLabels(bases::readBaseCaptions(key, n), true);
    setWindowTitle(key.readString(QStringLiteral("NameBase%1").arg(n)));
    ctl<QLineEdit>(QStringLiteral("Edit54"))->setText(key.readString(QStringLiteral("NameBase%1").arg(n)));
    shell::PicturesPath = shell::withTrailingSeparator(key.readString(QStringLiteral("PathPicturesBase%1").arg(n)));
    key.writeInteger(QStringLiteral("LastUsed"), bases::CurrentBase);

    // The first of the three files that is named; its kind is not tested.
    card::ShowPicture1 = card::ShowPicture2 = card::ShowSchema = false;
    if (DM->Query2.currentRow() >= 0) {
        const CollectionRecord r = DM->Query2.currentRecord();
        if (!r.text(QStringLiteral("Picture1")).isEmpty())
            card::ShowPicture1 = true;
        else if (!r.text(QStringLiteral("Picture2")).isEmpty())
            card::ShowPicture2 = true;
        else if (!r.text(QStringLiteral("Schema2")).isEmpty())
            card::ShowSchema = true;
    }
    RefreshRecordView();
}
