#include "platform/basestore.h"
#include "platform/reasons.h"
#include "platform/errors.h"
#include "platform/tablelayout.h"
#include "platform/collation.h"
#include "platform/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>
#include <sys/stat.h>

namespace basestore {

namespace {
const char *const ConnectionName = "vitrorama-base";
}

QString tableName(int base) { return QStringLiteral("COLLECT%1").arg(base); }
QString baseFileName(int base) { return tableName(base) + QStringLiteral(".DB"); }

QString baseFilePath(const QString &folder, const QString &table)
{
    QString name = table;
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    const QString wanted = name + QStringLiteral(".DB");
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(wanted);
}

namespace {

// The table's name for a field, and whether it holds text; throws
// DatabaseError for a name that is not a field of the table.
const fields::TableField &tableField(const QString &field)
{
    const int i = fields::tableIndexOf(field);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    return fields::TableOrder[size_t(i)];
}

} // namespace

QString orderTerm(const QString &field, bool descending)
{
    const fields::TableField &f = tableField(field);
    QString term = quoteIdentifier(QLatin1String(f.name));
    if (f.kind != fields::Kind::Float)
        term = QStringLiteral("%1(%2)").arg(QLatin1String(collation::SortKeyFunction), term);
    if (descending)
        term += QStringLiteral(" DESC");
    return term;
}

QString comparedTerm(const QString &field)
{
    const fields::TableField &f = tableField(field);
    QString term = quoteIdentifier(QLatin1String(f.name));
    if (f.kind != fields::Kind::Float)
        term += QStringLiteral(" COLLATE %1").arg(QLatin1String(collation::Name));
    return term;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {

// The two statements that make a base; a base file holding exactly these
// is one this program made (see isPlainBaseFile).
QString createTableStatement(const QString &table)
{
    QStringList columns;
    for (const fields::TableField &f : fields::TableOrder) {
        const char *type = f.kind == fields::Kind::Float ? "REAL" : "TEXT";
        columns << quoteIdentifier(QLatin1String(f.name)) + QLatin1Char(' ') + QLatin1String(type);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table), columns.join(QStringLiteral(", ")));
}

QString indexName(const QString &table) { return table + QStringLiteral("_IndexUn"); }

QString createIndexStatement(const QString &table)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (\"IndexUn\")").arg(quoteIdentifier(indexName(table)), quoteIdentifier(table));
}

} // namespace

QStringList baseSchema(const QString &table)
{
    return {createTableStatement(table), createIndexStatement(table)};
}

