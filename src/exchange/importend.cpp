/*
 * Builds and shows the closing message of an import that replaced the active base. The message
 * names the file and its record count, then the caller's notes, then where the old base went.
 */
#include "exchange/importend.h"

#include "bases/basereplace.h"
#include "platform/language.h"
#include "platform/prompts.h"

#include <QDir>

namespace exchange {

// The count comes from result.records. The notes and the old-base line are appended after the
// arg() pass, so they go in as they are.
QString importEndText(const QString &kind, const QString &path, const QString &databaseFolder, int base,
                      const bases::ReplaceResult &result, const QString &notes)
{
    // One pass of arg(): a "%1" in the file's name stays as it is.
    return language::tr2(QStringLiteral("Le fichier %1\n\"%2\" \na été importé.\n\nIl comprenait : \n- %3 références"),
                      QStringLiteral("The %1 file\n%2\nhas been imported successfully.\n\nIt made reference to : \n- %3 references"))
               .arg(kind, QDir::toNativeSeparators(path), QString::number(result.records))
           + notes + bases::oldBaseNote(databaseFolder, base, result.oldBaseWentTo);
}

void reportImport(const QString &kind, const QString &path, const QString &databaseFolder, int base,
                  const bases::ReplaceResult &result, const QString &notes)
{
    // It is shown with the Information icon through the current prompter.
    prompts::current().message(importEndText(kind, path, databaseFolder, base, result, notes),
                               prompts::Icon::Information);
}

} // namespace exchange
