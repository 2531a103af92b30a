#include "exchange/asciifile.h"

#include "bases/fields.h"
#include "card/editrules.h"
#include "platform/rtfreader.h"
#include "platform/textcut.h"
#include "platform/utf8.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <cstring>

namespace ascii {

namespace {

constexpr qint64 ChunkSize = 1 << 20;
const char Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype BomSize = 3;
// The most bytes of UTF-8 a UTF-16 unit of a text is read from: three for a
// character of the first plane or a byte that is no UTF-8, four for a pair.
// A value cut there may end in a sequence broken off: room for one
// character more covers it.
constexpr qsizetype Utf8BytesPerUnit = 4;
// A value that was cut keeps no more room than this many times what it
// keeps: a long value read for the note is not held on to once it is not.
constexpr qsizetype KeptRoomSlack = 4;

const QHash<char16_t, char> &highBytes()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int b = 0x80; b <= 0x9F; ++b)
            t.insert(rtf::windows1252Char(uchar(b)).unicode(), char(b));
        return t;
    }();
    return table;
}

// The byte of a character in the code page, -1 when it has none. The five
// bytes the code page leaves unassigned read as the control characters of
// the same number, so those go back to their bytes.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto it = highBytes().constFind(c);
    return it == highBytes().constEnd() ? -1 : uchar(*it);
}

// The bytes a value's plain ASCII cannot be copied over: the separator, the
// line breaks, and the NUL that would make the file read as binary.
bool isSpecialAscii(uchar c)
{
    return c == '|' || c == '\r' || c == '\n' || c == '\0';
}

qsizetype lfCount(const uchar *p, const uchar *end)
{
    qsizetype n = 0;
    while (p < end) {
        const auto *lf = static_cast<const uchar *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            break;
        ++n;
        p = lf + 1;
    }
    return n;
}

// The character a byte of the code page reads as.
QChar codePageChar(uchar b)
{
    return b < 0x80 || b > 0x9F ? QChar(ushort(b)) : rtf::windows1252Char(b);
}

QString decode(const char *p, qsizetype n, bool utf8, bool dropLf)
{
    if (utf8) {
        // An empty value may come without any bytes at all (a null view):
        // memchr must not see its pointer.
        if (!dropLf || n == 0 || !std::memchr(p, '\n', size_t(n)))
            return QString::fromUtf8(p, n);
        QByteArray kept;
        kept.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            if (p[i] != '\n')
                kept += p[i];
        return QString::fromUtf8(kept);
    }
    QString s(n, Qt::Uninitialized);
    QChar *d = s.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = uchar(p[i]);
        if (b == '\n' && dropLf)
            continue;
        d[k++] = codePageChar(b);
    }
    s.truncate(k);
    return s;
}

// The UTF-8 of each byte of the code page as decode reads it.
struct Utf8Char {
    char bytes[3];
    int size;
};

const std::array<Utf8Char, 256> &utf8OfBytes()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf8 = QString(codePageChar(uchar(b))).toUtf8();
            t[b].size = int(utf8.size());
            std::memcpy(t[b].bytes, utf8.constData(), size_t(utf8.size()));
        }
        return t;
    }();
    return table;
}

// A value of a code page file in UTF-8, as decode, cut and toUtf8 make it:
// each byte is one character, so the cut counts bytes kept.
void appendCodePageUtf8(QByteArray &out, const uchar *p, const uchar *end, qsizetype width, bool dropLf, bool *cut)
{
    const std::array<Utf8Char, 256> &table = utf8OfBytes();
    out.resize(3 * (end - p));
    char *d = out.data();
    qsizetype kept = 0;
    while (p < end && (width == 0 || kept < width)) {
        const uchar b = *p++;
        if (b == '\n' && dropLf)
            continue;
        const Utf8Char &c = table[b];
        std::memcpy(d, c.bytes, size_t(c.size));
        d += c.size;
        ++kept;
    }
    out.resize(d - out.constData());
    while (dropLf && p < end && *p == '\n')
        ++p;
    if (cut)
        *cut = p < end;
}

