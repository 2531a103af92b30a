/*
 * Gives the tests a fake prompter, a temporary installation and scoped guards around the program's
 * shell. The prompter records each box and answers from queues the test fills. The base and
 * settings helpers read and write files through connections of their own. Each guard changes one
 * shared thing while it lives (the reader helper, its limits, the file size limit, the default
 * SQLite VFS, a tmpfs mount or the engine's abs()) and changes it back in its destructor, so
 * guards must end in the reverse order of their making. Memory-bound cases run in child processes
 * that cap their memory, read their resident peak from /proc after writing "5" to clear_refs, and
 * report back through a pipe or a report file.
 */
#include "coreenv.h"
#include "corekill.h"
#include "platform/childreader.h"

#include "shell/appstate.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The tests run from their own folder: the helper is where it was built.
const bool readerFound = [] {
    // VITRO_READER is fixed at build time; setting it during static initialization means it is in
    // place before any test runs, and the bool only gives the lambda somewhere to run.
    childreader::setHelperProgram(QStringLiteral(VITRO_READER));
    return true;
}();
} // namespace

namespace testenv {

// Clears what was recorded and the beep count, but keeps the queues (answers, files, colors),
// fileRequests and whileShown, so answers queued before a clear still serve the questions after
// it.
void RecordingPrompter::clear()
{
    messages.clear();
    errors.clear();
    errorTitles.clear();
    questions.clear();
    m_all.clear();
    beeps = 0;
}

// whileShown runs before the text is recorded, so inside it the box is not yet in messages or
// all().
void RecordingPrompter::message(const QString &text, prompts::Icon)
{
    noteParent();
    if (whileShown)
        whileShown(text);
    messages << text;
    m_all << text;
}

void RecordingPrompter::error(const QString &text)
{
    // Plain errors go through titledError with the program's default title, so errorTitles stays
    // parallel to errors, one title for each text.
    titledError(QStringLiteral("Vitrorama"), text);
}

void RecordingPrompter::titledError(const QString &title, const QString &text)
{
    noteParent();
    if (whileShown)
        whileShown(text);
    errors << text;
    errorTitles << title;
    m_all << text;
}

prompts::Answer RecordingPrompter::ask(const QString &text, prompts::Icon, prompts::Answer affirmative,
                                      prompts::Answer negative)
{
    noteParent();
    questions << text;
    m_all << text;
    // One answer is used up per question, in order; an empty queue or a queued false gives
    // negative. With answers {true, false}, three questions get affirmative, negative, negative.
    // Questions never call whileShown.
    return !answers.isEmpty() && answers.dequeue() ? affirmative : negative;
}

QString RecordingPrompter::openFile(const prompts::FileDialogRequest &request)
{
    noteParent();
    fileRequests << request;
    // openFile and saveFile take from the same files queue, so a queued path goes to whichever
    // dialog comes first; the request is recorded even when the answer is the empty, cancelled
    // one.
    return files.isEmpty() ? QString() : files.dequeue();
}

QString RecordingPrompter::saveFile(const prompts::FileDialogRequest &request)
{
    noteParent();
    fileRequests << request;
    return files.isEmpty() ? QString() : files.dequeue();
}

// Takes from the same files queue as the file dialogs but records no request.
QString RecordingPrompter::chooseFolder(const QString &, const QString &)
{
    noteParent();
    return files.isEmpty() ? QString() : files.dequeue();
}

QColor RecordingPrompter::chooseColor(const QColor &)
{
    noteParent();
    // An invalid QColor stands for a cancelled colour dialog when nothing is queued.
    return colors.isEmpty() ? QColor() : colors.dequeue();
}

int RecordingPrompter::showModal(QDialog &)
{
    noteParent();
    // The dialog itself is never run; only the word "window" goes into all(), and into no other
    // list.
    m_all << QStringLiteral("window");
    // QDialog::Rejected: as closed by its close button.
    return 0;
}


TempInstall::TempInstall()
{
    // State is reset first, and VITRORAMA_SETTINGS points at the temporary file, before the
    // installer runs, so the installer and the program both use this installation.
    resetAllState();
    qputenv("VITRORAMA_SETTINGS", settingsFile().toLocal8Bit());
    // Files sent to the trash go to a trash inside the installation, never
    // to the user's.
    QDir().mkpath(m_dir.filePath(QStringLiteral("xdg-data")));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
    installer::Options o;
    o.settingsFile = settingsFile();
    o.databaseFolder = m_dir.filePath(QStringLiteral("bases"));
    o.picturesFolder = m_dir.filePath(QStringLiteral("pictures"));
    // The executable is looked for in the data folder that programFolder returns, not beside the
    // test binary.
    o.executable = QDir(programFolder()).filePath(QStringLiteral("vitrorama"));
    const installer::Result r = installer::install(o);
    // Any installer error ends the whole test program, with the errors joined one per line.
    if (!r.errors.isEmpty())
        qFatal("install failed: %s", qPrintable(r.errors.join(QLatin1Char('\n'))));
}

TempInstall::~TempInstall()
{
    // The destructor body runs before m_dir is destroyed, so the program's shared connection is
    // closed before the temporary folder and its bases are removed.
    basestore::Connection::instance().close();
    qunsetenv("VITRORAMA_SETTINGS");
}

QString TempInstall::settingsFile() const { return m_dir.filePath(QStringLiteral("Vitrorama.reg")); }
// The trailing slash lets baseFile just append: base 3 gives "<root>/bases/COLLECT3.DB".
QString TempInstall::databaseFolder() const { return m_dir.filePath(QStringLiteral("bases")) + QLatin1Char('/'); }
QString TempInstall::picturesFolder(int base) const
{
    // The number is filled in after filePath has joined the name, so base 2 gives
    // "<root>/pictures/Base2/".
    return m_dir.filePath(QStringLiteral("pictures/Base%1")).arg(base) + QLatin1Char('/');
}
QString TempInstall::baseFile(int base) const
{
    return databaseFolder() + QStringLiteral("COLLECT%1.DB").arg(base);
}
QString TempInstall::programFolder() const { return QStringLiteral(VITRO_DATA_DIR); }

namespace {

QSqlDatabase side(const QString &file)
{
    const QString name = QStringLiteral("testenv-side");
    // Only one side connection exists, under a fixed name: an existing one is fetched unopened,
    // closed and pointed at the new file. Each helper closes it when done, and a file that cannot
    // be opened ends the test program.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.close();
    db.setDatabaseName(file);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(file));
    return db;
}

} // namespace

