#include "shell/ui/appwindows.h"

#include <malloc.h>

#include "card/ui/cardpage.h"
#include "card/ui/mainlistview.h"
#include "reports/ui/toolspage.h"
#include "shell/appstate.h"
#include "shell/interface.h"

#include <QApplication>
#include <QTableView>

namespace shell {

AppWindows::InterfaceFont::InterfaceFont()
{
    QApplication::setFont(shell::interfaceFont());
}

AppWindows::BaseLife::BaseLife()
{
    app().makeBase();
}

AppWindows::BaseLife::~BaseLife()
{
    app().dropBase();
}

AppWindows::AppWindows()
    : dm(app().base()),
      pictureWindow(&form), recordPopup(&form), printDialog(app().session(), form, &form),
      languageDialog(form, &form), questionForm(&form), missingPicturesWindow(app().session(), form, &form)
{
    // Large buffers (the main list of a large base is read into a few, by
    // several threads) are mapped apart from the heap, so that their memory
    // goes back to the system as soon as they are freed. Left to itself the
    // allocator raises that threshold after the first such buffer is freed
    // and keeps the next ones in the threads' heaps, which then hold the
    // memory of every list read before.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    form.connectRecordWindows(pictureWindow, recordPopup);
    QObject::connect(&recordPopup, &RecordPopup::rowsFilled, &form, [](int rows) { app().setPopupRowCount(rows); });
    QObject::connect(form.toolsPage(), &ToolsPage::missingPicturesFound, &missingPicturesWindow, &MissingPicturesWindow::showList);
    QObject::connect(&missingPicturesWindow, &MissingPicturesWindow::listShown, form.toolsPage(), &ToolsPage::hidePictureCheckBar);
    QObject::connect(&form, &TForm1::languageTextsChanged, &printDialog, &PrintDialog::retranslate);
    QObject::connect(&languageDialog, &LanguageDialog::languageSaved, &form, &TForm1::ApplyLanguageTexts);
    QObject::connect(&languageDialog, &LanguageDialog::closed, &form, [this] { form.mainList()->grid()->setFocus(); });
    QObject::connect(&form, &TForm1::firstShowing, &printDialog, [this](bool askLanguage) {
        printDialog.setPrintOptions(true, false, true);
        if (askLanguage)
            languageDialog.show();
    });

    // The full-size picture window shows the card's picture.
    CardPage *card = form.cardPage();
    QObject::connect(card, &CardPage::pictureCleared, &pictureWindow, &PictureWindow::clearPicture);
    QObject::connect(card, &CardPage::pictureMissing, &pictureWindow, &QWidget::hide);
    QObject::connect(card, &CardPage::pictureLoaded, &pictureWindow, &PictureWindow::showPicture);
    QObject::connect(card, &CardPage::pictureWindowAsked, &pictureWindow, &PictureWindow::showWindow);
    QObject::connect(card, &CardPage::printDialogAsked, &printDialog, &PrintDialog::openFor);
}

void AppWindows::create()
{
    form.runCommand([this] { form.FormCreate(); });
}

void AppWindows::start()
{
    create();
    if (!app().shell().QuitAtStart)
        form.show();
}

} // namespace shell
