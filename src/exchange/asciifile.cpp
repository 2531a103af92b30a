#include "exchange/asciifile.h"

#include "card/editrules.h"
#include "platform/rtfreader.h"
#include "platform/utf8.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <cstring>

namespace ascii {

namespace {

constexpr qint64 ChunkSize = 1 << 20;
const char Bom[] = "\xEF\xBB\xBF";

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
void appendCodePageUtf8(QByteArray &out, const uchar *p, const uchar *end, qsizetype width, bool dropLf)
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

Kind classify(QIODevice *device)
{
    const qint64 start = device->pos();
    bool any = false;
    bool binary = false;
    QByteArray chunk;
    while (!binary) {
        chunk = device->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        any = true;
        binary = std::memchr(chunk.constData(), 0, size_t(chunk.size())) != nullptr;
    }
    device->seek(start);
    if (binary)
        return Kind::Binary;
    return any ? Kind::Text : Kind::Empty;
}

Reader::Reader(QIODevice *device)
    : m_device(device)
{
}

// Reads the next chunk behind what is left of the buffer; m_pos stays on the
// same byte of the file.
bool Reader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const QByteArray more = m_device->read(ChunkSize);
    if (more.isEmpty()) {
        m_eof = true;
        return false;
    }
    m_buffer += more;
    return true;
}

bool Reader::readLine(RawValues &values)
{
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() < 3 && fill()) {
        }
        if (m_buffer.startsWith(Bom)) {
            m_utf8 = true;
            m_pos = 3;
            m_consumed = 3;
        }
    }
    // Find the end of the line, reading on until it is in the buffer.
    qsizetype scan = m_pos;
    qsizetype end = -1;
    for (;;) {
        // memchr, not a loop over the bytes: the lines are long and the
        // scans were the largest share of the reading.
        const char *from = m_buffer.constData() + scan;
        const size_t length = size_t(m_buffer.size() - scan);
        // Where LF may end a line, it is looked for first and CR only up to
        // it: a file with LF line ends has no CR, and looking for one over
        // the whole rest of the buffer at every line made reading it
        // quadratic.
        const char *hit = nullptr;
        if (m_ends == Ends::Cr) {
            hit = static_cast<const char *>(std::memchr(from, '\r', length));
        } else {
            const auto *lf = static_cast<const char *>(std::memchr(from, '\n', length));
            const auto *cr = static_cast<const char *>(std::memchr(from, '\r', lf ? size_t(lf - from) : length));
            hit = cr ? cr : lf;
        }
        if (hit) {
            end = hit - m_buffer.constData();
            break;
        }
        const qsizetype had = m_buffer.size() - m_pos;
        if (!fill())
            break;
        scan = m_pos + had;
    }
    if (end < 0 && m_pos >= m_buffer.size())
        return false;

    qsizetype next;
    if (end < 0) {
        end = m_buffer.size();
        next = end;
    } else {
        if (m_ends == Ends::Unknown)
            m_ends = m_buffer.at(end) == '\r' ? Ends::Cr : Ends::Lf;
        next = end + 1;
        if (m_buffer.at(end) == '\r') {
            if (next >= m_buffer.size()) {
                // The LF that may follow is in the next chunk.
                const qsizetype lineEnd = end - m_pos;
                fill();
                end = m_pos + lineEnd;
                next = end + 1;
            }
            if (next < m_buffer.size() && m_buffer.at(next) == '\n')
                ++next;
        }
    }

    values = RawValues{};
    const char *p = m_buffer.constData() + m_pos;
    const qsizetype n = end - m_pos;
    int k = 0;
    for (qsizetype start = 0;;) {
        const void *bar = std::memchr(p + start, '|', size_t(n - start));
        const qsizetype i = bar ? static_cast<const char *>(bar) - p : n;
        const QByteArrayView value(p + start, i - start);
        if (i == n || k == ValueCount - 1) {
            values[ValueCount - 1] = value;
            if (i < n)
                ++m_overlong;
            break;
        }
        values[k++] = value;
        start = i + 1;
    }
    m_consumed += next - m_pos;
    m_pos = next;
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

QByteArrayView Reader::storedUtf8(QByteArrayView raw, qsizetype width, QByteArray &room) const
{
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
        if (width > 0 && text.size() > width)
            text.truncate(width);
        room = text.toUtf8();
    } else {
        appendCodePageUtf8(room, p, end, width, dropsLf());
    }
    return room;
}

ParsedFile parse(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer);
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
