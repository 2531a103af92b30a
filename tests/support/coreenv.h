#pragma once
// What every test shares, the windows aside: a prompter that records every
// box and answers every question, a temporary installation, the bases' and
// settings' files read and written behind the program's back, and limits
// on the helper process and on the disk.

#include "platform/prompts.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace testenv {

// Records every box and answers questions and file and colour dialogs from
// queues. A question with no queued answer gets the negative answer; a file
// dialog with no queued answer is cancelled. A window of the program shown
// modally is recorded and counts as closed.
class RecordingPrompter : public prompts::Prompter
{
public:
    RecordingPrompter() { prompts::install(this); }
    ~RecordingPrompter() override { prompts::install(nullptr); }

    QStringList messages;   // plain boxes, in order
    QStringList errors;     // error boxes, in order
    QStringList errorTitles; // their titles ("Vitrorama" unless one of their own)
    QStringList questions;  // questions asked, in order
    int beeps = 0;
    QQueue<bool> answers;   // true: the affirmative button
    QQueue<QString> files;  // answers of the file and folder dialogs
    QQueue<QColor> colors;  // answers of the colour dialog
    QList<prompts::FileDialogRequest> fileRequests;
    // Called with each plain or error box's text while the box is up, so a
    // test can look at the window the user sees behind it.
    std::function<void(const QString &)> whileShown;

    // Every box shown, in order.
    QStringList all() const { return m_all; }
    virtual void clear();

    void message(const QString &text, prompts::Icon) override;
    void error(const QString &text) override;
    void titledError(const QString &title, const QString &text) override;
    prompts::Answer ask(const QString &text, prompts::Icon, prompts::Answer affirmative, prompts::Answer negative) override;
    void beep() override { ++beeps; }
    QString openFile(const prompts::FileDialogRequest &request) override;
    QString saveFile(const prompts::FileDialogRequest &request) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    QColor chooseColor(const QColor &initial) override;
    int showModal(QDialog &dialog) override;

protected:
    // Called as each box, question or dialog is shown, before it is recorded.
    virtual void noteParent() {}
    QStringList m_all;
};

// A complete installation in a temporary folder; VITRORAMA_SETTINGS points
// at its settings file while it lives. Every shared state starts afresh.
class TempInstall
{
public:
    TempInstall();
    ~TempInstall();
    QString root() const { return m_dir.path(); }
    QString settingsFile() const;
    QString databaseFolder() const; // with a trailing "/"
    QString picturesFolder(int base) const;
    QString baseFile(int base) const;
    // Runs the installer's program folder: the folder holding the data files.
    QString programFolder() const;

private:
    QTemporaryDir m_dir;
};

// Every byte of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes a whole file, its folder made as needed; the test program stops
// when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

using Record = QMap<QString, QVariant>;
// Writes records straight into a base file (a second connection).
void insertRecords(const QString &baseFile, int base, const QList<Record> &records);
// Reads every record of a base file, ordered by IndexUn.
QList<Record> readRecords(const QString &baseFile, int base);

// Settings file edits for a test: set a string, a dword, or remove a value.
void setString(const QString &settingsFile, const QString &name, const QString &value);
void setDword(const QString &settingsFile, const QString &name, qint32 value);
void removeValue(const QString &settingsFile, const QString &name);
// Reads a value of the settings file as the program reads it (throws
// StoreError when missing or of another kind).
QString readString(const QString &settingsFile, const QString &name);
qint32 readInteger(const QString &settingsFile, const QString &name);

// Every row of a base file exactly as stored, by row id: each field as its
// SQLite type and its bytes in hex ("text:4142", "real:...", "null:").
// Values compared this way are byte for byte the same.
using RawRow = QMap<QString, QString>;
QList<RawRow> rawRows(const QString &baseFile, int base);
// The raw form of a text as the program stores it (UTF-8).
QString rawText(const QString &text);

