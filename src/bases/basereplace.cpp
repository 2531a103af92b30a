#include "bases/basereplace.h"
#include "bases/baserecovery.h"
#include "platform/language.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "platform/writeback.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace bases {

namespace {

// Flushes a file or a folder entry to the disk: 0, or the system's error.
int flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// A folder's entries are flushed where the file system can; where it
// cannot, the renames are no less done, so a failure is not fatal.
void flushFolder(const QString &path)
{
    flushToDisk(path);
}

QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// A second name for a file: a hard link, or where the file system has
// none, a flushed copy. False when neither could be made.
bool linkOrCopy(const QString &file, const QString &second)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) == 0)
        return true;
    // A copy that did not reach the disk is no second name: the old base
    // could be lost with it once the new one takes its name.
    if (!QFile::copy(file, second) || flushToDisk(second) != 0) {
        QFile::remove(second);
        return false;
    }
    return true;
}

// A name beside the old file that no file has yet: "COLLECT3.DB.2026-12-14_13-38-00.bak".
QString datedBackupName(const QString &file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString candidate = file + QLatin1Char('.') + stamp + QStringLiteral(".bak");
    for (int k = 2; QFileInfo::exists(candidate); ++k)
        candidate = file + QLatin1Char('.') + stamp + QStringLiteral("-%1.bak").arg(k);
    return candidate;
}

// Where the trash put a file, made absolute; empty when it is nowhere to be
// found. Qt gives some places relative: to the current folder (where it
// falls back when it finds no trash folder at all) or to the top of the
// file system.
QString placeInTrash(const QString &original, const QString &inTrash)
{
    if (QFileInfo(inTrash).isAbsolute())
        return QFileInfo::exists(inTrash) ? QDir::cleanPath(inTrash) : QString();
    for (const QString &base : {QDir::currentPath(), QStorageInfo(QFileInfo(original).absolutePath()).rootPath()}) {
        const QString place = QDir::cleanPath(QDir(base).absoluteFilePath(inTrash));
        if (QFileInfo::exists(place))
            return place;
    }
    return QString();
}

// Where the trash put a file. A place that is not a trash folder (the
// current folder, or a plain "files" folder at the top of a file system)
// is not trusted: the file comes back beside the base, the folders made
// for it go when empty, and the caller keeps the file under a dated name
// instead. Empty when the file came back.
QString checkedTrashPlace(const QString &original, const QString &inTrash)
{
    const QString place = placeInTrash(original, inTrash);
    // Moved but not found again: at least the user is told where.
    if (place.isEmpty())
        return inTrash;
    const QString home = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/"));
    const bool trusted = place.startsWith(home + QLatin1Char('/')) || place.contains(QLatin1String("/.Trash-"))
                         || place.contains(QLatin1String("/.Trash/"));
    if (trusted)
        return place;
    // A file that cannot come back stays where it is, and is named.
    if (!QFile::rename(place, original))
        return place;
    QDir top = QFileInfo(place).dir();
    const QString files = top.dirName();
    QFile::remove(top.filePath(QStringLiteral("../info/%1.trashinfo").arg(QFileInfo(place).fileName())));
    if (top.cdUp()) {
        top.rmdir(QStringLiteral("info"));
        top.rmdir(files);
    }
    return QString();
}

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
                                    .arg(nativePath(databaseFolder), probe.errorString()));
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
                    return QString::fromUtf8(sqlite3_errmsg(m_db));
            return QString();
        }
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("SQLite");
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
    const QString failure = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("SQLite");
    const bool full = m_db && basestore::isDiskFull(sqlite3_extended_errcode(m_db));
    discard();
    if (full)
        throw DiskFullError(failure);
    throw DatabaseError::fromEngine(failure);
}

