#include "exchange/workbook.h"
#include "exchange/readerfailure.h"
#include "exchange/sheetdate.h"
#include "platform/childreader.h"
#include "platform/utf8.h"
#include "platform/ziparchive.h"
#include "shell/appstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <expat.h>
#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace workbook {

namespace {

std::mutex limitsMutex;
ReadLimits currentLimits;

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QString mebibytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

// A workbook that would cost more than any ordinary one: refused whole.
[[noreturn]] void refused(const QString &path, const QString &why)
{
    throw WorkbookError(shell::tr2(QStringLiteral("Le classeur \"%1\" n'a pas été lu : %2"),
                                   QStringLiteral("The workbook \"%1\" was not read: %2"))
                            .arg(native(path), why));
}

[[noreturn]] void textTooLong(const QString &path, qint64 limit)
{
    refused(path, shell::tr2(QStringLiteral("un de ses textes dépasse %1 Mo."), QStringLiteral("one of its texts is longer than %1 MB."))
                      .arg(mebibytes(limit)));
}

// Thrown inside the reading thread when its user no longer wants the rows.
struct ReadingStopped {
};

[[noreturn]] void notAWorkbook(const QString &path)
{
    throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" n'est pas un classeur Excel lisible."),
                                   QStringLiteral("The file \"%1\" is not a readable Excel workbook."))
                            .arg(native(path)));
}

[[noreturn]] void damaged(const QString &path, const QString &detail)
{
    throw WorkbookError(shell::tr2(QStringLiteral("Le classeur \"%1\" est endommagé ou incomplet (%2)."),
                                   QStringLiteral("The workbook \"%1\" is damaged or incomplete (%2)."))
                            .arg(native(path), detail));
}

// "_xHHHH_" stands for the character HHHH in a workbook's texts ("_x005F_"
// for the underscore itself).
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        // A NUL too: the export writes a stored one so, and it reads back
        // into the same record.
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// A text as a cell holds it. Every underscore that would begin an escape
// is itself escaped ("_x005F_"), those of escapes that follow each other
// too, so that "_x005F_x0041_" reads back as it was. A NUL, which the
// writer would take for the text's end, is escaped as "_x0000_".
QString protectEscapes(const QString &text)
{
    const bool hasEscape = text.contains(QLatin1String("_x"));
    const bool hasNul = text.contains(QChar(0));
    if (!hasEscape && !hasNul)
        return text;
    QString out = text;
    if (hasEscape) {
        static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
        out.replace(escape, QStringLiteral("_x005F_"));
    }
    if (hasNul)
        out.replace(QChar(0), QLatin1String("_x0000_"));
    return out;
}

// The length in UTF-16 units of text that is strict UTF-8, as the text
// decoded from it has it; false for anything else (and for a leading byte
// order mark, which a decoder may drop), so that only texts that convert
// back to the very same bytes go unconverted.
bool strictUtf8Units(std::string_view text, qsizetype &units)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const uchar *const end = p + text.size();
    qsizetype n = 0;
    while (p < end) {
        // Most texts are mostly ASCII: eight bytes at a time.
        quint64 word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            n += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            ++n;
            continue;
        }
        char32_t cp;
        const int length = utf8::decode(p, end, cp);
        if (length == 0)
            return false;
        p += length;
        n += cp > 0xFFFF ? 2 : 1;
    }
    units = n;
    return true;
}

// The escapes of a text decoded in its UTF-8 as decodeEscapes decodes them
// in the text: the same matches, left to right. units, the
// text's length before, becomes the decoded one's. False when an escape
// stands for half of a surrogate pair: only a text can hold that as it is.
bool decodeEscapesUtf8(std::string_view text, std::string &out, qsizetype &units)
{
    auto hexDigit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            char32_t c = 0;
            bool escape = true;
            for (std::size_t d = i + 2; d < i + 6 && escape; ++d) {
                const int digit = hexDigit(text[d]);
                escape = digit >= 0;
                c = c * 16 + char32_t(digit);
            }
            if (escape) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    return false;
                i += 7;
                units -= 6;
                if (c < 0x80) {
                    out += char(c);
                } else if (c < 0x800) {
                    out += char(0xC0 | (c >> 6));
                    out += char(0x80 | (c & 0x3F));
                } else {
                    out += char(0xE0 | (c >> 12));
                    out += char(0x80 | ((c >> 6) & 0x3F));
                    out += char(0x80 | (c & 0x3F));
                }
                continue;
            }
        }
        out += text[i++];
    }
    return true;
}

} // namespace

void SheetRow::clear()
{
    m_bytes.clear();
    m_cells.clear();
    m_ready.clear();
}

void SheetRow::swap(SheetRow &other) noexcept
{
    m_bytes.swap(other.m_bytes);
    m_cells.swap(other.m_cells);
    m_ready.swap(other.m_ready);
}

SheetRow::Cell &SheetRow::cellAt(qsizetype column)
{
    if (qsizetype(m_cells.size()) <= column)
        m_cells.resize(std::size_t(column) + 1);
    return m_cells[std::size_t(column)];
}

void SheetRow::setStored(qsizetype column, qsizetype from)
{
    Cell &cell = cellAt(column);
    cell.from = from;
    cell.size = qsizetype(m_bytes.size()) - from;
    cell.ready = -1;
}

void SheetRow::setText(qsizetype column, const QString &text)
{
    Cell &cell = cellAt(column);
    cell.size = 0;
    cell.ready = int(m_ready.size());
    m_ready << text;
}

QString SheetRow::text(qsizetype column) const
{
    if (column < 0 || column >= size())
        return QString();
    const Cell &cell = m_cells[std::size_t(column)];
    if (cell.ready >= 0)
        return m_ready.at(cell.ready);
    return decodeEscapes(QString::fromUtf8(m_bytes.data() + cell.from, cell.size));
}

bool SheetRow::isEmpty(qsizetype column) const
{
    QByteArrayView bytes;
    qsizetype units = 0;
    std::string decoded;
    return utf8(column, bytes, units, decoded) ? units == 0 : text(column).isEmpty();
}

QStringList SheetRow::texts() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype c = 0; c < size(); ++c)
        list << text(c);
    return list;
}

bool SheetRow::utf8(qsizetype column, QByteArrayView &bytes, qsizetype &units, std::string &decoded) const
{
    if (column < 0 || column >= size()) {
        bytes = QByteArrayView();
        units = 0;
        return true;
    }
    const Cell &cell = m_cells[std::size_t(column)];
    if (cell.ready >= 0)
        return false;
    std::string_view stored(m_bytes.data() + cell.from, std::size_t(cell.size));
    if (!strictUtf8Units(stored, units))
        return false;
    if (stored.find("_x") != std::string_view::npos) {
        if (!decodeEscapesUtf8(stored, decoded, units))
            return false;
        stored = decoded;
    }
    bytes = QByteArrayView(stored.data(), qsizetype(stored.size()));
    return true;
}

bool SheetReader::nextCells(int &rowNumber, SheetRow &row)
{
    QStringList cells;
    if (!nextRow(rowNumber, cells))
        return false;
    row.clear();
    for (qsizetype c = 0; c < cells.size(); ++c)
        row.setText(c, cells.at(c));
    return true;
}

ReadLimits readLimits()
{
    const std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

void setReadLimits(const ReadLimits &limits)
{
    const std::lock_guard<std::mutex> lock(limitsMutex);
    currentLimits = limits;
}

QString sheetName(const QString &wanted)
{
    QString name = wanted;
    for (QChar &c : name)
        if (QStringLiteral("[]*:?/\\").contains(c))
            c = QLatin1Char('_');
    // Control characters have no place in a sheet's name either.
    for (QChar &c : name)
        if (c.unicode() < 0x20)
            c = QLatin1Char('_');
    name = name.left(31);
    if (name.size() == 31 && name.at(30).isHighSurrogate())
        name.chop(1);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString columnName(int column)
{
    QString name;
    for (int c = column; c >= 0; c = c / 26 - 1)
        name.prepend(QChar(u'A' + c % 26));
    return name;
}

int columnOfReference(const QString &ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters == 0 || letters > 3 ? -1 : column - 1;
}

QString numberText(double value)
{
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (s.contains(QLatin1Char('e'))) {
        // The exponent form as a workbook shows it: 1E+20, 1.5E-07.
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
    }
    return s;
}

// ---- Writing

struct SheetWriter::Impl {
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *text = nullptr;
    QString path;
    QString shownPath;
    // The rows given at least one cell: each is a <row> element of the
    // sheet.
    qint64 rowsWithCells = 0;
};

SheetWriter::SheetWriter(const QString &path, const QString &name, const QString &shownPath)
    : d(std::make_unique<Impl>())
{
    d->path = path;
    d->shownPath = shownPath.isEmpty() ? path : shownPath;
    lxw_workbook_options options{};
    // One row in memory at a time; the rows go to a temporary file.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    d->book = workbook_new_opt(file.constData(), &options);
    if (!d->book)
        throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être créé."),
                                       QStringLiteral("The file \"%1\" cannot be created."))
                                .arg(native(d->shownPath)));
    d->sheet = workbook_add_worksheet(d->book, sheetName(name).toUtf8().constData());
    if (!d->sheet)
        d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->text = workbook_add_format(d->book);
    format_set_num_format(d->text, "@");
    // Every cell is text, so "007" and dates stay as typed.
    worksheet_set_column(d->sheet, 0, 23, LXW_DEF_COL_WIDTH, d->text);
}

