/*
 * Reads one zip entry as XML, passing each element's start, end and text to an XmlHandler with the
 * prefixes removed from element names. A thread of EntryUnpacker runs zip_fread on the entry and
 * keeps up to 16 blocks of 64 KiB queued. parse() takes those blocks one at a time into expat's
 * own buffer. After each block it checks the stop flag, the unpacked size against largest, the
 * unpack ratio and how much expat still holds back. A handler may pause expat; parse() then
 * returns true, and the next call resumes that same block before it reads another.
 */
#include "exchange/zipxml.h"
#include "platform/reasons.h"
#include "exchange/workbookinternal.h"
#include "platform/language.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace workbook {

// Unpacks an entry of the zip in a thread of its own, a few blocks ahead of
// the parsing: the unpacking (a tenth of the reading of a sheet) then goes
// on beside the parsing, which the reading thread alone cannot hurry.
class EntryUnpacker
{
public:
    // Block is 65,536 bytes. It is both the size handed to zip_fread and the room asked of
    // XML_GetBuffer, so a block always fits where read() copies it.
    static constexpr int Block = 1 << 16;

    explicit EntryUnpacker(zip_file_t *file) : m_file(file)
    {
        // m_thread is declared last, so every other member is already built when run() starts.
        m_thread = std::thread([this] { run(); });
    }
    ~EntryUnpacker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The flag is set under the lock so that run() sees it in its wait. join() waits for
            // run() to return, which may follow an unpack already under way.
            m_cancelled = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    EntryUnpacker(const EntryUnpacker &) = delete;
    EntryUnpacker &operator=(const EntryUnpacker &) = delete;

    // Copies the next block of the entry to buffer (Block bytes of room):
    // its size, 0 at the end, -1 when the entry cannot be unpacked
    // (failure() then says why), in the order zip_fread would give them.
    zip_int64_t read(void *buffer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // run() queues nothing after a block of size 0 or -1, so parse() stops calling read() once
        // it gets one.
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        Unpacked block = std::move(m_ready.front());
        m_ready.pop_front();
        if (block.size < 0)
            m_failure = block.failure;
        // The copy runs outside the lock so the unpacker can keep filling blocks meanwhile.
        lock.unlock();
        if (block.size > 0)
            std::memcpy(buffer, block.bytes.data(), std::size_t(block.size));
        lock.lock();
        // The emptied vector goes back for run() to reuse, so blocks stop being allocated after
        // the first few.
        m_free.push_back(std::move(block.bytes));
        lock.unlock();
        // Wakes run() if it was waiting for room in the queue.
        m_changed.notify_all();
        return block.size;
    }
    QString failure() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }

private:
    // At most 16 blocks (1 MiB) wait unpacked ahead of the parser.
    static constexpr std::size_t Ahead = 16;

    struct Unpacked {
        std::vector<char> bytes;
        zip_int64_t size = 0;
        QString failure;
    };

    void run()
    {
        for (;;) {
            Unpacked block;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Cancellation is tested first, so the destructor ends the thread even when the
                // queue is full.
                m_changed.wait(lock, [this] { return m_cancelled || m_ready.size() < Ahead; });
                if (m_cancelled)
                    return;
                if (!m_free.empty()) {
                    block.bytes = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            // A recycled vector already holds Block bytes, so this resize costs nothing; a fresh
            // one allocates here.
            block.bytes.resize(Block);
            block.size = zip_fread(m_file, block.bytes.data(), Block);
            if (block.size < 0)
                block.failure = reasons::fromZip(zip_file_get_error(m_file));
            // The end or a failure is queued like any block and then ends the thread, so read()
            // sees it exactly once.
            const bool last = block.size <= 0;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_ready.push_back(std::move(block));
            }
            m_changed.notify_all();
            if (last)
                return;
        }
    }

    zip_file_t *m_file;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // a block ready, room for one, or the end
    std::deque<Unpacked> m_ready;
    std::vector<std::vector<char>> m_free;
    QString m_failure;
    bool m_cancelled = false;
    std::thread m_thread;
};

