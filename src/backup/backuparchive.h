#pragma once
// The backup archive of one base: a consistent copy of its base file made by
// SQLite and the labels file, under bare names. Written beside its final
// place, checked entry by entry, then put in place by one rename; read back
// by the restore, which takes only the entries it expects and checks the
// base before anything of the open base is touched.

#include "backup/labelsfile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace backup {

// Paths and names of the archives of base n in a database folder (which
// ends with a separator).
QString autoArchivePath(const QString &databasePath, int n);     // "Vitrorama_AutoSave<n>.zip"
QString autoTempArchivePath(const QString &databasePath, int n); // "Vitrorama_AutoSave<n>_tmp.zip"
QString manualArchiveName(int n);                                // "Vitrorama_ManualSave<n>.zip"
// The entry that holds the base in an archive: "COLLECT<n>.DB".
QString baseEntryName(int n);

// Copies a base file through SQLite itself (VACUUM INTO), so the copy is a
// consistent base even while the program has the file open. The copy must
// not exist yet. Throws DatabaseError.
void copyBase(const QString &baseFile, const QString &copy);

// Writes the archive of base n at archive (a file there is replaced): the
// copy of baseFile and the labels file's bytes, then reads it back and
// compares every entry. Throws VitroError with the reason; on failure there
// is no file at archive and no temporary file is left.
void writeBaseArchive(const QString &baseFile, int n, const QByteArray &labels, const QString &archive);

// Checks that a file is a sound base of base n: an SQLite file that passes
// its quick check and holds the plain table "COLLECT<n>" with the 25 fields.
// Throws DatabaseError with the reason.
void checkCollectionBase(const QString &file, int n);

// What the restore takes from an archive once it has checked it.
struct RestoreSource {
    std::unique_ptr<QTemporaryDir> folder; // holds baseFile; removed with it
    QString baseFile;                      // the checked base, ready to be put in place
    std::optional<LabelsRecord> labels;    // nothing when the labels file is too short
};

// Takes base n out of an archive into a temporary folder inside workFolder:
// the archive must hold exactly the base entry and the labels file, both
// reading back with good checksums; a base entry larger than deflate can
// make of its stored bytes, or than the disk has room for, or than the
// pages its SQLite header counts, or that is no SQLite file at all, is
// refused before it is inflated. A base exactly as this program makes it,
// without free pages and passing the full integrity check
// (basestore::isPlainBaseFile), comes out as it was archived; any other
// must pass checkCollectionBase, and only its rows come out, into a fresh
// base (basestore::copyBaseRows): nothing else the archived file holds is
// ever installed. Throws VitroError with
// the reason in the interface language (a full disk said as such); nothing
// outside the temporary folder is written.
RestoreSource readRestoreArchive(const QString &archive, int n, const QString &workFolder);

} // namespace backup
