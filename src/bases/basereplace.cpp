// The swap of a finished new base file for the old one, and where the old
// one goes: its dated second name, the rename over it, the flushes that make
// each step durable, the captions written beside, and the desktop trash.
// The writer of the new file (newbasefile.cpp) and the texts that tell the
// user where the old base went (basereplacetexts.cpp) stand apart.

#include "bases/basereplace.h"
#include "bases/baserecovery.h"
#include "platform/language.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/reasons.h"
#include "platform/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
                             .arg(reasons::fromErrno(error)));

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
        const QString reason = reasons::fromErrno(errno);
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

} // namespace bases
