/*
 * Holds the messages of the HTML commands, each given in French or English through tr2 with the
 * path in the platform's separators. mayReplaceHtmlFile() is the only one that asks, and the card
 * command goes on only when it returns true; the other functions tell the user what became of the
 * file.
 */
#include "reports/htmlfiles.h"

#include "bases/datamodule.h"
#include "platform/language.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

namespace {

using language::tr2;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

bool mayReplaceHtmlFile(const QString &path)
{
    // A file that does not exist yet is written without a question.
    if (!QFileInfo::exists(path))
        return true;
    const QString text = tr2(QStringLiteral("Le fichier\n%1\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?"),
                             QStringLiteral("The file \n\n%1\nalready exist in the same directory.\n\nDo you want to destroy it ?"))
                             .arg(shown(path));
    // Only an Ok answer lets the file be replaced; any other answer keeps it.
    return prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           == prompts::Answer::Ok;
}

void reportHtmlNotWritten(const QString &path, const QString &reason)
{
    // The reason, such as a writer's or an engine's error text, follows the path.
    prompts::error(tr2(QStringLiteral("Le fichier\n%1\nn'a pas pu être écrit : %2\n\nAucun fichier n'a été créé ni modifié."),
                       QStringLiteral("The file\n%1\ncould not be written: %2\n\nNo file has been created or changed."))
                       .arg(shown(path), reason));
}

void reportHtmlStopped(const QString &path)
{
    prompts::current().message(tr2(QStringLiteral("L'écriture du fichier\n%1\na été arrêtée.\n\nAucun fichier n'a été créé ni modifié."),
                                   QStringLiteral("The writing of the file\n%1\nwas stopped.\n\nNo file has been created or changed."))
                                   .arg(shown(path)),
                               prompts::Icon::Information);
}

void reportHtmlFileWritten(const QString &path, qint64 count)
{
    // The path fills the first placeholder and the count the second.
    prompts::current().message(tr2(QStringLiteral("Le fichier suivant à été créé :\n%1\n\nIl contient %2 fiches."),
                                   QStringLiteral("The following file has been created :\n%1\n\nIt contains %2 record cards."))
                                   .arg(shown(path))
                                   .arg(count),
                               prompts::Icon::Information);
}

} // namespace reports
