#pragma once
// The backups' shared state, held by the application state (app().backup).

#include <QString>

namespace backup {

struct State {
    // The archive the running backup writes (each temporary archive in
    // turn) or the restore reads; quoted in their messages.
    QString BackupArchiveName;
};

} // namespace backup
