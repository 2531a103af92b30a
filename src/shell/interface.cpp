/*
 * Supplies the fixed interface font and switches Qt's own French translation on or off at run
 * time.
 */
#include "shell/interface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace shell {

QFont interfaceFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

void useQtTranslation(bool french)
{
    // One translator serves the whole process; removing it before each load means English leaves
    // none installed, and repeated calls never install it twice.
    static QTranslator *qtTexts = nullptr;
    if (!qtTexts)
        qtTexts = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(qtTexts);
    if (french && qtTexts->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

} // namespace shell
