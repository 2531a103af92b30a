#pragma once
// The program's windows, made in the program's order: the data module, the
// main window, then the windows it opens. The program, the tests and the
// benchmarks all start the same set this way.

#include "bases/datamodule.h"
#include "card/ui/picturewindow.h"
#include "card/ui/recordpopup.h"
#include "reports/ui/missingpictures.h"
#include "reports/ui/printdialog.h"
#include "shell/ui/languagedialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/questionform.h"

namespace shell {

struct AppWindows {
    AppWindows();

    // The main window's creation handler, which reads the settings; the
    // window is not shown yet.
    void create();
    // create(), then the main window shown, which runs its first show.
    void start();

    // The interface font is the application's before any window is made,
    // so every window and box gets it.
    struct InterfaceFont {
        InterfaceFont();
    } interfaceFont;
    // The data module is the state's, made with the windows and dropped
    // after them.
    struct BaseLife {
        BaseLife();
        ~BaseLife();
    } baseLife;
    // Declared in the order of creation, so they go in the reverse order.
    DataModule &dm;
    TForm1 form;
    PictureWindow pictureWindow;
    RecordPopup recordPopup;
    PrintDialog printDialog;
    LanguageDialog languageDialog;
    QuestionForm questionForm;
    MissingPicturesWindow missingPicturesWindow;
};

} // namespace shell