bool createBaseFile(const QString &path, const QString &table, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists").arg(path);
        return false;
    }
    bool ok = false;
    {
        const QString conn = QStringLiteral("vitrorama-create-%1").arg(quintptr(&path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(createTableStatement(table)) && q.exec(createIndexStatement(table));
            if (!ok && error)
                *error = reasons::fromEngine(q.lastError());
            db.close();
        } else if (error) {
            *error = reasons::fromEngine(db.lastError());
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(conn);
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

namespace {

// A connection of its own to a file taken from outside, read only and with
// no trust in its schema: nothing stored in the file runs as it is read.
class OutsideFile
{
public:
    explicit OutsideFile(const QString &file)
    {
        if (!QFileInfo(file).isFile())
            throw DatabaseError(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(file)));
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail();
        // A copy or a check waits for a writer, as the program's own
        // connection does.
        sqlite3_busy_timeout(m_db, BusyWaitMs);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    }
    ~OutsideFile() { sqlite3_close(m_db); }
    OutsideFile(const OutsideFile &) = delete;
    OutsideFile &operator=(const OutsideFile &) = delete;

    sqlite3 *db() const { return m_db; }

    // Runs a statement with one bound text (when not null), handing each
    // row's first column to row.
    void run(const char *sql, const QString &bound, const std::function<void(const QString &)> &row = {}) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            fail();
        const QByteArray text = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (row)
                row(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail();
    }

    [[noreturn]] void fail() const
    {
        throw DatabaseError(reasons::fromEngine(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
};

void checkOpenBase(const OutsideFile &base, int n)
{
    QStringList problems;
    base.run("PRAGMA quick_check", QString(), [&](const QString &line) {
        if (line != QLatin1String("ok"))
            problems << line;
    });
    if (!problems.isEmpty())
        throw DatabaseError(problems.first());
    QString kind, sql;
    base.run("SELECT type || ' ' || coalesce(sql, '') FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE",
             tableName(n), [&](const QString &line) {
                 kind = line.section(QLatin1Char(' '), 0, 0);
                 sql = line.section(QLatin1Char(' '), 1).simplified();
             });
    if (kind.isEmpty())
        throw DatabaseError(QStringLiteral("no table %1").arg(tableName(n)));
    if (kind != QLatin1String("table") || !sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("%1 is no plain table (%2)").arg(tableName(n), kind));
    QSet<QString> columns;
    base.run("SELECT name FROM pragma_table_info(?1)", tableName(n),
             [&](const QString &name) { columns.insert(name.toLower()); });
    for (const fields::TableField &f : fields::TableOrder)
        if (!columns.contains(QString::fromLatin1(f.name).toLower()))
            throw DatabaseError(QStringLiteral("no field %1").arg(QLatin1String(f.name)));
}

} // namespace

void checkBaseFile(const QString &file, int base)
{
    const OutsideFile source(file);
    checkOpenBase(source, base);
}

bool isPlainBaseFile(const QString &file, int base)
{
    // The header first: a base in write-ahead mode would leave files of its
    // own beside the bases, and one in UTF-16 is not what the rows copied
    // anew would be.
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = header.read(100);
    header.close();
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")) || head[18] != 1
        || head[19] != 1 || head.mid(56, 4) != QByteArray("\0\0\0\1", 4))
        return false;
    try {
        const OutsideFile source(file);
        const QString table = tableName(base);
        auto row = [](const char *type, const QString &name, const QString &table, const QString &sql) {
            const auto quoted = [](const QString &text) {
                return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
            };
            return quoted(QLatin1String(type)) + quoted(name) + quoted(table) + quoted(sql);
        };
        const QStringList expected{row("index", indexName(table), table, createIndexStatement(table)),
                                   row("table", table, table, createTableStatement(table))};
        QStringList schema;
        source.run("SELECT quote(type) || quote(name) || quote(tbl_name) || quote(sql) FROM sqlite_schema ORDER BY type",
                   QString(), [&](const QString &line) { schema << line; });
        if (schema != expected)
            return false;
        // The full check, not the quick one: the index goes in as it is, so
        // it must hold exactly the table's rows.
        QStringList problems;
        source.run("PRAGMA integrity_check", QString(), [&](const QString &line) { problems << line; });
        return problems == QStringList{QStringLiteral("ok")};
    } catch (const DatabaseError &) {
        return false;
    }
}

void vacuumInto(const QString &file, const QString &copy)
{
    const OutsideFile source(file);
    source.run("VACUUM INTO ?1", QDir::toNativeSeparators(copy));
}

namespace {

// How long a check waits for a lock another process holds only briefly.
constexpr int LockWaitMs = 250;

const char *const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

} // namespace

bool anySideFile(const QString &file)
{
    for (const char *suffix : SideFileSuffixes)
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            return true;
    return false;
}

QByteArray fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

bool heldByAnotherProcess(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // Nothing can be rolled back without writing: only the files tell.
        sqlite3_close(db);
        return anySideFile(file);
    }
    sqlite3_busy_timeout(db, LockWaitMs);
    // Taking the writer's lock reads the base first, and the engine rolls
    // back a journal left by a dead writer as it does so. Readers (this
    // program's own lists among them) do not stand in its way.
    bool held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
    if (!held) {
        // While the writer's lock is ours no one else can start a journal,
        // and the engine rolled back any it could: one still here was never
        // a hot one (its writer died before touching the base), and the
        // base does not need it.
        QFile::remove(file + QStringLiteral("-journal"));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return held || anySideFile(file);
}

bool isDiskFull(int sqliteCode)
{
    return (sqliteCode & 0xFF) == SQLITE_FULL;
}

void copyBaseRows(const QString &sourceFile, int base, const QString &target)
{
    const OutsideFile source(sourceFile);
    checkOpenBase(source, base);
    if (QFileInfo::exists(target))
        throw DatabaseError(QStringLiteral("%1 exists").arg(target));
    sqlite3 *out = nullptr;
    sqlite3_stmt *read = nullptr;
    sqlite3_stmt *write = nullptr;
    auto failWith = [&](sqlite3 *db) {
        const QString why = reasons::fromEngine(db);
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_close(out);
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        if (isDiskFull(code))
            throw DiskFullError(why);
        throw DatabaseError(why);
    };
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        failWith(out);
    QStringList names, marks{QStringLiteral("?")};
    for (const fields::TableField &f : fields::TableOrder) {
        names << quoteIdentifier(QLatin1String(f.name));
        marks << QStringLiteral("?");
    }
    const QString table = quoteIdentifier(tableName(base));
    const QByteArray select =
        QStringLiteral("SELECT rowid, %1 FROM %2").arg(names.join(QStringLiteral(", ")), table).toUtf8();
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                  .toUtf8();
    if (sqlite3_prepare_v2(source.db(), select.constData(), -1, &read, nullptr) != SQLITE_OK)
        failWith(source.db());
    // The table is made in the same transaction as the rows, on the same
    // connection: a disk that fills at the fresh base's first pages is
    // told as such, as it is further on.
    QByteArray begin = "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN";
    for (const QString &statement : baseSchema(tableName(base)))
        begin += "; " + statement.toUtf8();
    if (sqlite3_exec(out, begin.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(out, insert.constData(), -1, &write, nullptr) != SQLITE_OK)
        failWith(out);
    const int columns = fields::TableFieldCount + 1;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            if (sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c)) != SQLITE_OK)
                failWith(out);
        if (sqlite3_step(write) != SQLITE_DONE)
            failWith(out);
        sqlite3_reset(write);
    }
    if (rc != SQLITE_DONE)
        failWith(source.db());
    sqlite3_finalize(read);
    read = nullptr;
    sqlite3_finalize(write);
    write = nullptr;
    if (sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        failWith(out);
    if (sqlite3_close(out) != SQLITE_OK)
        failWith(out);
}

bool keepsUtf8(sqlite3 *db)
{
    sqlite3_stmt *encoding = nullptr;
    if (!db || sqlite3_prepare_v2(db, "pragma encoding", -1, &encoding, nullptr) != SQLITE_OK)
        return false;
    const bool utf8 = sqlite3_step(encoding) == SQLITE_ROW
                      && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
    return utf8;
}

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                            : nullptr;
}

SortHelpers::SortHelpers(sqlite3 *db)
    : m_db(db)
{
    // One core stays for the rest of the program and the system.
    const int helpers = qBound(0, QThread::idealThreadCount() - 1, 2);
    if (m_db && helpers > 0)
        m_before = sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, helpers);
}

SortHelpers::~SortHelpers()
{
    if (m_db && m_before >= 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, m_before);
}

Connection &Connection::instance()
{
    static Connection c;
    return c;
}

namespace {

// Opens the base file at path on a new connection named name, as the
// program reads its bases: mode "rw" or "ro", never creating the file, texts
// sorted in the collector's order. Throws DatabaseError; the connection is
// then removed.
void openBaseConnection(const QString &path, const QString &name, const QString &mode)
{
    const QFileInfo info(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // A URI with a mode opens an existing file only: a missing base is
    // never created behind the user's back.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + mode);
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyWaitMs));
    if (!db.open()) {
        const QString message = reasons::fromEngine(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DatabaseError(QStringLiteral("Impossible d'ouvrir %1 : %2").arg(QDir::toNativeSeparators(path), message));
    }
    // Every sort of text on this connection uses the collector's order.
    sqlite3 *raw = rawHandle(db);
    // A double-quoted name that is no column of the table is an error, never
    // a text: a statement can then not show a field's name as its value.
    if (raw) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
    if (!raw || !collation::registerOn(raw)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DatabaseError(QStringLiteral("Impossible d'ouvrir %1 : ordre de tri refusé").arg(QDir::toNativeSeparators(path)));
    }
    // LIKE tells upper from lower case, as the query page promises for the
    // note; its text fields are compared upper-cased on both sides.
    sqlite3_exec(raw, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
}

} // namespace

DatabaseError Connection::lentError()
{
    return DatabaseError(language::tr2(QStringLiteral("La base est occupée par le texte SQL en cours : réessayez quand il sera fini."),
                                       QStringLiteral("The database is busy with the SQL text running: try again once it is over.")));
}

Connection::Loan::Loan()
    : m_db(instance().isLent() ? nullptr : instance().ownHandle())
{
    instance().m_lent.fetch_add(1);
}

Connection::Loan::~Loan()
{
    instance().m_lent.fetch_sub(1);
}

void Connection::open(const QString &path)
{
    close();
    const QFileInfo info(path);
    if (!info.isFile())
        throw DatabaseError(QStringLiteral("Table introuvable : %1").arg(QDir::toNativeSeparators(path)));
    // A journal a dead process left is settled before the base is read.
    heldByAnotherProcess(path);
    openBaseConnection(path, QLatin1String(ConnectionName), QStringLiteral("rw"));
    m_path = path;
    m_identity = fileIdentity(path);
}

bool Connection::fileReplaced() const
{
    return isOpen() && !m_identity.isEmpty() && fileIdentity(m_path) != m_identity;
}

void Connection::close()
{
    if (isLent())
        throw lentError();
    if (!QSqlDatabase::contains(QLatin1String(ConnectionName)))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(ConnectionName), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
    m_path.clear();
    m_identity.clear();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(QLatin1String(ConnectionName))
           && QSqlDatabase::database(QLatin1String(ConnectionName), false).isOpen();
}

QSqlDatabase Connection::database() const
{
    if (isLent())
        return QSqlDatabase();
    return QSqlDatabase::database(QLatin1String(ConnectionName), false);
}

sqlite3 *Connection::handle() const
{
    return isLent() ? nullptr : ownHandle();
}

sqlite3 *Connection::ownHandle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant h = QSqlDatabase::database(QLatin1String(ConnectionName), false).driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DatabaseError::fromEngine(q.lastError());
}

void commit(QSqlDatabase db)
{
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        throw DatabaseError::fromEngine(error);
    }
}

ReadingConnection::ReadingConnection(const QString &path)
    : m_name(QStringLiteral("vitrorama-reading-%1").arg(quintptr(this)))
{
    if (!QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("Table introuvable : %1").arg(QDir::toNativeSeparators(path)));
    openBaseConnection(path, m_name, QStringLiteral("ro"));
}

ReadingConnection::~ReadingConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ReadingConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

} // namespace basestore
