#include "backup/backuparchive.h"
#include "platform/reasons.h"

#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace backup {

namespace {

// The labels file is 2912 bytes; anything far larger is not one.
constexpr qint64 LabelsReadLimit = 1 << 16;

QString tr2(const char *fr, const char *en)
{
    return language::tr2(QString::fromUtf8(fr), QString::fromUtf8(en));
}

} // namespace

QString autoArchivePath(const QString &databasePath, int n)
{
    return databasePath + QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
}

QString autoTempArchivePath(const QString &databasePath, int n)
{
    return databasePath + QStringLiteral("Vitrorama_AutoSave%1_tmp.zip").arg(n);
}

QString manualArchiveName(int n)
{
    return QStringLiteral("Vitrorama_ManualSave%1.zip").arg(n);
}

QString baseEntryName(int n)
{
    return basestore::baseFileName(n);
}

void copyBase(const QString &baseFile, const QString &copy)
{
    basestore::vacuumInto(baseFile, copy);
}

void writeBaseArchive(const QString &baseFile, int n, const QByteArray &labels, const QString &archive)
{
    // The copy sits beside the archive and goes with the folder.
    QTemporaryDir work(QFileInfo(archive).absolutePath() + QStringLiteral("/.vitrorama-backup-XXXXXX"));
    if (!work.isValid())
        throw VitroError(reasons::fromSystemText(work.errorString()));
    const QString copy = work.filePath(baseEntryName(n));
    copyBase(baseFile, copy);
    const QList<ziparchive::Entry> entries{{baseEntryName(n), copy, {}},
                                           {QLatin1String(LabelsFileName), {}, labels}};
    try {
        ziparchive::write(archive, entries);
        ziparchive::verify(archive, entries);
    } catch (...) {
        QFile::remove(archive);
        throw;
    }
}

void checkCollectionBase(const QString &file, int n)
{
    basestore::checkBaseFile(file, n);
}

