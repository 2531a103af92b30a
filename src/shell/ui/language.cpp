// The interface language on the main window: the fixed texts of the main
// window and of the print dialog, the help pages, and the help tab.

#include "bases/basereplace.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/ui/printdialog.h"
#include "shell/interface.h"
#include "shell/ui/controltexts.h"
#include "shell/ui/mainwindow.h"
#include "shell/appstate.h"
#include "shell/ui/helppage.h"
#include "shell/ui/widgets.h"

void TForm1::ApplyLanguageTexts()
{
    using langtexts::Window;
    const bool french = langtexts::frenchTexts(app().shell.LanguageSetting);
    const langtexts::Finder find = [this](Window window, const QString &name) -> QWidget * {
        if (window == Window::Main)
            return hasControl(name) ? control(name) : nullptr;
        return Form6 ? Form6->control(name) : nullptr;
    };
    langtexts::applyRows(langtexts::rows(), french, find);
    // The imports' hints say where the old base goes as it goes here: where
    // the bases' folder has no trash it stays beside the new one.
    for (const char *import : {"BitBtn22", "BitBtn53", "BitBtn67"}) {
        if (!hasControl(QLatin1String(import)))
            continue;
        QWidget *button = control(QLatin1String(import));
        QString text = ui::hint(button);
        text.replace(french ? QStringLiteral("l'ancienne va dans la corbeille.") : QStringLiteral("the old one goes to the trash."),
                     bases::oldBaseGoesClause(app().shell.DatabasePath));
        ui::setHint(button, text);
    }
    // Qt's own boxes and dialogs carry the messages: they follow their language.
    shell::useQtTranslation(shell::french());

    // A help file that cannot be read is reported once the others are loaded:
    // the texts and the rest of the caller's work must not stop at it.
    const QStringList unreadable = m_helpPage->loadHelpFiles(app().shell.InstallDir, french);
    langtexts::applyRows(langtexts::helpTabRows(), french, find);
    if (!unreadable.isEmpty()) {
        QStringList lines;
        for (const QString &path : unreadable)
            lines << shell::tr2(QStringLiteral("Impossible d'ouvrir le fichier \"%1\"").arg(path),
                                QStringLiteral("Cannot open file \"%1\"").arg(path));
        prompts::error(errorBoxText(lines.join(QLatin1Char('\n'))));
    }
}
