/*
 * Reads the shared language code and picks between French and English texts.
 */
#include "shell/shellstate.h"
#include "shell/appstate.h"

namespace shell {

bool french()
{
    return app().shell.LanguageCode == QLatin1Char('F');
}

QString tr2(const QString &fr, const QString &en)
{
    return french() ? fr : en;
}

} // namespace shell
