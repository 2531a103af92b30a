#include "backup/backupcommands.h"

#include "backup/archivestamp.h"
#include "backup/backuparchive.h"
#include "backup/labelsfile.h"
#include "bases/basecount.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/overwrite.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/wholefile.h"
#include "platform/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <array>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace backup {

namespace {

using language::tr2;

// Room kept free beyond the files of the bases written at once.
constexpr qint64 ParallelRoomReserve = 64 << 20;

// The failure box of a backup: the archive in question and the reason.
void reportFailure(const QString &archive, const QString &reason)
{
    QString text = tr2(QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n"),
                       QStringLiteral("There was a problem while trying to back-up database\n\n"))
                   + QLatin1Char('"') + archive + QLatin1Char('.');
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    prompts::error(text);
}

QString reasonOf(const std::exception &e)
{
    if (const auto *v = dynamic_cast<const VitroError *>(&e))
        return v->message();
    return QString::fromLocal8Bit(e.what());
}

qint64 archiveSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QString smallerQuestion(int n, qint64 previous, qint64 now)
{
    return tr2(QStringLiteral("La sauvegarde de la base n° %1 est de taille inferieure à celle de la précédente "
                              "sauvegarde\n\n  - Précédente sauvegarde : %2 octets\n  - Nouvelle sauvegarde : %3 "
                              "octets\n\nEcraser la précédente sauvegarde ?"),
               QStringLiteral("The backup of database n° %1 is smaller in size than the previous backup\n\n  - "
                              "Previous backup : %2 octets\n  - New backup : %3 octets\n\nOverwrite the previous "
                              "backup ?"))
        .arg(n)
        .arg(previous)
        .arg(now);
}

QString baseFile(const QString &databasePath, int n)
{
    return basestore::baseFilePath(databasePath, basestore::tableName(n));
}

} // namespace

QByteArray currentLabelsFile()
{
    const settings::AppPathsKey key;
    return labelsFileFromSettings(key);
}

namespace {

// One base's turn at exit: its archive written under the temporary name,
// then, on the main thread, put in place.
struct ExitArchive {
    int n = 0;
    QString temp;                    // quoted in the messages
    bool written = false;
    QString failure;                 // why it could not be written
    std::optional<QByteArray> stamp; // the base as it stood throughout its copy
};

// Writes and checks the archive of one base. Runs on a thread of its own
// beside the other bases: it asks and shows nothing.
void writeExitArchive(ExitArchive &turn, const QString &databasePath, const QByteArray &labels)
{
    const QString base = baseFile(databasePath, turn.n);
    QFile::remove(turn.temp);
    turn.written = false;
    turn.failure.clear();
    turn.stamp.reset();
    // Taken before the copy and compared after it: a base that moved
    // meanwhile may hold more than its archive, which is not noted.
    const std::optional<QByteArray> before = baseStamp(base);
    try {
        writeBaseArchive(base, turn.n, labels, turn.temp);
    } catch (const std::exception &e) {
        turn.failure = reasonOf(e);
        return;
    } catch (...) {
        // Nothing may leave a thread.
        return;
    }
    turn.written = true;
    if (before && baseStamp(base) == before)
        turn.stamp = before;
}

// Writes the archives, each base on a thread of its own up to the
// processor count: zlib takes most of the time, one core per base.
void writeInParallel(QList<ExitArchive> &turns, const QString &databasePath, const QByteArray &labels)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < turns.size(); i = next++)
            writeExitArchive(turns[i], databasePath, labels);
    };
    std::vector<std::thread> threads;
    const int count = qMin(int(turns.size()), qMax(1, QThread::idealThreadCount()));
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
}

// Whether the disk beside the bases has room for every archive at once:
// each base's copy and, at worst, an archive as large again.
bool roomForAllAtOnce(const QList<ExitArchive> &turns, const QString &databasePath)
{
    qint64 needed = ParallelRoomReserve;
    for (const ExitArchive &turn : turns)
        needed += 2 * QFileInfo(baseFile(databasePath, turn.n)).size();
    const qint64 room = QStorageInfo(databasePath).bytesAvailable();
    return room >= needed;
}

