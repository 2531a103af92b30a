// The card of the current record.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/mainlistrules.h"
#include "card/pictures.h"
#include "card/ui/modificationpage.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

CollectionRecord currentOrEmpty()
{
    return DM->Query2.isActive() && DM->Query2.currentRow() >= 0 ? DM->Query2.currentRecord() : CollectionRecord();
}

void setPictureFlags(PictureChoice choice)
{
    card::ShowPicture1 = choice == PictureChoice::Picture1;
    card::ShowPicture2 = choice == PictureChoice::Picture2;
    card::ShowSchema = choice == PictureChoice::Schema;
}

} // namespace

void TForm1::showCurrentRecord()
{
    if (!DM->DataSource3Enabled)
        return;
    const bool has = DM->Query2.isActive() && DM->Query2.currentRow() >= 0;
    const CollectionRecord r = has ? DM->Query2.currentRecord() : CollectionRecord();
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString value = r.text(QLatin1String(s.field));
        QWidget *w = control(QLatin1String(s.cardValue));
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(value);
        else if (auto *memo = qobject_cast<ui::NoteEdit *>(w))
            memo->setPlainText(value);
        // The tooltips follow the record shown.
        setFieldTooltip(QLatin1String(s.field), value);
    }
    ctl<QLabel>(QStringLiteral("DBText25"))->setText(has ? r.text(QStringLiteral("IndexUn")) : QString());
    // The data-aware editors of the Modification page.
    m_modificationPage->showRecordValues(r);
}

void TForm1::RefreshRecordView()
{
    control(QStringLiteral("BitBtn25"))->setVisible(false);
    control(QStringLiteral("BitBtn50"))->setVisible(false);
    control(QStringLiteral("BitBtn51"))->setVisible(false);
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

    showCurrentRecord();
    const CollectionRecord r = currentOrEmpty();
    const QString picture1 = r.text(QStringLiteral("Picture1"));
    const QString picture2 = r.text(QStringLiteral("Picture2"));
    const QString schema = r.text(QStringLiteral("Schema2"));
    control(QStringLiteral("BitBtn48"))->setVisible(isDisplayable(picture1));
    control(QStringLiteral("BitBtn49"))->setVisible(isDisplayable(picture2));
    control(QStringLiteral("BitBtn54"))->setVisible(isDisplayable(schema));
    showChosenPicture(r);

    m_modificationPage->fillModificationEditors(r);
    control(QStringLiteral("BitBtn25"))->setVisible(!schema.isEmpty());
    control(QStringLiteral("BitBtn50"))->setVisible(
        !picture1.isEmpty() && QFileInfo(joinPicturePath(shell::PicturesPath, picture1)).isFile());
    control(QStringLiteral("BitBtn51"))->setVisible(
        !picture2.isEmpty() && QFileInfo(joinPicturePath(shell::PicturesPath, picture2)).isFile());

    UpdatePrivateFields();
    // No pending input is handled here: a queued click would run in the
    // middle of the refresh, on a card half brought up to date.
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == 1)
            continue;
        const bool shown = !masterCaption(s.number).isEmpty();
        control(QLatin1String(s.cardValue))->setVisible(shown);
        if (s.number != 24)
            control(mainlist::secondColumnButton(s.tableIndex))->setVisible(shown);
    }
}

void TForm1::ChooseShownPicture()
{
    const CollectionRecord r = currentOrEmpty();
    setPictureFlags(choosePicture(r.text(QStringLiteral("Picture1")), r.text(QStringLiteral("Picture2")),
                                  r.text(QStringLiteral("Schema2"))));
    RefreshRecordView();
}

void TForm1::_FicheShow()
{
    // The first refresh opens the base, so that there is a record to choose from.
    RefreshRecordView();
    ChooseShownPicture();
}

namespace {

void showPictureField(TForm1 &form, const char *field, PictureChoice choice)
{
    if (currentOrEmpty().text(QLatin1String(field)).isEmpty())
        return;
    setPictureFlags(choice);
    form.RefreshRecordView();
}

} // namespace

void TForm1::BitBtn48Click()
{
    showPictureField(*this, "Picture1", PictureChoice::Picture1);
}

void TForm1::BitBtn49Click()
{
    showPictureField(*this, "Picture2", PictureChoice::Picture2);
}

void TForm1::BitBtn54Click()
{
    showPictureField(*this, "Schema2", PictureChoice::Schema);
}