void insertRecords(const QString &baseFile, int base, const QList<Record> &records)
{
    QSqlDatabase db = side(baseFile);
    db.transaction();
    // Each record may carry its own columns, so the column list and placeholders are built per
    // record. QMap walks its keys in sorted order, and the value loop walks the same map, so each
    // bound value lines up with its column.
    for (const Record &r : records) {
        QStringList names, marks;
        for (auto it = r.constBegin(); it != r.constEnd(); ++it) {
            names << basestore::quoteIdentifier(it.key());
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db);
        // A record {IndexUn, Reference} for base 1 gives INSERT INTO COLLECT1 with those two
        // quoted names and VALUES (?,?). Every insert shares one transaction, and a failing one
        // ends the program before the commit.
        q.prepare(QStringLiteral("INSERT INTO COLLECT%1 (%2) VALUES (%3)").arg(base).arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : r)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
    db.close();
}

QList<Record> readRecords(const QString &baseFile, int base)
{
    QList<Record> out;
    QSqlDatabase db = side(baseFile);
    {
        // The query lives in an inner scope so that it is gone before the connection closes.
        QSqlQuery q(db);
        // A failing query yields no rows, so the result is then an empty list rather than an
        // error.
        q.exec(QStringLiteral("SELECT * FROM COLLECT%1 ORDER BY IndexUn").arg(base));
        while (q.next()) {
            Record r;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r.insert(rec.fieldName(i), q.value(i));
            out << r;
        }
    }
    db.close();
    return out;
}

QList<RawRow> rawRows(const QString &baseFile, int base)
{
    QList<RawRow> out;
    QSqlDatabase db = side(baseFile);
    {
        QStringList columns{QStringLiteral("rowid")};
        // The engine builds each field's raw form itself, with the name put in twice as %1: a text
        // "AB" gives "text:4142", and a NULL gives "null:" because hex() of NULL is empty.
        for (const fields::TableField &f : fields::TableOrder)
            columns << QStringLiteral("typeof(\"%1\") || ':' || hex(\"%1\")").arg(QLatin1String(f.name));
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT %1 FROM COLLECT%2 ORDER BY rowid").arg(columns.join(QStringLiteral(", "))).arg(base));
        while (q.next()) {
            RawRow r;
            r.insert(QStringLiteral("rowid"), q.value(0).toString());
            // Value 0 is the rowid, so field i is found at 1 + i, walking TableOrder by
            // TableFieldCount.
            for (int i = 0; i < fields::TableFieldCount; ++i)
                r.insert(QLatin1String(fields::TableOrder[i].name), q.value(1 + i).toString());
            out << r;
        }
    }
    db.close();
    return out;
}

QString rawText(const QString &text)
{
    // Mirrors rawRows for a text: its UTF-8 bytes in upper-case hex, as hex() gives them. "AB"
    // gives "text:4142", and "é" gives "text:C3A9".
    return QStringLiteral("text:") + QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QString accessFixturePath(const QString &name)
{
    const QString fromEnvironment = qEnvironmentVariable("VITRORAMA_ACCESS_FIXTURES");
    // The environment variable wins over the build-time VITRO_ACCESS_FIXTURES folder. When both
    // are empty no path is given.
    const QString folder = fromEnvironment.isEmpty() ? QStringLiteral(VITRO_ACCESS_FIXTURES) : fromEnvironment;
    if (folder.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(name);
    // Only a regular file counts; a folder of that name gives empty too.
    return QFileInfo(path).isFile() ? path : QString();
}

QString missingAccessFixture(const QString &name)
{
    // Empty means the fixture was found. Otherwise the text names the folder from the environment
    // when one was set, so a wrong folder can be told apart from no folder at all.
    if (!accessFixturePath(name).isEmpty())
        return QString();
    const QString fromEnvironment = qEnvironmentVariable("VITRORAMA_ACCESS_FIXTURES");
    const QString where = !fromEnvironment.isEmpty()
        ? QStringLiteral("not in %1 (VITRORAMA_ACCESS_FIXTURES)").arg(fromEnvironment)
        : QStringLiteral("not found: set VITRORAMA_ACCESS_FIXTURES to the folder that holds it");
    return QStringLiteral("Access test database %1 %2").arg(name, where);
}

QString copyAccessFixture(const QString &folder, const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    // A copy already there is returned as it is, never refreshed, so a second call in one test
    // sees the changes the test made.
    if (!QFile::exists(target)) {
        const QString source = accessFixturePath(name);
        if (source.isEmpty() || !QFile::copy(source, target))
            return QString();
        // Owner read and write, so that a fixture copied from a read-only place can be changed.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return target;
}

ReaderLimits::ReaderLimits(int silenceMs, qint64 memoryBytes)
{
    // The current limits are read so that only silence and memory change here. With memoryBytes
    // zero or below, the memory limit stays as it was, yet the destructor still writes the saved
    // one back.
    childreader::Limits l = childreader::limits();
    m_oldSilence = l.silenceMs;
    m_oldMemory = l.memoryBytes;
    l.silenceMs = silenceMs;
    if (memoryBytes > 0)
        l.memoryBytes = memoryBytes;
    childreader::setLimits(l);
}

ReaderLimits::~ReaderLimits()
{
    // Only the two saved fields are put back into the limits read now, so anything else changed
    // meanwhile is kept.
    childreader::Limits l = childreader::limits();
    l.silenceMs = m_oldSilence;
    l.memoryBytes = m_oldMemory;
    childreader::setLimits(l);
}

// m_old is taken before the script is installed, so the destructor restores whichever helper was
// set before, even another FakeReader's.
FakeReader::FakeReader(const QString &folder, const QByteArray &script)
    : m_old(childreader::helperProgram())
{
    const QString path = QDir(folder).filePath(QStringLiteral("fake-reader.sh"));
    QFile out(path);
    // A shebang line is put first and a newline last; a short write ends the test program.
    const QByteArray text = "#!/bin/sh\n" + script + "\n";
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    out.close();
    // Owner execute is needed so the reader can start the script as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    childreader::setHelperProgram(path);
}

FakeReader::~FakeReader()
{
    childreader::setHelperProgram(m_old);
}

namespace {

// Runs sql on a file through a connection of its own; ok tells whether it
// ran. The first value of its first row, if any.
QVariant runOnFile(const QString &file, const QString &sql, bool &ok)
{
    // The connection name is added and removed on each call. The handle lives in the inner scope
    // so that no copy is left when removeDatabase drops the connection.
    const QString name = QStringLiteral("testenv-statement");
    ok = false;
    QVariant first;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            // ok is false when the file cannot be opened as well as when the statement fails. A
            // statement that runs but gives no row leaves ok true and first invalid; only column 0
            // of row 0 is kept.
            if (ok && q.next())
                first = q.value(0);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return first;
}

} // namespace

bool execOnFile(const QString &file, const QString &sql)
{
    // The value is dropped; only whether the statement ran matters.
    bool ok = false;
    runOnFile(file, sql, ok);
    return ok;
}

// this is passed as the function's user data so that call can find the guard. The guard must
// outlive every statement on this connection that may call abs(), and a refused registration ends
// the test program.
AbsStandIn::AbsStandIn(sqlite3 *db, qint64 at, std::function<void()> reached)
    : m_db(db), m_at(at), m_reached(std::move(reached))
{
    // Not deterministic: the engine calls it in the statement's body, never
    // once ahead of it.
    if (sqlite3_create_function_v2(m_db, "abs", 1, SQLITE_UTF8, this, &AbsStandIn::call, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        qFatal("abs() cannot be stood in for: %s", sqlite3_errmsg(m_db));
}

namespace {

void plainAbs(sqlite3_context *ctx, sqlite3_value *value)
{
    // The argument is converted by sqlite3_value_int64, so a real is cut to a whole number:
    // abs(-7) gives 7 and abs(2.5) gives 2.
    const qint64 n = sqlite3_value_int64(value);
    sqlite3_result_int64(ctx, n < 0 ? -n : n);
}

} // namespace

// Passing a null function would remove abs() altogether. Instead, a capture-less lambda, which
// converts to a plain function pointer, is registered without user data, since plainAbs needs
// none.
AbsStandIn::~AbsStandIn()
{
    // A function removed still hides the engine's own of that name: a
    // plain one stands in until the connection closes.
    sqlite3_create_function_v2(
        m_db, "abs", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) { plainAbs(ctx, argv[0]); }, nullptr, nullptr, nullptr);
}

void AbsStandIn::call(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *self = static_cast<AbsStandIn *>(sqlite3_user_data(ctx));
    // The counter is atomic because statements may run on another thread. Every call counts, the
    // one at m_at included.
    self->m_calls.fetch_add(1);
    // reached runs before the result is set, so a pause inside it holds the statement mid-way. Any
    // value equal to m_at triggers it, once per such call.
    if (sqlite3_value_int64(argv[0]) == self->m_at && self->m_reached)
        self->m_reached();
    plainAbs(ctx, argv[0]);
}

QString shortInsertScript(int first, int count)
{
    QString script;
    // shortInsertScript(5, 2) gives two lines, with abs(5) and 'Reference 5', then abs(6) and
    // 'Reference 6'. A count of zero or less gives an empty script.
    for (int i = first; i < first + count; ++i)
        script += QStringLiteral("insert into COLLECT1 (IndexUn, Reference) values (abs(%1), 'Reference %1');\n").arg(i);
    return script;
}

QVariant queryOnFile(const QString &file, const QString &sql)
{
    bool ok = false;
    // ok is dropped, so a failure and a query with no row both give an invalid QVariant.
    return runOnFile(file, sql, ok);
}

bool makeBaseKeptIn(const QString &baseFile, int base, const QString &encoding)
{
    // The old file is removed first because the engine takes the encoding only before the file's
    // first table.
    QFile::remove(baseFile);
    const QStringList statements = QStringList{QStringLiteral("PRAGMA encoding = '%1'").arg(encoding)}
                                   + basestore::baseSchema(basestore::tableName(base));
    sqlite3 *made = nullptr;
    const bool ok = sqlite3_open(baseFile.toUtf8().constData(), &made) == SQLITE_OK
                    && sqlite3_exec(made, statements.join(QLatin1Char(';')).toUtf8().constData(), nullptr, nullptr,
                                    nullptr)
                           == SQLITE_OK;
    // sqlite3_open gives a handle even when opening fails, and sqlite3_close of a null handle does
    // nothing, so closing here covers both cases.
    sqlite3_close(made);
    // A file that was still there keeps the encoding it had.
    return ok && queryOnFile(baseFile, QStringLiteral("PRAGMA encoding")).toString() == encoding;
}

namespace {

void editSettings(const QString &file, const std::function<void(settings::RegFile &)> &change)
{
    // Each setter reads the whole file as UTF-8, lets change edit the parsed form, then writes the
    // whole file back. A missing or unreadable file ends the test program.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no settings file");
    settings::RegFile reg;
    reg.parse(QString::fromUtf8(f.readAll()));
    f.close();
    change(reg);
    settings::writeRegFile(file, reg);
}

} // namespace

void setString(const QString &file, const QString &name, const QString &value)
{
    editSettings(file, [&](settings::RegFile &r) {
        settings::Value v;
        v.kind = settings::Value::String;
        v.text = value;
        r.set(name, v);
    });
}

void setDword(const QString &file, const QString &name, qint32 value)
{
    editSettings(file, [&](settings::RegFile &r) {
        settings::Value v;
        v.kind = settings::Value::Dword;
        v.number = value;
        r.set(name, v);
    });
}

void removeValue(const QString &file, const QString &name)
{
    editSettings(file, [&](settings::RegFile &r) { r.remove(name); });
}

QString readString(const QString &file, const QString &name)
{
    // Reading goes through AppPathsKey, as the program reads, not through the RegFile form used
    // for writing.
    return settings::AppPathsKey(file).readString(name);
}

qint32 readInteger(const QString &file, const QString &name)
{
    return settings::AppPathsKey(file).readInteger(name);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing file, an unreadable one and an empty one all give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first. Truncate keeps a longer old file from leaving a tail behind
    // the new bytes.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

namespace {

// How long a capped child may work before it is taken for hung.
constexpr int CappedRunDeadlineMs = 240000;

// A field of /proc/self/status in bytes, read without allocating; -1 when
// missing.
qint64 statusBytes(const char *field)
{
    const int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return -1;
    char text[8192];
    // The status is read in one call into a stack buffer, so nothing is allocated, and it is ended
    // with a zero so strstr stops there.
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char *at = std::strstr(text, field);
    // The field must include its colon. atoll skips the spaces after it and stops at " kB", so
    // "VmRSS:   1234 kB" gives 1234 * 1024 = 1263616.
    return at ? std::atoll(at + std::strlen(field)) * 1024 : -1;
}

// Starts this process's resident peak (VmHWM) afresh ("5" to clear_refs)
// and gives what is resident now, the base its growth is measured from; -1
// when the peak cannot be started afresh. Allocates nothing, so that a
// forked child may call it.
qint64 startResidentPeak()
{
    const int peak = ::open("/proc/self/clear_refs", O_WRONLY);
    const bool afresh = peak >= 0 && ::write(peak, "5", 1) == 1;
    // The descriptor is closed whenever it opened, even when the write failed.
    if (peak >= 0)
        ::close(peak);
    return afresh ? statusBytes("VmRSS:") : -1;
}

} // namespace

CappedRun runUnderMemoryCap(qint64 growth, const std::function<bool()> &work)
{
    // VmSize is measured in the parent before the fork and passed, plus growth, as the child's
    // memory figure. The pipe carries two int64 values from the child to the parent.
    const qint64 space = statusBytes("VmSize:");
    int channel[2];
    if (space < 0 || ::pipe(channel) != 0)
        return {};
    // The child tells whether the work passed and how far its resident
    // memory rose, measured from the work's start, not from the fork.
    const ChildRun child = runInChild(
        [&] {
            ::close(channel[0]);
            const qint64 before = startResidentPeak();
            // told[0] is 1 only when work returned true; told[1] stays -1 when the peak could not
            // be started afresh. The child's exit code is 0 only when both values got through.
            qint64 told[2] = {work() ? 1 : 0, -1};
            if (before >= 0)
                told[1] = statusBytes("VmHWM:") - before;
            return ::write(channel[1], told, sizeof told) == sizeof told ? 0 : 1;
        },
        CappedRunDeadlineMs, space + growth);
    ::close(channel[1]);
    CappedRun run;
    qint64 told[2];
    // The parent closed its own write end first, so a child that wrote nothing gives a short read
    // instead of a wait.
    const bool heard = ::read(channel[0], told, sizeof told) == sizeof told;
    ::close(channel[0]);
    // The figures are taken only from a whole pair and a child that returned with code 0.
    // Otherwise run keeps passed false and -1.
    if (heard && child.returned && child.code == 0) {
        run.passed = told[0] == 1;
        run.peakGrowthBytes = told[1];
    }
    return run;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    m_oldSoft = qint64(old.rlim_cur);
    m_oldHard = qint64(old.rlim_max);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process; the old handler is kept to restore.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = rlim_t(bytes);
    // Only the soft limit changes, so the hard one read here can be restored. m_ok is false when
    // the system refuses, for example for bytes above the hard limit.
    m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit old{rlim_t(m_oldSoft), rlim_t(m_oldHard)};
    setrlimit(RLIMIT_FSIZE, &old);
    // The limit is restored before the handler, so no write can raise SIGXFSZ under the old
    // handling while the small limit still holds.
    std::signal(SIGXFSZ, m_oldHandler);
}

namespace {

// The engine's files keep the system's methods but for the write, which
// refuses to grow a file past the limit. One copy of the methods per kind
// of file the system makes (each locking style has its own).
struct LimitedMethods {
    // Because methods comes first, a file's pMethods also points at its LimitedMethods;
    // limitedWrite relies on this to reach the system's table.
    sqlite3_io_methods methods; // first: a file's pMethods points here
    const sqlite3_io_methods *system = nullptr;
};
// Tables are never freed or reused for others, and a ninth kind ends the test program.
constexpr int MethodKinds = 8;
std::array<LimitedMethods, MethodKinds> limitedMethods;
int limitedKinds = 0;
sqlite3_vfs limitedVfs;
sqlite3_vfs *systemVfs = nullptr;
// One limit is shared by every limited file and set by each FullDisk. The refusal count starts
// again at zero with each FullDisk.
qint64 engineFileLimit = 0;
int engineWritesRefused = 0;

int limitedWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    // The end of the write is checked against the limit. With a limit of 4096, a write of 1024
    // bytes at offset 3072 passes, while one at 3584 is refused as SQLITE_FULL.
    if (offset + amount > engineFileLimit) {
        ++engineWritesRefused;
        return SQLITE_FULL;
    }
    // Within its own limit, the engine's write is not held to the others'.
    rlimit others{};
    // The soft limit is raised to the hard one only for the system write, then the FileSizeLimit's
    // soft limit goes back in place.
    getrlimit(RLIMIT_FSIZE, &others);
    rlimit engine = others;
    engine.rlim_cur = engine.rlim_max;
    setrlimit(RLIMIT_FSIZE, &engine);
    const int rc = reinterpret_cast<const LimitedMethods *>(file->pMethods)->system->xWrite(file, data, amount, offset);
    setrlimit(RLIMIT_FSIZE, &others);
    return rc;
}

int limitedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // The system VFS opens the file. A failed open, or one that left no methods, is handed back
    // unchanged.
    const int rc = systemVfs->xOpen(systemVfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    // Files whose system table is already known, such as two files of one locking style, share one
    // limited copy.
    for (int i = 0; i < limitedKinds; ++i) {
        if (limitedMethods[i].system == file->pMethods) {
            file->pMethods = &limitedMethods[i].methods;
            return rc;
        }
    }
    if (limitedKinds == MethodKinds)
        qFatal("more kinds of database files than the full disk knows");
    LimitedMethods &limited = limitedMethods[limitedKinds++];
    limited.system = file->pMethods;
    limited.methods = *file->pMethods;
    // Every system method is kept but xWrite.
    limited.methods.xWrite = limitedWrite;
    file->pMethods = &limited.methods;
    return rc;
}

} // namespace

FullDisk::FullDisk(qint64 bytes, qint64 engineBytes)
    : m_limit(bytes)
{
    // The limited VFS is built once, from the default VFS at first use, under a name of its own;
    // later FullDisks reuse it.
    if (!systemVfs) {
        systemVfs = sqlite3_vfs_find(nullptr);
        limitedVfs = *systemVfs;
        limitedVfs.zName = "testenv-full-disk";
        limitedVfs.pNext = nullptr;
        limitedVfs.xOpen = limitedOpen;
    }
    // A negative engineBytes means the engine's limit is the same as the system's.
    engineFileLimit = engineBytes < 0 ? bytes : engineBytes;
    engineWritesRefused = 0;
    // It is registered as the default, so only connections opened from now on use it; m_limit is
    // already in force before this, being made in the initializer list.
    m_engine = sqlite3_vfs_register(&limitedVfs, 1) == SQLITE_OK;
}

FullDisk::~FullDisk()
{
    // Files the engine still holds open keep the limited write, without a
    // limit from now on.
    engineFileLimit = std::numeric_limits<qint64>::max();
    // Unregistering the default VFS lets the engine choose another, so the system VFS is
    // registered again as the default.
    sqlite3_vfs_unregister(&limitedVfs);
    sqlite3_vfs_register(systemVfs, 1);
}

int FullDisk::refusedEngineWrites() const
{
    return engineWritesRefused;
}

QString FullDisk::refusal()
{
    // EFBIG is what the system reports for a write past RLIMIT_FSIZE while SIGXFSZ is ignored.
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

SmallDisk::SmallDisk(const QString &folder, qint64 bytes)
    : m_folder(QDir::cleanPath(folder))
{
    // The mount hides the folder's own files, so its regular files, not its subfolders, are copied
    // aside first; the copies go when saved is destroyed.
    QTemporaryDir saved;
    const QDir source(m_folder);
    const QStringList files = source.entryList(QDir::Files);
    for (const QString &f : files)
        QFile::copy(source.filePath(f), saved.filePath(f));
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // The size option reads, for 1 MiB, "size=1048576". A refused mount leaves m_ok false and the
    // folder untouched.
    m_ok = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!m_ok)
        return;
    // The saved files are copied back onto the new tmpfs, where they take up part of its room.
    for (const QString &f : files)
        QFile::copy(saved.filePath(f), source.filePath(f));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount go through even while files on it are still open. The folder's
    // own files then show again, unchanged.
    if (m_ok)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 SmallDisk::bytesFree() const
{
    struct statvfs st;
    if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
        return -1;
    // f_bavail counts the blocks free to an unprivileged process, multiplied by the fragment size;
    // -1 when statvfs fails.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

void resetAllState()
{
    renewAppState();
}

void showCaption(int slot, const QString &caption)
{
    // The slot is counted from 1: slot 1 changes captions[0]. The whole list is read, one entry is
    // changed, and the whole list is shown again.
    QStringList captions = app().session().captions();
    captions[slot - 1] = caption;
    app().session().showCaptions(captions);
}

namespace {

// What a child case learns from its parent: where its report goes and the
// memory it may take.
const char *const ChildReportVariable = "VITRORAMA_CHILD_CASE_REPORT";
const char *const ChildMemoryVariable = "VITRORAMA_CHILD_CASE_MEMORY";

} // namespace

bool inChildCase()
{
    // A child case is told apart only by the report variable being set, even to an empty value.
    return qEnvironmentVariableIsSet(ChildReportVariable);
}

QStringList runCaseInChild(const QString &testCase, qint64 memoryBytes, int timeoutMs)
{
    // The report lives in a temporary folder that is removed when this returns, after the report
    // has been read.
    QTemporaryDir dir;
    const QString reportFile = dir.filePath(QStringLiteral("report"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildReportVariable), reportFile);
    environment.insert(QLatin1String(ChildMemoryVariable), QString::number(memoryBytes));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test binary, given the case name as its only argument, with the
    // parent's environment plus the two variables. Its stdout and stderr are merged for the
    // warning.
    child.start(QCoreApplication::applicationFilePath(), {testCase});
    // A child that does not start, or does not end within timeoutMs, is killed and waited for;
    // ended tells the warning which of the two happened.
    const bool ended = child.waitForStarted() && child.waitForFinished(timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QStringList lines;
    QFile report(reportFile);
    if (report.open(QIODevice::ReadOnly)) {
        QDataStream in(&report);
        in >> lines;
    }
    // A missing or empty report gives an empty list, and only the last 4000 bytes of the child's
    // output are printed.
    if (lines.isEmpty())
        qWarning("%s gave no report (%s); its output:\n%s", qPrintable(testCase), ended ? "it ended" : "out of time",
                 child.readAll().right(4000).constData());
    return lines;
}

ChildCase::ChildCase()
{
    bool ok = false;
    // The memory figure must parse as a number. RLIMIT_DATA is read so that its hard limit is
    // kept.
    const qint64 memory = qEnvironmentVariable(ChildMemoryVariable).toLongLong(&ok);
    rlimit limit{};
    if (!ok || getrlimit(RLIMIT_DATA, &limit) != 0)
        qFatal("no memory given to the child case");
    // The sanitizer's allocator aborts the process where a plain one fails
    // an allocation: the case runs without a cap and skips its figures.
    if (AddressSanitizer) {
        m_residentAtStart = startResidentPeak();
        return;
    }
    const qint64 data = statusBytes("VmData:");
    if (data < 0)
        qFatal("cannot read the memory of the child case");
    // The soft limit is the data held now plus the allowance: with a VmData of 200 MB and 50 MB
    // given, it is 250 MB. It is cut down to the hard limit when that one is finite.
    limit.rlim_cur = rlim_t(data + memory);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_DATA, &limit) != 0)
        qFatal("cannot limit the memory of the child case");
    // The peak is started afresh only after the limit is set, so the measure begins where the
    // case's own work begins.
    m_residentAtStart = startResidentPeak();
    if (m_residentAtStart < 0)
        qFatal("cannot measure the resident peak of the child case afresh");
}

qint64 ChildCase::peakGrowthBytes() const
{
    // The peak since the making, minus what was resident then.
    return statusBytes("VmHWM:") - m_residentAtStart;
}

void ChildCase::report(const QStringList &lines) const
{
    // Truncate makes each report replace the last one; the QDataStream form is the one
    // runCaseInChild reads back.
    QFile report(qEnvironmentVariable(ChildReportVariable));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the report of the child case");
    QDataStream out(&report);
    out << lines;
}

} // namespace testenv