// The written archive of one base takes the place of the previous one:
// after a question when it is smaller; then it is noted with what it holds.
void putInPlace(const ExitArchive &turn, const QString &databasePath, qint64 previous, const QByteArray &labels)
{
    if (!turn.written) {
        reportFailure(turn.temp, turn.failure);
        return;
    }
    const qint64 now = archiveSize(turn.temp);
    // An archive written and checked a moment ago that is gone or empty
    // now was taken by another program (another copy's backup at exit
    // writes the same name): it never replaces the previous one.
    if (now == 0) {
        reportFailure(turn.temp,
                      tr2(QStringLiteral("L'archive écrite a été retirée par un autre programme ; la précédente "
                                         "sauvegarde est gardée."),
                          QStringLiteral("The archive written was taken away by another program; the previous "
                                         "backup is kept.")));
        return;
    }
    if (now < previous
        && prompts::current().ask(smallerQuestion(turn.n, previous, now), prompts::Icon::Warning, prompts::Answer::Yes,
                                  prompts::Answer::Cancel)
               != prompts::Answer::Yes) {
        QFile::remove(turn.temp);
        return;
    }
    const QString archive = autoArchivePath(databasePath, turn.n);
    try {
        overwrite::replaceFile(turn.temp, archive);
    } catch (const VitroError &e) {
        QFile::remove(turn.temp);
        reportFailure(turn.temp, e.message());
        return;
    }
    if (turn.stamp)
        markArchive(archive, turn.n, *turn.stamp, labels);
}

} // namespace

void backUpAllBases(const QString &databasePath)
{
    std::array<qint64, bases::BaseCount + 1> previous{};
    for (int n = 1; n <= bases::BaseCount; ++n)
        previous[n] = archiveSize(autoArchivePath(databasePath, n));
    const QByteArray labels = currentLabelsFile();
    QList<ExitArchive> turns;
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString temp = autoTempArchivePath(databasePath, n);
        if (archiveIsCurrent(autoArchivePath(databasePath, n), n, baseFile(databasePath, n), labels))
            QFile::remove(temp);
        else
            turns << ExitArchive{n, temp, false, {}, {}};
    }
    // Without room for every temporary file at once, one base after the
    // other, as much room as ever.
    if (turns.size() < 2 || !roomForAllAtOnce(turns, databasePath)) {
        for (ExitArchive &turn : turns) {
            writeExitArchive(turn, databasePath, labels);
            putInPlace(turn, databasePath, previous[turn.n], labels);
        }
        return;
    }
    writeInParallel(turns, databasePath, labels);
    // The questions and messages in base order, once all is written. A base
    // that failed beside the others (the disk filled by the other bases'
    // files, say) is tried again alone once they have taken their places.
    QList<ExitArchive> again;
    for (const ExitArchive &turn : turns) {
        if (turn.written)
            putInPlace(turn, databasePath, previous[turn.n], labels);
        else
            again << turn;
    }
    for (ExitArchive &turn : again) {
        writeExitArchive(turn, databasePath, labels);
        putInPlace(turn, databasePath, previous[turn.n], labels);
    }
}

void removeStoppedBackups(const QString &databasePath)
{
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString temp = autoTempArchivePath(databasePath, n);
        // The zip library writes "<archive>.XXXXXX" and renames it when whole.
        wholefile::removeTemporaryNames(temp, QStringLiteral("."));
        if (!QFileInfo(temp).isFile())
            continue;
        const QString archive = autoArchivePath(databasePath, n);
        if (!QFileInfo::exists(archive)) {
            try {
                const ziparchive::Reader whole(temp);
                if (whole.indexOf(baseEntryName(n)) >= 0) {
                    overwrite::replaceFile(temp, archive);
                    continue;
                }
            } catch (const VitroError &) {
            }
        }
        QFile::remove(temp);
    }
}

void backUpBase(const QString &databasePath, int n, const QString &archive)
{
    const overwrite::Question q =
        overwrite::question(QStringLiteral("Le fichier Zip :"), QStringLiteral("The Zip file :"), archive);
    if (!overwrite::ask(q, overwrite::cancelFlags().zip))
        return;
    const QString written = overwrite::newFileBeside(archive);
    try {
        writeBaseArchive(baseFile(databasePath, n), n, currentLabelsFile(), written);
        overwrite::replaceFile(written, archive);
    } catch (const std::exception &e) {
        QFile::remove(written);
        reportFailure(archive, reasonOf(e));
        return;
    }
    prompts::current().message(tr2(QStringLiteral("La base actuellement ouverte\nà été correctement sauvegardée"),
                                   QStringLiteral("The current database \nhas been succesfully saved")),
                               prompts::Icon::Information);
}

} // namespace backup
