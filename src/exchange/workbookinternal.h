#pragma once
// What the files of the workbook layer share among themselves: the
// messages of a failed reading, the readers openSheet chooses from, and the
// frames of an .xls read in the helper process. Only those files include
// this header; everyone else goes through exchange/workbook.h.

#include "exchange/workbook.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace workbook {

// A path as the user's system writes it.
QString native(const QString &path);
QString mebibytes(qint64 bytes);

// A workbook that would cost more than any ordinary one: refused whole.
WorkbookError notRead(const QString &path, const QString &why);
[[noreturn]] void refused(const QString &path, const QString &why);
[[noreturn]] void textTooLong(const QString &path, qint64 limit);
[[noreturn]] void notAWorkbook(const QString &path);
[[noreturn]] void damaged(const QString &path, const QString &detail);

// Thrown inside the reading thread when its user no longer wants the rows.
struct ReadingStopped {
};

// A reader that reads its rows as cells: their texts are made only for
// nextRow.
class CellsReader : public SheetReader
{
public:
    bool nextRow(int &rowNumber, QStringList &cells) override;
    bool nextCells(int &rowNumber, SheetRow &row) override = 0;

private:
    SheetRow m_listed;
};

// The first sheet of an .xlsx, read in the caller's thread, its texts cut
// as openSheet tells; *stop true makes it give up (ReadingStopped).
std::unique_ptr<SheetReader> openXlsx(const QString &path, const ReadLimits &limits, int columns,
                                      const QList<int> &keptChars, const std::atomic<bool> *stop);

// The first sheet of an .xls, read in the helper process.
std::unique_ptr<SheetReader> openXlsInHelper(const QString &path, int columns);

// The reader open gives, opened and read in a thread of its own; the
// reader is told to give up through stop.
using SheetOpener = std::function<std::unique_ptr<SheetReader>(const std::atomic<bool> *stop)>;
std::unique_ptr<SheetReader> readAhead(SheetOpener open);

// The frames between the helper reading an .xls and the program, besides
// the end frame (no values) and the error frame (the message for the user).
enum XlsFrame : quint8 {
    SheetFrame = 'S', // sheet name, total
    RowFrame = 'R',   // row number, cells, progress
};

} // namespace workbook