ZipXml::ZipXml(zip_t *zip, zip_int64_t index, const QString &path, XmlHandler &handler, const ReadLimits &limits,
               qint64 largest, const std::atomic<bool> *stop)
    : m_path(path), m_handler(handler), m_limits(limits), m_largest(qMin(largest, limits.entryBytes)), m_stop(stop)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0) {
        if (st.valid & ZIP_STAT_SIZE)
            m_total = qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            m_packed = qint64(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(1) << 62));
        if (st.valid & ZIP_STAT_NAME)
            m_entry = QString::fromUtf8(st.name);
    }
    // This tests the size the entry claims. checkSize() later tests the bytes actually unpacked.
    if (m_total > m_largest)
        tooLarge();
    m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (!m_file)
        damaged(path, reasons::fromZip(zip_get_error(zip)));
    m_parser = XML_ParserCreate(nullptr);
    if (!m_parser)
        damaged(path, QStringLiteral("XML"));
    // Built after m_file; the destructor resets it first, so the thread has stopped before
    // zip_fclose.
    m_unpacker = std::make_unique<EntryUnpacker>(m_file);
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &ZipXml::onStart, &ZipXml::onEnd);
    XML_SetCharacterDataHandler(m_parser, &ZipXml::onText);
}

ZipXml::~ZipXml()
{
    m_unpacker.reset();
    if (m_parser)
        XML_ParserFree(m_parser);
    if (m_file)
        zip_fclose(m_file);
}

bool ZipXml::parse()
{
    XML_ParsingStatus status;
    XML_GetParsingStatus(m_parser, &status);
    // If the handler pauses again while the rest of the held block is parsed, parse() returns true
    // without reading further.
    if (status.parsing == XML_SUSPENDED && !check(XML_ResumeParser(m_parser)))
        return true;
    while (!m_final) {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            throw ReadingStopped();
        void *buffer = XML_GetBuffer(m_parser, EntryUnpacker::Block);
        if (!buffer)
            failed();
        const zip_int64_t n = m_unpacker->read(buffer);
        if (n < 0)
            damaged(m_path, m_unpacker->failure());
        // Passing the final flag makes expat report elements left open at the end as an error.
        m_final = n == 0;
        m_done += n;
        checkSize();
        if (!check(XML_ParseBuffer(m_parser, int(n), m_final)))
            return true;
    }
    return false;
}

void ZipXml::checkSize() const
{
    if (m_done > m_largest)
        tooLarge();
    // Integer division, and qMax avoids a zero divisor when the packed size is unknown. Example:
    // with 1,000 packed bytes and a ratio of 100, 150,000 bytes unpacked gives 150 > 100, so the
    // entry is refused.
    if (m_done > m_limits.ratioFrom && m_done / qMax<qint64>(m_packed, 1) > m_limits.entryRatio)
        refused(m_path, language::tr2(QStringLiteral("sa partie %1 se décompresse à plus de %2 fois sa taille ; ce n'est pas une feuille ordinaire."),
                                   QStringLiteral("its part %1 unpacks to more than %2 times its size; this is no ordinary sheet."))
                            .arg(m_entry)
                            .arg(m_limits.entryRatio));
}

void ZipXml::tooLarge() const
{
    refused(m_path, language::tr2(QStringLiteral("sa partie %1 dépasse %2 Mo une fois décompressée."),
                               QStringLiteral("its part %1 is larger than %2 MB once unpacked."))
                        .arg(m_entry, mebibytes(m_largest)));
}

bool ZipXml::check(XML_Status status)
{
    if (status == XML_STATUS_ERROR)
        failed();
    if (status == XML_STATUS_SUSPENDED)
        return false;
    // What expat holds back is the tag it has not seen the end of (text
    // goes to the handler as it comes): it reads that again with every
    // block, so one tag of a gigabyte would take it minutes.
    const XML_Index at = XML_GetCurrentByteIndex(m_parser);
    // m_done minus the current index is taken as what expat still holds. Example: 5,000,000 done
    // at index 1,000,000 with tagBytes 1,000,000 leaves 4,000,000 held, which is refused.
    if (at >= 0 && m_done - qint64(at) > m_limits.tagBytes)
        textTooLong(m_path, m_limits.tagBytes);
    return true;
}

void ZipXml::failed()
{
    damaged(m_path, QStringLiteral("%1, %2 %3")
                        .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                        .arg(language::tr2(QStringLiteral("ligne"), QStringLiteral("line")))
                        .arg(qulonglong(XML_GetCurrentLineNumber(m_parser))));
}

void XMLCALL ZipXml::onStart(void *self, const XML_Char *name, const XML_Char **attributes)
{
    // self is the ZipXml given to XML_SetUserData in the constructor.
    static_cast<ZipXml *>(self)->m_handler.start(localName(name), attributes);
}

void XMLCALL ZipXml::onEnd(void *self, const XML_Char *name)
{
    static_cast<ZipXml *>(self)->m_handler.end(localName(name));
}

void XMLCALL ZipXml::onText(void *self, const XML_Char *text, int length)
{
    static_cast<ZipXml *>(self)->m_handler.text(std::string_view(text, std::size_t(length)));
}

} // namespace workbook
