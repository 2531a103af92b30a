/*
 * Builds the questions and failure texts that the exchange commands share, each in French and
 * English through tr2. The two confirmations are put to the current prompter and return true
 * unless the user answers Abort. The failure helpers only return text, except
 * activeBaseFileExists, which shows its own message. Paths are shown with native separators.
 */
#include "exchange/exchangeprompts.h"

#include "platform/language.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "exchange/readerfailure.h"
#include "platform/accessdb.h"
#include "platform/basestore.h"
#include "platform/childreader.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>

using language::tr2;

namespace exchange {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool mayReplaceFile(const QString &path)
{
    // With no file at the path there is nothing to overwrite, so no question is asked.
    if (!QFileInfo::exists(path))
        return true;
    const QString text = tr2(QStringLiteral("Le fichier %1\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?"),
                             QStringLiteral("The file \n\n%1\nalready exist in the same directory.\n\nDo you want to destroy it ?"))
                             .arg(native(path));
    // Any answer other than Abort counts as going on.
    return prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           != prompts::Answer::Abort;
}

bool confirmBaseReplace(const QString &baseName, const QString &fileKindFr, const QString &fileKindEn)
{
    // The beep sounds before the box appears; the 28 spaces in pad become %2, which indents the
    // second line of the warning.
    prompts::beep();
    const QString pad(28, QLatin1Char(' '));
    const QString text = tr2(
        QStringLiteral("ATTENTION !!!     La base de données \"%1\" va être définitivement\n%2détruite pour être remplacée par celle créée à partir du %3.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES.")
            .arg(baseName, pad, fileKindFr),
        QStringLiteral("WARNING !!!     The database \"%1\" Will be definitly\n%2destroyed to be replaced by a new one created with the %3.\n\nWARNING : THE CURRENT DATA WILL DEFINITLY BE LOST.")
            .arg(baseName, pad, fileKindEn));
    return prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           != prompts::Answer::Abort;
}

bool activeBaseFileExists(const BaseSession &session, const QString &code)
{
    const int n = session.number();
    // A number that BaseNumberSwitch refuses and a missing data file give the same message, told
    // apart only by the caller's code.
    if (!bases::BaseNumberSwitch(n, 28)
        || !QFileInfo::exists(basestore::baseFilePath(session.databaseFolder(), basestore::tableName(n)))) {
        prompts::message(tr2(QStringLiteral("Base de données non trouvée, erreur %1"), QStringLiteral("Database not found, error %1")).arg(code));
        return false;
    }
    return true;
}

QString accessFailure(const accessdb::AccessError &e)
{
    switch (e.reason()) {
    case accessdb::AccessError::Missing:
        return tr2(QStringLiteral("Le fichier %1 n'existe pas."), QStringLiteral("The file %1 does not exist.")).arg(native(e.subject()));
    case accessdb::AccessError::NotAccess:
        return tr2(QStringLiteral("%1 n'est pas une base Access."), QStringLiteral("%1 is not an Access database.")).arg(native(e.subject()));
    case accessdb::AccessError::NoTable:
        // A table name is not a path, so it is shown without separator conversion.
        return tr2(QStringLiteral("La table %1 n'existe pas."), QStringLiteral("The table %1 does not exist.")).arg(e.subject());
    case accessdb::AccessError::Damaged:
        // Damaged breaks to the message after the switch, which also serves any reason the switch
        // does not list.
        break;
    }
    return tr2(QStringLiteral("La base Access %1 est endommagée."), QStringLiteral("The Access database %1 is damaged.")).arg(native(e.subject()));
}

QString accessFailure(const childreader::ChildFailure &e, const QString &file)
{
    // The reader's own reason follows the file name, as given by readerFailureText.
    return tr2(QStringLiteral("La base Access %1 ne peut pas être lue : %2."), QStringLiteral("The Access database %1 cannot be read: %2."))
        .arg(native(file), readerFailureText(e));
}

QString baseUnchanged()
{
    // It starts with a line break, so it can be appended to the end of a failure message.
    return tr2(QStringLiteral("\nLa base n'a pas été modifiée."), QStringLiteral("\nThe database was not changed."));
}

} // namespace exchange
