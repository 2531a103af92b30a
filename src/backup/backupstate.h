#pragma once
// The backups' shared state.

#include <QString>

namespace backup {

// The archive the running backup writes (each temporary archive in turn)
// or the restore reads; quoted in their messages.
extern QString BackupArchiveName;

void resetState();

} // namespace backup