void NewBaseFile::failStep() const
{
    const QString failure = QString::fromUtf8(sqlite3_errmsg(m_db));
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
            if (f.width > 0 && text.size() > f.width)
                text.truncate(f.width);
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

namespace {

void reach(const StepHook &atStep, ReplaceStep step)
{
    if (atStep)
        atStep(step);
}

// Gives the old base its dated second name and the new file the base's
// name. Returns the second name (empty when there was no old base).
QString renameNewFileIn(const QString &databaseFolder, int base, const QString &newFile, const StepHook &atStep)
{
    const QString target = basestore::baseFilePath(databaseFolder, basestore::tableName(base));
    if (!QFileInfo(newFile).isFile())
        throw VitroError(language::tr2(QStringLiteral("Fichier introuvable : %1"), QStringLiteral("File not found: %1"))
                             .arg(nativePath(newFile)));
    // A journal left beside the old file belongs to it: the new file must
    // not inherit it under the same name. One a dead process left is rolled
    // back or removed here; only a live writer keeps the base.
    if (basestore::heldByAnotherProcess(target))
        throw VitroError(language::tr2(QStringLiteral("La base %1 est encore utilisée ; elle n'a pas été remplacée."),
                                    QStringLiteral("The database %1 is still in use; it was not replaced."))
                             .arg(nativePath(target)));

    // The new file's bytes reach the disk before its name does: a rename
    // made durable ahead of the data would leave the base's name on a file
    // the system never finished writing. Nothing that made the file (a base
    // filled, an archive unpacked, rows copied) has flushed it. A file the
    // disk refused never takes the base's name.
    if (const int error = flushToDisk(newFile))
        throw VitroError(language::tr2(QStringLiteral("La nouvelle base n'a pas pu être écrite sur le disque ; l'ancienne est restée en place.\n%1"),
                                    QStringLiteral("The new database could not be written to the disk; the old one stayed in place.\n%1"))
                             .arg(QString::fromLocal8Bit(strerror(error))));

    // The old base gets a second name first, so that the new one can then
    // take the base's name by one rename over it: whenever the program
    // stops, the base's name holds the old base or the new one, whole.
    QString aside;
    if (QFileInfo::exists(target)) {
        aside = datedBackupName(target);
        if (!linkOrCopy(target, aside))
            throw VitroError(language::tr2(QStringLiteral("La base %1 n'a pas pu être mise de côté ; elle n'a pas été remplacée."),
                                        QStringLiteral("The database %1 could not be set aside; it was not replaced."))
                                 .arg(nativePath(target)));
        flushFolder(databaseFolder);
        reach(atStep, ReplaceStep::OldSetAside);
    }
    if (::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        // The old base never left its name: its second one goes.
        if (!aside.isEmpty())
            QFile::remove(aside);
        throw VitroError(language::tr2(QStringLiteral("La nouvelle base n'a pas pu prendre le nom %1 ; l'ancienne est restée en place.\n%2"),
                                    QStringLiteral("The new database could not be named %1; the old one stayed in place.\n%2"))
                             .arg(nativePath(target), reason));
    }
    flushFolder(databaseFolder);
    reach(atStep, ReplaceStep::NewInPlace);
    return aside;
}

// Sends the old base under its dated name to the trash, where there is
// one it can be trusted with. Returns where it is now.
QString putOldBaseAway(const QString &aside, bool useTrash)
{
    QString inTrash;
    if (!aside.isEmpty() && useTrash && QFile::moveToTrash(aside, &inTrash)) {
        const QString place = checkedTrashPlace(aside, inTrash);
        if (!place.isEmpty())
            return place;
    }
    return aside;
}

BaseIdentity completeIdentity(const BaseIdentity &identity)
{
    QStringList captions = identity.captions;
    while (captions.size() < fields::SlotCount)
        captions << QString();
    return {captions.mid(0, fields::SlotCount), identity.name};
}

} // namespace

QString swapBaseFile(const QString &databaseFolder, int base, const QString &newFile, bool useTrash,
                     const StepHook &atStep)
{
    const QString aside = renameNewFileIn(databaseFolder, base, newFile, atStep);
    const QString wentTo = putOldBaseAway(aside, useTrash);
    reach(atStep, ReplaceStep::OldPutAway);
    return wentTo;
}

void writeBaseIdentity(int base, const BaseIdentity &identity)
{
    const BaseIdentity complete = completeIdentity(identity);
    settings::AppPathsKey key;
    writeBaseCaptions(key, base, complete.captions, complete.name);
}

QString replaceBaseFiles(const QString &databaseFolder, int base, const QString &newFile, const BaseIdentity &identity,
                         const StepHook &atStep)
{
    // The captions wait beside the new file until the settings hold them:
    // a stop between the rename and their write is finished at the next
    // start, so the new records never show under the old captions.
    notePendingIdentity(databaseFolder, base, newFile, completeIdentity(identity));
    QString aside;
    try {
        aside = renameNewFileIn(databaseFolder, base, newFile, atStep);
    } catch (...) {
        dropPendingIdentity(databaseFolder, base);
        throw;
    }
    writeBaseIdentity(base, identity);
    dropPendingIdentity(databaseFolder, base);
    reach(atStep, ReplaceStep::IdentityWritten);
    const QString wentTo = putOldBaseAway(aside, true);
    reach(atStep, ReplaceStep::OldPutAway);
    return wentTo;
}

Installation installBase(DataModule &data, const QString &databaseFolder, int base, const QString &newFile,
                         const BaseIdentity &identity)
{
    data.mainList().close();
    data.table().close();
    Installation done;
    done.identity = completeIdentity(identity);
    const QString target = basestore::baseFilePath(databaseFolder, basestore::tableName(base));
    const QByteArray before = fileIdentity(target);
    try {
        done.oldBaseWentTo = replaceBaseFiles(databaseFolder, base, newFile, done.identity);
        done.newBaseInPlace = true;
    } catch (...) {
        done.failure = std::current_exception();
        done.newBaseInPlace = fileIdentity(target) != before;
    }
    return done;
}

bool trashAvailableFor(const QString &databaseFolder)
{
    const QString top = QStorageInfo(databaseFolder).rootPath();
    if (top != QStorageInfo(QDir::homePath()).rootPath()) {
        // Another file system: its own trash at its top.
        const QString uid = QString::number(::getuid());
        return QFileInfo(QDir(top).filePath(QStringLiteral(".Trash/") + uid)).isDir()
               || QFileInfo(QDir(top).filePath(QStringLiteral(".Trash-") + uid)).isDir()
               || QFileInfo(top).isWritable();
    }
    const QFileInfo data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return data.isAbsolute() && data.isDir() && data.isWritable();
}

QString oldBaseGoesClause(const QString &databaseFolder)
{
    if (trashAvailableFor(databaseFolder))
        return language::tr2(QStringLiteral("l'ancienne va dans la corbeille."), QStringLiteral("the old one goes to the trash."));
    return language::tr2(QStringLiteral("l'ancienne est gardée à côté d'elle, sous le nom COLLECT<n>.DB.<date>.bak."),
                      QStringLiteral("the old one is kept beside it, as COLLECT<n>.DB.<date>.bak."));
}

QString oldBaseNote(const QString &databaseFolder, int base, const QString &wentTo)
{
    if (wentTo.isEmpty())
        return QString();
    const QFileInfo place(wentTo);
    const bool beside = QDir::cleanPath(place.absolutePath()) == QDir::cleanPath(QFileInfo(databaseFolder).absoluteFilePath());
    // The name goes on a line of its own: a box wraps a line too long for
    // it, and would break the name at one of its dots or dashes.
    QString note = beside ? language::tr2(QStringLiteral("\n\nL'ancienne base est gardée dans le dossier des bases :\n%1"),
                                       QStringLiteral("\n\nThe old database is kept in the database folder:\n%1"))
                          : language::tr2(QStringLiteral("\n\nL'ancienne base est dans la corbeille :\n%1"),
                                       QStringLiteral("\n\nThe old database is in the trash:\n%1"));
    note = note.arg(place.fileName());
    const QStringList kept = keptCopiesBeside(databaseFolder, base);
    if (kept.size() > 1) {
        qint64 bytes = 0;
        for (const QString &copy : kept)
            bytes += QFileInfo(copy).size();
        note += language::tr2(QStringLiteral("\nCe dossier garde %1 anciennes bases n° %2 (%3 Mo) : supprimez celles "
                                          "dont vous n'avez plus besoin."),
                           QStringLiteral("\nThis folder keeps %1 old copies of database n° %2 (%3 MB): delete "
                                          "those you no longer need."))
                    .arg(kept.size())
                    .arg(base)
                    .arg((bytes + (1 << 20) - 1) >> 20);
    }
    return note;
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
        // the engine's reason after.
        throw DiskFullError(language::tr2(QStringLiteral("Le disque est plein : la nouvelle base n'a pas pu être écrite. "
                                                      "La base n'a pas été modifiée.\n%1"),
                                       QStringLiteral("The disk is full: the new database could not be written. "
                                                      "The database has not been changed.\n%1"))
                                .arg(e.message()));
    }
    return file;
}

} // namespace bases
