#pragma once
// One copy of the program at a time on a folder of bases. Two copies on
// the same bases lose entries: one replaces or empties a base under the
// other, their start-up repairs take each other's files in the making for
// leftovers, and their exit backups write the same archives. A copy holds
// the folder by a lock file in it ("Vitrorama.lock") from its start to its
// end, exit backup included; a lock left by a copy that died is taken over.

#include <QString>

namespace bases {

struct FolderClaim {
    // The folder is this copy's (also when no lock file can be made there:
    // a folder no one can write in is no one's to spoil).
    bool ours = false;
    qint64 holderPid = 0;   // the other copy, when it is not ours
    QString holderHost;
};

// Takes the lock of a folder of bases for the rest of the process, or
// says which copy holds it. A second claim of the same folder is ours
// again; a claim of another folder lets the first go.
FolderClaim claimBasesFolder(const QString &databaseFolder);

// The question to the user when another copy holds the folder: Yes quits.
QString otherCopyQuestion(const QString &databaseFolder, const FolderClaim &claim);

} // namespace bases
