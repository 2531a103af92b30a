// Switching the open base, and the statements of the main list.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "platform/basestore.h"
#include "platform/settingsstore.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

void TForm1::BuildUpdateSql()
{
    DM->UpdateSQL1 = buildUpdateStatements(DM->Table1.sqlName());
}

void TForm1::switchToBase(int n)
{
    // The card page first: its show handler refreshes the base still open.
    setActivePage(QStringLiteral("_Fiche"));
    if (DM->Table1.isOpen()) {
        DM->Query2.close();
        DM->Table1.close();
    }
    ResetSearchTab(true);

    const int previous = bases::CurrentBase;
    const bool previousWasOpen = !DM->Table1.tableName.isEmpty();
    DM->Table1.databaseName = shell::DatabasePath;
    DM->Table1.tableName = basestore::tableName(n);
    DM->Query2.setStatement(basestore::tableName(n), QStringLiteral("Reference, Country"));
    bases::CurrentBase = n;
    try {
        DM->Table1.open();
        DM->Query2.open();
    } catch (...) {
        // The chosen base cannot be opened: nothing is created, and the
        // previous base comes back with its button, captions and settings
        // as they were, so the user can go on or choose another base.
        bases::CurrentBase = previous;
        DM->Query2.close();
        DM->Table1.close();
        if (previousWasOpen && previous >= 1 && previous <= 7) {
            DM->Table1.tableName = basestore::tableName(previous);
            DM->Query2.setStatement(basestore::tableName(previous), QStringLiteral("Reference, Country"));
            try {
                DM->Table1.open();
                DM->Query2.open();
            } catch (...) {
                DM->Query2.close();
                DM->Table1.close();
            }
        }
        throw;
    }
    UpdateRecordCountLine();
    for (int b = 1; b <= 7; ++b)
        control(QStringLiteral("BitBtn%1").arg(32 + b))->setEnabled(b != n);

    settings::AppPathsKey key;
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        bases::LabelTextBuffer = key.readString(QStringLiteral("%1L%2").arg(n).arg(fields::twoDigits(s)));
        captions << bases::LabelTextBuffer;
    }
    ApplyFieldLabels(captions, true);
    setWindowTitle(key.readString(QStringLiteral("NameBase%1").arg(n)));
    ctl<QLineEdit>(QStringLiteral("Edit54"))->setText(key.readString(QStringLiteral("NameBase%1").arg(n)));
    QString pictures = key.readString(QStringLiteral("PathPicturesBase%1").arg(n));
    if (!pictures.isEmpty() && !pictures.endsWith(QLatin1Char('/')) && !pictures.endsWith(QLatin1Char('\\')))
        pictures += QLatin1Char('/');
    shell::PicturesPath = pictures;
    key.writeInteger(QStringLiteral("LastUsed"), bases::CurrentBase);

    BuildUpdateSql();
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
