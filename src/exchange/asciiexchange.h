#pragma once
// Writing a base into the pipe-delimited text file and reading such a file
// back as the records of a new base, without any window.

#include "bases/basereplace.h"
#include "bases/record.h"
#include "exchange/asciifile.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace exchange {

// Called after each record with what is done of the total; true stops.
using StopAfter = std::function<bool(qint64 done, qint64 total)>;
// Receives each record read.
using AddRecord = std::function<void(const CollectionRecord &)>;
// Receives each record read as its columns store it; its texts are valid
// until the call returns.
using AddStored = std::function<void(const bases::StoredRecord &)>;

struct AsciiExport {
    qint64 records = 0;
    int changedValues = 0; // values changed so that they read back in place
    bool aborted = false;
};

// Writes the caption line and every record of the table, in the order of
// Reference, into the file at path. The file is written beside its place
// and put there only once complete: an abort or a failure leaves what was
// there before. Throws VitroError (with the system's reason) when the file
// cannot be written or the table read.
AsciiExport writeAsciiFile(QSqlDatabase db, const QString &table, const QStringList &captions,
                           const QString &path, const StopAfter &stop);

// A record of the 24 texts of a line or a row, in slot order: text fields
// cut to their width, Note whole, Quantity the number its text holds or 0,
// IndexUn the given number. Each text cut adds one to *cut when given.
CollectionRecord recordFromSlots(const QStringList &slotTexts, qint64 index, int *cut = nullptr);

struct AsciiImport {
    ascii::Kind kind = ascii::Kind::Text; // an empty or binary file is not read
    QStringList captions;   // 24, slot order
    qint64 records = 0;
    int overlongLines = 0;  // lines whose values beyond the 24th were dropped
    int cutNotes = 0;       // notes longer than ascii::NoteChars, cut there
    bool aborted = false;
};

// Reads a text file's caption line and records, numbered from 1, after a
// first pass over the whole file that tells its kind and its encoding
// (ascii::classify): an empty or binary file gives no record and its kind.
// The progress goes through both passes: done is of twice the file's size.
AsciiImport readAsciiFile(QIODevice &file, const AddStored &add, const StopAfter &stop);

} // namespace exchange
