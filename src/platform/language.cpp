/*
 * Keeps the language code for the whole process and picks French or English texts by it.
 * errorMessage puts a sentence of ours before the engine's own words only when a DatabaseError
 * carries them.
 */
#include "platform/language.h"

#include "platform/errors.h"

namespace language {

namespace {
QChar g_code = QLatin1Char('F');
} // namespace

QChar code()
{
    return g_code;
}

void setCode(QChar code)
{
    g_code = code;
}

bool french()
{
    return g_code == QLatin1Char('F');
}

QString tr2(const QString &fr, const QString &en)
{
    return french() ? fr : en;
}

QString withReason(const QString &sentence, const QString &reason)
{
    return reason.isEmpty() ? sentence : sentence + QLatin1Char('\n') + reason;
}

QString errorMessage(const VitroError &error)
{
    // Only a DatabaseError made by fromEngine(engineText) gets the leading sentence; every other
    // error shows its message as it stands.
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    if (database && database->engineWords())
        return withReason(tr2(QStringLiteral("La base de données a refusé l'opération."),
                              QStringLiteral("The database refused the operation.")),
                          error.message());
    return error.message();
}

} // namespace language
