#pragma once
// One copy of the program at a time on a folder of bases. Two copies on
// the same bases lose entries: one replaces or empties a base under the
// other, their start-up repairs take each other's files in the making for
// leftovers, and their exit backups write the same archives. A copy holds
// the folder by a lock file in it ("Vitrorama.lock") from its start to its
// end, exit backup included; a lock left by a copy that died is taken over.

#include <QString>
#include <memory>

class QLockFile;

namespace bases {

struct FolderClaim {
    // The folder is this copy's (also when no lock file can be made there:
    // a folder no one can write in is no one's to spoil).
    bool ours = false;
    qint64 holderPid = 0;   // the other copy, when it is not ours
    QString holderHost;
};

// The lock of a folder of bases. The open installation's session holds it
// for the program's run and lets it go at the run's end, while the folder
// is surely still there: a lock let go after its folder was removed cannot
// take its file away and says so.
class BasesLock
{
public:
    BasesLock();
    ~BasesLock();
    BasesLock(const BasesLock &) = delete;
    BasesLock &operator=(const BasesLock &) = delete;

    // Takes the lock of a folder of bases, or says which copy holds it. A
    // second claim of the same folder is ours again; a claim of another
    // folder lets the first go.
    FolderClaim claim(const QString &databaseFolder);
    // Lets the folder go; nothing when none is held.
    void release();
    bool holds() const { return bool(m_lock); }

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

// The question to the user when another copy holds the folder: Yes quits.
QString otherCopyQuestion(const QString &databaseFolder, const FolderClaim &claim);

} // namespace bases
