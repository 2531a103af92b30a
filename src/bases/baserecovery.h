#pragma once
// Putting right at start what a replacement stopped half-way (the program
// killed, the machine switched off) left in the database folder: a base
// missing under its own name, captions not yet written, the temporary files
// and folders of the stopped run.

#include "bases/basereplace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bases {

// The device and inode of a file ("<dev>:<ino>"); empty when it is missing.
// A rename keeps it, so it tells which file a name holds.
QByteArray fileIdentity(const QString &path);

// The old bases of base n kept beside the bases under their dated names
// ("COLLECT<n>.DB.<date>.bak").
QStringList keptCopiesBeside(const QString &databaseFolder, int base);

// Notes beside the bases the captions and the name that newFile brings, so
// that a start after a stop can finish writing them once newFile bears the
// base's name. Throws VitroError when the note cannot be written.
void notePendingIdentity(const QString &databaseFolder, int base, const QString &newFile, const BaseIdentity &identity);
void dropPendingIdentity(const QString &databaseFolder, int base);

// Puts right what a stopped replacement left in databaseFolder, for the
// seven bases. Only for a copy of the program that holds the folder
// (bases/baseslock.h): another copy's files in the making look the same.
// - a base missing under its own name comes back from the newest copy set
//   aside by a replacement ("COLLECT<n>.DB.<date>.bak" beside it, or the
//   desktop trash), else from a complete new base file of a stopped run;
// - captions noted for a new base that bears the base's name are written;
// - a journal that a stopped write left beside a base is rolled back or
//   removed (basestore::heldByAnotherProcess);
// - the unfinished new base files ("COLLECT<n>.new-*") and new files of the
//   captions' note ("COLLECT<n>.identity.*"), a dated name that
//   is only a second name of the base itself, and the temporary folders of
//   a stopped restore or backup are removed.
// Returns one sentence per base put back, in the interface language, for
// the user; settings that cannot be written are reported the same way.
QStringList recoverBaseFiles(const QString &databaseFolder);

} // namespace bases
