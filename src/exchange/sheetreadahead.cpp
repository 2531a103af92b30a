#include "exchange/workbook.h"
#include "exchange/workbookinternal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace workbook {

namespace {

// Opens and reads another reader in a thread of its own, so that the
// unpacking of the workbook (its shared strings above all) and the parsing
// of its rows never hold up the thread that uses the rows, and go on side
// by side with their use (filling a base). A thousand rows at most wait
// between the two (on a busy machine either thread may wait its turn for
// a while: fewer rows made the other wait too), and no more than a few
// megabytes of them: rows of long texts are fewer. An error of the reading
// reaches the user of the rows after the rows before it.
class ReadAhead : public CellsReader
{
public:
    explicit ReadAhead(SheetOpener open)
    {
        m_thread = std::thread([this, open = std::move(open)] { run(open); });
    }
    ~ReadAhead() override
    {
        m_stop = true;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_cancelled = true;
        }
        m_room.notify_all();
        m_thread.join();
    }

    QString sheetName() const override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!waitFor(lock, [this] { return m_opened || m_ended; }))
            return QString();
        if (!m_opened && m_error)
            std::rethrow_exception(m_error);
        return m_name;
    }
    qint64 progressDone() const override { return m_done; }
    qint64 progressTotal() const override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_total;
    }

    bool nextCells(int &rowNumber, SheetRow &cells) override
    {
        if (m_stopped || (m_taken.empty() && !takeRows()))
            return false;
        Row &row = m_taken.front();
        rowNumber = row.number;
        m_done = row.done;
        cells.swap(row.cells);
        // The caller's row before goes back to the reading, whose buffers
        // then need no new memory: a row's allocations stay in the thread
        // that makes them, instead of a free here for each of them.
        m_used.push_back(std::move(row.cells));
        m_taken.pop_front();
        return true;
    }

private:
    static constexpr std::size_t Capacity = 1024;
    static constexpr std::size_t Batch = 32;
    // The memory of the rows waiting and of a batch; the user of the rows
    // holds as much again, those it took at once.
    static constexpr qsizetype CapacityBytes = qsizetype(16) << 20;
    static constexpr qsizetype BatchBytes = qsizetype(1) << 20;
    // The memory of the rows kept to be filled again; those past it are
    // given back.
    static constexpr qsizetype SpareBytes = qsizetype(4) << 20;

    struct Row {
        int number = 0;
        SheetRow cells;
        qint64 done = 0;
    };

    // Takes every row ready at once and gives back those used meanwhile:
    // the two threads meet once for many rows, not at each. False at the
    // end (the reading's error is thrown then) or when stopped.
    bool takeRows()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (SheetRow &used : m_used)
            m_spare.push_back(std::move(used));
        m_used.clear();
        if (!waitFor(lock, [this] { return !m_rows.empty() || m_ended; }))
            return false;
        if (m_rows.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return false;
        }
        const bool wasFull = full();
        m_taken.swap(m_rows);
        m_rowsBytes = 0;
        lock.unlock();
        if (wasFull)
            m_room.notify_one();
        return true;
    }

    // Waits until ready; meanwhile the idle handler runs every 50 ms, and
    // when it asks to stop, the reading stops: false.
    template<typename Ready>
    bool waitFor(std::unique_lock<std::mutex> &lock, Ready ready) const
    {
        if (m_stopped)
            return false;
        while (!m_ready.wait_for(lock, std::chrono::milliseconds(50), ready)) {
            if (!m_idle)
                continue;
            lock.unlock();
            const bool stop = m_idle();
            lock.lock();
            if (stop) {
                const_cast<ReadAhead *>(this)->m_stopped = true;
                m_stop = true;
                return false;
            }
        }
        return true;
    }

    bool full() const { return m_rows.size() >= Capacity || m_rowsBytes >= CapacityBytes; }

    void run(const SheetOpener &open)
    {
        // The rows are handed over a batch at a time, so that the two
        // threads seldom have to wake each other.
        std::deque<Row> batch;
        qsizetype batchBytes = 0;
        std::vector<SheetRow> spare;
        qsizetype spareBytes = 0;
        std::exception_ptr error;
        try {
            m_source = open(&m_stop);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_name = m_source->sheetName();
                m_total = m_source->progressTotal();
                m_opened = true;
            }
            m_ready.notify_all();
            Row row;
            while (m_source->nextCells(row.number, row.cells)) {
                // However many rows one block of the sheet holds, a stop
                // is heard at the next of them.
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                row.done = m_source->progressDone();
                batchBytes += row.cells.heldBytes();
                batch.push_back(std::move(row));
                row = Row();
                if (!spare.empty()) {
                    spareBytes -= spare.back().heldBytes();
                    row.cells.swap(spare.back());
                    spare.pop_back();
                }
                if ((batch.size() == Batch || batchBytes >= BatchBytes) && !handOver(batch, batchBytes, spare, spareBytes))
                    return;
            }
        } catch (const ReadingStopped &) {
            return;
        } catch (...) {
            error = std::current_exception();
        }
        if (!handOver(batch, batchBytes, spare, spareBytes))
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = error;
            m_ended = true;
        }
        m_ready.notify_all();
    }

    // Hands the rows over and takes back those used, as many as the spare
    // rows' bound leaves room for. False when the reading was cancelled.
    bool handOver(std::deque<Row> &batch, qsizetype &batchBytes, std::vector<SheetRow> &spare, qsizetype &spareBytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_cancelled || !full(); });
        if (m_cancelled)
            return false;
        const bool wasEmpty = m_rows.empty();
        for (Row &row : batch)
            m_rows.push_back(std::move(row));
        batch.clear();
        m_rowsBytes += batchBytes;
        batchBytes = 0;
        std::vector<SheetRow> used;
        used.swap(m_spare);
        lock.unlock();
        for (SheetRow &row : used) {
            const qsizetype held = row.heldBytes();
            if (spareBytes + held > SpareBytes)
                continue;
            spareBytes += held;
            spare.push_back(std::move(row));
        }
        if (wasEmpty)
            m_ready.notify_all();
        return true;
    }

    std::unique_ptr<SheetReader> m_source;  // the reading thread's
    mutable std::atomic<bool> m_stop{false}; // tells the source to give up
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ready; // the opening, rows or the end for the user of the rows
    std::condition_variable m_room;          // room or a cancel for the reading
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    std::deque<Row> m_rows;
    qsizetype m_rowsBytes = 0;     // the memory of m_rows
    std::vector<SheetRow> m_spare; // rows used, for the reading to fill again
    // The user's side, without the lock:
    std::deque<Row> m_taken;       // rows taken, not yet handed out
    std::vector<SheetRow> m_used;  // rows handed out before, to give back
    bool m_opened = false;
    bool m_ended = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<SheetReader> readAhead(SheetOpener open)
{
    return std::make_unique<ReadAhead>(std::move(open));
}

} // namespace workbook
