#include "exchange/workbook.h"
#include "platform/reasons.h"
#include "exchange/compoundfile.h"
#include "exchange/workbookinternal.h"
#include "platform/language.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace workbook {

namespace {

// The digits a sheet shows of a number: those a double holds for certain.
constexpr int SignificantDigits = 15;

std::mutex limitsMutex;
ReadLimits currentLimits;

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

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QString mebibytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

WorkbookError notRead(const QString &path, const QString &why)
{
    return WorkbookError(language::tr2(QStringLiteral("Le classeur \"%1\" n'a pas été lu : %2"),
                                    QStringLiteral("The workbook \"%1\" was not read: %2"))
                             .arg(native(path), why));
}

void refused(const QString &path, const QString &why)
{
    throw notRead(path, why);
}

WorkbookError tooLargeForMemory(const QString &path)
{
    return notRead(path, language::tr2(QStringLiteral("il demande plus de mémoire que cet ordinateur n'en a."),
                                       QStringLiteral("it needs more memory than this computer has.")));
}

void textTooLong(const QString &path, qint64 limit)
{
    refused(path, language::tr2(QStringLiteral("un de ses textes dépasse %1 Mo."), QStringLiteral("one of its texts is longer than %1 MB."))
                      .arg(mebibytes(limit)));
}

void notAWorkbook(const QString &path)
{
    throw WorkbookError(language::tr2(QStringLiteral("Le fichier \"%1\" n'est pas un classeur Excel lisible."),
                                   QStringLiteral("The file \"%1\" is not a readable Excel workbook."))
                            .arg(native(path)));
}

void damaged(const QString &path, const QString &detail)
{
    throw WorkbookError(language::tr2(QStringLiteral("Le classeur \"%1\" est endommagé ou incomplet (%2)."),
                                   QStringLiteral("The workbook \"%1\" is damaged or incomplete (%2)."))
                            .arg(native(path), detail));
}

void SheetRow::clear()
{
    m_bytes.clear();
    m_cells.clear();
    m_ready.clear();
    m_dropped = 0;
}

void SheetRow::swap(SheetRow &other) noexcept
{
    m_bytes.swap(other.m_bytes);
    m_cells.swap(other.m_cells);
    m_ready.swap(other.m_ready);
    std::swap(m_dropped, other.m_dropped);
}

SheetRow::Cell &SheetRow::cellAt(qsizetype column)
{
    if (qsizetype(m_cells.size()) <= column)
        m_cells.resize(std::size_t(column) + 1);
    return m_cells[std::size_t(column)];
}

void SheetRow::release(Cell &cell)
{
    if (cell.finished)
        m_ready[cell.ready] = QString();
    else
        m_dropped += cell.size;
}

void SheetRow::compactWhenMostlyDropped()
{
    // A few cells named again cost nothing worth a copy; a row whose cells
    // are named again and again keeps its bytes at most twice those it uses.
    constexpr qsizetype SmallestCompaction = qsizetype(64) << 10;
    if (m_dropped < SmallestCompaction || m_dropped < qsizetype(m_bytes.size()) / 2)
        return;
    std::string kept;
    kept.reserve(m_bytes.size() - std::size_t(m_dropped));
    for (Cell &cell : m_cells) {
        if (cell.finished)
            continue;
        const qsizetype from = qsizetype(kept.size());
        kept.append(m_bytes, std::size_t(cell.from), std::size_t(cell.size));
        cell.from = from;
    }
    m_bytes.swap(kept);
    m_dropped = 0;
}

void SheetRow::setStored(qsizetype column, qsizetype from)
{
    Cell &cell = cellAt(column);
    release(cell);
    cell.from = from;
    cell.size = qsizetype(m_bytes.size()) - from;
    cell.finished = false;
    compactWhenMostlyDropped();
}

void SheetRow::setText(qsizetype column, const QString &text)
{
    Cell &cell = cellAt(column);
    release(cell);
    cell.size = 0;
    cell.finished = true;
    // A column keeps its place for finished texts: a row holds at most one
    // per column.
    if (cell.ready < 0) {
        cell.ready = int(m_ready.size());
        m_ready << text;
    } else {
        m_ready[cell.ready] = text;
    }
    compactWhenMostlyDropped();
}

qsizetype SheetRow::heldBytes() const
{
    qsizetype held = qsizetype(m_bytes.capacity() + m_cells.capacity() * sizeof(Cell));
    for (const QString &text : m_ready)
        held += text.capacity() * qsizetype(sizeof(QChar));
    return held;
}

QString SheetRow::text(qsizetype column) const
{
    if (column < 0 || column >= size())
        return QString();
    const Cell &cell = m_cells[std::size_t(column)];
    if (cell.finished)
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
    if (cell.finished)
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

bool CellsReader::nextRow(int &rowNumber, QStringList &cells)
{
    if (!nextCells(rowNumber, m_listed))
        return false;
    cells = m_listed.texts();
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
        // No column has more letters; counting them all would overflow.
        if (++letters > 3)
            return -1;
        column = column * 26 + (u - u'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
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

QString generalNumberText(double value)
{
    // Most numbers have few digits: their shortest form is the one shown.
    const QString shortest = numberText(value);
    int digits = 0;
    bool leading = true;
    for (const QChar c : shortest) {
        if (c == QLatin1Char('E'))
            break;
        if (c.isDigit() && !(leading && c == QLatin1Char('0'))) {
            leading = false;
            ++digits;
        }
    }
    if (digits <= SignificantDigits)
        return shortest;
    return numberText(QByteArray::number(value, 'g', SignificantDigits).toDouble());
}

std::unique_ptr<SheetReader> openSheet(const QString &path, int columns, const QList<int> &keptChars)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(language::tr2(QStringLiteral("Le fichier \"%1\" ne peut pas être ouvert : %2"),
                                       QStringLiteral("The file \"%1\" cannot be opened: %2"))
                                .arg(native(path), reasons::fromFile(file)));
    const QByteArray head = file.read(8);
    file.close();
    const ReadLimits limits = readLimits();
    if (head.startsWith("PK\x03\x04"))
        return readAhead([path, limits, columns, keptChars](const std::atomic<bool> *stop) {
            return openXlsx(path, limits, columns, keptChars, stop);
        });
    // The helper already reads ahead while the rows are used.
    if (compoundfile::hasSignature(head))
        return openXlsInHelper(path, columns);
    notAWorkbook(path);
}

} // namespace workbook