// Runs one statement on a file through a connection of its own (another
// program's change, a trigger that makes the program's statements fail).
// False when the file cannot be opened or the statement fails.
bool execOnFile(const QString &file, const QString &sql);
// The first value of the first row a query on a file gives, through a
// connection of its own: the engine compares or counts a long value there,
// where the test would otherwise make and compare it. Invalid when the
// file cannot be opened, the query fails or it gives no row.
QVariant queryOnFile(const QString &file, const QString &sql);
// Makes a base's file anew, empty, its texts kept in encoding ("UTF-16le",
// "UTF-16be") as another tool may keep them: the engine takes the encoding
// only before the file's first table. False when it cannot be made.
bool makeBaseKeptIn(const QString &baseFile, int base, const QString &encoding);

// The Access test databases live outside the project: in the folder named
// by $VITRORAMA_ACCESS_FIXTURES, else in the shared folder found beside the
// project at configure time. Empty when a database of that name is in
// neither; else its path.
QString accessFixturePath(const QString &name);
// Why a test needing that database cannot run: empty when it can.
QString missingAccessFixture(const QString &name);
// A writable copy of one of those databases in a folder (made once; the
// same path again afterwards); empty when the database or the copy is
// missing. Tests call SKIP_WITHOUT_ACCESS_FIXTURE first.
QString copyAccessFixture(const QString &folder, const QString &name);

// Other limits for the helper process that reads outside files while it
// lives, for the length of a test: the wait for its next answer, its memory.
class ReaderLimits
{
public:
    explicit ReaderLimits(int silenceMs, qint64 memoryBytes = 0);
    ~ReaderLimits();
    ReaderLimits(const ReaderLimits &) = delete;
    ReaderLimits &operator=(const ReaderLimits &) = delete;

private:
    int m_oldSilence;
    qint64 m_oldMemory;
};

// A shell script (in folder) standing in for that helper while it lives.
class FakeReader
{
public:
    FakeReader(const QString &folder, const QByteArray &script);
    ~FakeReader();
    FakeReader(const FakeReader &) = delete;
    FakeReader &operator=(const FakeReader &) = delete;

private:
    QString m_old;
};

// Runs work in a child process whose address space may grow by at most
// growth bytes over what it holds at the fork: an allocation past that fails
// there (a bad_alloc), as it would on a machine without the memory. Tells
// whether the child ran work to its end and work returned true, and how far
// the child's resident memory rose over what it held before work (its peak,
// VmHWM, started afresh).
struct CappedRun {
    bool passed = false;
    qint64 peakGrowthBytes = -1; // -1 when the child told nothing
};
CappedRun runUnderMemoryCap(qint64 growth, const std::function<bool()> &work);

// Limits the size of the files this process writes while it lives, as a
// nearly full disk does: a write beyond the limit fails (SIGXFSZ is
// ignored meanwhile). The old limit and signal handling come back after.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    qint64 m_oldSoft = 0;
    qint64 m_oldHard = 0;
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A disk that is full for any file that would grow past bytes, while it
// lives, and that needs no rights. The system refuses such a write
// (FileSizeLimit: its reason is refusal(), not "no space left"); the
// database engine, which would call that an I/O error, refuses a write of
// its own past engineBytes (bytes unless given) as it refuses one to a full
// disk (SQLITE_FULL, "database or disk is full"). Connections opened before
// keep the system's refusal. Files the test itself writes come before.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes, qint64 engineBytes = -1);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool ok() const { return m_limit.ok() && m_engine; }
    // How many of the engine's writes were refused so far: a test shows by
    // it that the operation met the full disk.
    int refusedEngineWrites() const;
    static QString refusal();

private:
    FileSizeLimit m_limit;
    bool m_engine = false;
};

// A small file system of its own (tmpfs) mounted over a folder while it
// lives, the folder's files copied onto it: a disk that really fills, with
// the system's own "no space left on device". ok() is false where this
// process may not mount; the test then skips. Whatever was written onto it
// goes with it.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool ok() const { return m_ok; }
    qint64 bytesFree() const;