namespace {

// Deflate packs at most about 1032 bytes into one: an entry said to grow
// more than that is not what its archive can hold.
constexpr qint64 MaxDeflateRatio = 1032;

// "12 Ko" under a megabyte, "38 Mo" above, rounded up.
QString sizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return tr2("%1 Ko", "%1 KB").arg((bytes + 1023) >> 10);
    return tr2("%1 Mo", "%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
}

QString unchanged()
{
    return tr2("La base n'a pas été modifiée.", "The database has not been changed.");
}

// Refuses, before anything is written, a base entry that cannot be what it
// says or that the disk has no room for: it is extracted, then its rows are
// copied into a fresh base, so it needs room twice.
void checkEntrySize(const ziparchive::Reader &reader, int index, const QString &workFolder)
{
    const qint64 stated = reader.size(index);
    const qint64 stored = reader.storedSize(index);
    if (stated > stored * MaxDeflateRatio + (1 << 16))
        throw VitroError(tr2("La base de l'archive se dit de %1 une fois décompressée, plus que ses %2 octets "
                             "compressés ne peuvent contenir : l'archive est endommagée. %3",
                             "The database in the archive claims %1 once uncompressed, more than its %2 "
                             "compressed bytes can hold: the archive is damaged. %3")
                             .arg(sizeText(stated))
                             .arg(stored)
                             .arg(unchanged()));
    const qint64 room = QStorageInfo(workFolder).bytesAvailable();
    if (room >= 0 && stated > room / 2)
        throw VitroError(tr2("Place insuffisante sur le disque : la base de l'archive demande %1 (deux fois "
                             "%2), le disque n'a que %3 de libre. %4",
                             "Not enough room on the disk: the database in the archive needs %1 (twice %2), "
                             "the disk has only %3 free. %4")
                             .arg(sizeText(2 * stated), sizeText(stated), sizeText(room), unchanged()));
}

QString diskFull(const QString &reason)
{
    return tr2("Le disque est plein : la sauvegarde n'a pas été restaurée. %1\n%2",
               "The disk is full: the backup was not restored. %1\n%2")
        .arg(unchanged(), reason);
}

QString notABase(const QString &entry, const QString &reason)
{
    return language::withReason(tr2("Le fichier « %1 » de l'archive n'est pas une base de Vitrorama.",
                                 "The file \"%1\" of the archive is not a Vitrorama base.")
                                 .arg(entry),
                             reason);
}

// What the first 100 bytes of an SQLite file say of its size.
struct BaseHeader {
    qint64 pageSize = 0;
    qint64 pages = 0;     // 0 when the header does not vouch for its count
    qint64 freePages = 0; // pages that hold nothing
};
constexpr int BaseHeaderSize = 100;

quint32 bigEndian(const QByteArray &bytes, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

std::optional<BaseHeader> readBaseHeader(const QByteArray &head)
{
    if (head.size() < BaseHeaderSize || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    BaseHeader header;
    const qint64 size = (quint8(head[16]) << 8) | quint8(head[17]);
    header.pageSize = size == 1 ? 65536 : size;
    // The count is SQLite's own only when the file was last written by a
    // version that keeps it, which then also keeps the change counter in
    // the field beside the version; otherwise SQLite counts the file's
    // pages from its size.
    if (bigEndian(head, 24) == bigEndian(head, 92))
        header.pages = bigEndian(head, 28);
    header.freePages = bigEndian(head, 36);
    return header;
}

// Reads the base entry's header and refuses, before the entry is inflated,
// what cannot be a base or is larger than its pages: SQLite never reads
// bytes past the pages its header counts, and a file this program writes
// has none, so such an entry is damaged or padded, however well its
// padding packs. Returns what the header says.
BaseHeader checkEntryHeader(const ziparchive::Reader &reader, int index, const QString &entry)
{
    const std::optional<BaseHeader> header = readBaseHeader(reader.head(index, BaseHeaderSize));
    if (!header)
        throw VitroError(notABase(entry, QStringLiteral("file is not a database")));
    const qint64 stated = reader.size(index);
    const qint64 pagesSize = header->pages * header->pageSize;
    if (header->pages > 0 && stated > pagesSize)
        throw VitroError(tr2("La base de l'archive fait %1 une fois décompressée, alors que ses pages n'en "
                             "occupent que %2 : l'archive est endommagée. %3",
                             "The database in the archive takes %1 once uncompressed, while its pages fill only "
                             "%2: the archive is damaged. %3")
                             .arg(sizeText(stated), sizeText(pagesSize), unchanged()));
    return *header;
}

} // namespace

RestoreSource readRestoreArchive(const QString &archive, int n, const QString &workFolder)
{
    RestoreSource source;
    source.folder = std::make_unique<QTemporaryDir>(QDir(workFolder).filePath(QStringLiteral(".vitrorama-restore-XXXXXX")));
    if (!source.folder->isValid())
        throw VitroError(reasons::fromSystemText(source.folder->errorString()));
    const QString baseName = baseEntryName(n);
    const QString labelsName = QLatin1String(LabelsFileName);
    // The archive's base is taken apart under a name of its own; what is
    // put in place is a fresh base holding only its rows.
    const QString extracted = source.folder->filePath(QStringLiteral("archived.db"));
    BaseHeader header;
    try {
        const ziparchive::Reader reader(archive);
        const int base = reader.indexOf(baseName);
        const int labels = reader.indexOf(labelsName);
        if (reader.names().size() != 2 || base < 0 || labels < 0)
            throw VitroError(tr2("L'archive ne contient pas exactement les fichiers « %1 » et « %2 ».",
                                 "The archive does not hold exactly the files \"%1\" and \"%2\".")
                                 .arg(baseName, labelsName));
        checkEntrySize(reader, base, source.folder->path());
        header = checkEntryHeader(reader, base, baseName);
        reader.extract(base, extracted);
        source.labels = readLabelsRecord(reader.read(labels, LabelsReadLimit), n);
    } catch (const DiskFullError &e) {
        throw VitroError(diskFull(e.message()));
    } catch (const ziparchive::ZipError &e) {
        throw VitroError(language::withReason(tr2("L'archive est absente ou endommagée.", "The archive is missing or damaged."),
                                           e.message()));
    }
    source.baseFile = source.folder->filePath(baseName);
    // A base as this program writes it, whole and sound, is put in place as
    // it was archived: copying its rows anew took most of the restore's
    // time. Anything else it might hold sends it through the row copy, and
    // so do free pages: a copy of the program's has none, and its rows
    // alone come out no larger than they need.
    const bool compact = header.pages > 0 && header.freePages == 0;
    if (compact && basestore::isPlainBaseFile(extracted, n) && QFile::rename(extracted, source.baseFile))
        return source;
    try {
        basestore::copyBaseRows(extracted, n, source.baseFile);
    } catch (const DiskFullError &e) {
        throw VitroError(diskFull(e.message()));
    } catch (const DatabaseError &e) {
        throw VitroError(notABase(baseName, e.message()));
    }
    QFile::remove(extracted);
    return source;
}

} // namespace backup
