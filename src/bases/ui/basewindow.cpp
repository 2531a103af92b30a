// What the window shows of the open base as a whole: switching to it, its
// captions on every page, its name, and how it looks once emptied.

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/baseswitch.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "bases/ui/basewindow.h"
#include "bases/ui/captioneditor.h"
#include "card/cardstate.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/mainwindow.h"
#include "shell/settingspage.h"
#include "shell/ui/settingspage.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Every caption of the base, as its slots list them.
QStringList blankCaptions()
{
    return QStringList(fields::SlotCount, QString());
}

// Blanks the captions on the window as the caption save does, except for
// the hidden note columns: the main list's loses its title with the other
// captions, while the result grids' keep theirs.
void applyBlankCaptions(TForm1 &form)
{
    const int note = fields::SlotCount;
    const QString keptResults = form.searchPage()->resultTitle(note);
    const QString keptQuery = form.queryPage()->resultTitle(note);
    basewindow::applyFieldLabels(form, blankCaptions(), false);
    form.searchPage()->setResultTitle(note, keptResults);
    form.queryPage()->setResultTitle(note, keptQuery);
    app().base().mainList.setTitle(fields::slot(fields::SlotCount).tableIndex, QString());
}

} // namespace

void TForm1::setBaseButtonHint(int n, const QString &name)
{
    baseButton(n)->setProperty("hint", name);
}

void TForm1::showEmptiedBase()
{
    const bool french = language::french();
    CaptionEditor *editor = m_settingsPage->captionEditor();
    app().setRecordCountText(QString());
    editor->setBaseName(QString());
    editor->clearCaptions();
    const int n = app().bases.CurrentBase;
    {
        settings::AppPathsKey key;
        if (bases::BaseNumberSwitch(n, 37)) {
            bases::writeBaseCaptions(key, n, blankCaptions(), bases::emptiedBaseName(n, true));
            const QString shown = bases::emptiedBaseName(n, french);
            setBaseButtonHint(n, shown);
            setWindowTitle(shown);
            editor->setBaseName(shown);
        }
    }
    applyBlankCaptions(*this);
    editor->BitBtn29Click();
    // Results found before would name records that are gone; what the user
    // asked for stays.
    ClearSearchResults();
    if (activePageName() == QLatin1String("_Fiche"))
        m_cardPage->_FicheShow();
    else
        setActivePage(QStringLiteral("_Fiche"));
}

namespace basewindow {

QString masterCaption(const TForm1 &form, int slot)
{
    // The Note's caption stands on the search page; the others on the card.
    if (slot < fields::SlotCount)
        return form.cardPage()->captionLabel(slot)->text();
    return form.searchPage()->noteCaption()->text();
}

QStringList masterCaptions(const TForm1 &form)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << masterCaption(form, s);
    return captions;
}

void applyFieldLabels(TForm1 &form, const QStringList &captions, bool byFieldName)
{
    // The base switch's form first gives the search results' columns back
    // their default widths; they keep their place and their visibility.
    if (byFieldName)
        form.searchPage()->resetResultColumnWidths();
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const QString c = captions.value(s - 1);
        if (s < fields::SlotCount)
            form.cardPage()->captionLabel(s)->setText(c);
        // Each result column is titled by its own field (column s - 1 holds
        // slot s whatever the user did to the order), so two equal captions
        // never send one field's caption to another's column. The search
        // page's criteria label shows the caption too, and the Note's
        // caption stands there.
        form.searchPage()->setFieldCaption(s, c);
        form.queryPage()->setFieldCaption(s, c);
        if (s == 24)
            continue;
        form.modificationPage()->setFieldCaption(s, c);
        form.creationPage()->setFieldCaption(s, c);
        app().base().mainList.setTitle(slot.tableIndex, c);
    }
}

void updatePrivateFields(const TForm1 &form)
{
    for (int k = 1; k <= fields::SlotCount; ++k) {
        const fields::Slot *slot = fields::slotByField(QLatin1String(fields::CardOrder[k - 1]));
        const QString caption = masterCaption(form, slot->number);
        if (!caption.isEmpty())
            app().bases.PrivateField[k] = caption.startsWith(QLatin1Char('_'));
    }
}

} // namespace basewindow

void TForm1::switchToBase(int n, bool listJustRead)
{
    if (n < 1 || n > 7)
        throw VitroError(QStringLiteral("Base inconnue."));
    // An edit or a creation in progress is not dropped behind the user's back.
    if (!confirmLeaveEditing())
        return;
    // The card page first: its show handler refreshes the base still open.
    setActivePage(QStringLiteral("_Fiche"));
    // Reading the list of 100,000 records is most of a switch: a list read
    // on this very base a moment ago only goes back to its first record.
    const bool reread = !listJustRead || n != app().bases.CurrentBase || !app().base().table.isOpen()
                        || !app().base().mainList.isActive();
    if (reread && app().base().table.isOpen())
        app().base().closeBaseDatasets();
    resetSearchPages();

    const int previous = app().bases.CurrentBase;
    app().base().table.databaseName = app().shell().DatabasePath;
    try {
        if (reread)
            bases::OpenBaseTable(n);
        else
            app().base().mainList.setCurrentRow(app().base().mainList.rowCount() > 0 ? 0 : -1);
    } catch (...) {
        // The chosen base cannot be opened: nothing is created, and the
        // previous base comes back as it was (its button still disabled,
        // its captions, name and settings untouched), so that the user can
        // go on with it or choose another base.
        app().base().closeBaseDatasets();
        app().setCurrentBase(previous);
        if (previous >= 1 && previous <= 7) {
            try {
                RefreshRecordView();
            } catch (const VitroError &) {
                app().base().closeBaseDatasets();
            }
        }
        throw;
    }
    // The statements follow the open table at once: a settings error later
    // in the switch must not leave them writing to the previous base.
    app().base().buildUpdateStatements();
    UpdateRecordCountLine();

    // One opening of the settings for every read and the one write.
    settings::AppPathsKey key;
    basewindow::applyFieldLabels(*this, bases::readBaseCaptions(key, n), true);
    setWindowTitle(key.readString(QStringLiteral("NameBase%1").arg(n)));
    m_settingsPage->captionEditor()->setBaseName(key.readString(QStringLiteral("NameBase%1").arg(n)));
    app().setPicturesPath(shell::withTrailingSeparator(key.readString(QStringLiteral("PathPicturesBase%1").arg(n))));
    key.writeInteger(QStringLiteral("LastUsed"), app().bases.CurrentBase);

    // The first of the three files that is named; its kind is not tested.
    bool picture1 = false, picture2 = false, schema = false;
    if (app().base().mainList.currentRow() >= 0) {
        const CollectionRecord r = app().base().mainList.currentRecord();
        if (!r.text(QStringLiteral("Picture1")).isEmpty())
            picture1 = true;
        else if (!r.text(QStringLiteral("Picture2")).isEmpty())
            picture2 = true;
        else if (!r.text(QStringLiteral("Schema2")).isEmpty())
            schema = true;
    }
    app().setPictureFlags(picture1, picture2, schema);
    RefreshRecordView();
}