SheetWriter::~SheetWriter()
{
    // Not closed: nothing is written, and the file is not left behind.
    if (d->book) {
        lxw_workbook_free(d->book);
        QFile::remove(d->path);
    }
}

void SheetWriter::writeRow(int row, const QStringList &cells)
{
    bool anyCell = false;
    for (int c = 0; c < cells.size(); ++c) {
        QString value = cells.at(c);
        if (value.isEmpty())
            continue;
        anyCell = true;
        if (value.size() > CellLimit) {
            value.truncate(CellLimit);
            if (value.at(value.size() - 1).isHighSurrogate())
                value.chop(1);
            ++m_cut;
        }
        const QByteArray utf8 = protectEscapes(value).toUtf8();
        const lxw_error e = worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(c), utf8.constData(), d->text);
        if (e != LXW_NO_ERROR)
            throw WorkbookError(QString::fromUtf8(lxw_strerror(e)));
    }
    if (anyCell)
        ++d->rowsWithCells;
}

namespace {

// Whether the sheet of a workbook just written holds every row given and
// ends whole. The library keeps the rows in temporary files of the system's
// temporary folder and does not check those writes: with that folder full,
// it would finish a workbook whose sheet lost rows or its end, and say
// nothing.
bool sheetCameOutWhole(const QString &path, qint64 rows)
{
    static const QByteArray rowTag = QByteArrayLiteral("<row ");
    static const QByteArray end = QByteArrayLiteral("</worksheet>");
    try {
        const ziparchive::Reader book(path);
        const int sheet = book.indexOf(QStringLiteral("xl/worksheets/sheet1.xml"));
        if (sheet < 0)
            return false;
        qint64 found = 0;
        // The sheet's last bytes so far: the end of a tag cut between two
        // chunks is looked for there, and the sheet's end once it is read.
        constexpr qsizetype Kept = 64;
        QByteArray tail;
        book.scan(sheet, [&](const char *data, qint64 size) {
            const QByteArrayView chunk(data, size);
            // A tag cut between the chunks starts in the last bytes before
            // and ends in the first of this one: the seam holds it, and no
            // whole tag of either side.
            const qsizetype side = rowTag.size() - 1;
            const QByteArray seam = tail.right(side) + chunk.first(qMin<qsizetype>(side, size)).toByteArray();
            found += seam.count(rowTag);
            for (qsizetype at = chunk.indexOf(rowTag); at >= 0; at = chunk.indexOf(rowTag, at + rowTag.size()))
                ++found;
            if (size >= Kept)
                tail = chunk.last(Kept).toByteArray();
            else
                tail = (tail + chunk.toByteArray()).right(Kept);
        });
        return found == rows && tail.trimmed().endsWith(end);
    } catch (const ziparchive::ZipError &) {
        return false;
    }
}

} // namespace

void SheetWriter::close()
{
    lxw_workbook *book = d->book;
    d->book = nullptr;
    // The library's own error names only the step that failed; the system's
    // reason, left in errno, tells a full disk apart.
    errno = 0;
    const lxw_error e = workbook_close(book);
    const int reason = errno;
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->path);
        const bool noRoom = reason == ENOSPC || reason == EDQUOT;
        throw notWritten(d->shownPath, noRoom ? systemReason(reason) : QString::fromUtf8(lxw_strerror(e)));
    }
    if (!sheetCameOutWhole(d->path, d->rowsWithCells)) {
        QFile::remove(d->path);
        throw notWritten(d->shownPath,
                         shell::tr2(QStringLiteral("sa feuille est sortie incomplète ; le dossier temporaire du système (%1) "
                                                   "est peut-être plein."),
                                    QStringLiteral("its sheet came out incomplete; the system's temporary folder (%1) "
                                                   "may be full."))
                             .arg(native(QDir::tempPath())));
    }
}

WorkbookError notWritten(const QString &path, const QString &reason)
{
    return WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être écrit : %2"),
                                    QStringLiteral("The file \"%1\" could not be written: %2"))
                             .arg(native(path), reason));
}

QString systemReason(int errorCode)
{
    if (errorCode == ENOSPC || errorCode == EDQUOT)
        return shell::tr2(QStringLiteral("le disque est plein."), QStringLiteral("the disk is full."));
    return QString::fromLocal8Bit(std::strerror(errorCode));
}

// ---- Reading .xlsx

namespace {

// An element's or attribute's name without its prefix: "x:c" is "c".
std::string_view localName(const char *name)
{
    // Every element and attribute of a sheet comes through here: one pass
    // finds both the end and the prefix.
    const char *local = name;
    const char *end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return std::string_view(local, std::size_t(end - local));
}

// Whether an element's or attribute's name is the one given. The names of
// every cell are compared several times: this compares them in place.
template <std::size_t N>
inline bool named(std::string_view name, const char (&wanted)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), wanted, N - 1) == 0;
}

// The value of an attribute of the element just started, by its local
// name; null when it has none.
const char *attributeOf(const char **attributes, std::string_view name)
{
    for (; *attributes; attributes += 2)
        if (localName(attributes[0]) == name)
            return attributes[1];
    return nullptr;
}

QString attributeText(const char **attributes, std::string_view name)
{
    const char *value = attributeOf(attributes, name);
    return value ? QString::fromUtf8(value) : QString();
}

// What one part of the package is read for.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// Unpacks an entry of the zip in a thread of its own, a few blocks ahead of
// the parsing: the unpacking (a tenth of the reading of a sheet) then goes
// on beside the parsing, which the reading thread alone cannot hurry.
class EntryUnpacker
{
public:
    static constexpr int Block = 1 << 16;

    explicit EntryUnpacker(zip_file_t *file) : m_file(file)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~EntryUnpacker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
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
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        Unpacked block = std::move(m_ready.front());
        m_ready.pop_front();
        if (block.size < 0)
            m_failure = block.failure;
        lock.unlock();
        if (block.size > 0)
            std::memcpy(buffer, block.bytes.data(), std::size_t(block.size));
        lock.lock();
        m_free.push_back(std::move(block.bytes));
        lock.unlock();
        m_changed.notify_all();
        return block.size;
    }
    QString failure() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }

private:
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
                m_changed.wait(lock, [this] { return m_cancelled || m_ready.size() < Ahead; });
                if (m_cancelled)
                    return;
                if (!m_free.empty()) {
                    block.bytes = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            block.bytes.resize(Block);
            block.size = zip_fread(m_file, block.bytes.data(), Block);
            if (block.size < 0)
                block.failure = QString::fromUtf8(zip_file_strerror(m_file));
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

// An entry of the zip read as XML, a block at a time, by expat. Element and
// attribute names reach the handler without their prefix, so workbooks
// that write "x:c" read as those that write "c". The handler may pause the
// reading (after a row, say); parse() then returns and goes on from there
// when called again.
class ZipXml
{
public:
    // The unpacked size is counted as it comes, whatever the entry claims,
    // and the reading stops as soon as it goes past the limits, or when
    // *stop becomes true (ReadingStopped).
    ZipXml(zip_t *zip, zip_int64_t index, const QString &path, XmlHandler &handler, const ReadLimits &limits,
           const std::atomic<bool> *stop)
        : m_path(path), m_handler(handler), m_limits(limits), m_stop(stop)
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
        if (m_total > m_limits.entryBytes)
            tooLarge();
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file)
            damaged(path, QString::fromUtf8(zip_strerror(zip)));
        m_parser = XML_ParserCreate(nullptr);
        if (!m_parser)
            damaged(path, QStringLiteral("XML"));
        m_unpacker = std::make_unique<EntryUnpacker>(m_file);
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ZipXml::onStart, &ZipXml::onEnd);
        XML_SetCharacterDataHandler(m_parser, &ZipXml::onText);
    }
    ~ZipXml()
    {
        m_unpacker.reset();
        if (m_parser)
            XML_ParserFree(m_parser);
        if (m_file)
            zip_fclose(m_file);
    }
    ZipXml(const ZipXml &) = delete;
    ZipXml &operator=(const ZipXml &) = delete;

    // Reads on until the handler pauses (true) or the entry ends (false).
    // A damaged or cut entry throws WorkbookError.
    bool parse()
    {
        XML_ParsingStatus status;
        XML_GetParsingStatus(m_parser, &status);
        if (status.parsing == XML_SUSPENDED && !check(XML_ResumeParser(m_parser)))
            return true;
        while (!m_final) {
            if (m_stop && m_stop->load(std::memory_order_relaxed))
                throw ReadingStopped();
            void *buffer = XML_GetBuffer(m_parser, Block);
            if (!buffer)
                failed();
            const zip_int64_t n = m_unpacker->read(buffer);
            if (n < 0)
                damaged(m_path, m_unpacker->failure());
            m_final = n == 0;
            m_done += n;
            checkSize();
            if (!check(XML_ParseBuffer(m_parser, int(n), m_final)))
                return true;
        }
        return false;
    }
    // From a handler: stop after the element in hand.
    void pause() { XML_StopParser(m_parser, XML_TRUE); }

    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    static constexpr int Block = EntryUnpacker::Block;

    void checkSize() const
    {
        if (m_done > m_limits.entryBytes)
            tooLarge();
        if (m_done > m_limits.ratioFrom && m_done / qMax<qint64>(m_packed, 1) > m_limits.entryRatio)
            refused(m_path, shell::tr2(QStringLiteral("sa partie %1 se décompresse à plus de %2 fois sa taille ; ce n'est pas une feuille ordinaire."),
                                       QStringLiteral("its part %1 unpacks to more than %2 times its size; this is no ordinary sheet."))
                                .arg(m_entry)
                                .arg(m_limits.entryRatio));
    }
    [[noreturn]] void tooLarge() const
    {
        refused(m_path, shell::tr2(QStringLiteral("sa partie %1 dépasse %2 Mo une fois décompressée."),
                                   QStringLiteral("its part %1 is larger than %2 MB once unpacked."))
                            .arg(m_entry, mebibytes(m_limits.entryBytes)));
    }

    // False when paused.
    bool check(XML_Status status)
    {
        if (status == XML_STATUS_ERROR)
            failed();
        return status != XML_STATUS_SUSPENDED;
    }
    [[noreturn]] void failed()
    {
        damaged(m_path, QStringLiteral("%1, %2 %3")
                            .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                            .arg(shell::tr2(QStringLiteral("ligne"), QStringLiteral("line")))
                            .arg(qulonglong(XML_GetCurrentLineNumber(m_parser))));
    }
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        static_cast<ZipXml *>(self)->m_handler.start(localName(name), attributes);
    }
    static void XMLCALL onEnd(void *self, const XML_Char *name)
    {
        static_cast<ZipXml *>(self)->m_handler.end(localName(name));
    }
    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        static_cast<ZipXml *>(self)->m_handler.text(std::string_view(text, std::size_t(length)));
    }

    QString m_path;
    XmlHandler &m_handler;
    ReadLimits m_limits;
    const std::atomic<bool> *m_stop;
    QString m_entry;
    zip_file_t *m_file = nullptr;
    XML_Parser m_parser = nullptr;
    std::unique_ptr<EntryUnpacker> m_unpacker; // reads m_file: made after it, gone before it
    bool m_final = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_packed = 0;
};

// The text of a shared or an inline string: its <t> elements, rich runs
// joined, phonetic runs left out. It is appended, as the workbook stores it,
// to a buffer that holds other texts before it.
class StringItem
{
public:
    // A text past limit bytes refuses the workbook at path.
    StringItem(const QString &path, qint64 limit) : m_path(path), m_limit(limit) {}
    // Starts a text at the end of out.
    void clear(std::string &out)
    {
        m_out = &out;
        m_from = out.size();
        m_phonetic = 0;
        m_inText = false;
    }
    void start(std::string_view name)
    {
        if (named(name, "rPh"))
            ++m_phonetic;
        else if (named(name, "t"))
            m_inText = true;
    }
    void end(std::string_view name)
    {
        if (named(name, "rPh"))
            --m_phonetic;
        else if (named(name, "t"))
            m_inText = false;
    }
    void text(std::string_view chunk)
    {
        if (m_inText && m_phonetic == 0) {
            if (bytes() + qint64(chunk.size()) > m_limit)
                textTooLong(m_path, m_limit);
            m_out->append(chunk);
        }
    }
    qsizetype from() const { return qsizetype(m_from); }
    qint64 bytes() const { return m_out ? qint64(m_out->size() - m_from) : 0; }

private:
    QString m_path;
    qint64 m_limit;
    std::string *m_out = nullptr;
    std::size_t m_from = 0;
    int m_phonetic = 0;
    bool m_inText = false;
};

// The first <sheet> of xl/workbook.xml: its name and relationship.
class FirstSheet : public XmlHandler
{
public:
    ZipXml *in = nullptr;
    QString name, id;
    bool found = false;
    bool date1904 = false;

    void start(std::string_view element, const char **attributes) override
    {
        if (element == "workbookPr") {
            const QString system = attributeText(attributes, "date1904").trimmed();
            date1904 = system == QLatin1String("1") || system.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        if (found || element != "sheet")
            return;
        name = attributeText(attributes, "name");
        id = attributeText(attributes, "id");
        found = true;
        in->pause();
    }
    void end(std::string_view) override {}
};

// The relationships of the workbook: where each part lies.
class Relationships : public XmlHandler
{
public:
    QString sheetId, sheet, sharedStrings, styles;

    void start(std::string_view element, const char **attributes) override
    {
        if (element != "Relationship")
            return;
        const QString target = resolve(attributeText(attributes, "Target"));
        if (attributeText(attributes, "Id") == sheetId)
            sheet = target;
        const QString type = attributeText(attributes, "Type");
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sharedStrings = target;
        else if (type.endsWith(QLatin1String("/styles")))
            styles = target;
    }
    void end(std::string_view) override {}

private:
    // The entry's path from a relationship target, relative to "xl/".
    static QString resolve(const QString &target)
    {
        if (target.startsWith(QLatin1Char('/')))
            return target.mid(1);
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }
};

// The number formats of the cell styles: for each style (the "s" of a
// cell) the format code when it shows a number otherwise than as a plain
// number (shownFormat), else empty.
class CellStyles : public XmlHandler
{
public:
    QStringList shownFormats;

    void start(std::string_view element, const char **attributes) override
    {
        if (element == "numFmt") {
            bool ok = false;
            const int id = attributeText(attributes, "numFmtId").toInt(&ok);
            if (ok)
                m_codes.insert(id, attributeText(attributes, "formatCode"));
        } else if (element == "cellXfs") {
            m_inCellXfs = true;
        } else if (element == "xf" && m_inCellXfs) {
            // A workbook of a hundred thousand styles is no ordinary one;
            // the styles past that show their numbers as they are.
            if (shownFormats.size() >= 100000)
                return;
            bool ok = false;
            const int id = attributeText(attributes, "numFmtId").toInt(&ok);
            shownFormats << (ok ? shownFormat(id, m_codes.value(id)) : QString());
        }
    }
    void end(std::string_view element) override
    {
        if (element == "cellXfs")
            m_inCellXfs = false;
    }

private:
    QHash<int, QString> m_codes;
    bool m_inCellXfs = false;
};

// The shared strings, every <si> in turn. They are all held while the
// sheet is read, as the workbook stores them (a cell's text is made of
// them only when it is used): their whole size is bounded.
class SharedStrings : public XmlHandler
{
public:
    SharedStrings(const QString &path, const ReadLimits &limits)
        : m_path(path), m_limits(limits), m_item(path, limits.cellBytes)
    {
    }
    std::string bytes;
    std::vector<std::pair<qsizetype, qsizetype>> strings; // from, size in bytes

