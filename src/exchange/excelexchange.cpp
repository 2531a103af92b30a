#include "exchange/excelexchange.h"
#include "exchange/slotrows.h"
#include "bases/basereplace.h"
#include "bases/captions.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/textcut.h"
#include "search/resultquery.h"
#include "platform/overwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace exchange {

namespace {

// Writes the rows handed to it in a thread of its own, so that the reading
// of the rows and the writing of the workbook (its cells, then the
// compression of the whole) go on side by side. A few hundred rows at most
// wait between the two.
class BackgroundWriter
{
public:
    BackgroundWriter(const QString &path, const QString &name, const QString &shownPath)
        : m_writer(path, name, shownPath)
    {
        m_thread = std::thread([this] { run(); });
    }
    // Stops the writing when unfinished; the writer then drops its file.
    ~BackgroundWriter()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_cancelled = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    // Hands a row over; throws the writer's error when it has failed. The
    // rows go a batch at a time, so that the threads seldom wake each other.
    void add(int row, QStringList &&cells)
    {
        m_batch.emplace_back(row, std::move(cells));
        if (m_batch.size() == Batch)
            handOver();
    }

    // Waits for the last rows and the closing of the file, calling idle
    // every 50 ms meanwhile. Throws the writer's error. Returns the number
    // of cut cells.
    int finish(const std::function<void()> &idle)
    {
        handOver();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ending = true;
        m_wake.notify_all();
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_closed || m_error; })) {
            lock.unlock();
            idle();
            lock.lock();
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return m_writer.cutCells();
    }

private:
    static constexpr std::size_t Capacity = 256;
    static constexpr std::size_t Batch = 32;

    void handOver()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_waiting.size() < Capacity || m_error; });
        if (m_error)
            std::rethrow_exception(m_error);
        const bool wasEmpty = m_waiting.empty();
        for (auto &row : m_batch)
            m_waiting.push_back(std::move(row));
        m_batch.clear();
        lock.unlock();
        if (wasEmpty)
            m_wake.notify_one();
    }

    void run()
    {
        try {
            for (;;) {
                std::deque<std::pair<int, QStringList>> rows;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_cancelled || m_ending || !m_waiting.empty(); });
                    if (m_cancelled)
                        return;
                    if (m_waiting.empty())
                        break;
                    rows.swap(m_waiting);
                }
                m_room.notify_all();
                for (const auto &row : rows)
                    m_writer.writeRow(row.first, row.second);
            }
            m_writer.close();
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        } catch (...) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::current_exception();
        }
        m_room.notify_all();
        m_wake.notify_all();
    }

    workbook::SheetWriter m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // rows, the end or a cancel for the writer; its end for the reader
    std::condition_variable m_room;   // room in the queue for the reader
    std::deque<std::pair<int, QStringList>> m_waiting;
    std::deque<std::pair<int, QStringList>> m_batch;   // the reader's, not yet handed over
    bool m_ending = false;
    bool m_cancelled = false;
    bool m_closed = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace

namespace {

// The new files a stopped export may have left beside path: "<name>.new",
// or "<name>.new<n>" when that one was taken.
void removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QRegularExpression leftover(QStringLiteral("^%1\\.new\\d*$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    // The name may hold the wildcards of a name filter: the names are
    // matched one by one.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

// Takes the name of the new file before any record is written, so that a
// name the folder refuses (too long once ".new" is added, say) fails at
// once, with the system's reason.
void reserve(const QString &written, const QString &path)
{
    const int fd = ::open(QFile::encodeName(written).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw workbook::notWritten(path, workbook::systemReason(errno));
    ::close(fd);
}

} // namespace

SheetExport writeSheetFile(const QString &path, const QString &sheetName, const QStringList &captions,
                           qint64 total, const RowSource &rows, const Step &step)
{
    SheetExport result;
    // A file left by an export that was killed goes with the next export
    // to the same name.
    removeLeftovers(path);
    const QString written = overwrite::newFileBeside(path);
    reserve(written, path);
    // Whatever ends the export before the file is in place (an abort, a
    // failure, a writer that cannot start) takes the new file with it.
    struct DropUnlessPlaced {
        const QString &file;
        bool placed = false;
        ~DropUnlessPlaced()
        {
            if (!placed)
                QFile::remove(file);
        }
    } drop{written};
    {
        BackgroundWriter writer(written, workbook::sheetName(sheetName), path);
        writer.add(0, QStringList(captions));
        QStringList cells;
        while (rows(cells)) {
            if (result.records + 1 >= 1048576)
                throw VitroError(language::tr2(QStringLiteral("Trop d'enregistrements pour une feuille de calcul (%1 au plus)."),
                                            QStringLiteral("Too many records for one worksheet (%1 at most)."))
                                     .arg(1048575));
            writer.add(int(result.records + 1), std::move(cells));
            cells = QStringList();
            // After record i (from 0) the bar shows i * 100 / total: it
            // never reaches 100 before the file is complete.
            if (step && step(result.records++, total)) {
                result.aborted = true;
                return result;
            }
        }
        // The compression of the file takes a while: the window stays alive
        // and an abort asked meanwhile drops the finished file.
        bool abort = false;
        result.cutCells = writer.finish([&] { abort = abort || (step && step(qMax<qint64>(result.records - 1, 0), total)); });
        if (abort) {
            result.aborted = true;
            return result;
        }
    }
    overwrite::replaceFile(written, path);
    drop.placed = true;
    return result;
}

namespace {

// A stored value as the cell's text: a whole number with its digits, any
// other number in its shortest form.
QString cellText(sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(row, column);
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return workbook::numberText(d);
    }
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
    }
    }
}

} // namespace

