#include "exchange/xlsrecords.h"
#include "exchange/compoundfile.h"
#include "exchange/sheetdate.h"
#include "exchange/workbook.h"

#include <cstring>

namespace workbook {

using compoundfile::u16;
using compoundfile::u32;

namespace {

enum : quint16 { Bof = 0x0809, Eof = 0x000A, FilePass = 0x002F, DateMode = 0x0022, Format = 0x041E, Xf = 0x00E0,
                 BoundSheet = 0x0085, Formula = 0x0006, String = 0x0207, Continue = 0x003C, BoolErr = 0x0205,
                 Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, Sst = 0x00FC, LabelSst = 0x00FD, Label = 0x0204 };
constexpr quint16 Biff8 = 0x0600;
// A formula's text result lies in a STRING record a few records after it.
constexpr qsizetype FormulaStringReach = 4;

// A BIFF8 text: its number of characters, a flags byte, then the
// characters, one byte or two each; a text longer than its record goes
// on in the CONTINUE records after it, each with a flags byte of its
// own. pieces holds the record's bytes from the text on, then each
// CONTINUE's.
bool unicodeText(const QList<QByteArrayView> &pieces, QString &out)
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

QString errorText(uchar code)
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

double rkValue(quint32 rk)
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

} // namespace

QStringList workbookStreamNames()
{
    return {QStringLiteral("Workbook"), QStringLiteral("Book")};
}

bool XlsCellValues::read(const QByteArray &file, int keepColumns, bool withTexts)
{
    m_keep = keepColumns;
    m_withTexts = withTexts;
    QByteArray stream;
    const compoundfile::CompoundFile compound(file);
    if (compound.stream(workbookStreamNames(), stream) != compoundfile::CompoundFile::Stream::Found || !readRecords(stream)) {
        m_cells.clear();
        m_shared.clear();
        m_rows = 0;
        m_columns = 0;
        return false;
    }
    return true;
}

// The shared texts: the SST record's, then its CONTINUE records'. A text's
// characters go on in the next record after a flags byte of their own,
// which may change them from one byte each to two or back; its rich runs
// and far-east data, which are left out, and the next text's start go on
// without one. The texts fill the records exactly: bytes left over, or
// too few, are a table that does not hold together.
bool XlsCellValues::readSharedTexts(const QList<QByteArrayView> &pieces)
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
    for (; p < pieces.size(); ++p, at = 0)
        if (at < pieces.at(p).size())
            return false;
    return true;
}

bool XlsCellValues::readGlobals(const QList<Record> &globals, qsizetype &sheetAt)
{
    sheetAt = -1;
    for (qsizetype i = 0; i < globals.size(); ++i) {
        const Record &r = globals.at(i);
        const char *d = r.data.data();
        if (r.type == FilePass) {
            return false;
        } else if (r.type == DateMode && r.data.size() >= 2) {
            m_from1904 = u16(d) == 1;
        } else if (r.type == Format && r.data.size() >= 5) {
            QString code;
            if (unicodeText({r.data.sliced(2)}, code))
                m_formatCodes.insert(u16(d), code);
        } else if (r.type == Xf && r.data.size() >= 4) {
            const int id = u16(d + 2);
            m_xfFormats.push_back(shownFormat(id, m_formatCodes.value(id)));
        } else if (r.type == BoundSheet && r.data.size() >= 8 && sheetAt < 0) {
            sheetAt = u32(d);
            // Its name: a count of one byte, flags, the characters.
            const qsizetype length = uchar(d[6]);
            const bool wide = d[7] & 0x01;
            for (qsizetype c = 0; c < length && 8 + (c + 1) * (wide ? 2 : 1) <= r.data.size(); ++c)
                m_sheetName += wide ? QChar(u16(d + 8 + 2 * c)) : QChar(uchar(d[8 + c]));
        } else if (r.type == Sst && m_withTexts) {
            QList<QByteArrayView> pieces{r.data};
            for (qsizetype k = i + 1; k < globals.size() && globals.at(k).type == Continue; ++k)
                pieces << globals.at(k).data;
            if (!readSharedTexts(pieces))
                return false;
        }
    }
    return true;
}

// The records of the part that begins at at, up to its EOF; a part within
// it (a chart) has its own BOF and EOF.
QList<XlsCellValues::Record> XlsCellValues::recordsFrom(const QByteArray &stream, qsizetype at)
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
        if (type == Bof)
            ++depth;
        else if (type == Eof && --depth <= 0)
            break;
    }
    return records;
}

bool XlsCellValues::readRecords(const QByteArray &stream)
{
    const QList<Record> globals = recordsFrom(stream, 0);
    if (globals.isEmpty() || globals.first().type != Bof || globals.first().data.size() < 4
        || u16(globals.first().data.data()) != Biff8)
        return false;
    qsizetype sheetAt = -1;
    if (!readGlobals(globals, sheetAt) || sheetAt <= 0 || sheetAt >= stream.size())
        return false;
    const QList<Record> sheet = recordsFrom(stream, sheetAt);
    if (sheet.isEmpty() || sheet.first().type != Bof)
        return false;
    const auto shown = [&](quint16 xf, double value) {
        return shownNumberText(value, xf < m_xfFormats.size() ? m_xfFormats[xf] : QString(), m_from1904);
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
                while (j < sheet.size() && sheet.at(j).type != String && sheet.at(j).type != Formula && j - i < FormulaStringReach)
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
            // A text the table does not hold: records that do not hold
            // together.
            const quint32 index = u32(d + 6);
            if (index >= quint32(m_shared.size()))
                return false;
            keep(d, m_shared.at(qsizetype(index)));
        } else if (r.type == Label && r.data.size() >= 9 && m_withTexts) {
            QString text;
            if (unicodeText({r.data.sliced(6)}, text))
                keep(d, text);
        }
    }
    return true;
}

bool hasFilePass(const QByteArray &file)
{
    // Every stream of the compound file starts on a boundary of 64 bytes
    // (a sector, or a sector of the small-stream area), after the header.
    auto word = [&](qsizetype at) { return quint16(uchar(file[at])) | quint16(uchar(file[at + 1])) << 8; };
    for (qsizetype at = 512; at + 8 <= file.size(); at += 64) {
        if (word(at) != Bof)
            continue;
        const qsizetype length = word(at + 2);
        const quint16 version = word(at + 4);
        if (length < 4 || length > 20 || (version != Biff8 && version != 0x0500))
            continue;
        const qsizetype next = at + 4 + length;
        return next + 2 <= file.size() && word(next) == FilePass;
    }
    return false;
}

} // namespace workbook
