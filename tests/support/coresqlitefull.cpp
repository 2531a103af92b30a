/*
 * Registers, as SQLite's default VFS, a layer over the system's VFS whose files refuse every write
 * ending past a limit with SQLITE_FULL. Each file the layer opens is a LimitedFile followed, in
 * the same block SQLite allocates, by the system's own file, and every method but xWrite forwards
 * to that file. The constructor builds the layer once from the default VFS found then, sets the
 * limit and clears the count of refused writes. The destructor lifts the limit and makes the
 * system VFS the default again.
 */
#include "coresqlitefull.h"

#include <limits>
#include <sqlite3.h>

namespace testenv {

namespace {

// A file of the limiting layer: the system's own file follows it in memory.
struct LimitedFile {
    // Must come first so SQLite's sqlite3_file pointer can be cast to a LimitedFile.
    sqlite3_file base;
    // Points at the system's file stored just after this struct.
    sqlite3_file *real;
};

// Found on the first construction and kept, so every later limit wraps the same VFS.
sqlite3_vfs *systemVfs = nullptr;
sqlite3_vfs limitedVfs;
sqlite3_io_methods limitedMethods;
// One limit shared by every file of the layer, so changing it affects connections already open.
qint64 limit = std::numeric_limits<qint64>::max();
int refused = 0;

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<LimitedFile *>(file)->real;
}

int writeLimited(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    // With limit 8192, a 4096-byte page at offset 4096 ends at 8192 and passes, while one at
    // offset 8192 ends at 12288 and is refused without reaching the disk.
    if (offset + amount > limit) {
        ++refused;
        return SQLITE_FULL;
    }
    return real(file)->pMethods->xWrite(real(file), data, amount, offset);
}

int close(sqlite3_file *file)
{
    return real(file)->pMethods->xClose(real(file));
}

int read(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), data, amount, offset);
}

int truncate(sqlite3_file *file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int sync(sqlite3_file *file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int lock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int unlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int checkReservedLock(sqlite3_file *file, int *out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int sectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int deviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int shmMap(sqlite3_file *file, int region, int size, int extend, void volatile **map)
{
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, map);
}

int shmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void shmBarrier(sqlite3_file *file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int shmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **page)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, page);
}

int unfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *limited = reinterpret_cast<LimitedFile *>(file);
    // SQLite allocates szOsFile bytes for each file, set below to this struct plus the system's
    // size, so the system's file starts right after the struct.
    limited->real = reinterpret_cast<sqlite3_file *>(limited + 1);
    const int rc = systemVfs->xOpen(systemVfs, name, limited->real, flags, outFlags);
    // SQLite closes a file only when it has methods.
    limited->base.pMethods = limited->real->pMethods ? &limitedMethods : nullptr;
    return rc;
}

} // namespace

SqliteFileSizeLimit::SqliteFileSizeLimit(qint64 bytes)
{
    if (!systemVfs) {
        systemVfs = sqlite3_vfs_find(nullptr);
        // Copying the system VFS keeps its other methods (delete, access and the rest) as they
        // are; only xOpen is replaced.
        limitedVfs = *systemVfs;
        limitedVfs.zName = "vitrorama-test-limited";
        limitedVfs.szOsFile = int(sizeof(LimitedFile)) + systemVfs->szOsFile;
        limitedVfs.xOpen = open;
        // Version 3 so SQLite uses the shared-memory and fetch entries; the order follows
        // sqlite3_io_methods.
        limitedMethods = {3,    close,       read,       writeLimited, truncate,   sync,       fileSize,
                          lock, unlock,      checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
                          shmMap, shmLock, shmBarrier, shmUnmap,     fetch,      unfetch};
    }
    limit = bytes;
    refused = 0;
    // Registered as the default, so connections opened without naming a VFS go through the limit.
    sqlite3_vfs_register(&limitedVfs, 1);
}

SqliteFileSizeLimit::~SqliteFileSizeLimit()
{
    // Connections still open on it go on without a limit.
    limit = std::numeric_limits<qint64>::max();
    sqlite3_vfs_unregister(&limitedVfs);
    // The system VFS is made the default again for connections opened afterwards.
    sqlite3_vfs_register(systemVfs, 1);
}

int SqliteFileSizeLimit::refusedWrites() const
{
    return refused;
}

} // namespace testenv