RowSource baseRows(QSqlDatabase db, const QString &table)
{
    const auto rows = std::make_shared<SlotRows>(db, table);
    return [rows](QStringList &cells) {
        if (!rows->next())
            return false;
        cells.clear();
        for (int i = 0; i < fields::SlotCount; ++i)
            cells << cellText(rows->row(), i);
        return true;
    };
}

RowSource resultRows(const ResultSet &results)
{
    auto next = QSharedPointer<int>::create(0);
    return [&results, next](QStringList &cells) {
        if (*next >= results.size())
            return false;
        const ResultRow row = results.row((*next)++);
        cells.clear();
        for (int i = 0; i < fields::SlotCount; ++i)
            cells << row.values.value(i);
        return true;
    };
}

namespace {

bool holdsAValue(const workbook::SheetRow &cells)
{
    for (qsizetype c = 0; c < qMin<qsizetype>(cells.size(), fields::SlotCount); ++c)
        if (!cells.isEmpty(c))
            return true;
    return false;
}

} // namespace

double quantityOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

std::unique_ptr<workbook::SheetReader> openSheetToImport(const QString &path)
{
    // A text field's width, the caption's for the Quantity (its caption is
    // all of its text that is kept, besides the number it may be).
    QList<int> kept;
    for (const fields::Slot &s : fields::SlotOrder) {
        const fields::TableField &f = fields::TableOrder[s.tableIndex];
        kept << (f.kind == fields::Kind::Memo ? 0 : f.width > 0 ? f.width : bases::CaptionWidth);
    }
    return workbook::openSheet(path, fields::SlotCount, kept);
}

SheetImport readSheetIntoBase(workbook::SheetReader &sheet, bases::NewBaseFile &out, bases::BaseIdentity &identity,
                              const Step &step)
{
    SheetImport result;
    // While the workbook is unpacked the window stays alive and its abort
    // button answers.
    sheet.whileWaiting([&sheet, &step] { return step && step(sheet.progressDone(), sheet.progressTotal()); });
    int row = 0;
    workbook::SheetRow cells;
    const bool first = sheet.nextCells(row, cells);
    if (sheet.stopped()) {
        result.aborted = true;
        return result;
    }
    QStringList header = cells.texts();
    // A caption goes to the settings, where a NUL would end it.
    for (QString &caption : header)
        caption.remove(QChar(0));
    if (!first || row != 1 || header.mid(0, fields::SlotCount).join(QString()).isEmpty())
        throw workbook::WorkbookError(language::tr2(
            QStringLiteral("La première ligne de la première feuille est vide : elle doit porter les libellés des champs."),
            QStringLiteral("The first row of the first sheet is empty: it must hold the field captions.")));
    identity.captions = bases::importedCaptions(header);
    identity.name = sheet.sheetName();
    // Every row up to the last one that holds a value is read, as the
    // export wrote them: a row whose column A is empty is a record with an
    // empty Reference; a row with no value at all, missing or empty, is
    // no record and is counted.
    int last = 1;
    // A cell whose UTF-8 is its text's (once its escapes are decoded) and
    // fits its field is stored as it was read: most of them. Any other is
    // made a text, cut to its field's width in characters and encoded
    // again, as a typed text is.
    bases::StoredRecord record;
    std::array<std::string, fields::TableFieldCount> decoded;
    std::array<QByteArray, fields::TableFieldCount> encoded;
    while (sheet.nextCells(row, cells)) {
        if (!holdsAValue(cells))
            continue;
        if (row > last + 1)
            result.emptyRows += row - last - 1;
        last = qMax(last, row);
        for (const fields::Slot &s : fields::SlotOrder) {
            const int i = s.tableIndex;
            const fields::TableField &f = fields::TableOrder[i];
            const qsizetype column = s.number - 1;
            if (f.kind == fields::Kind::Float) {
                record.numbers[i] = quantityOf(cells.text(column));
                continue;
            }
            qsizetype units = 0;
            if (cells.utf8(column, record.texts[i], units, decoded[i]) && (f.width == 0 || units <= f.width))
                continue;
            QString text = cells.text(column);
            if (f.width > 0 && text.size() > f.width) {
                ++result.cutValues;
                textcut::truncateWhole(text, f.width);
            }
            encoded[i] = text.toUtf8();
            record.texts[i] = encoded[i];
        }
        out.add(record);
        ++result.records;
        if (step && step(sheet.progressDone(), sheet.progressTotal())) {
            result.aborted = true;
            return result;
        }
    }
    result.aborted = sheet.stopped();
    return result;
}

} // namespace exchange
