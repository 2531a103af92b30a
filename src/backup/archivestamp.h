#pragma once
// What an automatic archive was made from, noted on the archive file itself
// (an extended attribute, so it goes with the file: a deleted or replaced
// archive takes it away), so that the backup at exit can leave alone a base
// that has not changed since. The note names the base file by its device,
// inode, size, times of modification and of status change (in
// nanoseconds; no program can set the latter) and its SQLite header (the
// change counter the engine bumps at every write); the base's name and
// captions as its record of the labels file holds them; and the archive by
// its own identity, size, modification time and first and last bytes.
// Whatever cannot be read, a journal or write-ahead file beside the base,
// a base changed too lately for its clock to tell a later change, or a
// note that is missing or differs in any byte: the base is archived.

#include <QByteArray>
#include <QString>
#include <optional>

namespace backup {

// A base changed less than this before its stamps are read could change
// again within the same tick of the file system's clock, unseen by its
// times: it counts as in doubt (ticks are 10 ms at the most).
constexpr qint64 BaseSettleMs = 20;

// The stamps of a base file now; nothing when they cannot vouch for its
// content (missing, a side file of the engine beside it, no SQLite header,
// changed within BaseSettleMs).
std::optional<QByteArray> baseStamp(const QString &baseFile);

// Notes on archive that it holds base n as baseStamp described it (taken
// before its copy was made, and the same after) with labels (the whole
// labels file it holds). False when the note cannot be written (a file
// system without extended attributes): the base is then archived next time.
bool markArchive(const QString &archive, int n, const QByteArray &stamp, const QByteArray &labels);

// Whether archive is one this program wrote and noted, holding base n as
// baseFile stands now and with base n's record of labels. Any doubt is
// false.
bool archiveIsCurrent(const QString &archive, int n, const QString &baseFile, const QByteArray &labels);

} // namespace backup
