#include "exchange/readerfailure.h"
#include "platform/childreader.h"
#include "platform/language.h"

#include <QDir>

namespace exchange {

QString readerFailureText(const childreader::ChildFailure &failure)
{
    using language::tr2;
    switch (failure.reason()) {
    case childreader::ChildFailure::NoHelper:
        return tr2(QStringLiteral("le programme de lecture %1 ne peut pas être lancé"),
                   QStringLiteral("the reading program %1 cannot be started"))
            .arg(QDir::toNativeSeparators(childreader::helperProgram()));
    case childreader::ChildFailure::Silent:
        return tr2(QStringLiteral("sa lecture n'avançait plus depuis %1 secondes et a été arrêtée"),
                   QStringLiteral("its reading made no progress for %1 seconds and was stopped"))
            .arg(failure.detail());
    case childreader::ChildFailure::Stopped:
        // A crash of the reading program (its signal in the detail) or a
        // limit reached: either way the file could not be read. The code
        // tells the user nothing.
        return tr2(QStringLiteral("sa lecture s'est arrêtée en route (fichier endommagé, ou trop de mémoire ou de temps demandé)"),
                   QStringLiteral("its reading broke off (a damaged file, or too much memory or time needed)"));
    case childreader::ChildFailure::BadOutput:
        break;
    }
    return tr2(QStringLiteral("le programme de lecture a donné une réponse illisible"),
               QStringLiteral("the reading program gave an unreadable answer"));
}

} // namespace exchange
