#pragma once
// Access databases (.mdb and .accdb), read only through mdbtools' libmdb:
// the user tables with their record counts, and a table's columns and rows
// as text. A database is open only while one of these calls or readers
// lives; nothing keeps the file in use afterwards.
//
// libmdb can loop forever or crash on a damaged file, so the reading runs
// in the helper process (childreader.h): besides AccessError, the calls and
// readers below throw childreader::ChildFailure when the helper gives no
// answer, and childreader::Stopped when the caller's stop test said so.

#include "platform/errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace childreader {
class FrameWriter;
}

namespace accessdb {

// Why a database or a table cannot be read. The message names the file or
// the table; callers choose their own words by the reason.
class AccessError : public VitroError
{
public:
    enum Reason { Missing, NotAccess, Damaged, NoTable };
    AccessError(Reason reason, const QString &subject);
    Reason reason() const { return m_reason; }
    QString subject() const { return m_subject; }

private:
    Reason m_reason;
    QString m_subject;
};

struct TableEntry {
    QString name;
    qint64 records = 0;
};

// The user tables of a database (system tables left out), in the order the
// database lists them. Throws AccessError. stop, when given, is asked a few
// times a second while the answer is awaited (the job's stop request);
// true ends the reading (childreader::Stopped).
QList<TableEntry> listTables(const QString &path, const std::function<bool()> &stop = {});

// One table's rows, read forward. Every value comes as text as a user would
// type it: numbers in the C locale, currency without the zeros of its fixed
// four decimals ("1995.5"), dates as "2021-12-02" and, with a time of day,
// "2021-12-02 14:30:00", yes/no as "1" and "0", memos whole. A null value is
// an empty text. A value that has no text form (an OLE object, binary data)
// is an empty text and is counted.
class TableReader
{
public:
    virtual ~TableReader() = default;
    // Every column of the table, in the table's order.
    virtual QStringList columns() const = 0;
    virtual qint64 recordCount() const = 0;
    // The next row's values, one per column read (the first columns, up to
    // the limit given at opening). False after the last row; throws
    // AccessError when the table holds fewer rows than it says.
    virtual bool next(QStringList &values) = 0;
    // Values read so far that had no text form.
    virtual int valuesWithoutText() const = 0;
    // Asked a few times a second while next() waits for the database;
    // true stops the reading (childreader::Stopped). Without it next()
    // simply waits.
    virtual void whileWaiting(std::function<bool()> stop) { (void)stop; }
};

// Opens a table of a database for reading its first columnLimit columns.
// Throws AccessError when the file or the table cannot be read. stop is
// asked while the table's columns are awaited, as by listTables.
std::unique_ptr<TableReader> openTable(const QString &path, const QString &table, int columnLimit,
                                       const std::function<bool()> &stop = {});

// The helper's side: the same answers read here, in this process, and
// written as frames. The exit code of the helper.
int serveTables(const QString &path, childreader::FrameWriter &out);
int serveTable(const QString &path, const QString &table, int columnLimit, childreader::FrameWriter &out);

} // namespace accessdb
