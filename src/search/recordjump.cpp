/*
 * Moves the main list to a result row's record, found by its IndexUn read as a number, and warns
 * in the interface's language when the record is gone.
 */
#include "search/recordjump.h"

#include "bases/mainlist.h"
#include "platform/language.h"
#include "platform/prompts.h"

bool search::locateResultRecord(MainList &list, const QString &indexText)
{
    // An empty or non-numeric text reads as 0 here.
    if (list.locate(indexText.toDouble()))
        return true;
    prompts::current().message(
        language::tr2(QStringLiteral("La fiche   ") + indexText + QStringLiteral(" n'a pas été trouvée dans la base de données"),
                      QStringLiteral("Card  ") + indexText + QStringLiteral(" not found anymore in the database")),
        prompts::Icon::Warning);
    return false;
}
