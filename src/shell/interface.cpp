#include "shell/interface.h"
#include "platform/errors.h"
#include "shell/shellstate.h"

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
    static QTranslator *qtTexts = nullptr;
    if (!qtTexts)
        qtTexts = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(qtTexts);
    if (french && qtTexts->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

QString withReason(const QString &sentence, const QString &reason)
{
    return reason.isEmpty() ? sentence : sentence + QLatin1Char('\n') + reason;
}

QString errorMessage(const VitroError &error)
{
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    if (database && database->engineWords())
        return withReason(tr2(QStringLiteral("La base de données a refusé l'opération."),
                              QStringLiteral("The database refused the operation.")),
                          error.message());
    return error.message();
}

} // namespace shell
