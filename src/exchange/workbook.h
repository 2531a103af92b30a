#pragma once
// A small workbook layer: writing one worksheet of text cells to an .xlsx
// file, and reading the first worksheet of an .xlsx or .xls file one row at
// a time. The format of a file read is told by its first bytes, not by its
// name.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace childreader {
class FrameWriter;
}

namespace workbook {

// The most characters a cell holds.
constexpr int CellLimit = 32767;

// A worksheet name a workbook accepts: each of [ ] * : ? / \ replaced by
// "_", at most 31 characters, no apostrophe at either end, "Sheet1" when
// nothing is left.
QString sheetName(const QString &wanted);

// A failure of the layer: a file that is not a workbook, a damaged or
// protected one, a write that failed. The message is for the user.
class WorkbookError
{
public:
    explicit WorkbookError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A workbook whose reading needs more memory than the machine gives: the
// message says so, as it says a workbook past the reader's limits was not
// read.
WorkbookError tooLargeForMemory(const QString &path);

// The failure to write the workbook path, for a reason given in words,
// and the words of a system's reason (an errno): a full disk is said so
// in the user's language.
WorkbookError notWritten(const QString &path, const QString &reason);
QString systemReason(int errorCode);

// Writes one worksheet whose cells are all text, a row at a time; only the
// row in hand is kept in memory.
class SheetWriter
{
public:
    // Creates the workbook at path with one worksheet named name (already
    // made acceptable by sheetName). Its messages name the file shownPath
    // (the file the user chose, when path is a temporary one beside it).
    // Throws WorkbookError.
    SheetWriter(const QString &path, const QString &name, const QString &shownPath = QString());
    ~SheetWriter();
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    // Writes the cells of row (0-based) from column A on; empty texts leave
    // their cells empty. A text longer than a cell holds is cut; the number
    // of cut cells is counted.
    void writeRow(int row, const QStringList &cells);
    int cutCells() const { return m_cut; }

    // Finishes the file. Throws WorkbookError when it cannot be written.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_cut = 0;
};

// What a workbook may make its reader do. A small file can unpack into
// gigabytes (a zip bomb), hold one text of a gigabyte, millions of
// empty texts, or a row of billions of cells; a workbook past any of these
// is refused with a
// message before it costs the machine its memory or the user minutes.
struct ReadLimits {
    qint64 entryBytes = qint64(2) << 30;     // one part of an .xlsx, unpacked (the sheet, the shared strings)
    qint64 entryRatio = 250;                 // unpacked / packed size of one part...
    qint64 ratioFrom = qint64(16) << 20;     // ...once this much of it is unpacked
    qint64 sharedTextBytes = qint64(256) << 20; // the shared strings held, in all
    qint64 sharedStrings = qint64(8) << 20;     // the number of shared strings, empty ones too
    qint64 cellBytes = qint64(1) << 20;      // one text (UTF-8 bytes)
    // The list of sheets and the relationships of the parts, each unpacked:
    // a few kilobytes, a few hundred with thousands of sheets and names.
    qint64 bookPartBytes = qint64(16) << 20;
    // The styles, unpacked: some ten megabytes in the most bloated
    // workbooks (the 64000 cell styles Excel keeps at most, and as many
    // named ones).
    qint64 stylesBytes = qint64(64) << 20;
    // One tag (its attributes), comment or instruction of any part. Expat
    // reads one again from its start with every block that does not end it:
    // past a megabyte (no tag of a workbook comes near) the reading would
    // grow with the square of its length.
    qint64 tagBytes = qint64(1) << 20;
    // The number formats of the styles, and the characters of one: Excel
    // keeps some 250 formats of at most 255 characters each.
    int numberFormats = 4096;
    int formatCodeChars = 255;
};
ReadLimits readLimits();
void setReadLimits(const ReadLimits &limits);

// The columns and rows a worksheet can have.
constexpr int SheetColumns = 16384;
constexpr int SheetRows = 1048576;

// The cells of one row as the reader found them. The bytes of all its text
// cells lie in one buffer that is used again for the next row, so a row costs
// neither an allocation nor a conversion per cell: a text is made only of
// the cells asked for, and the UTF-8 of most cells can be stored as it is.
class SheetRow
{
public:
    void clear();
    void swap(SheetRow &other) noexcept;
    // The cells from column A (a missing cell counts as an empty text).
    qsizetype size() const { return qsizetype(m_cells.size()); }
    // A cell's text; empty past the last cell.
    QString text(qsizetype column) const;
    bool isEmpty(qsizetype column) const;
    QStringList texts() const;
    // A cell's text as UTF-8 and its length in UTF-16 units, when these are
    // the very bytes the text converts back to: the bytes read, or those
    // with their escapes decoded into decoded. False when the text must be
    // made first (bytes that are no plain UTF-8, an escape of half a
    // surrogate pair, a value computed by the reader).
    bool utf8(qsizetype column, QByteArrayView &bytes, qsizetype &units, std::string &decoded) const;