    void start(std::string_view element, const char **attributes) override
    {
        if (named(element, "si")) {
            // An empty item costs no text, but it is held all the same.
            if (qint64(strings.size()) >= m_limits.sharedStrings)
                tooMany();
            // What an unfinished item left is dropped.
            bytes.resize(strings.empty() ? 0 : std::size_t(strings.back().first + strings.back().second));
            m_item.clear(bytes);
            m_inItem = true;
        } else if (m_inItem) {
            m_item.start(element);
        } else if (named(element, "sst")) {
            // A workbook that says how many there are is refused at once.
            bool ok = false;
            if (attributeText(attributes, "uniqueCount").trimmed().toLongLong(&ok) > m_limits.sharedStrings && ok)
                tooMany();
        }
    }
    void end(std::string_view element) override
    {
        if (named(element, "si")) {
            m_held += m_item.bytes();
            if (m_held > m_limits.sharedTextBytes)
                refused(m_path, shell::tr2(QStringLiteral("ses textes partagés dépassent %1 Mo."),
                                           QStringLiteral("its shared texts are larger than %1 MB."))
                                    .arg(mebibytes(m_limits.sharedTextBytes)));
            strings.emplace_back(m_item.from(), qsizetype(m_item.bytes()));
            m_inItem = false;
        } else if (m_inItem) {
            m_item.end(element);
        }
    }
    void text(std::string_view chunk) override
    {
        if (m_inItem)
            m_item.text(chunk);
    }

private:
    [[noreturn]] void tooMany() const
    {
        refused(m_path, shell::tr2(QStringLiteral("il a plus de %1 textes partagés ; ce n'est pas un classeur ordinaire."),
                                   QStringLiteral("it holds more than %1 shared texts; this is no ordinary workbook."))
                            .arg(m_limits.sharedStrings));
    }

    QString m_path;
    ReadLimits m_limits;
    StringItem m_item;
    bool m_inItem = false;
    qint64 m_held = 0;
};

// A row or cell reference's leading number, or column letters: "B12" is
// column 1. -1 when it has no letters or more than three.
int columnOf(const char *reference)
{
    int column = 0;
    int letters = 0;
    for (const char *c = reference; *c; ++c) {
        const char u = char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - 'A' + 1);
        ++letters;
    }
    return letters == 0 || letters > 3 ? -1 : column - 1;
}

// The format of a date cell whose style shows no date: the date, with its
// time when it has one, or the time alone.
QString defaultFormatOf(double serial)
{
    if (serial < 1)
        return QLatin1String(DefaultTimeFormat);
    return serial == std::floor(serial) ? QLatin1String(DefaultDateFormat) : QLatin1String(DefaultDateTimeFormat);
}

// A style index written in decimal; -1 when it is none.
qsizetype indexOf(const char *text)
{
    qsizetype n = 0;
    if (!*text)
        return -1;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || n > 10000000)
            return -1;
        n = n * 10 + (*c - '0');
    }
    return n;
}

// The kinds of cell by their "t": a number when it has none (or one
// not known).
enum class CellType { Number, Shared, Inline, Formula, Boolean, Error, Date };

CellType cellTypeOf(const char *type)
{
    if (!type)
        return CellType::Number;
    const std::string_view t(type);
    if (named(t, "s"))
        return CellType::Shared;
    if (named(t, "inlineStr"))
        return CellType::Inline;
    if (named(t, "str"))
        return CellType::Formula;
    if (named(t, "b"))
        return CellType::Boolean;
    if (named(t, "e"))
        return CellType::Error;
    if (named(t, "d"))
        return CellType::Date;
    return CellType::Number;
}

// A shared string's index as a cell holds it: a decimal number, spaces
// around it allowed, a sign too; -1 when it is none.
qsizetype sharedIndexOf(const std::string &value)
{
    // Plain digits, as every workbook writes them, read straight away.
    if (!value.empty() && value.size() <= 9) {
        qsizetype n = 0;
        bool digits = true;
        for (const char c : value) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        if (digits)
            return n;
    }
    bool ok = false;
    const int i = QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed().toInt(&ok);
    return ok ? i : -1;
}

class XlsxReader : public SheetReader, public XmlHandler
{
public:
    XlsxReader(const QString &path, const ReadLimits &limits, int columns, const std::atomic<bool> *stop)
        : m_path(path), m_limits(limits), m_columns(qBound(1, columns, SheetColumns)), m_stop(stop),
          m_item(path, limits.cellBytes)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString detail = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            damaged(path, detail);
        }
        const QString sheetPath = findFirstSheet();
        readStyles();
        readSharedStrings();
        const zip_int64_t index = locate(sheetPath);
        if (index < 0)
            damaged(path, sheetPath);
        m_sheet = std::make_unique<ZipXml>(m_zip, index, path, *this, m_limits, m_stop);
    }
    ~XlsxReader() override
    {
        m_sheet.reset();
        if (m_zip)
            zip_discard(m_zip);
    }

    QString sheetName() const override { return m_name; }
    qint64 progressDone() const override { return m_sheet->done(); }
    qint64 progressTotal() const override { return m_sheet->total(); }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (!nextCells(rowNumber, m_listed))
            return false;
        cells = m_listed.texts();
        return true;
    }
    bool nextCells(int &rowNumber, SheetRow &row) override
    {
        m_rowReady = false;
        while (!m_rowReady && m_sheet->parse()) {
        }
        if (!m_rowReady)
            return false;
        rowNumber = m_row;
        // The row handed over before comes back to be filled again.
        row.swap(m_cells);
        return true;
    }

