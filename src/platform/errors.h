#pragma once
#include <QString>
#include <stdexcept>

class QSqlError;
struct sqlite3;

// An error that ends the command that raised it. The main window's error box
// shows its message; the program then goes on.
class VitroError : public std::runtime_error
{
public:
    explicit VitroError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The settings store's own failures.
class StoreError : public VitroError
{
public:
    using VitroError::VitroError;
};

// A failure of the base files or of a statement.
class DatabaseError : public VitroError
{
public:
    using VitroError::VitroError;
    // A failure told in the database engine's own words, which are English
    // whatever the interface's language: the box that shows it puts a
    // sentence of ours before them.
    static DatabaseError fromEngine(const QString &engineText)
    {
        DatabaseError e(engineText);
        e.m_engineWords = true;
        return e;
    }
    // The same from a failed statement or the last failure on a
    // connection: a common cause (a full disk, a missing file) said in the
    // interface's language (platform/reasons.h).
    static DatabaseError fromEngine(const QSqlError &error);
    static DatabaseError fromEngine(sqlite3 *db);
    bool engineWords() const { return m_engineWords; }

private:
    bool m_engineWords = false;
};

// A write that the disk refused for want of room (SQLite's "database or
// disk is full", or the system's "no space left on device"): nothing was
// lost, there is just no room for what was being written.
class DiskFullError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// The text of the error box: the message with a "." appended when its last
// character sorts after ".".
QString errorBoxText(const QString &message);