    // For the readers: text as a workbook stores it ("_xHHHH_" escapes
    // still in it) is appended to bytes(); setStored makes [from, end of
    // bytes()) the cell's text; setText gives a cell its finished text.
    // A column given a cell again takes the last one; what the ones before
    // held is given back, however often that happens.
    std::string &bytes() { return m_bytes; }
    void setStored(qsizetype column, qsizetype from);
    void setText(qsizetype column, const QString &text);

    // The memory the row holds, its buffers as large as they have grown.
    qsizetype heldBytes() const;

private:
    struct Cell {
        qsizetype from = 0;
        qsizetype size = 0;
        int ready = -1;        // the column's place in m_ready, once it has had a finished text
        bool finished = false; // the text is the one in m_ready
    };
    Cell &cellAt(qsizetype column);
    // Gives back what the cell held before it takes another.
    void release(Cell &cell);
    void compactWhenMostlyDropped();

    std::string m_bytes;
    std::vector<Cell> m_cells;
    QStringList m_ready;
    qsizetype m_dropped = 0; // bytes of m_bytes that no cell holds any more
};

// Reads the first worksheet of a workbook.
class SheetReader
{
public:
    virtual ~SheetReader() = default;
    // Waits, when need be, for the workbook to be opened. Throws
    // WorkbookError when it cannot be.
    virtual QString sheetName() const = 0;
    // The next row that holds anything, its number (1-based) and its cells
    // from column A (a missing cell is an empty text; trailing empty cells
    // may be left out). False at the end. Throws WorkbookError.
    virtual bool nextRow(int &rowNumber, QStringList &cells) = 0;
    // The same row as it was read, its texts not made yet; row's buffers
    // are used again.
    virtual bool nextCells(int &rowNumber, SheetRow &row);
    // How far the reading is, in some unit, and the whole of it.
    virtual qint64 progressDone() const = 0;
    virtual qint64 progressTotal() const = 0;

    // While the user of the rows waits for the next one, idle is called
    // every few tens of milliseconds (the job's progress and stop); when it
    // returns true the reading stops, nextRow returns false and stopped()
    // tells why.
    void whileWaiting(std::function<bool()> idle) { m_idle = std::move(idle); }
    bool stopped() const { return m_stopped; }

protected:
    std::function<bool()> m_idle;
    bool m_stopped = false;
};

// Opens a workbook, .xlsx or .xls by its content, and reads it in a thread
// of its own, an .xls in the helper process (FreeXL reads past its buffers
// on some damaged files; a helper that gives no answer is a WorkbookError
// too): the unpacking and parsing never hold up the caller's thread.
// Only cells of the first `columns` columns are kept. keptChars tells, from
// column A, how many characters (UTF-16 units) of a column's texts the
// caller uses: a longer text may come cut, but then still longer than that,
// so that the caller sees it was longer and cuts it where it cuts any text.
// A column given 0, or none, has its texts whole. A text then costs what is
// kept of it each time a cell names it, not its whole length. Throws
// WorkbookError at once when the file is no workbook; any other failure of
// the opening comes with the first row or the sheet's name.
std::unique_ptr<SheetReader> openSheet(const QString &path, int columns = SheetColumns, const QList<int> &keptChars = {});

// The helper's side: the first sheet of an .xls read here, in this
// process, and written as frames. The exit code of the helper.
int serveXls(const QString &path, int columns, childreader::FrameWriter &out);

// True when an .xls file is encrypted: its workbook stream begins with a
// BOF record directly followed by a FILEPASS record.
bool hasFilePass(const QByteArray &file);

// "A".."Z", "AA"... for a column number from 0, and back (-1 when not a
// column reference).
QString columnName(int column);
int columnOfReference(const QString &cellReference);

// A number in its shortest exact form, as the export writes the numbers of
// a base: 12, 12.5, 0.1, 1E+20, 0.30000000000000004.
QString numberText(double value);

// A number as a sheet shows it in a cell of the General format, the one
// rule of both readers: no more than the 15 significant digits Calc and
// Excel show (0.1+0.2 is 0.3, 1/3 is 0.333333333333333), written as
// numberText writes it.
QString generalNumberText(double value);

} // namespace workbook
