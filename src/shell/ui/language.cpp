// The interface language on the main window: the fixed texts of the frame
// (each page and window writes its own) and the help pages.

#include "platform/errors.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "shell/interface.h"
#include "shell/pagekit/controltexts.h"
#include "shell/ui/mainwindow.h"
#include "shell/appstate.h"
#include "shell/ui/helppage.h"
#include "shell/pagekit/widgets.h"

void TForm1::ApplyLanguageTexts()
{
    using langtexts::Window;
    const bool french = langtexts::frenchTexts(app().shell().LanguageSetting);
    langtexts::applyWithin(this, langtexts::rows(), Window::Main, french, QList<QWidget *>(m_pages.begin(), m_pages.end()));
    for (FramePage *page : m_pages)
        page->retranslate(french);
    for (int i = 0; i < m_pages.size(); ++i)
        langtexts::setCaption(m_pages[i], m_listed[i].caption(french));
    fitPageTabs();
    emit languageTextsChanged(french);
    // Qt's own boxes and dialogs carry the messages: they follow their language.
    shell::useQtTranslation(language::french());

    // A help file that cannot be read is reported once the others are loaded:
    // the texts and the rest of the caller's work must not stop at it.
    const QStringList unreadable = helpPage()->loadHelpFiles(app().shell().InstallDir, french);
    if (!unreadable.isEmpty()) {
        QStringList lines;
        for (const QString &path : unreadable)
            lines << language::tr2(QStringLiteral("Impossible d'ouvrir le fichier \"%1\"").arg(path),
                                QStringLiteral("Cannot open file \"%1\"").arg(path));
        prompts::error(errorBoxText(lines.join(QLatin1Char('\n'))));
    }
}
