#include "backup/backupcommands.h"

#include "backup/backuparchive.h"
#include "backup/labelsfile.h"
#include "bases/basecount.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/overwrite.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/wholefile.h"
#include "platform/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <exception>

namespace backup {

namespace {

using language::tr2;

// The failure box of a backup: the archive in question and the reason.
void reportFailure(const QString &archive, const QString &reason)
{
    QString text = tr2(QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n"),
                       QStringLiteral("There was a problem while trying to back-up database\n\n"))
                   + QLatin1Char('"') + archive + QLatin1Char('.');
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    prompts::error(text);
}

QString reasonOf(const std::exception &e)
{
    if (const auto *v = dynamic_cast<const VitroError *>(&e))
        return v->message();
    return QString::fromLocal8Bit(e.what());
}

qint64 archiveSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QString smallerQuestion(int n, qint64 previous, qint64 now)
{
    return tr2(QStringLiteral("La sauvegarde de la base n° %1 est de taille inferieure à celle de la précédente "
                              "sauvegarde\n\n  - Précédente sauvegarde : %2 octets\n  - Nouvelle sauvegarde : %3 "
                              "octets\n\nEcraser la précédente sauvegarde ?"),
               QStringLiteral("The backup of database n° %1 is smaller in size than the previous backup\n\n  - "
                              "Previous backup : %2 octets\n  - New backup : %3 octets\n\nOverwrite the previous "
                              "backup ?"))
        .arg(n)
        .arg(previous)
        .arg(now);
}

QString baseFile(const QString &databasePath, int n)
{
    return basestore::baseFilePath(databasePath, basestore::tableName(n));
}

} // namespace

QByteArray currentLabelsFile()
{
    const settings::AppPathsKey key;
    return labelsFileFromSettings(key);
}

void backUpAllBases(const QString &databasePath)
{
    std::array<qint64, bases::BaseCount + 1> previous{};
    for (int n = 1; n <= bases::BaseCount; ++n)
        previous[n] = archiveSize(autoArchivePath(databasePath, n));
    const QByteArray labels = currentLabelsFile();
    for (int n = 1; n <= bases::BaseCount; ++n) {
        // The temporary archive this base is written to, quoted in the messages.
        const QString temp = autoTempArchivePath(databasePath, n);
        QFile::remove(temp);
        try {
            writeBaseArchive(baseFile(databasePath, n), n, labels, temp);
        } catch (const std::exception &e) {
            reportFailure(temp, reasonOf(e));
            continue;
        }
        const qint64 now = archiveSize(temp);
        // An archive written and checked a moment ago that is gone or empty
        // now was taken by another program (another copy's backup at exit
        // writes the same name): it never replaces the previous one.
        if (now == 0) {
            reportFailure(temp,
                          tr2(QStringLiteral("L'archive écrite a été retirée par un autre programme ; la précédente "
                                             "sauvegarde est gardée."),
                              QStringLiteral("The archive written was taken away by another program; the previous "
                                             "backup is kept.")));
            continue;
        }
        if (now < previous[n]
            && prompts::current().ask(smallerQuestion(n, previous[n], now), prompts::Icon::Warning,
                                      prompts::Answer::Yes, prompts::Answer::Cancel)
                   != prompts::Answer::Yes) {
            QFile::remove(temp);
            continue;
        }
        try {
            overwrite::replaceFile(temp, autoArchivePath(databasePath, n));
        } catch (const VitroError &e) {
            QFile::remove(temp);
            reportFailure(temp, e.message());
        }
    }
}

void removeStoppedBackups(const QString &databasePath)
{
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString temp = autoTempArchivePath(databasePath, n);
        // The zip library writes "<archive>.XXXXXX" and renames it when whole.
        wholefile::removeTemporaryNames(temp, QStringLiteral("."));
        if (!QFileInfo(temp).isFile())
            continue;
        const QString archive = autoArchivePath(databasePath, n);
        if (!QFileInfo::exists(archive)) {
            try {
                const ziparchive::Reader whole(temp);
                if (whole.indexOf(baseEntryName(n)) >= 0) {
                    overwrite::replaceFile(temp, archive);
                    continue;
                }
            } catch (const VitroError &) {
            }
        }
        QFile::remove(temp);
    }
}

void backUpBase(const QString &databasePath, int n, const QString &archive)
{
    const overwrite::Question q =
        overwrite::question(QStringLiteral("Le fichier Zip :"), QStringLiteral("The Zip file :"), archive);
    if (!overwrite::ask(q, overwrite::cancelFlags().zip))
        return;
    const QString written = overwrite::newFileBeside(archive);
    try {
        writeBaseArchive(baseFile(databasePath, n), n, currentLabelsFile(), written);
        overwrite::replaceFile(written, archive);
    } catch (const std::exception &e) {
        QFile::remove(written);
        reportFailure(archive, reasonOf(e));
        return;
    }
    prompts::current().message(tr2(QStringLiteral("La base actuellement ouverte\nà été correctement sauvegardée"),
                                   QStringLiteral("The current database \nhas been succesfully saved")),
                               prompts::Icon::Information);
}

} // namespace backup
