// The program's entry point: the windows in their fixed order, then the
// message loop.

#include "platform/errors.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "platform/ui/desktopprompts.h"
#include "shell/appstate.h"
#include "shell/ui/appwindows.h"

#include <QApplication>
#include <QScreen>

// Sets the prompts to desktop boxes before any window is made, so a failure while creating the
// windows shows as an error box. Returns 0 at once when the application state asks to quit at
// start; otherwise it centres the main form on its screen and runs the loop. Any caught error
// returns 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vitrorama"));
    prompts::useDesktop();
    try {
        shell::AppWindows windows;
        windows.create();
        if (::app().shell().QuitAtStart)
            return 0;
        TForm1 &form = windows.form;
        if (QScreen *screen = form.screen())
            form.move(screen->availableGeometry().center() - form.rect().center());
        form.show();
        return app.exec();
    } catch (const VitroError &e) {
        prompts::error(errorBoxText(language::errorMessage(e)));
    } catch (const std::exception &e) {
        prompts::error(errorBoxText(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