// The bytes of the UTF-8 sequence its first byte announces; 0 for a byte
// that starts none.
int sequenceLength(uchar lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Checks the bytes of one read for UTF-8: clears *valid at the first byte
// out of place, sets *multiByte at a sequence of more than one byte.
// Returns how many bytes at the end start a sequence that the read cut
// off: they are checked again with the next read's bytes.
qsizetype checkUtf8(const uchar *p, const uchar *end, bool *valid, bool *multiByte)
{
    while (p < end) {
        // Plain ASCII, most of any file, four words at a time: one test and
        // one branch for 32 bytes. A loop of a word ran at the speed of
        // where the compiler happened to place its few instructions (a
        // branch ending on a 32-byte boundary made the whole pass a third
        // slower on some processors); this one is bound by the memory.
        constexpr qsizetype Word = sizeof(quint64);
        while (end - p >= 4 * Word) {
            quint64 a, b, c, d;
            std::memcpy(&a, p, Word);
            std::memcpy(&b, p + Word, Word);
            std::memcpy(&c, p + 2 * Word, Word);
            std::memcpy(&d, p + 3 * Word, Word);
            if ((a | b | c | d) & 0x8080808080808080ULL)
                break;
            p += 4 * Word;
        }
        while (p < end && *p < 0x80)
            ++p;
        if (p == end)
            break;
        const int length = sequenceLength(*p);
        if (length > 0 && end - p < length)
            return end - p;
        char32_t cp;
        const int n = utf8::decode(p, end, cp);
        if (n == 0) {
            *valid = false;
            return 0;
        }
        *multiByte = true;
        p += n;
    }
    return 0;
}

} // namespace

bool appendValue(QByteArray &out, const QString &value, bool note)
{
    bool changed = false;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u'|') {
            out += char(0xA6);
            changed = true;
        } else if (c == u'\r') {
            // The note keeps its LF bytes and writes its CR as a blank; in
            // the other values a whole line break becomes one blank.
            out += ' ';
            if (!note) {
                changed = true;
                if (i + 1 < n && value.at(i + 1) == u'\n')
                    ++i;
            }
        } else if (c == u'\n') {
            if (note) {
                // The reader drops the LF: a blank keeps the words apart,
                // as the blank of a CR LF does.
                if (i == 0 || value.at(i - 1) != u'\r')
                    out += ' ';
                out += '\n';
            } else {
                out += ' ';
                changed = true;
            }
        } else if (c == 0) {
            out += ' ';
            changed = true;
        } else if (const int b = byteFor(c); b >= 0) {
            out += char(b);
        } else {
            out += '?';
            changed = true;
            if (QChar::isHighSurrogate(c) && i + 1 < n && value.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    return changed;
}

Encoded appendUtf8Value(QByteArray &out, const char *utf8, qsizetype size, bool note)
{
    // No character takes more bytes in the file than in UTF-8, so the
    // value is written straight into room made once; a run of plain ASCII
    // (most values are nothing else) is copied as it is. Encoding character
    // by character into a growing array was the export's largest cost. The
    // note's LF alone takes two bytes, a blank and itself: those are counted
    // first, which costs a look for LF in the notes only.
    const auto *p = reinterpret_cast<const uchar *>(utf8);
    const uchar *const first = p;
    const uchar *const end = p + size;
    const qsizetype start = out.size();
    out.resize(start + size + (note ? lfCount(p, end) : 0));
    char *d = out.data() + start;
    bool changed = false;
    while (p < end) {
        const uchar *run = p;
        while (p < end && *p < 0x80 && !isSpecialAscii(*p))
            ++p;
        std::memcpy(d, run, size_t(p - run));
        d += p - run;
        if (p == end)
            break;
        const uchar c = *p;
        if (c == '|') {
            *d++ = char(0xA6);
            changed = true;
            ++p;
        } else if (c == '\r') {
            *d++ = ' ';
            ++p;
            if (!note) {
                changed = true;
                if (p < end && *p == '\n')
                    ++p;
            }
        } else if (c == '\n') {
            if (note) {
                if (p == first || p[-1] != '\r')
                    *d++ = ' ';
                *d++ = '\n';
            } else {
                *d++ = ' ';
                changed = true;
            }
            ++p;
        } else if (c == '\0') {
            *d++ = ' ';
            changed = true;
            ++p;
        } else {
            char32_t cp;
            const int length = utf8::decode(p, end, cp);
            if (length == 0) {
                out.resize(start);
                return Encoded::NotUtf8;
            }
            const int b = cp < 0x10000 ? byteFor(char16_t(cp)) : -1;
            if (b >= 0) {
                *d++ = char(b);
            } else {
                *d++ = '?';
                changed = true;
            }
            p += length;
        }
    }
    out.resize(d - out.constData());
    return changed ? Encoded::Changed : Encoded::AsStored;
}

QByteArray toWindows1252(const QString &text, bool *lossy)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (const int b = byteFor(c); b >= 0) {
            out += char(b);
            continue;
        }
        out += '?';
        if (lossy)
            *lossy = true;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return out;
}

QString fromWindows1252(const char *bytes, qsizetype size)
{
    return decode(bytes, size, false, false);
}

