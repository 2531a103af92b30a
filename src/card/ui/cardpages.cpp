// The card page, the main list and the two editing pages.

#include "bases/datamodule.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/mainlistview.h"
#include "card/ui/modificationpage.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pages.h"
#include "shell/appstate.h"

namespace pages {

namespace {

// The card and the main list speak to the rest of the window through the
// window: the Modification page's editors follow the record shown, the
// card follows the list, and the list's buttons follow the captions.
void connectCardAndList(TForm1 &form)
{
    CardPage *card = form.cardPage();
    MainListView *list = form.mainList();
    ModificationPage *modification = form.modificationPage();
    list->connectList();
    if (app().hasBase())
        QObject::connect(&app().base().mainList, &MainList::currentChanged, card, &CardPage::followCurrentRecord);
    QObject::connect(card, &CardPage::currentRecordShown, modification, &ModificationPage::showRecordValues);
    QObject::connect(card, &CardPage::recordRefreshed, modification, &ModificationPage::fillModificationEditors);
    QObject::connect(card, &CardPage::captionsShown, list, &MainListView::showColumnButtons);
    QObject::connect(list, &MainListView::recordChosen, card, &CardPage::ChooseShownPicture);
    QObject::connect(list, &MainListView::recordStepped, card, &CardPage::RefreshRecordView);
    QObject::connect(list, &MainListView::browsing, modification, [modification] { modification->setBrowseButtons(false); });
}

} // namespace

void buildCardPages(TForm1 &form)
{
    form.cardPage()->build();
    form.mainList()->buildColumnButtons(form.cardPage());
    form.modificationPage()->build();
    form.creationPage()->build();
    connectCardAndList(form);
}

} // namespace pages
