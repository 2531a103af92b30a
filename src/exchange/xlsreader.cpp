#include "exchange/workbook.h"
#include "exchange/sheetdate.h"
#include "exchange/workbookinternal.h"
#include "platform/childreader.h"
#include "platform/language.h"

#include <QFile>
#include <QHash>

#include <freexl.h>

#include <cstring>
#include <vector>

namespace workbook {

namespace {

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

// The first sheet of an .xls read by FreeXL, each cell that holds no text
// as XlsCellValues reads it. Only the helper process reads a file so.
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
                        text = generalNumberText(cell.value.double_value);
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
        throw WorkbookError(language::tr2(QStringLiteral("Le classeur \"%1\" est protégé par un mot de passe ; il ne peut pas être lu."),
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

void sendError(childreader::FrameWriter &out, const WorkbookError &e)
{
    out.send(quint8(childreader::ErrorFrame), e.message());
}

} // namespace

int serveXls(const QString &path, int columns, childreader::FrameWriter &out)
{
    return childreader::serve(
        out,
        [&] {
            XlsReader reader(path, columns);
            out.put(quint8(SheetFrame), reader.sheetName(), reader.progressTotal());
            int number = 0;
            QStringList cells;
            while (reader.nextRow(number, cells))
                out.put(quint8(RowFrame), number, cells, reader.progressDone());
            out.put(quint8(childreader::EndFrame));
        },
        sendError);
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
