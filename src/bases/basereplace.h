#pragma once
// Replacing the whole content of a base (the imports, the restore) without
// ever losing the old one. The new base is built in a temporary file of the
// database folder, in one transaction, while the old base stays open and
// untouched. Only once the new file is complete and closed does the old
// file get a second, dated name beside it (a hard link), the new file take
// the base's name by one rename over the old, the captions and the name go
// to the settings in one write, and the old base under its dated name move
// to the desktop trash (where there is none it stays beside the new one;
// it is never deleted). A stop at any point leaves the base's name holding
// the old base or the new one, whole; what a stop leaves behind is put
// right at the next start (bases/baserecovery.h). An abort or a failure
// before the rename leaves the old base open and byte-identical, its
// captions and name unchanged.

#include "bases/record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class DataModule;

namespace bases {

// The captions (24, slot order) and the name a new base takes.
struct BaseIdentity {
    QStringList captions;
    QString name;
};

// A record as the columns store it, for the imports that read their texts
// as UTF-8: each text already cut to its field's width, each number a
// number. A number left out is stored as add(CollectionRecord) stores a
// missing one; a text left out is stored empty. The texts must stay valid
// until add returns.
struct StoredRecord {
    std::array<QByteArrayView, fields::TableFieldCount> texts;
    std::array<std::optional<double>, fields::TableFieldCount> numbers;
};

// A new base file being filled, beside the base it will replace.
class NewBaseFile
{
public:
    // Creates the empty table of base n in a temporary file of the folder.
    // Throws DatabaseError when it cannot.
    NewBaseFile(const QString &databaseFolder, int base);
    // An unfinished or uninstalled file is removed.
    ~NewBaseFile();
    NewBaseFile(const NewBaseFile &) = delete;
    NewBaseFile &operator=(const NewBaseFile &) = delete;

    // Adds one record. A null IndexUn becomes the number of records added so
    // far plus one; text fields are cut to their width, Note is kept whole,
    // a null text is stored empty. Throws DatabaseError.
    void add(const CollectionRecord &record);
    void add(const StoredRecord &record);
    qint64 count() const { return m_count; }

    // Commits and closes the file. It reaches the disk when it takes the
    // base's name. Throws DatabaseError.
    void finish();
    QString path() const { return m_path; }
    int base() const { return m_base; }

private:
    void discard();
    [[noreturn]] void fail();
    [[noreturn]] void failStep() const;
    void checkOpen() const;
    double missingNumber(int column) const;
    void insertBound();
    void closeWriteback();
    static constexpr qint64 WritebackRecords = 5000;

    QString m_path;
    int m_base;
    qint64 m_count = 0;
    bool m_finished = false;
    // The file is filled straight through SQLite: one prepared statement
    // used again for every record, inside one transaction.
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    // A second descriptor of the file, to have the pages SQLite wrote sent
    // to the disk as the file grows.
    int m_writebackFd = -1;
    // The texts of the record in hand, held until the statement has run.
    std::array<QByteArray, fields::TableFieldCount> m_texts;
};

// The points a replacement passes, in order, once the new file is complete.
enum class ReplaceStep {
    OldSetAside = 1, // the old base has its dated second name too
    NewInPlace,      // the new base bears the base's name
    OldPutAway,      // the old base is in the trash, or stays under its dated name
    IdentityWritten, // the captions and the name are in the settings
};
// Called as each step is passed; the tests stop the process there.
using StepHook = std::function<void(ReplaceStep)>;

// Swaps a complete base file in for base n's file in the folder: the old
// file gets a dated second name beside it, the new file takes the base's
// name by one rename over the old one, then the old one under its dated
// name goes to the trash. Needs the base closed. Returns where the old file
// went (empty when there was none). Throws VitroError and leaves the old
// file in place when any step before the rename fails; the new file is
// then left where it was.
// useTrash false skips the trash and keeps the dated backup (also what
// happens when the trash refuses the file).
QString swapBaseFile(const QString &databaseFolder, int base, const QString &newFile, bool useTrash = true,
                     const StepHook &atStep = {});

// Writes the 24 captions and the name of base n to the settings, by one
// write of the file. Throws the store's error and changes nothing then.
void writeBaseIdentity(int base, const BaseIdentity &identity);

// The whole replacement on disk, without the window: notes the captions
// beside the bases, swaps the file in (swapBaseFile), writes the captions
// and the name, then puts the old base away. Throws as swapBaseFile does;
// a failed write of the captions throws the store's error with the new
// base in place. Returns where the old file went.
QString replaceBaseFiles(const QString &databaseFolder, int base, const QString &newFile, const BaseIdentity &identity,
                         const StepHook &atStep = {});

// What an installation left. The base is closed for it and is to be opened
// again by the caller: with the identity when the base's name holds the new
// base, as it was otherwise. A failure is kept for the caller to throw once
// the base is open again.
struct Installation {
    QString oldBaseWentTo;
    bool newBaseInPlace = false;
    BaseIdentity identity; // completed to the 24 captions
    std::exception_ptr failure;
};

// The whole installation on disk for the open base n of the folder, open
// on data: closes it and swaps the new file in with its captions and name
// (replaceBaseFiles). Before the rename a failure leaves the old base in
// place; after it the new content is in place, and the store's own error
// says the captions were not saved.
Installation installBase(DataModule &data, const QString &databaseFolder, int base, const QString &newFile,
                         const BaseIdentity &identity);

// Whether an old base of this folder would go to a desktop trash (else it
// stays beside the new one under its dated name).
bool trashAvailableFor(const QString &databaseFolder);

// The hint's clause on where the old base goes, as it goes on this machine:
// "l'ancienne va dans la corbeille." or where there is no trash, kept
// beside under its dated name.
QString oldBaseGoesClause(const QString &databaseFolder);

// The closing box's lines on where the old base of base n went (empty when
// there was none): where, then the file's name on a line of its own, and
// when more than one old
// copy of base n is kept beside the bases, a second line with their number
// and size, so that they never pile up unnoticed.
QString oldBaseNote(const QString &databaseFolder, int base, const QString &wentTo);

enum class ReplaceOutcome { Replaced, Aborted };

struct ReplaceResult {
    ReplaceOutcome outcome = ReplaceOutcome::Aborted;
    qint64 records = 0;
    QString oldBaseWentTo;
};

// Fills a new file for base n in the folder of the bases by produce, which
// adds the records, fills the identity and returns true when complete,
// false when the user aborted; it throws VitroError on a failure (bad
// input). Returns the finished file, or none when the user aborted. A full
// disk is told as such. Nothing of the base itself is touched.
std::unique_ptr<NewBaseFile> fillNewBase(const QString &databaseFolder, int base,
                                         const std::function<bool(NewBaseFile &, BaseIdentity &)> &produce,
                                         BaseIdentity &identity);

} // namespace bases
