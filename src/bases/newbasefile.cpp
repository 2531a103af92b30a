// The writer of a new base file: the table made in a temporary file beside
// the bases, the records added through one prepared statement in one
// transaction, and the file removed unless it was finished. Apart from the
// swap, which takes the finished file from here and never writes records.

#include "bases/basereplace.h"
#include "platform/language.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/reasons.h"
#include "platform/textcut.h"
#include "platform/writeback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace bases {

namespace {

QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

NewBaseFile::NewBaseFile(const QString &databaseFolder, int base)
    : m_base(base)
{
    // A unique name in the database folder, so the final rename stays on
    // one file system.
    {
        QTemporaryFile probe(QDir(databaseFolder).filePath(basestore::tableName(base) + QStringLiteral(".new-XXXXXX")));
        if (!probe.open())
            throw DatabaseError(language::tr2(QStringLiteral("Impossible de créer un fichier dans %1 : %2"),
                                           QStringLiteral("Cannot create a file in %1: %2"))
                                    .arg(nativePath(databaseFolder), reasons::fromFile(probe)));
        m_path = probe.fileName();
    }
    // The file is thrown away on any failure, so it needs no journal on
    // disk while it is built; it is flushed once, when it takes the base's
    // name. Its table is made in the same transaction as its records: no
    // flush of the empty file first (one for each statement, a tenth of a
    // second).
    // Only the thread that fills the file uses the connection: SQLite need
    // not lock it at each of the many calls a record takes.
    auto cannotCreate = [&](const QString &error) {
        return DatabaseError(language::tr2(QStringLiteral("La base \"%1\" n'a pas pu etre créèe : %2"),
                                        QStringLiteral("The database \"%1\" cannot be created: %2"))
                                 .arg(nativePath(m_path), error));
    };
    // Never over a file that is not this one's.
    if (QFileInfo::exists(m_path))
        throw cannotCreate(QStringLiteral("%1 exists").arg(m_path));
    const QString error = [&] {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) == SQLITE_OK
            && sqlite3_exec(m_db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
            for (const QString &statement : basestore::baseSchema(basestore::tableName(base)))
                if (sqlite3_exec(m_db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    return reasons::fromEngine(m_db);
            return QString();
        }
        return reasons::fromEngine(m_db);
    }();
    if (!error.isEmpty()) {
        const DatabaseError failure = cannotCreate(error);
        discard();
        throw failure;
    }
    QStringList names, marks;
    for (const fields::TableField &f : fields::TableOrder) {
        names << basestore::quoteIdentifier(QLatin1String(f.name));
        marks << QStringLiteral("?");
    }
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(basestore::quoteIdentifier(basestore::tableName(base)),
                                       names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                  .toUtf8();
    if (sqlite3_prepare_v2(m_db, insert.constData(), int(insert.size()), &m_insert, nullptr) != SQLITE_OK)
        fail();
    m_writebackFd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
}

NewBaseFile::~NewBaseFile()
{
    discard();
}

void NewBaseFile::fail()
{
    const QString failure = reasons::fromEngine(m_db);
    const bool full = m_db && basestore::isDiskFull(sqlite3_extended_errcode(m_db));
    discard();
    if (full)
        throw DiskFullError(failure);
    throw DatabaseError::fromEngine(failure);
}

void NewBaseFile::failStep() const
{
    const QString failure = reasons::fromEngine(m_db);
    if (basestore::isDiskFull(sqlite3_extended_errcode(m_db)))
        throw DiskFullError(failure);
    throw DatabaseError::fromEngine(failure);
}

void NewBaseFile::discard()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    // Closing without a commit drops the transaction.
    sqlite3_close(m_db);
    m_db = nullptr;
    closeWriteback();
    // Once installed the file bears the base's name and this path is free;
    // a file still here is an unfinished or refused one.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

namespace {

// A number field's value as SQLite stores it; a value that is no number
// is kept as its text, as the column's affinity would.
int bindNumber(sqlite3_stmt *statement, int column, const QVariant &v, QByteArray &text)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, column, v.toDouble());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, column, v.toLongLong());
    default:
        text = v.toString().toUtf8();
        return sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_STATIC);
    }
}

} // namespace