void appendLine(QByteArray &out, const QStringList &values, ValueChanges *changes)
{
    qsizetype size = out.size() + 2 + values.size();
    for (const QString &v : values)
        size += v.size();
    if (out.capacity() < size)
        out.reserve(qMax(size, 2 * out.capacity()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '|';
        if (appendValue(out, values.at(i), i == values.size() - 1) && changes)
            ++changes->values;
    }
    out += "\r\n";
}

QByteArray encodeLine(const QStringList &values, ValueChanges *changes)
{
    QByteArray out;
    appendLine(out, values, changes);
    return out;
}

qsizetype keptChars(int value)
{
    const fields::TableField &f = fields::TableOrder[fields::SlotOrder[value].tableIndex];
    switch (f.kind) {
    case fields::Kind::Memo:
        return NoteChars;
    case fields::Kind::Float:
        return QuantityChars;
    case fields::Kind::Text:
        break;
    }
    return f.width;
}

FileKind classify(QIODevice *device, const StopAt &stop)
{
    const qint64 start = device->pos();
    FileKind result;
    bool any = false;
    bool binary = false;
    bool bom = false;
    bool valid = true;
    bool multiByte = false;
    // The bytes of a sequence cut off by a read stand before the next.
    QByteArray buffer(ChunkSize + Utf8BytesPerUnit, Qt::Uninitialized);
    qsizetype carried = 0;
    qint64 done = 0;
    for (;;) {
        const qint64 n = device->read(buffer.data() + carried, ChunkSize);
        if (n <= 0)
            break;
        const auto *p = reinterpret_cast<const uchar *>(buffer.constData());
        const uchar *const end = p + carried + n;
        if (!any)
            bom = n >= BomSize && std::memcmp(p, Bom, BomSize) == 0;
        any = true;
        done += n;
        binary = std::memchr(p + carried, 0, size_t(n)) != nullptr;
        if (binary)
            break;
        if (valid && !bom) {
            carried = checkUtf8(p, end, &valid, &multiByte);
            std::memmove(buffer.data(), end - carried, size_t(carried));
        }
        if (stop && stop(done)) {
            result.stopped = true;
            break;
        }
    }
    device->seek(start);
    // A file that ends inside a sequence is no UTF-8.
    valid = valid && carried == 0;
    result.kind = binary ? Kind::Binary : any ? Kind::Text : Kind::Empty;
    result.utf8 = bom || (valid && multiByte);
    return result;
}

Reader::Reader(QIODevice *device, bool utf8)
    : m_device(device)
    , m_utf8(utf8)
{
}

// Reads the next chunk behind what is left of the buffer; m_pos stays on the
// same byte of the file. The stop is asked before each read.
bool Reader::fill()
{
    if (m_eof || m_stopped)
        return false;
    if (m_stop && m_stop(m_consumed)) {
        m_stopped = true;
        return false;
    }
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + ChunkSize);
    const qint64 n = m_device->read(m_buffer.data() + had, ChunkSize);
    m_buffer.resize(had + qMax<qint64>(n, 0));
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    return true;
}

// Appends the bytes of a value, less the LF bytes the file drops, as far as
// the value in hand may keep: until the line ends it may be the note.
void Reader::keep(int value, const char *from, const char *to)
{
    QByteArray &kept = m_kept[value];
    const qsizetype most = m_keptBytes[ValueCount - 1];
    while (from < to && kept.size() < most) {
        const char *piece = to;
        if (dropsLf())
            if (const auto *lf = static_cast<const char *>(std::memchr(from, '\n', size_t(to - from))))
                piece = lf;
        const qsizetype n = qMin<qsizetype>(piece - from, most - kept.size());
        // Room grows as usual, never past what the value may keep.
        if (kept.capacity() < kept.size() + n)
            kept.reserve(qMin(most, qMax(kept.size() + n, 2 * kept.capacity())));
        kept.append(from, n);
        from = piece == to ? to : piece + 1;
    }
}

