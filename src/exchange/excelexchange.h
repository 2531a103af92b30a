#pragma once
// The spreadsheet exchange without a window: the workbook of a base or of
// a result set (a header row of the 24 captions, one row per record,
// columns A to X in slot order, every cell text), and the reading of such a
// workbook into a new base.

#include "exchange/workbook.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDatabase;
class ResultSet;

namespace bases {
class NewBaseFile;
struct BaseIdentity;
}

namespace exchange {

// Gives the next row of 24 texts; false at the end.
using RowSource = std::function<bool(QStringList &cells)>;
// The progress step after each record: done of total; true to stop.
using Step = std::function<bool(qint64 done, qint64 total)>;

struct SheetExport {
    bool aborted = false;
    qint64 records = 0;
    int cutCells = 0;   // texts longer than a cell holds, cut
};

// Writes the workbook to a new file beside path and puts it in place only
// when complete: an abort or a failure leaves no partial file and an older
// file untouched. Throws workbook::WorkbookError or VitroError.
SheetExport writeSheetFile(const QString &path, const QString &sheetName, const QStringList &captions,
                           qint64 total, const RowSource &rows, const Step &step);

// The records of a base table in the main list's first order (Reference),
// each as its 24 texts in slot order, read one at a time.
RowSource baseRows(QSqlDatabase db, const QString &table);

// The rows of a result set in its order.
RowSource resultRows(const ResultSet &results);

struct SheetImport {
    bool aborted = false;
    qint64 records = 0;
    int cutValues = 0;  // texts longer than their field, cut
    qint64 emptyRows = 0; // rows without any value before the last record, skipped
};

// Opens a workbook to read into a base (workbook::openSheet): of each
// column A to X, only what its field keeps is read, the Note whole.
std::unique_ptr<workbook::SheetReader> openSheetToImport(const QString &path);

// Reads the first worksheet into a new base: row 1 gives the 24 captions,
// the sheet's name the base's name, and each row from 2 on that holds a
// value in columns A to X one record, whatever its column A holds; the
// rows without any value are skipped and counted. Columns after X are
// ignored.
// A sheet without any caption in its first row is refused
// (workbook::WorkbookError) before anything is added.
SheetImport readSheetIntoBase(workbook::SheetReader &sheet, bases::NewBaseFile &out, bases::BaseIdentity &identity,
                              const Step &step);

// The text of the Quantity column as a number: a whole or decimal number
// ("12", "2.5", "2,5"); anything else is 0.
double quantityOf(const QString &text);

} // namespace exchange