void NewBaseFile::checkOpen() const
{
    if (!m_insert || m_finished)
        throw DatabaseError(QStringLiteral("Base fermée"));
}

// A missing number: the next IndexUn, or 0.
double NewBaseFile::missingNumber(int column) const
{
    return column == 0 ? double(m_count + 1) : 0.0;
}

void NewBaseFile::add(const CollectionRecord &record)
{
    checkOpen();
    for (int i = 0; i < fields::TableFieldCount; ++i) {
        const fields::TableField &f = fields::TableOrder[i];
        const QVariant &v = record.values[i];
        int rc;
        if (f.kind == fields::Kind::Float) {
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                rc = sqlite3_bind_double(m_insert, i + 1, missingNumber(i));
            else
                rc = bindNumber(m_insert, i + 1, v, m_texts[i]);
        } else {
            // A missing text is stored empty, never as NULL.
            QString text = v.isNull() ? QString() : v.toString();
            if (f.width > 0)
                textcut::truncateWhole(text, f.width);
            m_texts[i] = text.toUtf8();
            rc = sqlite3_bind_text(m_insert, i + 1, m_texts[i].constData(), int(m_texts[i].size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            failStep();
    }
    insertBound();
}

void NewBaseFile::add(const StoredRecord &record)
{
    checkOpen();
    for (int i = 0; i < fields::TableFieldCount; ++i) {
        int rc;
        if (fields::TableOrder[i].kind == fields::Kind::Float) {
            rc = sqlite3_bind_double(m_insert, i + 1, record.numbers[i].value_or(missingNumber(i)));
        } else {
            // Never NULL: SQLite takes a text without its bytes for one.
            const QByteArrayView text = record.texts[i];
            rc = sqlite3_bind_text(m_insert, i + 1, text.isNull() ? "" : text.data(), int(text.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            failStep();
    }
    insertBound();
}

void NewBaseFile::insertBound()
{
    const int rc = sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
    if (rc != SQLITE_DONE)
        failStep();
    ++m_count;
    // SQLite writes its pages to the file as its cache fills; a large file
    // reaches the disk while it is filled, not all at once when it takes
    // the base's name.
    if (m_count % WritebackRecords == 0)
        writeback::startAll(m_writebackFd);
}

void NewBaseFile::closeWriteback()
{
    if (m_writebackFd >= 0)
        ::close(m_writebackFd);
    m_writebackFd = -1;
}

void NewBaseFile::finish()
{
    if (m_finished)
        return;
    if (!m_db)
        throw DatabaseError(QStringLiteral("Base fermée"));
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    if (sqlite3_close(m_db) != SQLITE_OK)
        fail();
    m_db = nullptr;
    // Flushed when it takes the base's name (renameNewFileIn), the one
    // place a new file becomes a base.
    closeWriteback();
    m_finished = true;
}

std::unique_ptr<NewBaseFile> fillNewBase(const QString &databaseFolder, int base,
                                         const std::function<bool(NewBaseFile &, BaseIdentity &)> &produce,
                                         BaseIdentity &identity)
{
    std::unique_ptr<NewBaseFile> file;
    try {
        file = std::make_unique<NewBaseFile>(databaseFolder, base);
        if (!produce(*file, identity))
            return nullptr;
        file->finish();
    } catch (const DiskFullError &e) {
        // Nothing of the base was touched yet: the user is told so first,
        // the engine's reason after, unless it only says the same.
        const QString said = language::tr2(QStringLiteral("Le disque est plein : la nouvelle base n'a pas pu être écrite. "
                                                          "La base n'a pas été modifiée."),
                                           QStringLiteral("The disk is full: the new database could not be written. "
                                                          "The database has not been changed."));
        throw DiskFullError(e.message() == reasons::fromErrno(ENOSPC) ? said : language::withReason(said, e.message()));
    }
    return file;
}

} // namespace bases