bool Reader::readLine(RawValues &values)
{
    if (m_stopped)
        return false;
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() < BomSize && fill()) {
        }
        if (m_buffer.startsWith(Bom)) {
            m_utf8 = true;
            m_pos = BomSize;
            m_consumed = BomSize;
        }
        for (int i = 0; i < ValueCount; ++i)
            m_keptBytes[i] = (keptChars(i) + 1) * (m_utf8 ? Utf8BytesPerUnit : 1);
    }
    if (m_pos >= m_buffer.size() && !fill())
        return false;

    for (QByteArray &v : m_kept)
        v.resize(0);
    // The line goes through the buffer a read at a time: each value keeps
    // its beginning and the rest is passed over, so that a line of
    // gigabytes costs no more than one of a few values.
    int k = 0;
    bool beyond = false; // past the 24th "|": the rest of the line is dropped
    for (;;) {
        const char *const from = m_buffer.constData() + m_pos;
        const size_t length = size_t(m_buffer.size() - m_pos);
        // memchr, not a loop over the bytes: the lines are long and the
        // scans were the largest share of the reading. Where LF may end a
        // line, it is looked for first and CR only up to it: a file with
        // LF line ends has no CR, and looking for one over the whole rest
        // of the buffer at every line made reading it quadratic.
        const char *hit = nullptr;
        if (m_ends == Ends::Cr) {
            hit = static_cast<const char *>(std::memchr(from, '\r', length));
        } else {
            const auto *lf = static_cast<const char *>(std::memchr(from, '\n', length));
            const auto *cr = static_cast<const char *>(std::memchr(from, '\r', lf ? size_t(lf - from) : length));
            hit = cr ? cr : lf;
        }
        const char *const to = hit ? hit : from + length;
        for (const char *p = from; !beyond;) {
            const auto *bar = static_cast<const char *>(std::memchr(p, '|', size_t(to - p)));
            keep(k, p, bar ? bar : to);
            if (!bar)
                break;
            if (k == ValueCount - 1) {
                ++m_overlong;
                beyond = true;
                break;
            }
            // Not the line's last value: it keeps what its own field keeps.
            QByteArray &done = m_kept[k];
            if (done.size() > m_keptBytes[k]) {
                done.truncate(m_keptBytes[k]);
                if (done.capacity() > KeptRoomSlack * m_keptBytes[k])
                    done.squeeze();
            }
            ++k;
            p = bar + 1;
        }
        m_consumed += to - from;
        m_pos += to - from;
        if (hit) {
            if (m_ends == Ends::Unknown)
                m_ends = *hit == '\r' ? Ends::Cr : Ends::Lf;
            const bool cr = *hit == '\r';
            ++m_pos;
            ++m_consumed;
            // The LF that may follow a CR can be in the next chunk.
            if (cr && (m_pos < m_buffer.size() || fill()) && m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                ++m_consumed;
            }
            break;
        }
        if (!fill()) {
            if (m_stopped)
                return false;
            break; // the end of the file ends the last line
        }
    }

    values = RawValues{};
    if (!beyond && k < ValueCount - 1) {
        // The last value goes to the note; the note's old room goes.
        m_kept[ValueCount - 1].swap(m_kept[k]);
        m_kept[k] = QByteArray();
    }
    for (int i = 0; i < k && i < ValueCount - 1; ++i)
        values[i] = m_kept[i];
    values[ValueCount - 1] = m_kept[ValueCount - 1];
    return true;
}

bool Reader::readLine(QStringList &values)
{
    RawValues raw;
    if (!readLine(raw))
        return false;
    values = QStringList(ValueCount, QString());
    for (int k = 0; k < ValueCount; ++k)
        if (!raw[k].isNull())
            values[k] = decode(raw[k]);
    return true;
}

QString Reader::decode(QByteArrayView raw) const
{
    return ascii::decode(raw.data(), raw.size(), m_utf8, dropsLf());
}

QByteArrayView Reader::storedUtf8(QByteArrayView raw, qsizetype width, QByteArray &room, bool *cut) const
{
    if (cut)
        *cut = false;
    // Most values are plain ASCII within their width: those are stored as
    // they stand, without the string and the encoding back that were most
    // of the import's time.
    const auto *p = reinterpret_cast<const uchar *>(raw.data());
    const uchar *const end = p + raw.size();
    const uchar *q = p;
    while (q < end && *q < 0x80 && *q != '\n')
        ++q;
    if (q == end && (width == 0 || raw.size() <= width))
        return raw;
    if (m_utf8) {
        QString text = decode(raw);
        if (width > 0 && text.size() > width) {
            textcut::truncateWhole(text, width);
            if (cut)
                *cut = true;
        }
        room = text.toUtf8();
    } else {
        appendCodePageUtf8(room, p, end, width, dropsLf(), cut);
    }
    return room;
}

ParsedFile parse(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer, classify(&buffer).utf8);
    ParsedFile file;
    QStringList values;
    if (reader.readLine(values))
        file.captions = values;
    while (reader.readLine(values))
        file.records << values;
    file.overlongLines = reader.overlongLines();
    return file;
}

double importedQuantity(const QString &text)
{
    const editing::ParsedQuantity q = editing::parseQuantity(text);
    return q.kind == editing::ParsedQuantity::Number ? q.value : 0.0;
}

} // namespace ascii
