#pragma once
// The base files: one SQLite file "COLLECT<n>.DB" per base, holding the
// table "COLLECT<n>". One connection is open at a time; it is closed before
// any file of a base is replaced.

#include "platform/errors.h"

#include <QSqlDatabase>
#include <QString>
#include <atomic>

struct sqlite3;

namespace basestore {

// How long a statement waits for a base file another program is writing
// (another copy of Vitrorama, say) before it gives up as "database is
// locked": such a writer holds the file for a moment at a time.
constexpr int BusyWaitMs = 2000;

QString tableName(int base);     // "COLLECT<n>"
QString baseFileName(int base);  // "COLLECT<n>.DB"

// The file of a table in a folder, matched without regard to case
// ("COLLECT3.DB" and "collect3.db" are the same base). When none exists,
// the path with the canonical name.
QString baseFilePath(const QString &folder, const QString &table);

// Creates an empty base file holding the table with the 25 fields. Refuses
// (returns false) when the file exists.
bool createBaseFile(const QString &path, const QString &table, QString *error = nullptr);
// The statements that make that table and its index, in order.
QStringList baseSchema(const QString &table);

// Checks that a file is a sound base of base n: an SQLite file that passes
// its quick check and holds "COLLECT<n>" as a plain table with the 25
// fields (a view or a virtual table of that name is no base). Throws
// DatabaseError with the reason.
void checkBaseFile(const QString &file, int base);

// Makes a new base file at target (which must not exist) holding the rows
// of base n's table in source, each value and row id as stored. Only the
// rows come over: whatever else source holds (triggers, views, other
// tables or indexes) stays behind, so a base taken from outside can never
// bring statements that run on the collector's later edits. source is
// checked with checkBaseFile first. Throws DatabaseError; target is then
// removed.
void copyBaseRows(const QString &source, int base, const QString &target);

// Whether a base file taken from outside can be put in place as it is:
// it is in UTF-8 with a rollback journal, holds nothing but base n's table
// and its IndexUn index made by the very statements createBaseFile runs,
// and passes SQLite's full integrity check. Anything else, or any doubt,
// is false: such a file goes through copyBaseRows instead. Reads only.
bool isPlainBaseFile(const QString &file, int base);

// Copies a base file through SQLite itself (VACUUM INTO), read only, so
// the copy is consistent even while the program has the file open. Throws
// DatabaseError.
void vacuumInto(const QString &file, const QString &copy);

// Whether another process is writing the base file now (it holds the
// engine's lock on it). Opening the file first lets the engine roll back
// the journal of a process that died in a write; a journal it does not
// take for one (its writer died before the base itself was touched) is
// then removed while the lock is held. A journal or write-ahead file that
// is still beside the base afterwards counts as in use. False when the
// file is missing.
bool heldByAnotherProcess(const QString &file);

// Whether a journal, write-ahead or shared-memory file of the engine lies
// beside the base file: the base file alone may then not say all.
bool anySideFile(const QString &file);

// The device and inode of a file ("<dev>:<ino>"); empty when it is missing.
// A rename keeps it, so it tells which file a name holds.
QByteArray fileIdentity(const QString &path);

// True when an engine error code or a system error means the disk is full.
bool isDiskFull(int sqliteCode);

// SQLite's own handle of an open connection, for the work done straight
// through SQLite; null when the connection is not SQLite's.
sqlite3 *rawHandle(const QSqlDatabase &db);

// Whether the base behind db keeps its texts as UTF-8, as the program makes
// them: a base made by another tool may keep them as UTF-16, and then bytes
// handed to the engine as UTF-8 text would be read as another text.
bool keepsUtf8(sqlite3 *db);

// While it lives, statements of the connection sort with helper threads.
// For a whole base read in order (an export, the HTML table) SQLite's sort
// is most of the time; two helpers take about a third off the wait, for up
// to a third more processor time in all. Statements started after it is
// gone sort alone again.
class SortHelpers
{
public:
    explicit SortHelpers(sqlite3 *db);
    ~SortHelpers();
    SortHelpers(const SortHelpers &) = delete;
    SortHelpers &operator=(const SortHelpers &) = delete;

private:
    sqlite3 *m_db;
    int m_before = -1;
};

// The program's single connection to the open base file.
//
// The engine's connection is opened without a mutex of its own, so two
// threads must never use it at once. While it is lent (Loan) to work on
// another thread, it refuses every other caller: handle() is null,
// database() is no connection, so that a statement prepared on it fails,
// and open() and close() throw.
class Connection
{
public:
    static Connection &instance();

    // Opens the file read-write; never creates it. Throws DatabaseError.
    void open(const QString &path);
    // Throws DatabaseError while the connection is lent.
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QSqlDatabase database() const;
    // The engine's own handle of the connection, for reading many rows
    // without a value layer between; null when no base is open or while the
    // connection is lent.
    sqlite3 *handle() const;
    bool isLent() const { return m_lent.load() > 0; }
    // Why a caller is refused while the connection is lent, in the
    // interface's language.
    static DatabaseError lentError();

    // The connection given to one holder until it is gone, made on the
    // window's thread, which owns the connection. The holder alone may use
    // handle(), from one thread at a time.
    class Loan
    {
    public:
        Loan();
        ~Loan();
        Loan(const Loan &) = delete;
        Loan &operator=(const Loan &) = delete;
        sqlite3 *handle() const { return m_db; }

    private:
        sqlite3 *m_db;
    };
    // True when the open base's name no longer holds the file the
    // connection opened: another program replaced or removed it since.
    bool fileReplaced() const;

private:
    sqlite3 *ownHandle() const;

    QString m_path;
    QByteArray m_identity; // device and inode of the file opened
    std::atomic<int> m_lent{0};
};

// A connection of its own to a base file, read only, for a long command
// that reads the base on the job thread: a connection is used in the thread
// that opened it only, so the program's connection stays the window's.
// Made, used and ended in one thread.
class ReadingConnection
{
public:
    // Throws DatabaseError when the file cannot be opened.
    explicit ReadingConnection(const QString &path);
    ~ReadingConnection();
    ReadingConnection(const ReadingConnection &) = delete;
    ReadingConnection &operator=(const ReadingConnection &) = delete;
    QSqlDatabase database() const;

private:
    QString m_name;
};

// Runs a statement on the open connection; throws DatabaseError with the
// engine's message on failure.
void exec(QSqlDatabase db, const QString &sql);

// Commits the open transaction; when that fails it is rolled back, so no
// half-written change stays, and DatabaseError carries the engine's message.
void commit(QSqlDatabase db);

// One term of an ORDER BY on a table field: text fields sort in the
// collector's order (see platform/collation.h) by their keys, numbers as
// numbers. Throws DatabaseError for a name that is not a field of the table.
QString orderTerm(const QString &field, bool descending = false);

// A table field in a comparison (=, <, BETWEEN): text fields compared in
// the collector's order, numbers as numbers. Throws as orderTerm does.
QString comparedTerm(const QString &field);

// Quotes an identifier for SQL.
QString quoteIdentifier(const QString &name);

} // namespace basestore
