// The texts that tell the user where an old base goes and went, with the
// count of the old copies kept beside the bases. Apart from the swap so that
// their wording changes without touching the code that moves files.

#include "bases/basereplace.h"
#include "bases/baserecovery.h"
#include "platform/language.h"

#include <QDir>
#include <QFileInfo>

namespace bases {

QString oldBaseGoesClause(const QString &databaseFolder)
{
    if (trashAvailableFor(databaseFolder))
        return language::tr2(QStringLiteral("l'ancienne va dans la corbeille."), QStringLiteral("the old one goes to the trash."));
    return language::tr2(QStringLiteral("l'ancienne est gardée à côté d'elle, sous le nom COLLECT<n>.DB.<date>.bak."),
                      QStringLiteral("the old one is kept beside it, as COLLECT<n>.DB.<date>.bak."));
}

QString oldBaseNote(const QString &databaseFolder, int base, const QString &wentTo)
{
    if (wentTo.isEmpty())
        return QString();
    const QFileInfo place(wentTo);
    const bool beside = QDir::cleanPath(place.absolutePath()) == QDir::cleanPath(QFileInfo(databaseFolder).absoluteFilePath());
    // The name goes on a line of its own: a box wraps a line too long for
    // it, and would break the name at one of its dots or dashes.
    QString note = beside ? language::tr2(QStringLiteral("\n\nL'ancienne base est gardée dans le dossier des bases :\n%1"),
                                       QStringLiteral("\n\nThe old database is kept in the database folder:\n%1"))
                          : language::tr2(QStringLiteral("\n\nL'ancienne base est dans la corbeille :\n%1"),
                                       QStringLiteral("\n\nThe old database is in the trash:\n%1"));
    note = note.arg(place.fileName());
    const QStringList kept = keptCopiesBeside(databaseFolder, base);
    if (kept.size() > 1) {
        qint64 bytes = 0;
        for (const QString &copy : kept)
            bytes += QFileInfo(copy).size();
        note += language::tr2(QStringLiteral("\nCe dossier garde %1 anciennes bases n° %2 (%3 Mo) : supprimez celles "
                                          "dont vous n'avez plus besoin."),
                           QStringLiteral("\nThis folder keeps %1 old copies of database n° %2 (%3 MB): delete "
                                          "those you no longer need."))
                    .arg(kept.size())
                    .arg(base)
                    .arg((bytes + (1 << 20) - 1) >> 20);
    }
    return note;
}

} // namespace bases
