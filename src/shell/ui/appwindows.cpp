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
      form4(&form), form5(&form), form6(app().session(), form, &form), form8(form, &form), form9(&form),
      form10(app().session(), form, &form)
{
    // Large buffers (the main list of a large base is read into a few, by
    // several threads) are mapped apart from the heap, so that their memory
    // goes back to the system as soon as they are freed. Left to itself the
    // allocator raises that threshold after the first such buffer is freed
    // and keeps the next ones in the threads' heaps, which then hold the
    // memory of every list read before.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    form.connectRecordWindows(form4, form5);
    QObject::connect(form.toolsPage(), &ToolsPage::missingPicturesFound, &form10, &MissingPicturesWindow::showList);
    QObject::connect(&form10, &MissingPicturesWindow::listShown, form.toolsPage(), &ToolsPage::hidePictureCheckBar);
    QObject::connect(&form, &TForm1::languageTextsChanged, &form6, &PrintDialog::retranslate);
    QObject::connect(&form8, &LanguageDialog::languageSaved, &form, &TForm1::ApplyLanguageTexts);
    QObject::connect(&form8, &LanguageDialog::closed, &form, [this] { form.mainList()->grid()->setFocus(); });
    QObject::connect(&form, &TForm1::firstShowing, &form6, [this](bool askLanguage) {
        form6.setPrintOptions(true, false, true);
        if (askLanguage)
            form8.show();
    });

    // The full-size picture window shows the card's picture.
    CardPage *card = form.cardPage();
    QObject::connect(card, &CardPage::pictureCleared, &form4, &PictureWindow::clearPicture);
    QObject::connect(card, &CardPage::pictureMissing, &form4, &QWidget::hide);
    QObject::connect(card, &CardPage::pictureLoaded, &form4, &PictureWindow::showPicture);
    QObject::connect(card, &CardPage::pictureWindowAsked, &form4, &PictureWindow::showWindow);
    QObject::connect(card, &CardPage::printDialogAsked, &form6, &PrintDialog::openFor);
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
