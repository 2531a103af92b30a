/*
 * Turns the query form's rows into a query form file and back, with each row at fixed offsets of
 * its own record. encodeFile starts from a zeroed buffer and writes only the operator, the value's
 * bytes, the priority and the line end, so the rest of each value field stays NUL; decodeFile
 * reads the same offsets back as little-endian 32-bit integers and bytes.
 */
#include "search/queryfile.h"

#include "platform/rtfreader.h"
#include "platform/textcut.h"

#include <QtEndian>

namespace query {

namespace {

constexpr int ValueOffset = 4;
// The value field runs 246 bytes, from offset 4 up to the priority at 250; encodeFile keeps at
// most ValueLength characters, so a NUL follows even the longest value.
constexpr int ValueField = 246;
constexpr int PriorityOffset = 250;
constexpr int LineEndOffset = 254;
static_assert(LineEndOffset + 2 == RecordSize);

// The byte of a character in the Windows code page; false when it has none.
bool windows1252Byte(QChar c, char &byte)
{
    const ushort u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF the code page byte equals the code point; only 0x80 to 0x9F
    // need rtf's table, which is searched byte by byte.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        byte = char(u);
        return true;
    }
    for (int b = 0x80; b <= 0x9F; ++b) {
        if (rtf::windows1252Char(uchar(b)) == c) {
            byte = char(b);
            return true;
        }
    }
    return false;
}

void putInt(QByteArray &out, int offset, qint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

qint32 getInt(const QByteArray &in, int offset)
{
    return qFromLittleEndian<qint32>(in.constData() + offset);
}

} // namespace

EncodedFile encodeFile(const FormRows &rows)
{
    EncodedFile file;
    file.bytes = QByteArray(FileSize, '\0');
    for (int r = 0; r < RowCount; ++r) {
        const FormRow &row = rows[r];
        const int at = r * RecordSize;
        putInt(file.bytes, at, row.op);
        const QString value = textcut::leftWhole(row.value, ValueLength);
        for (int i = 0; i < value.size(); ++i) {
            char byte = 0;
            if (!windows1252Byte(value[i], byte)) {
                // Only the first such row is kept; rows count from 1, so 0 means that every
                // character fit.
                if (!file.unencodableRow)
                    file.unencodableRow = r + 1;
                byte = '?';
            }
            file.bytes[at + ValueOffset + i] = byte;
        }
        bool ok = false;
        const qint32 priority = row.priority.toInt(&ok);
        // A caption that is not a whole number, an empty one included, is stored as 0, which
        // decodeFile turns back into an empty caption.
        putInt(file.bytes, at + PriorityOffset, ok ? priority : 0);
        file.bytes[at + LineEndOffset] = '\r';
        file.bytes[at + LineEndOffset + 1] = '\n';
    }
    return file;
}

std::optional<FormRows> decodeFile(const QByteArray &bytes)
{
    if (bytes.size() < ReadableSize)
        return std::nullopt;
    FormRows rows;
    for (int r = 0; r < RowCount; ++r) {
        const int at = r * RecordSize;
        FormRow &row = rows[r];
        const qint32 op = getInt(bytes, at);
        // An index is checked against the operator list of its own row, operators(r + 1); anything
        // outside it becomes -1.
        row.op = op >= 0 && op < operators(r + 1).size() ? op : -1;
        const QByteArray field = bytes.mid(at + ValueOffset, ValueField);
        const int end = field.indexOf('\0');
        row.value = rtf::fromWindows1252(end >= 0 ? field.left(end) : field);
        const qint32 priority = getInt(bytes, at + PriorityOffset);
        row.priority = priority == 0 ? QString() : QString::number(priority);
    }
    return rows;
}

} // namespace query
