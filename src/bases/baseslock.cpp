/*
 * Keeps at most one lock file per BasesLock on a folder of bases, or reports which process holds
 * it. claim cleans the folder path and keeps a lock already held on that same folder. Otherwise it
 * lets any earlier lock go and tries the folder's lock file once, without waiting. release drops
 * the QLockFile and forgets the folder. otherCopyQuestion turns the holder found by a refused
 * claim into the bilingual question for the user.
 */
#include "bases/baseslock.h"
#include "platform/language.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace bases {

namespace {

const char LockFileName[] = "Vitrorama.lock";

QString cleanFolder(const QString &folder)
{
    // The path is made absolute and cleaned, so "/x/bases/" and "/x/bases" compare equal in claim.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

BasesLock::BasesLock() = default;

BasesLock::~BasesLock() = default;

void BasesLock::release()
{
    m_lock.reset();
    m_folder.clear();
}

FolderClaim BasesLock::claim(const QString &databaseFolder)
{
    FolderClaim claim;
    const QString folder = cleanFolder(databaseFolder);
    // The same folder is already locked, so there is nothing to take again.
    if (m_lock && m_folder == folder) {
        claim.ours = true;
        return claim;
    }
    // Any earlier folder is let go first, even when the new claim then takes no lock.
    release();
    // Emptiness is tested on the raw argument, before cleanFolder turns it into a path. A missing
    // folder counts as ours with no lock held, so holds() stays false.
    if (databaseFolder.isEmpty() || !QFileInfo(folder).isDir()) {
        claim.ours = true;
        return claim;
    }
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(LockFileName)));
    // A copy may run for days: only a holder that is gone makes a lock stale.
    lock->setStaleLockTime(0);
    // tryLock(0) makes a single attempt and does not wait.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_folder = folder;
        claim.ours = true;
        return claim;
    }
    // Any failure other than a lock held elsewhere (no right to write in the folder, for one)
    // counts as ours, with no lock held.
    if (lock->error() != QLockFile::LockFailedError) {
        claim.ours = true;
        return claim;
    }
    QString application;
    // Only the pid and the host go into the claim; the application name is read and dropped, and
    // ours stays false.
    lock->getLockInfo(&claim.holderPid, &claim.holderHost, &application);
    return claim;
}

QString otherCopyQuestion(const QString &databaseFolder, const FolderClaim &claim)
{
    // The first arg fills %1 with the pid. The two-string arg then fills %2 with the host, or "?"
    // when it is empty, and %3 with the folder in native separators.
    return language::tr2(QStringLiteral("Une autre copie de Vitrorama (processus %1 sur %2) a déjà ouvert les bases du dossier :\n%3\n\n"
                                     "Deux copies sur les mêmes bases peuvent perdre des saisies : l'une remplace ou vide "
                                     "une base sous l'autre, et leurs sauvegardes se croisent.\n\n"
                                     "Quitter cette copie ?\n"
                                     "(Non : elle s'ouvre quand même, sans remettre en ordre le dossier des bases.)"),
                      QStringLiteral("Another copy of Vitrorama (process %1 on %2) already has the databases of this folder open:\n%3\n\n"
                                     "Two copies on the same databases can lose entries: one replaces or empties a "
                                     "database under the other, and their backups cross.\n\n"
                                     "Quit this copy?\n"
                                     "(No: it opens all the same, without tidying the database folder.)"))
        .arg(claim.holderPid)
        .arg(claim.holderHost.isEmpty() ? QStringLiteral("?") : claim.holderHost, QDir::toNativeSeparators(databaseFolder));
}

} // namespace bases
