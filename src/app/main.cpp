// The program's entry point: the windows in their fixed order, then the
// message loop.

#include "bases/datamodule.h"
#include "card/picturewindow.h"
#include "card/recordpopup.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/printdialog.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/questionform.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vitrorama"));
    try {
        TDM dm;
        TForm1 form;
        form.runCommand([&form] { form.FormCreate(); });
        TForm4 form4(&form);
        TForm5 form5(&form);
        TForm6 form6(&form);
        TForm8 form8(&form);
        TForm9 form9(&form);
        if (QScreen *screen = form.screen())
            form.move(screen->availableGeometry().center() - form.rect().center());
        form.show();
        return app.exec();
    } catch (const VitroError &e) {
        prompts::error(errorBoxText(e.message()));
    } catch (const std::exception &e) {
        prompts::error(errorBoxText(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
