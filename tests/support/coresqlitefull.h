#pragma once
// A full disk as SQLite meets it, without the rights a small file system
// needs: the engine's own error for a disk with no room, on exactly the
// writes that go past a given size.

#include <QtGlobal>

namespace testenv {

// While it lives, every write of SQLite that would take a file (a base, a
// journal, a temporary file) past bytes fails as on a full disk: SQLite
// reports SQLITE_FULL, "database or disk is full", as it does when the
// system says no space is left. Only connections opened meanwhile are
// limited; files written by other means are not (see FileSizeLimit). One
// at a time.
class SqliteFileSizeLimit
{
public:
    explicit SqliteFileSizeLimit(qint64 bytes);
    ~SqliteFileSizeLimit();
    SqliteFileSizeLimit(const SqliteFileSizeLimit &) = delete;
    SqliteFileSizeLimit &operator=(const SqliteFileSizeLimit &) = delete;
    // How many writes were refused so far, to show a test met the limit.
    int refusedWrites() const;
};

} // namespace testenv