private:
    zip_int64_t locate(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    // The first sheet as the workbook lists it, through its relationship.
    QString findFirstSheet()
    {
        const zip_int64_t book = locate(QStringLiteral("xl/workbook.xml"));
        if (book < 0)
            notAWorkbook(m_path);
        FirstSheet first;
        {
            ZipXml in(m_zip, book, m_path, first, m_limits, m_stop);
            first.in = &in;
            in.parse();
        }
        if (first.id.isEmpty())
            damaged(m_path, QStringLiteral("xl/workbook.xml"));
        m_name = first.name;
        m_date1904 = first.date1904;
        Relationships rels;
        rels.sheetId = first.id;
        const zip_int64_t index = locate(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (index >= 0) {
            ZipXml in(m_zip, index, m_path, rels, m_limits, m_stop);
            in.parse();
        }
        if (rels.sheet.isEmpty())
            damaged(m_path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        m_sharedStringsPath = rels.sharedStrings;
        m_stylesPath = rels.styles;
        return rels.sheet;
    }

    void readStyles()
    {
        const zip_int64_t index = locate(m_stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : m_stylesPath);
        if (index < 0)
            return;
        CellStyles styles;
        {
            ZipXml in(m_zip, index, m_path, styles, m_limits, m_stop);
            in.parse();
        }
        m_shownFormats = std::move(styles.shownFormats);
    }

    void readSharedStrings()
    {
        const zip_int64_t index = locate(m_sharedStringsPath.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPath);
        if (index < 0)
            return;
        SharedStrings shared(m_path, m_limits);
        {
            ZipXml in(m_zip, index, m_path, shared, m_limits, m_stop);
            in.parse();
        }
        m_sharedBytes = std::move(shared.bytes);
        m_shared = std::move(shared.strings);
    }

    // The worksheet, read a row at a time: the reading pauses at the end
    // of each row.
    void start(std::string_view name, const char **attributes) override
    {
        if (m_inInline) {
            m_item.start(name);
        } else if (m_inCell) {
            if (named(name, "v")) {
                m_inValue = true;
            } else if (named(name, "is")) {
                // The last inline string of the cell is its text.
                m_inInline = true;
                m_cells.bytes().resize(std::size_t(m_cellFrom));
                m_item.clear(m_cells.bytes());
            }
        } else if (named(name, "c") && m_inRow) {
            // A cell without a reference follows the one before it; a row
            // has no cell past the sheet's last column.
            const char *reference = nullptr;
            const char *type = nullptr;
            const char *style = nullptr;
            // The attributes of every cell, in one pass; the first of a name counts.
            for (const char **a = attributes; *a; a += 2) {
                const std::string_view attribute = localName(a[0]);
                if (named(attribute, "r") && !reference)
                    reference = a[1];
                else if (named(attribute, "t") && !type)
                    type = a[1];
                else if (named(attribute, "s") && !style)
                    style = a[1];
            }
            const int at = reference ? columnOf(reference) : -1;
            if (at < 0 && m_column + 1 >= SheetColumns)
                damaged(m_path, shell::tr2(QStringLiteral("la ligne %1 a plus de %2 cellules"), QStringLiteral("row %1 has more than %2 cells"))
                                    .arg(m_row)
                                    .arg(SheetColumns));
            m_column = at >= 0 ? at : m_column + 1;
            m_type = cellTypeOf(type);
            // Style 0 when the cell names none.
            const qsizetype s = style ? indexOf(style) : 0;
            m_shownStyle = s >= 0 && s < m_shownFormats.size() && !m_shownFormats.at(s).isEmpty() ? s : -1;
            m_value.clear();
            m_cellFrom = qsizetype(m_cells.bytes().size());
            m_inCell = true;
        } else if (named(name, "row")) {
            // A row without a number follows the one before it; none lies
            // past the sheet's last row.
            const char *number = attributeOf(attributes, "r");
            bool ok = false;
            const qint64 r = number ? QByteArray(number).toLongLong(&ok) : 0;
            const qint64 row = ok && r > 0 ? r : qint64(m_row) + 1;
            if (row > SheetRows)
                damaged(m_path, shell::tr2(QStringLiteral("ligne %1 au-delà de la dernière d'une feuille (%2)"),
                                           QStringLiteral("row %1 past the last row of a sheet (%2)"))
                                    .arg(row)
                                    .arg(SheetRows));
            m_row = int(row);
            m_cells.clear();
            m_column = -1;
            m_inRow = true;
        }
    }
    void end(std::string_view name) override
    {
        if (m_inInline) {
            if (named(name, "is"))
                m_inInline = false;
            else
                m_item.end(name);
        } else if (m_inCell) {
            if (named(name, "v")) {
                m_inValue = false;
            } else if (named(name, "c")) {
                m_inCell = false;
                keepCell();
            }
        } else if (named(name, "row") && m_inRow) {
            m_inRow = false;
            m_rowReady = true;
            m_sheet->pause();
        }
    }
    void text(std::string_view chunk) override
    {
        if (m_inInline) {
            m_item.text(chunk);
        } else if (m_inValue) {
            if (qint64(m_value.size() + chunk.size()) > m_limits.cellBytes)
                textTooLong(m_path, m_limits.cellBytes);
            m_value.append(chunk);
        }
    }

    // Puts the cell just read into the row. Texts (shared, inline, a
    // formula's) stay bytes as the workbook stores them; any other value
    // becomes the text the sheet shows.
    void keepCell()
    {
        std::string &bytes = m_cells.bytes();
        if (m_column >= m_columns) {
            bytes.resize(std::size_t(m_cellFrom));
            return;
        }
        if (m_type == CellType::Inline) {
            m_cells.setStored(m_column, m_cellFrom);
            return;
        }
        bytes.resize(std::size_t(m_cellFrom));
        if (m_type == CellType::Shared) {
            const qsizetype i = sharedIndexOf(m_value);
            if (i >= 0 && i < qsizetype(m_shared.size()))
                bytes.append(m_sharedBytes, std::size_t(m_shared[std::size_t(i)].first), std::size_t(m_shared[std::size_t(i)].second));
            m_cells.setStored(m_column, m_cellFrom);
        } else if (m_type == CellType::Formula) {
            bytes.append(m_value);
            m_cells.setStored(m_column, m_cellFrom);
        } else {
            m_cells.setText(m_column, valueText());
        }
    }

    // The text of a cell that holds a value. A date shows as the sheet
    // shows it, not as its serial number.
    QString valueText() const
    {
        const QString value = QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
        if (m_type == CellType::Boolean)
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (m_type == CellType::Error)
            return value;
        if (m_type == CellType::Date) {
            const double serial = serialOfIsoText(value);
            const QString style = m_shownStyle < 0 ? QString() : m_shownFormats.at(m_shownStyle);
            const QString text = serial < 0 ? QString() : serialDateText(serial, isDateFormat(style) ? style : defaultFormatOf(serial));
            return text.isEmpty() ? value : text;
        }
        if (value.isEmpty())
            return value;
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        if (!ok)
            return value;
        return shownNumberText(d, m_shownStyle < 0 ? QString() : m_shownFormats.at(m_shownStyle), m_date1904);
    }

    QString m_path;
    ReadLimits m_limits;
    int m_columns;
    const std::atomic<bool> *m_stop;
    zip_t *m_zip = nullptr;
    QString m_name;
    QString m_sharedStringsPath;
    QString m_stylesPath;
    std::string m_sharedBytes;
    std::vector<std::pair<qsizetype, qsizetype>> m_shared; // from, size in m_sharedBytes
    QStringList m_shownFormats;
    bool m_date1904 = false;
    std::unique_ptr<ZipXml> m_sheet;

    // Where the reading of the worksheet is.
    int m_row = 0;
    int m_column = -1;
    SheetRow m_cells;
    SheetRow m_listed; // for nextRow
    qsizetype m_cellFrom = 0; // where the cell's bytes begin in m_cells
    bool m_inRow = false;
    bool m_rowReady = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    CellType m_type = CellType::Number;
    qsizetype m_shownStyle = -1; // the cell's style when it shows a date, a time or a percentage
    std::string m_value;
    StringItem m_item;
};

// ---- Reading .xls

// What FreeXL leaves out of an .xls. FreeXL 1.0 reads no formula (the cell
// stays empty), gives a boolean as the number 1 or 0 and an error value as
// 1, and keeps of a number's format only whether it shows a date, a date
// and time or a time: a time shown "hh:mm", a duration "[h]:mm" or a
// percentage cannot be shown from what it gives. These cells, every cell
// that holds no text, are read here from the workbook's records; FreeXL
// still reads the texts and tells a damaged file. Only the records of
// Excel 97 and later (BIFF8) are read so; for older files FreeXL's values
// stand. FreeXL also refuses a workbook whose shared texts hold an empty
// one (it takes it for a crafted file): such a workbook has its texts read
// here too.
class XlsCellValues
{
public:
    // Reads the first sheet's values of the columns before keepColumns,
    // its texts too when withTexts. False, with nothing kept, when the file
    // is not read so.
    bool read(const QByteArray &file, int keepColumns, bool withTexts = false)
    {
        m_keep = keepColumns;
        m_withTexts = withTexts;
        QByteArray stream;
        if (!workbookStream(file, stream) || !readRecords(stream)) {
            m_cells.clear();
            m_emptySharedText = false;
            return false;
        }
        return true;
    }
    bool hasEmptySharedText() const { return m_emptySharedText; }
    QString sheetName() const { return m_sheetName; }
    // One past the last row and column that hold a cell.
    unsigned int rows() const { return m_rows; }
    unsigned short columns() const { return m_columns; }
    // The text of a cell that holds no text; false when the records hold
    // none for it.
    bool text(unsigned int row, unsigned int column, QString &out) const
    {
        const auto it = m_cells.constFind(key(row, column));
        if (it == m_cells.constEnd())
            return false;
        out = it.value();
        return true;
    }

private:
    static constexpr quint32 EndOfChain = 0xFFFFFFFE;
    static constexpr quint32 LastSector = 0xFFFFFFFA; // ids from here on are marks, not sectors

    static quint64 key(unsigned int row, unsigned int column) { return quint64(row) << 16 | column; }
    static quint16 u16(const char *p) { return quint16(uchar(p[0]) | uchar(p[1]) << 8); }
    static quint32 u32(const char *p) { return quint32(u16(p)) | quint32(u16(p + 2)) << 16; }

    // Follows a chain of sectors (or of small sectors) through table,
    // copying unit bytes from each; size < 0 reads the whole chain.
    template <typename OffsetOf>
    static bool follow(const std::vector<quint32> &table, quint32 start, qsizetype unit, qsizetype size, const QByteArray &from,
                       OffsetOf offsetOf, QByteArray &out)
    {
        out.clear();
        quint32 n = start;
        for (std::size_t steps = 0; size < 0 ? n != EndOfChain : out.size() < size; ++steps) {
            if (n >= table.size() || steps > table.size())
                return false;
            const qsizetype at = offsetOf(n);
            if (at < 0 || at + unit > from.size())
                return false;
            out.append(from.constData() + at, unit);
            n = table[n];
        }
        if (size >= 0)
            out.truncate(size);
        return true;
    }

    static std::vector<quint32> words(const QByteArray &bytes)
    {
        std::vector<quint32> out(std::size_t(bytes.size() / 4));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = u32(bytes.constData() + 4 * i);
        return out;
    }

    // The "Workbook" (or "Book") stream of the compound file.
    static bool workbookStream(const QByteArray &file, QByteArray &stream)
    {
        if (file.size() < 512 || !file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return false;
        const char *head = file.constData();
        const int shift = u16(head + 0x1E);
        if ((shift != 9 && shift != 12) || u16(head + 0x20) != 6)
            return false;
        const qsizetype sectorSize = qsizetype(1) << shift;
        const auto sectorAt = [&](quint32 n) { return (qsizetype(n) + 1) << shift; };
        // The sectors of the allocation table: 109 in the header, the
        // others in a chain of their own.
        std::vector<quint32> tableSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 id = u32(head + 0x4C + 4 * i);
            if (id < LastSector)
                tableSectors.push_back(id);
        }
        const std::size_t sectorCount = std::size_t(file.size() / sectorSize);
        quint32 more = u32(head + 0x44);
        for (std::size_t steps = 0; more < LastSector; ++steps) {
            const qsizetype at = sectorAt(more);
            if (steps > sectorCount || at + sectorSize > file.size())
                return false;
            for (qsizetype i = 0; i + 4 < sectorSize; i += 4) {
                const quint32 id = u32(head + at + i);
                if (id < LastSector)
                    tableSectors.push_back(id);
            }
            more = u32(head + at + sectorSize - 4);
        }
        QByteArray tableBytes;
        for (quint32 id : tableSectors) {
            const qsizetype at = sectorAt(id);
            if (tableSectors.size() > sectorCount || at + sectorSize > file.size())
                return false;
            tableBytes.append(file.constData() + at, sectorSize);
        }
        const std::vector<quint32> table = words(tableBytes);
        QByteArray directory;
        if (!follow(table, u32(head + 0x30), sectorSize, -1, file, sectorAt, directory) || directory.size() < 128)
            return false;
        const char *root = directory.constData();
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const char *entry = directory.constData() + at;
            const int nameBytes = u16(entry + 0x40);
            if (entry[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name += QChar(u16(entry + i));
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0
                && name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(entry + 0x74);
            const qsizetype size = u32(entry + 0x78);
            if (size > file.size())
                return false;
            if (size >= qsizetype(u32(head + 0x38)))
                return follow(table, start, sectorSize, size, file, sectorAt, stream);
            // A small stream lies in small sectors of 64 bytes, within the
            // root's stream.
            QByteArray smallTable, smallSectors;
            if (!follow(table, u32(head + 0x3C), sectorSize, -1, file, sectorAt, smallTable)
                || !follow(table, u32(root + 0x74), sectorSize, qMin<qsizetype>(u32(root + 0x78), file.size()), file, sectorAt,
                           smallSectors))
                return false;
            return follow(words(smallTable), start, 64, size, smallSectors, [](quint32 n) { return qsizetype(n) << 6; }, stream);
        }
        return false;
    }

    // A BIFF8 text: its number of characters, a flags byte, then the
    // characters, one byte or two each; a text longer than its record goes
    // on in the CONTINUE records after it, each with a flags byte of its
    // own. pieces holds the record's bytes from the text on, then each
    // CONTINUE's.
    static bool unicodeText(const QList<QByteArrayView> &pieces, QString &out)
    {
        out.clear();
        if (pieces.isEmpty() || pieces.first().size() < 3)
            return false;
        qsizetype left = u16(pieces.first().data());
        QByteArrayView rest = pieces.first().sliced(2);
        for (qsizetype p = 0;;) {
            if (rest.isEmpty())
                return false;
            const bool wide = rest.at(0) & 0x01;
            const uchar flags = uchar(rest.at(0));
            rest = rest.sliced(1);
            // Rich runs and far-east data, in the first piece only.
            if (p == 0 && (flags & 0x08)) {
                if (rest.size() < 2)
                    return false;
                rest = rest.sliced(2);
            }
            if (p == 0 && (flags & 0x04)) {
                if (rest.size() < 4)
                    return false;
                rest = rest.sliced(4);
            }
            const qsizetype here = qMin(left, rest.size() / (wide ? 2 : 1));
            for (qsizetype i = 0; i < here; ++i)
                out += wide ? QChar(u16(rest.data() + 2 * i)) : QChar(uchar(rest.at(i)));
            left -= here;
            if (left == 0)
                return true;
            if (++p >= pieces.size())
                return false;
            rest = pieces.at(p);
        }
    }

    // The shared texts: the SST record's, then its CONTINUE records'. A
    // text's characters go on in the next record after a flags byte of
    // their own; its rich runs and far-east data, which are left out, and
    // the next text's start do not.
    bool readSharedTexts(const QList<QByteArrayView> &pieces)
    {
        if (pieces.first().size() < 8)
            return false;
        const quint32 unique = u32(pieces.first().data() + 4);
        qsizetype p = 0;
        qsizetype at = 8;
        // Raw bytes, across pieces; into out when it is given.
        const auto take = [&](qsizetype n, QByteArray *out) {
            if (out)
                out->clear();
            while (n > 0) {
                while (p < pieces.size() && at >= pieces.at(p).size()) {
                    ++p;
                    at = 0;
                }
                if (p >= pieces.size())
                    return false;
                const qsizetype here = qMin(n, pieces.at(p).size() - at);
                if (out)
                    out->append(pieces.at(p).data() + at, here);
                at += here;
                n -= here;
            }
            return true;
        };
        QByteArray head;
        for (quint32 i = 0; i < unique; ++i) {
            if (!take(3, &head))
                return false;
            qsizetype left = u16(head.constData());
            const uchar flags = uchar(head.at(2));
            bool wide = flags & 0x01;
            qsizetype runs = 0;
            qsizetype extra = 0;
            if (flags & 0x08) {
                if (!take(2, &head))
                    return false;
                runs = u16(head.constData());
            }
            if (flags & 0x04) {
                if (!take(4, &head))
                    return false;
                extra = u32(head.constData());
            }
            if (left == 0)
                m_emptySharedText = true;
            QString text;
            while (left > 0) {
                if (at >= pieces.at(p).size()) {
                    if (++p >= pieces.size() || pieces.at(p).isEmpty())
                        return false;
                    wide = pieces.at(p).at(0) & 0x01;
                    at = 1;
                }
                const char *d = pieces.at(p).data() + at;
                const qsizetype here = qMin(left, (pieces.at(p).size() - at) / (wide ? 2 : 1));
                if (here == 0)
                    return false;
                for (qsizetype c = 0; c < here; ++c)
                    text += wide ? QChar(u16(d + 2 * c)) : QChar(uchar(d[c]));
                at += here * (wide ? 2 : 1);
                left -= here;
            }
            if (!take(4 * runs, nullptr) || !take(extra, nullptr))
                return false;
            m_shared << text;
        }
        return true;
    }

    static QString errorText(uchar code)
    {
        switch (code) {
        case 0x00: return QStringLiteral("#NULL!");
        case 0x07: return QStringLiteral("#DIV/0!");
        case 0x0F: return QStringLiteral("#VALUE!");
        case 0x17: return QStringLiteral("#REF!");
        case 0x1D: return QStringLiteral("#NAME?");
        case 0x24: return QStringLiteral("#NUM!");
        case 0x2A: return QStringLiteral("#N/A");
        default: return QStringLiteral("#N/A");
        }
    }

    static double rkValue(quint32 rk)
    {
        double value;
        if (rk & 0x02) {
            value = double(qint32(rk) >> 2);
        } else {
            const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return rk & 0x01 ? value / 100 : value;
    }

    struct Record {
        quint16 type = 0;
        QByteArrayView data;
    };

    // The records of the part that begins at at, up to its EOF; a part
    // within it (a chart) has its own BOF and EOF.
    static QList<Record> recordsFrom(const QByteArray &stream, qsizetype at)
    {
        QList<Record> records;
        int depth = 0;
        while (at + 4 <= stream.size()) {
            const quint16 type = u16(stream.constData() + at);
            const qsizetype size = u16(stream.constData() + at + 2);
            if (at + 4 + size > stream.size())
                break;
            records.append({type, QByteArrayView(stream.constData() + at + 4, size)});
            at += 4 + size;
            if (type == 0x0809)
                ++depth;
            else if (type == 0x000A && --depth <= 0)
                break;
        }
        return records;
    }

    bool readRecords(const QByteArray &stream)
    {
        enum : quint16 { Bof = 0x0809, Eof = 0x000A, FilePass = 0x002F, DateMode = 0x0022, Format = 0x041E, Xf = 0x00E0,
                         BoundSheet = 0x0085, Formula = 0x0006, String = 0x0207, Continue = 0x003C, BoolErr = 0x0205,
                         Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, Sst = 0x00FC, LabelSst = 0x00FD, Label = 0x0204 };
        const QList<Record> globals = recordsFrom(stream, 0);
        if (globals.isEmpty() || globals.first().type != Bof || globals.first().data.size() < 4
            || u16(globals.first().data.data()) != 0x0600)
            return false;
        QHash<int, QString> codes;
        std::vector<QString> xfFormats;
        bool from1904 = false;
        qsizetype sheetAt = -1;
        for (const Record &r : globals) {
            const char *d = r.data.data();
            if (r.type == FilePass) {
                return false;
            } else if (r.type == DateMode && r.data.size() >= 2) {
                from1904 = u16(d) == 1;
            } else if (r.type == Format && r.data.size() >= 5) {
                QString code;
                if (unicodeText({r.data.sliced(2)}, code))
                    codes.insert(u16(d), code);
            } else if (r.type == Xf && r.data.size() >= 4) {
                const int id = u16(d + 2);
                xfFormats.push_back(shownFormat(id, codes.value(id)));
            } else if (r.type == BoundSheet && r.data.size() >= 8 && sheetAt < 0) {
                sheetAt = u32(d);
                // Its name: a count of one byte, flags, the characters.
                const qsizetype length = uchar(d[6]);
                const bool wide = d[7] & 0x01;
                for (qsizetype c = 0; c < length && 8 + (c + 1) * (wide ? 2 : 1) <= r.data.size(); ++c)
                    m_sheetName += wide ? QChar(u16(d + 8 + 2 * c)) : QChar(uchar(d[8 + c]));
            } else if (r.type == Sst && m_withTexts) {
                QList<QByteArrayView> pieces{r.data};
                for (qsizetype k = (&r - globals.constData()) + 1; k < globals.size() && globals.at(k).type == Continue; ++k)
                    pieces << globals.at(k).data;
                if (!readSharedTexts(pieces))
                    return false;
            }
        }
        if (sheetAt <= 0 || sheetAt >= stream.size())
            return false;
        const QList<Record> sheet = recordsFrom(stream, sheetAt);
        if (sheet.isEmpty() || sheet.first().type != Bof)
            return false;
        const auto shown = [&](quint16 xf, double value) {
            return shownNumberText(value, xf < xfFormats.size() ? xfFormats[xf] : QString(), from1904);
        };
        const auto keepAt = [&](unsigned int row, unsigned int column, const QString &text) {
            if (int(column) >= m_keep)
                return;
            m_cells.insert(key(row, column), text);
            m_rows = qMax(m_rows, row + 1);
            m_columns = qMax(m_columns, quint16(column + 1));
        };
        const auto keep = [&](const char *d, const QString &text) { keepAt(u16(d), u16(d + 2), text); };
        int depth = 0;
        for (qsizetype i = 1; i < sheet.size(); ++i) {
            const Record &r = sheet.at(i);
            const char *d = r.data.data();
            // A chart within the sheet is a part of its own.
            if (r.type == Bof)
                ++depth;
            if (depth > 0) {
                if (r.type == Eof)
                    --depth;
                continue;
            }
            if (r.type == Formula && r.data.size() >= 20) {
                const char *result = d + 6;
                if (u16(result + 6) != 0xFFFF) {
                    double value;
                    std::memcpy(&value, result, sizeof value);
                    keep(d, shown(u16(d + 4), value));
                } else if (result[0] == 0) {
                    // The text follows in a record of its own.
                    QList<QByteArrayView> pieces;
                    qsizetype j = i + 1;
                    while (j < sheet.size() && sheet.at(j).type != String && sheet.at(j).type != Formula && j - i < 4)
                        ++j;
                    if (j < sheet.size() && sheet.at(j).type == String) {
                        pieces << sheet.at(j).data;
                        for (qsizetype k = j + 1; k < sheet.size() && sheet.at(k).type == Continue; ++k)
                            pieces << sheet.at(k).data;
                        QString text;
                        if (unicodeText(pieces, text))
                            keep(d, text);
                    }
                } else if (result[0] == 1) {
                    keep(d, result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (result[0] == 2) {
                    keep(d, errorText(uchar(result[2])));
                } else {
                    keep(d, QString());
                }
            } else if (r.type == BoolErr && r.data.size() >= 8) {
                keep(d, d[7] ? errorText(uchar(d[6])) : d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (r.type == Number && r.data.size() >= 14) {
                double value;
                std::memcpy(&value, d + 6, sizeof value);
                keep(d, shown(u16(d + 4), value));
            } else if (r.type == Rk && r.data.size() >= 10) {
                keep(d, shown(u16(d + 4), rkValue(u32(d + 6))));
            } else if (r.type == MulRk && r.data.size() >= 12) {
                const unsigned int row = u16(d);
                const unsigned int first = u16(d + 2);
                const qsizetype cells = (r.data.size() - 6) / 6;
                for (qsizetype c = 0; c < cells; ++c)
                    keepAt(row, first + unsigned(c), shown(u16(d + 4 + 6 * c), rkValue(u32(d + 6 + 6 * c))));
            } else if (r.type == LabelSst && r.data.size() >= 10 && m_withTexts) {
                keep(d, m_shared.value(u32(d + 6)));
            } else if (r.type == Label && r.data.size() >= 9 && m_withTexts) {
                QString text;
                if (unicodeText({r.data.sliced(6)}, text))
                    keep(d, text);
            }
        }
        return true;
    }

    int m_keep = 0;
    bool m_withTexts = false;
    bool m_emptySharedText = false;
    QStringList m_shared;
    QString m_sheetName;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    QHash<quint64, QString> m_cells;
};

class XlsReader : public SheetReader
{
public:
    XlsReader(const QString &path, int columns)
        : m_path(path), m_keep(qBound(1, columns, SheetColumns))
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK || !m_handle) {
            m_handle = nullptr;
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // FreeXL gives no workbook back, without an error, both for an
            // encrypted one and for many a damaged one: only the file tells.
            if (rc == FREEXL_OK && hasFilePass(bytes))
                protectedFile();
            if (m_values.read(bytes, m_keep, true) && m_values.hasEmptySharedText()) {
                m_name = m_values.sheetName();
                m_rows = m_values.rows();
                m_columns = m_values.columns();
                return;
            }
            damaged(path, rc != FREEXL_OK ? QStringLiteral("FreeXL %1").arg(rc) : QStringLiteral("FreeXL"));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            protectedFile();
        unsigned int sheets = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
            damaged(path, QStringLiteral("no sheet"));
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, 0, &name) == FREEXL_OK && name)
            m_name = QString::fromUtf8(name);
        if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK)
            damaged(path, QStringLiteral("sheet 1"));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_values.read(file.readAll(), m_keep);
    }
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    QString sheetName() const override { return m_name; }
    qint64 progressDone() const override { return m_next; }
    qint64 progressTotal() const override { return m_rows; }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        while (m_next < m_rows) {
            const unsigned int row = m_next++;
            cells.clear();
            bool any = false;
            for (unsigned short c = 0; c < m_columns && c < m_keep; ++c) {
                FreeXL_CellValue cell;
                QString text;
                if (m_values.text(row, c, text)) {
                    // As the sheet shows it.
                } else if (m_handle && freexl_get_cell_value(m_handle, row, c, &cell) == FREEXL_OK) {
                    switch (cell.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(cell.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = numberText(cell.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        text = QString::fromUtf8(cell.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME: {
                        // FreeXL writes dates the ISO way; they show as
                        // day/month/year.
                        text = QString::fromUtf8(cell.value.text_value);
                        const double serial = serialOfIsoText(text);
                        const char *format = cell.type == FREEXL_CELL_DATE     ? DefaultDateFormat
                                             : cell.type == FREEXL_CELL_TIME ? DefaultTimeFormat
                                                                             : DefaultDateTimeFormat;
                        const QString shown = serial < 0 ? QString() : serialDateText(serial, QLatin1String(format));
                        if (!shown.isEmpty())
                            text = shown;
                        break;
                    }
                    default:
                        break;
                    }
                }
                any = any || !text.isEmpty();
                cells << text;
            }
            if (any) {
                while (!cells.isEmpty() && cells.last().isEmpty())
                    cells.removeLast();
                rowNumber = int(row) + 1;
                return true;
            }
        }
        return false;
    }

private:
    [[noreturn]] void protectedFile()
    {
        throw WorkbookError(shell::tr2(QStringLiteral("Le classeur \"%1\" est protégé par un mot de passe ; il ne peut pas être lu."),
                                       QStringLiteral("The workbook \"%1\" is protected by a password; it cannot be read."))
                                .arg(native(m_path)));
    }

    QString m_path;
    const void *m_handle = nullptr;
    QString m_name;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    int m_keep;
    XlsCellValues m_values;
    unsigned int m_next = 0;
};

// ---- Reading .xls in the helper process

// The frames between the helper and the program.
enum XlsFrame : quint8 {
    SheetFrame = 'S', // sheet name, total
    RowFrame = 'R',   // row number, cells, progress
    EndFrame = 'Z',
    ErrorFrame = 'E', // the message for the user
};

class ChildXlsReader : public SheetReader
{
public:
    // The helper starts at once; its first answer is awaited with the
    // first row or the sheet's name, so that the opening too can be
    // stopped.
    ChildXlsReader(const QString &path, int columns)
        : m_path(path)
    {
        // The helper writes its messages in the user's language.
        guarded([&] {
            m_run = std::make_unique<childreader::ChildRun>(
                QStringList{QStringLiteral("xls"), path, QString(app().shell.LanguageCode), QString::number(columns)});
        });
    }

    QString sheetName() const override
    {
        const_cast<ChildXlsReader *>(this)->open();
        return m_name;
    }
    qint64 progressDone() const override { return m_done; }
    qint64 progressTotal() const override { return m_total; }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (!open() || m_ended)
            return false;
        QByteArray payload;
        if (!next(payload))
            return false;
        childreader::FrameReader in(payload);
        quint8 kind = 0;
        in >> kind;
        switch (kind) {
        case RowFrame:
            in >> rowNumber >> cells >> m_done;
            if (!in.complete())
                badAnswer();
            return true;
        case EndFrame:
            if (!in.complete())
                badAnswer();
            m_ended = true;
            m_run.reset();
            return false;
        case ErrorFrame:
            throwError(in);
        default:
            badAnswer();
        }
    }

private:
    // Reads the sheet frame once; false when the reading was stopped.
    bool open()
    {
        if (m_opened)
            return true;
        QByteArray payload;
        if (!next(payload))
            return false;
        childreader::FrameReader in(payload);
        quint8 kind = 0;
        in >> kind;
        if (kind == ErrorFrame)
            throwError(in);
        in >> m_name >> m_total;
        if (kind != SheetFrame || !in.complete())
            badAnswer();
        m_opened = true;
        return true;
    }

    // The next frame; false when the user's idle test stopped the reading.
    bool next(QByteArray &payload)
    {
        if (m_stopped)
            return false;
        try {
            if (!m_run->next(payload, m_idle))
                failed(childreader::ChildFailure(childreader::ChildFailure::Stopped));
            return true;
        } catch (const childreader::Stopped &) {
            m_stopped = true;
            m_run.reset();
            return false;
        } catch (const childreader::ChildFailure &e) {
            failed(e);
        }
    }

    template <typename F>
    void guarded(F &&f)
    {
        try {
            f();
        } catch (const childreader::ChildFailure &e) {
            failed(e);
        }
    }

    [[noreturn]] void failed(const childreader::ChildFailure &e)
    {
        throw WorkbookError(shell::tr2(QStringLiteral("Le classeur \"%1\" ne peut pas être lu : %2"),
                                       QStringLiteral("The workbook \"%1\" cannot be read: %2"))
                                .arg(native(m_path), exchange::readerFailureText(e)));
    }
    [[noreturn]] void badAnswer() { failed(childreader::ChildFailure(childreader::ChildFailure::BadOutput)); }
    [[noreturn]] void throwError(childreader::FrameReader &in)
    {
        QString message;
        in >> message;
        if (!in.complete())
            badAnswer();
        throw WorkbookError(message);
    }

    QString m_path;
    std::unique_ptr<childreader::ChildRun> m_run;
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_opened = false;
    bool m_ended = false;
};

// ---- Reading ahead

// Opens and reads another reader in a thread of its own, so that the
// unpacking of the workbook (its shared strings above all) and the parsing
// of its rows never hold up the thread that uses the rows, and go on side
// by side with their use (filling a base). A thousand rows at most wait
// between the two (on a busy machine either thread may wait its turn for
// a while: fewer rows made the other wait too); an error of the reading
// reaches the user of the rows after the rows before it.
class ReadAhead : public SheetReader
{
public:
    using Opener = std::function<std::unique_ptr<SheetReader>(const std::atomic<bool> *stop)>;

    explicit ReadAhead(Opener open)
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

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (!nextCells(rowNumber, m_listed))
            return false;
        cells = m_listed.texts();
        return true;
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
        const bool wasFull = m_rows.size() >= Capacity;
        m_taken.swap(m_rows);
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

    void run(const Opener &open)
    {
        // The rows are handed over a batch at a time, so that the two
        // threads seldom have to wake each other.
        std::deque<Row> batch;
        std::vector<SheetRow> spare;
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
                row.done = m_source->progressDone();
                batch.push_back(std::move(row));
                row = Row();
                if (!spare.empty()) {
                    row.cells.swap(spare.back());
                    spare.pop_back();
                }
                if (batch.size() == Batch && !handOver(batch, spare))
                    return;
            }
        } catch (const ReadingStopped &) {
            return;
        } catch (...) {
            error = std::current_exception();
        }
        if (!handOver(batch, spare))
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = error;
            m_ended = true;
        }
        m_ready.notify_all();
    }

    // Hands the rows over and takes back those used. False when the
    // reading was cancelled.
    bool handOver(std::deque<Row> &batch, std::vector<SheetRow> &spare)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_cancelled || m_rows.size() < Capacity; });
        if (m_cancelled)
            return false;
        const bool wasEmpty = m_rows.empty();
        for (Row &row : batch)
            m_rows.push_back(std::move(row));
        batch.clear();
        for (SheetRow &used : m_spare)
            spare.push_back(std::move(used));
        m_spare.clear();
        lock.unlock();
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
    std::vector<SheetRow> m_spare; // rows used, for the reading to fill again
    // The user's side, without the lock:
    std::deque<Row> m_taken;       // rows taken, not yet handed out
    std::vector<SheetRow> m_used;  // rows handed out before, to give back
    SheetRow m_listed;             // for nextRow
    bool m_opened = false;
    bool m_ended = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<SheetReader> openSheet(const QString &path, int columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" ne peut pas être ouvert : %2"),
                                       QStringLiteral("The file \"%1\" cannot be opened: %2"))
                                .arg(native(path), file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    const ReadLimits limits = readLimits();
    if (head.startsWith("PK\x03\x04"))
        return std::make_unique<ReadAhead>([path, limits, columns](const std::atomic<bool> *stop) {
            return std::make_unique<XlsxReader>(path, limits, columns, stop);
        });
    // The helper already reads ahead while the rows are used.
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<ChildXlsReader>(path, columns);
    notAWorkbook(path);
}