private:
    QString m_folder;
    bool m_ok = false;
};

// One case of the running test program (its "function:tag") run again in a
// process of its own, so that what the case costs is its own alone: the
// memory a bound is about is measured there, and a case that goes past the
// memory it is given fails there, not in the program running every test.
// The parent starts the child with runCaseInChild; the test function, run
// again in the child, tells it is the child by inChildCase(), does its work
// under a ChildCase and reports what the parent checks.
bool inChildCase();
// The lines the child reported, or empty when it reported nothing (it
// crashed, or ran out of time): the parent fails then.
QStringList runCaseInChild(const QString &testCase, qint64 memoryBytes, int timeoutMs = 240000);

// The child's side: from its making on, the process may take at most the
// memoryBytes its parent gave (its data: the heap and every private mapping,
// the stacks of the threads too) more than it holds then (no cap under the
// address sanitizer), and its resident peak is measured afresh.
class ChildCase
{
public:
    ChildCase();
    // The resident peak since the making, past what was resident then.
    qint64 peakGrowthBytes() const;
    // The lines the parent gets; written once, at the end of the case.
    void report(const QStringList &lines) const;

private:
    qint64 m_residentAtStart = 0;
};

// A fresh application state, as the program starts with (never while the
// program's windows live).
void resetAllState();

// Gives field slot s (1..24) a caption on every page, as a command does that
// does not store it.
void showCaption(int slot, const QString &caption);

// Stands in for the engine's abs() on a connection while it lives, which
// any free text may call: a test holds a text of short statements at a
// known place with it. Each call gives back the absolute value of its
// whole number; the call given `at` first runs `reached` (a pause, a stop
// asked as the window asks it).
class AbsStandIn
{
public:
    AbsStandIn(sqlite3 *db, qint64 at, std::function<void()> reached);
    ~AbsStandIn();
    AbsStandIn(const AbsStandIn &) = delete;
    AbsStandIn &operator=(const AbsStandIn &) = delete;
    // The calls made so far, from any thread.
    int calls() const { return m_calls.load(); }

private:
    static void call(sqlite3_context *ctx, int argc, sqlite3_value **argv);
    sqlite3 *m_db;
    qint64 m_at;
    std::function<void()> m_reached;
    std::atomic<int> m_calls{0};
};

// A script of `count` short INSERTs into COLLECT1, one a line, as another
// tool writes them: the Nth (from 1) adds the record IndexUn first + N - 1
// through abs(), so that an AbsStandIn sees each statement run.
QString shortInsertScript(int first, int count);

// Built with the address sanitizer, a process maps terabytes of shadow
// memory and its allocator keeps freed blocks in quarantine: a cap on its
// address space kills it ("Failed to mmap"), and its resident peaks say
// nothing of what the program itself takes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif
// How many times longer the program's work may take there: a deadline
// meant to tell seconds from minutes keeps telling them apart.
constexpr int SanitizerSlowdown = AddressSanitizer ? 5 : 1;

} // namespace testenv


// Skips the rest of the running test (QSKIP) when the named Access test
// database cannot be found, saying which one and how to provide it.
#define SKIP_WITHOUT_ACCESS_FIXTURE(name)                                    \
    do {                                                                     \
        const QString missingFixture_ = testenv::missingAccessFixture(name); \
        if (!missingFixture_.isEmpty())                                      \
            QSKIP(qPrintable(missingFixture_));                              \
    } while (false)


// Skips the rest of the running test (QSKIP) in a build with the address
// sanitizer, where its memory caps and peaks mean nothing, saying so.
#define SKIP_MEMORY_FIGURES_UNDER_SANITIZER()                                                      \
    do {                                                                                            \
        if (testenv::AddressSanitizer)                                                              \
            QSKIP("memory caps and peaks are measured in a build without the address sanitizer"); \
    } while (false)
