#pragma once
// Replacing the whole content of a base (the imports, the restore) without
// ever losing the old one. The new base is built in a temporary file of the
// database folder, in one transaction, while the old base stays open and
// untouched. Only once the new file is complete and closed is the old file
// moved to the desktop trash (where there is none, renamed to a dated
// backup beside it; it is never deleted), the new file renamed into its
// place, the captions and the name written to the settings and the base
// reopened. An abort or a failure before that leaves the old base open and
// byte-identical, its captions and name unchanged.

#include "bases/record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TForm1;
struct sqlite3;
struct sqlite3_stmt;

namespace bases {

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
    qint64 count() const { return m_count; }

    // Commits, closes and flushes the file to disk. Throws DatabaseError.
    void finish();
    QString path() const { return m_path; }
    int base() const { return m_base; }

private:
    void discard();
    [[noreturn]] void fail();

    QString m_path;
    int m_base;
    qint64 m_count = 0;
    bool m_finished = false;
    // The file is filled straight through SQLite: one prepared statement
    // used again for every record, inside one transaction.
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    // The texts of the record in hand, held until the statement has run.
    std::array<QByteArray, fields::TableFieldCount> m_texts;
};

// The captions (24, slot order) and the name a new base takes.
struct BaseIdentity {
    QStringList captions;
    QString name;
};

// Swaps a complete base file in for base n's file in the folder: the old
// file goes to the trash or to a dated backup beside it, then the new file
// takes its name by one rename. Needs the base closed. Returns where the old
// file went (empty when there was none). Throws VitroError and leaves the
// old file in place when any step fails; the new file is then left where
// it was.
// useTrash false skips the trash and keeps the dated backup (also what
// happens when the trash refuses the file).
QString swapBaseFile(const QString &databaseFolder, int base, const QString &newFile, bool useTrash = true);

// The whole installation on the window: closes the open base, swaps the
// file in (swapBaseFile), writes the captions and the name to the settings,
// reopens base n and shows it (captions, window caption, name box, base
// button hint, record count, empty search page). The page shown does not
// change. When the swap fails the old base is reopened as it was and the
// error is thrown. Returns where the old file went.
QString installBaseFile(TForm1 &form, int base, const QString &newFile, const BaseIdentity &identity);

enum class ReplaceOutcome { Replaced, Aborted };

struct ReplaceResult {
    ReplaceOutcome outcome = ReplaceOutcome::Aborted;
    qint64 records = 0;
    QString oldBaseWentTo;
};

// Replaces the active base (CurrentBase, in DatabasePath) by what produce
// puts into the new file. produce adds the records, fills the identity and
// returns true when complete, false when the user aborted; it throws
// VitroError on a failure (bad input). It should keep its progress display
// (exchange::ExchangeRun) inside itself, so that the window is back before
// the new base is shown. Nothing of the old base changes unless the
// outcome is Replaced.
ReplaceResult replaceActiveBase(TForm1 &form, const std::function<bool(NewBaseFile &, BaseIdentity &)> &produce);

} // namespace bases
