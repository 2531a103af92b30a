#include "bases/baserecovery.h"

#include "bases/basecount.h"
#include "bases/captions.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/settingsstore.h"
#include "platform/wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QMap>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace bases {

namespace {

QString pendingIdentityPath(const QString &databaseFolder, int base)
{
    return QDir(databaseFolder).filePath(basestore::tableName(base) + QStringLiteral(".identity"));
}

QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// A copy of the old base that a replacement kept, and when it was set aside.
struct KeptCopy {
    QString path;
    QDateTime when;
    QString trashInfo; // its .trashinfo when it lies in a trash
};

// "COLLECT3.DB.2026-12-14_13-38-00.bak" or "...-2.bak": the dated names of
// the old bases a replacement kept.
QDateTime keptCopyTime(const QString &fileName, int base)
{
    static const QRegularExpression pattern(
        QStringLiteral("^COLLECT(\\d)\\.DB\\.(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:-\\d+)?\\.bak$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch() || m.captured(1).toInt() != base)
        return QDateTime();
    return QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QList<KeptCopy> copiesBeside(const QString &databaseFolder, int base)
{
    QList<KeptCopy> out;
    const QDir dir(databaseFolder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QDateTime when = keptCopyTime(name, base);
        if (when.isValid())
            out.append({dir.filePath(name), when, QString()});
    }
    return out;
}

// The trash folders that may hold a file of this folder: the user's own and
// those at the top of the folder's file system.
QStringList trashFolders(const QString &folder)
{
    QStringList out{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash")};
    const QString top = QStorageInfo(folder).rootPath();
    if (!top.isEmpty()) {
        const QString uid = QString::number(::getuid());
        out << QDir(top).filePath(QStringLiteral(".Trash-") + uid) << QDir(top).filePath(QStringLiteral(".Trash/") + uid);
    }
    return out;
}

// The "key=value" lines of a trash entry's description.
QMap<QString, QString> trashInfo(const QString &file)
{
    QMap<QString, QString> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.read(1 << 16).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)).trimmed(), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return out;
}

// The old bases of base n that a replacement sent to a trash: the entries
// whose original place was the base's own name or one of its dated names.
QList<KeptCopy> copiesInTrash(const QString &databaseFolder, int base)
{
    QList<KeptCopy> out;
    const QString folder = QDir::cleanPath(QFileInfo(databaseFolder).absoluteFilePath());
    for (const QString &trash : trashFolders(folder)) {
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString &entry : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
            const QMap<QString, QString> parsed = trashInfo(info.filePath(entry));
            QString original = QUrl::fromPercentEncoding(parsed.value(QStringLiteral("Path")).toUtf8());
            if (original.isEmpty())
                continue;
            if (QFileInfo(original).isRelative())
                original = QDir(QFileInfo(trash).absolutePath()).filePath(original);
            const QFileInfo place(QDir::cleanPath(original));
            if (place.absolutePath() != folder)
                continue;
            const QString name = place.fileName();
            if (name.compare(basestore::baseFileName(base), Qt::CaseInsensitive) != 0 && !keptCopyTime(name, base).isValid())
                continue;
            const QString file = trash + QStringLiteral("/files/") + entry.chopped(int(qstrlen(".trashinfo")));
            if (!QFileInfo(file).isFile())
                continue;
            const QDateTime when =
                QDateTime::fromString(parsed.value(QStringLiteral("DeletionDate")), Qt::ISODate);
            out.append({file, when, info.filePath(entry)});
        }
    }
    return out;
}

// The complete new base files of a stopped replacement, newest first. An
// unfinished one fails the engine's check and is left out.
QStringList completeNewFiles(const QString &databaseFolder, int base)
{
    QDir dir(databaseFolder);
    QStringList out;
    const QFileInfoList files = dir.entryInfoList({basestore::tableName(base) + QStringLiteral(".new-*")},
                                                  QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo &f : files) {
        try {
            basestore::checkBaseFile(f.absoluteFilePath(), base);
            out << f.absoluteFilePath();
        } catch (const DatabaseError &) {
        }
    }
    return out;
}

bool moveInto(const QString &from, const QString &target)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // A trash on another file system: the copy comes first, the original
    // goes only once the copy is whole.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part) || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(from);
    return true;
}

// Brings a missing base back; the sentence for the user, empty when there
// was nothing to bring back.
QString bringBack(const QString &databaseFolder, int base, const QString &target)
{
    QList<KeptCopy> kept = copiesBeside(databaseFolder, base) + copiesInTrash(databaseFolder, base);
    std::stable_sort(kept.begin(), kept.end(), [](const KeptCopy &a, const KeptCopy &b) { return a.when > b.when; });
    for (const KeptCopy &copy : kept) {
        try {
            basestore::checkBaseFile(copy.path, base);
        } catch (const DatabaseError &) {
            continue;
        }
        if (!moveInto(copy.path, target))
            continue;
        if (!copy.trashInfo.isEmpty())
            QFile::remove(copy.trashInfo);
        return language::tr2(QStringLiteral("La base n° %1 manquait après une interruption : l'ancienne base, mise de côté "
                                         "lors du remplacement interrompu, a été remise en place depuis %2."),
                          QStringLiteral("Database n° %1 was missing after an interruption: the old database, set aside "
                                         "by the interrupted replacement, was put back from %2."))
            .arg(base)
            .arg(nativePath(copy.path));
    }
    for (const QString &file : completeNewFiles(databaseFolder, base)) {
        if (!moveInto(file, target))
            continue;
        return language::tr2(QStringLiteral("La base n° %1 manquait après une interruption : la nouvelle base, complète, "
                                         "du remplacement interrompu a été mise en place. Vérifiez ses libellés."),
                          QStringLiteral("Database n° %1 was missing after an interruption: the complete new database "
                                         "of the interrupted replacement was put in place. Check its captions."))
            .arg(base);
    }
    return QString();
}

// Writes the captions noted for a new base when that base bears the base's
// name; a note for a file that never got there is dropped.
QString finishIdentity(const QString &databaseFolder, int base, const QString &target)
{
    const QString note = pendingIdentityPath(databaseFolder, base);
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (!o.value(QStringLiteral("file")).toString().isEmpty()
        && o.value(QStringLiteral("file")).toString().toLatin1() == fileIdentity(target)) {
        BaseIdentity identity;
        for (const QJsonValue &c : o.value(QStringLiteral("captions")).toArray())
            identity.captions << c.toString();
        identity.name = o.value(QStringLiteral("name")).toString();
        try {
            writeBaseIdentity(base, identity);
        } catch (const VitroError &e) {
            // The note stays for the next start.
            return e.message();
        }
    }
    QFile::remove(note);
    return QString();
}

// The new files of the captions' note that a stop left, under the writer's
// marked names and under the plain "COLLECT<n>.identity.XXXXXX" of the
// versions before.
void removeStoppedNotes(const QString &databaseFolder, int base)
{
    const QString note = pendingIdentityPath(databaseFolder, base);
    wholefile::removeStoppedWrites(note);
    wholefile::removeTemporaryNames(note, QStringLiteral("."));
}

void removeLeftovers(const QString &databaseFolder, int base, const QString &target)
{
    QDir dir(databaseFolder);
    for (const QString &name : dir.entryList({basestore::tableName(base) + QStringLiteral(".new-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    // A dated name given just before a stop may be only a second name of
    // the base itself: it holds no other data.
    const QByteArray self = fileIdentity(target);
    for (const KeptCopy &copy : copiesBeside(databaseFolder, base))
        if (!self.isEmpty() && fileIdentity(copy.path) == self)
            QFile::remove(copy.path);
}

} // namespace

QStringList keptCopiesBeside(const QString &databaseFolder, int base)
{
    QStringList out;
    for (const KeptCopy &copy : copiesBeside(databaseFolder, base))
        out << copy.path;
    return out;
}

QByteArray fileIdentity(const QString &path)
{
    return basestore::fileIdentity(path);
}

void notePendingIdentity(const QString &databaseFolder, int base, const QString &newFile, const BaseIdentity &identity)
{
    QJsonObject o;
    o.insert(QStringLiteral("file"), QString::fromLatin1(fileIdentity(newFile)));
    o.insert(QStringLiteral("name"), identity.name);
    o.insert(QStringLiteral("captions"), QJsonArray::fromStringList(identity.captions));
    QString error;
    if (!wholefile::write(pendingIdentityPath(databaseFolder, base), QJsonDocument(o).toJson(), &error))
        throw VitroError(language::tr2(QStringLiteral("Les libellés de la nouvelle base n'ont pas pu être notés ; la base "
                                                   "n'a pas été modifiée.\n%1"),
                                    QStringLiteral("The captions of the new database could not be noted; the database "
                                                   "has not been changed.\n%1"))
                             .arg(error));
}

void dropPendingIdentity(const QString &databaseFolder, int base)
{
    QFile::remove(pendingIdentityPath(databaseFolder, base));
}

QStringList recoverBaseFiles(const QString &databaseFolder)
{
    QStringList messages;
    if (databaseFolder.isEmpty() || !QFileInfo(databaseFolder).isDir())
        return messages;
    for (int n = 1; n <= BaseCount; ++n) {
        const QString target = basestore::baseFilePath(databaseFolder, basestore::tableName(n));
        if (!QFileInfo::exists(target)) {
            const QString back = bringBack(databaseFolder, n, target);
            if (!back.isEmpty())
                messages << back;
        }
        const QString identity = finishIdentity(databaseFolder, n, target);
        if (!identity.isEmpty())
            messages << identity;
        removeStoppedNotes(databaseFolder, n);
        if (QFileInfo::exists(target)) {
            removeLeftovers(databaseFolder, n, target);
            // A write of the base stopped by a kill is rolled back now, not
            // left to block its next replacement.
            basestore::heldByAnotherProcess(target);
        }
    }
    // What a stopped restore or backup was working in: copies of a base,
    // never the only one.
    QDir dir(databaseFolder);
    for (const QString &name : dir.entryList({QStringLiteral(".vitrorama-restore-*"), QStringLiteral(".vitrorama-backup-*")},
                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(dir.filePath(name)).removeRecursively();
    return messages;
}

} // namespace bases
