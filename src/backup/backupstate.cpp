/*
 * Holds the archive name quoted in backup messages; resetState empties it.
 */
#include "backup/backupstate.h"

namespace backup {

QString BackupArchiveName;

void resetState()
{
    BackupArchiveName.clear();
}

} // namespace backup