int serveXls(const QString &path, int columns, childreader::FrameWriter &out)
{
    try {
        XlsReader reader(path, columns);
        if (!out.send(quint8(SheetFrame), reader.sheetName(), reader.progressTotal()))
            return 1;
        int number = 0;
        QStringList cells;
        while (reader.nextRow(number, cells))
            if (!out.send(quint8(RowFrame), number, cells, reader.progressDone()))
                return 1;
        out.send(quint8(EndFrame));
    } catch (const WorkbookError &e) {
        out.send(quint8(ErrorFrame), e.message());
    }
    return 0;
}

bool hasFilePass(const QByteArray &file)
{
    // Every stream of the compound file starts on a boundary of 64 bytes
    // (a sector, or a sector of the small-stream area), after the header.
    auto word = [&](qsizetype at) { return quint16(uchar(file[at])) | quint16(uchar(file[at + 1])) << 8; };
    for (qsizetype at = 512; at + 8 <= file.size(); at += 64) {
        if (word(at) != 0x0809)
            continue;
        const qsizetype length = word(at + 2);
        const quint16 version = word(at + 4);
        if (length < 4 || length > 20 || (version != 0x0600 && version != 0x0500))
            continue;
        const qsizetype next = at + 4 + length;
        return next + 2 <= file.size() && word(next) == 0x002F;
    }
    return false;
}

} // namespace workbook
