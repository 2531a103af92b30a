// What the window shows of the open base as a whole: switching to it, its
// captions on every page, its name, and how it looks once emptied.

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/baseswitch.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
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

void TForm1::followSession()
{
    BaseSession &session = app().session();
    // The open base's button is the one that cannot be pressed.
    connect(&session, &BaseSession::numberChanged, this, [this](int current) {
        for (int n = 1; n <= bases::BaseCount; ++n)
            baseButton(n)->setEnabled(n != current);
    });
    connect(&session, &BaseSession::baseNameChanged, this, &TForm1::setBaseButtonHint);
    connect(&session, &BaseSession::nameChanged, this, [this](const QString &name) {
        setWindowTitle(name);
        settingsPage()->captionEditor()->setBaseName(name);
    });
    connect(&session, &BaseSession::captionsChanged, this, &TForm1::showBaseCaptions);
    connect(&session, &BaseSession::opened, this, [this] {
        UpdateRecordCountLine();
        // The first of the three files that is named; its kind is not tested.
        bool picture1 = false, picture2 = false, schema = false;
        if (app().base().mainList().currentRow() >= 0) {
            const CollectionRecord r = app().base().mainList().currentRecord();
            if (!r.text(QStringLiteral("Picture1")).isEmpty())
                picture1 = true;
            else if (!r.text(QStringLiteral("Picture2")).isEmpty())
                picture2 = true;
            else if (!r.text(QStringLiteral("Schema2")).isEmpty())
                schema = true;
        }
        app().setPictureFlags(picture1, picture2, schema);
        RefreshRecordView();
    });
    connect(&session, &BaseSession::replaced, this, [this](int, bool newContent) {
        // The search page's results came from the old content.
        if (newContent)
            resetSearchPages();
        UpdateRecordCountLine();
        cardPage()->ChooseShownPicture();
    });
    connect(&session, &BaseSession::emptied, this, [this] {
        CaptionEditor *editor = settingsPage()->captionEditor();
        app().setRecordCountText(QString());
        editor->setBaseName(app().session().name());
        editor->clearCaptions();
        editor->onCancel();
        // Results found before would name records that are gone; what the
        // user asked for stays.
        ClearSearchResults();
        if (activePageName() == QLatin1String("_Fiche"))
            cardPage()->onShown();
        else
            setActivePage(QStringLiteral("_Fiche"));
    });
}

void TForm1::showBaseCaptions(const QStringList &captions, BaseSession::CaptionChange change)
{
    using Change = BaseSession::CaptionChange;
    // An opened base first gives the search results' columns back their
    // default widths; they keep their place and their visibility.
    if (change == Change::Opened)
        searchPage()->resetResultColumnWidths();
    // An emptied base blanks its captions as the caption save does, except
    // for the hidden note columns: the main list's loses its title with the
    // other captions, while the result grids' keep theirs.
    const int note = fields::SlotCount;
    const QString keptResults = searchPage()->resultTitle(note);
    const QString keptQuery = queryPage()->resultTitle(note);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const QString c = captions.value(s - 1);
        if (s < fields::SlotCount)
            cardPage()->captionLabel(s)->setText(c);
        // Each result column is titled by its own field (column s - 1 holds
        // slot s whatever the user did to the order), so two equal captions
        // never send one field's caption to another's column. The search
        // page's criteria label shows the caption too, and the Note's
        // caption stands there.
        searchPage()->setFieldCaption(s, c);
        queryPage()->setFieldCaption(s, c);
        if (s == note)
            continue;
        modificationPage()->setFieldCaption(s, c);
        creationPage()->setFieldCaption(s, c);
        app().base().mainList().setTitle(slot.tableIndex, c);
    }
    if (change == Change::Emptied) {
        searchPage()->setResultTitle(note, keptResults);
        queryPage()->setResultTitle(note, keptQuery);
        app().base().mainList().setTitle(fields::slot(note).tableIndex, QString());
    }
}

void TForm1::setBaseButtonHint(int n, const QString &name)
{
    baseButton(n)->setProperty("hint", name);
}

void TForm1::switchToBase(int n, bool listJustRead)
{
    if (!bases::isBaseNumber(n))
        throw VitroError(QStringLiteral("Base inconnue."));
    // An edit or a creation in progress is not dropped behind the user's back.
    if (!confirmLeaveEditing())
        return;
    // The card page first: its show handler refreshes the base still open.
    setActivePage(QStringLiteral("_Fiche"));
    resetSearchPages();
    const int previous = app().session().number();
    try {
        app().session().open(n, listJustRead);
    } catch (...) {
        // The chosen base cannot be opened: the previous base comes back as
        // it was (its button still disabled, its captions, name and
        // settings untouched), so that the user can go on with it or choose
        // another base.
        if (bases::isBaseNumber(previous)) {
            try {
                RefreshRecordView();
            } catch (const VitroError &) {
                app().base().closeBaseDatasets();
            }
        }
        throw;
    }
}
