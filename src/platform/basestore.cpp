#include "platform/basestore.h"
#include "platform/errors.h"
#include "bases/fields.h"
#include "platform/collation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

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

QString orderTerm(const QString &field, bool descending)
{
    const int i = fields::tableIndexOf(field);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    QString term = quoteIdentifier(QLatin1String(fields::TableOrder[i].name));
    if (fields::TableOrder[i].kind != fields::Kind::Float)
        term += QStringLiteral(" COLLATE %1").arg(QLatin1String(collation::Name));
    if (descending)
        term += QStringLiteral(" DESC");
    return term;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool createBaseFile(const QString &path, const QString &table, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists").arg(path);
        return false;
    }
    QStringList columns;
    for (const fields::TableField &f : fields::TableOrder) {
        const char *type = f.kind == fields::Kind::Float ? "REAL" : "TEXT";
        columns << quoteIdentifier(QLatin1String(f.name)) + QLatin1Char(' ') + QLatin1String(type);
    }
    bool ok = false;
    {
        const QString conn = QStringLiteral("vitrorama-create-%1").arg(quintptr(&path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table), columns.join(QStringLiteral(", "))))
                 && q.exec(QStringLiteral("CREATE INDEX %1 ON %2 (\"IndexUn\")")
                               .arg(quoteIdentifier(table + QStringLiteral("_IndexUn")), quoteIdentifier(table)));
            if (!ok && error)
                *error = q.lastError().text();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(conn);
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                            : nullptr;
}

Connection &Connection::instance()
{
    static Connection c;
    return c;
}

void Connection::open(const QString &path)
{
    close();
    const QFileInfo info(path);
    if (!info.isFile())
        throw DatabaseError(QStringLiteral("Table introuvable : %1").arg(QDir::toNativeSeparators(path)));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ConnectionName));
    // A URI with mode=rw opens an existing file only: a missing base is
    // never created behind the user's back.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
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
        QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
        throw DatabaseError(QStringLiteral("Impossible d'ouvrir %1 : ordre de tri refusé").arg(QDir::toNativeSeparators(path)));
    }
    // LIKE tells upper from lower case, as the query page promises for the
    // note; its text fields are compared upper-cased on both sides.
    sqlite3_exec(raw, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    m_path = path;
}

void Connection::close()
{
    if (!QSqlDatabase::contains(QLatin1String(ConnectionName)))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(ConnectionName), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
    m_path.clear();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(QLatin1String(ConnectionName))
           && QSqlDatabase::database(QLatin1String(ConnectionName), false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(QLatin1String(ConnectionName), false);
}

sqlite3 *Connection::handle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant h = database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DatabaseError::fromEngine(q.lastError().text());
}

void commit(QSqlDatabase db)
{
    if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        throw DatabaseError::fromEngine(message);
    }
}

} // namespace basestore
