#include "exchange/workbook.h"
#include "platform/reasons.h"
#include "exchange/sheetdate.h"
#include "exchange/workbookinternal.h"
#include "exchange/zipxml.h"
#include "platform/language.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook {

namespace {

// What is kept of a text cut for a column that keeps chars characters: a
// character (a UTF-16 unit) takes at most 7 bytes as the workbook stores it
// (an escape "_xHHHH_"), and the last few bytes kept may be a character or
// an escape cut in two. The text kept then still shows more than chars
// characters, the same as the whole text's.
constexpr qint64 StoredBytesPerUnit = 7;
constexpr qint64 CutEndBytes = 16;

qint64 keptBytesOf(int chars)
{
    return chars > 0 ? StoredBytesPerUnit * (qint64(chars) + 1) + CutEndBytes : -1;
}

// How much of chunk, the part of a text after its first read bytes, is
// kept of a text that keeps keep bytes (all of it when keep is negative).
std::size_t keptOf(std::string_view chunk, qint64 read, qint64 keep)
{
    if (keep < 0)
        return chunk.size();
    return std::size_t(qBound<qint64>(0, keep - read, qint64(chunk.size())));
}

// A cut text ends before a character its cut left unfinished.
void endAtWholeCharacter(std::string &bytes, std::size_t from)
{
    std::size_t lead = bytes.size();
    while (lead > from && bytes.size() - lead < 3 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == from)
        return;
    const uchar first = uchar(bytes[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (bytes.size() - (lead - 1) < length)
        bytes.resize(lead - 1);
}

// The room a buffer that may hold at most bound bytes takes to hold needed
// bytes, having room now. Each growth copies what the buffer holds, the old
// copy living until the new one is made: a string's doubling past half its
// bound would hold nearly twice the bound at that moment, and more room than
// the bound after it. It doubles while that stays under the bound, then
// takes the bound at once, the last copy it makes.
std::size_t boundedRoom(std::size_t room, std::size_t needed, std::size_t bound)
{
    const std::size_t doubled = std::max(needed, 2 * room);
    return doubled > bound / 2 ? std::max(needed, bound) : doubled;
}

// How deep the reading is in elements of one name. A crafted part may nest
// an element in one of the same name: the inner one is taken as part of the
// outer, which opens and closes once, so that what its end does is done
// once, where the outer one ends.
class Nesting
{
public:
    // True when the outermost element opens.
    bool open() { return m_depth++ == 0; }
    // True when the outermost element closes.
    bool close() { return m_depth > 0 && --m_depth == 0; }
    void clear() { m_depth = 0; }
    explicit operator bool() const { return m_depth > 0; }

private:
    qint64 m_depth = 0;
};

// The text of a shared or an inline string: its <t> elements, rich runs
// joined, phonetic runs left out. It is appended, as the workbook stores it,
// to a buffer that holds other texts before it.
class StringItem
{
public:
    using Refusal = void (*)(const QString &path, qint64 bytes);
    // A text past limit bytes refuses the workbook at path. With a
    // refusal, the buffer as a whole holds at most room bytes: refusal is
    // called before it would hold more.
    StringItem(const QString &path, qint64 limit, qint64 room = -1, Refusal refusal = nullptr)
        : m_path(path), m_limit(limit), m_room(refusal ? room : -1), m_refusal(refusal)
    {
    }
    // Starts a text at the end of out, of which out keeps keep bytes (all
    // of it when keep is negative).
    void clear(std::string &out, qint64 keep = -1)
    {
        m_out = &out;
        m_from = out.size();
        m_keep = keep;
        m_read = 0;
        m_phonetic = 0;
        m_inText.clear();
    }
    void start(std::string_view name)
    {
        if (named(name, "rPh"))
            ++m_phonetic;
        else if (named(name, "t"))
            m_inText.open();
    }
    void end(std::string_view name)
    {
        if (named(name, "rPh"))
            --m_phonetic;
        else if (named(name, "t"))
            m_inText.close();
    }
    void text(std::string_view chunk)
    {
        if (m_inText && m_phonetic == 0) {
            // The whole text counts for the limit, kept or not.
            const std::size_t kept = keptOf(chunk, m_read, m_keep);
            m_read += qint64(chunk.size());
            if (m_read > m_limit)
                textTooLong(m_path, m_limit);
            if (m_room >= 0) {
                const std::size_t needed = m_out->size() + kept;
                if (qint64(needed) > m_room)
                    m_refusal(m_path, m_room);
                if (needed > m_out->capacity())
                    m_out->reserve(boundedRoom(m_out->capacity(), needed, std::size_t(m_room)));
            }
            m_out->append(chunk.substr(0, kept));
        }
    }
    // Ends the text: a cut one ends on a whole character.
    void finish()
    {
        if (m_out && m_read > bytes())
            endAtWholeCharacter(*m_out, m_from);
    }
    // The bytes kept.
    qint64 bytes() const { return m_out ? qint64(m_out->size() - m_from) : 0; }

private:
    QString m_path;
    qint64 m_limit;
    qint64 m_room;
    Refusal m_refusal;
    std::string *m_out = nullptr;
    std::size_t m_from = 0;
    qint64 m_keep = -1;
    qint64 m_read = 0;
    int m_phonetic = 0;
    Nesting m_inText;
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
    CellStyles(const QString &path, const ReadLimits &limits) : m_path(path), m_limits(limits) {}
    QStringList shownFormats;

    void start(std::string_view element, const char **attributes) override
    {
        if (element == "numFmt") {
            // Every code is held while the sheet is read.
            if (++m_formats > m_limits.numberFormats)
                refused(m_path, language::tr2(QStringLiteral("il a plus de %1 formats de nombre ; ce n'est pas un classeur ordinaire."),
                                           QStringLiteral("it holds more than %1 number formats; this is no ordinary workbook."))
                                    .arg(m_limits.numberFormats));
            const QString code = attributeText(attributes, "formatCode");
            if (code.size() > m_limits.formatCodeChars)
                refused(m_path, language::tr2(QStringLiteral("un de ses formats de nombre dépasse %1 caractères ; ce n'est pas un classeur ordinaire."),
                                           QStringLiteral("one of its number formats is longer than %1 characters; this is no ordinary workbook."))
                                    .arg(m_limits.formatCodeChars));
            bool ok = false;
            const int id = attributeText(attributes, "numFmtId").toInt(&ok);
            if (ok)
                m_codes.insert(id, code);
        } else if (element == "cellXfs") {
            m_inCellXfs.open();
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
            m_inCellXfs.close();
    }

private:
    QString m_path;
    ReadLimits m_limits;
    int m_formats = 0;
    QHash<int, QString> m_codes;
    Nesting m_inCellXfs;
};

[[noreturn]] void sharedTextsTooLarge(const QString &path, qint64 bytes)
{
    refused(path, language::tr2(QStringLiteral("ses textes partagés dépassent %1 Mo."), QStringLiteral("its shared texts are larger than %1 MB."))
                      .arg(mebibytes(bytes)));
}

// The shared texts as they are held while the sheet is read, in one buffer
// bounded as a whole: each text's length (seven bits a byte, low bits
// first, the last byte's high bit clear), then its bytes as the workbook
// stores them, one text after the other. A workbook of millions of short
// texts would need more for an offset and a size of each text than for the
// texts themselves; a length takes a byte or two. Where every MarkEvery-th
// text begins is kept besides (at most a megabyte, with the most texts a
// workbook may have): a text is found from the mark before it, past the
// lengths of the few texts between.
class SharedTexts
{
public:
    static constexpr qsizetype MarkEvery = 64;

    std::string bytes;

    qsizetype count() const { return m_count; }
    // Where the texts end: what an unfinished text added lies past it.
    std::size_t end() const { return m_end; }

    // Ends the text whose bytes run from the end of the texts to the
    // buffer's end: its length goes before it. The buffer holds at most
    // room bytes; refusal is called before it would hold more.
    template<typename Refusal>
    void close(std::size_t room, Refusal &&refusal)
    {
        const std::size_t from = m_end;
        char length[10];
        std::size_t lengthBytes = 0;
        for (std::size_t n = bytes.size() - from;; n >>= 7) {
            length[lengthBytes++] = char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
            if (n <= 0x7F)
                break;
        }
        const std::size_t needed = bytes.size() + lengthBytes;
        if (needed > room)
            refusal();
        if (needed > bytes.capacity())
            bytes.reserve(boundedRoom(bytes.capacity(), needed, room));
        bytes.insert(from, length, lengthBytes);
        if (m_count % MarkEvery == 0)
            m_marks.push_back(from);
        ++m_count;
        m_end = bytes.size();
    }

    // Text i, 0 <= i < count(), into text. Every length and place read
    // back is checked against the texts held: false when they do not hold
    // the text whole, never a read past their end.
    bool text(qsizetype i, std::string_view &text) const
    {
        if (i < 0 || i >= m_count || std::size_t(i / MarkEvery) >= m_marks.size())
            return false;
        std::size_t at = m_marks[std::size_t(i / MarkEvery)];
        for (qsizetype skip = i % MarkEvery;; --skip) {
            std::size_t size = 0;
            // Nine bytes of seven bits hold any length the buffer may have.
            for (int shift = 0;; shift += 7) {
                if (at >= m_end || shift > 56)
                    return false;
                const uchar b = uchar(bytes[at++]);
                size |= std::size_t(b & 0x7F) << shift;
                if (!(b & 0x80))
                    break;
            }
            if (size > m_end - at)
                return false;
            if (skip == 0) {
                text = std::string_view(bytes.data() + at, size);
                return true;
            }
            at += size;
        }
    }

private:
    std::vector<std::size_t> m_marks;
    qsizetype m_count = 0;
    std::size_t m_end = 0;
};

// The shared strings, every <si> in turn. They are all held while the
// sheet is read, as the workbook stores them (a cell's text is made of
// them only when it is used): their whole size is bounded, their lengths
// counted in, and so is the memory they take while they are read.
class SharedStrings : public XmlHandler
{
public:
    SharedStrings(const QString &path, const ReadLimits &limits)
        : m_path(path), m_limits(limits), m_item(path, limits.cellBytes, limits.sharedTextBytes, sharedTextsTooLarge)
    {
    }
    SharedTexts texts;

    void start(std::string_view element, const char **attributes) override
    {
        if (named(element, "si")) {
            // An item inside another is part of it: its text joins the
            // outer one's, and the items after them keep their numbers.
            if (!m_inItem.open())
                return;
            // An empty item costs no text, but it is held all the same.
            if (texts.count() >= m_limits.sharedStrings)
                tooMany();
            // What an unfinished item left is dropped.
            texts.bytes.resize(texts.end());
            m_item.clear(texts.bytes);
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
            if (m_inItem.close())
                texts.close(std::size_t(m_limits.sharedTextBytes), [this] { sharedTextsTooLarge(m_path, m_limits.sharedTextBytes); });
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
        refused(m_path, language::tr2(QStringLiteral("il a plus de %1 textes partagés ; ce n'est pas un classeur ordinaire."),
                                   QStringLiteral("it holds more than %1 shared texts; this is no ordinary workbook."))
                            .arg(m_limits.sharedStrings));
    }

    QString m_path;
    ReadLimits m_limits;
    StringItem m_item;
    Nesting m_inItem;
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
        // No column has more letters; counting them all would overflow.
        if (++letters > 3)
            return -1;
        column = column * 26 + (u - 'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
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

class XlsxReader : public CellsReader, public XmlHandler
{
public:
    XlsxReader(const QString &path, const ReadLimits &limits, int columns, const QList<int> &keptChars,
               const std::atomic<bool> *stop)
        : m_path(path), m_limits(limits), m_columns(qBound(1, columns, SheetColumns)), m_stop(stop),
          m_item(path, limits.cellBytes)
    {
        m_keptBytes.assign(std::size_t(m_columns), -1);
        for (int c = 0; c < m_columns && c < keptChars.size(); ++c)
            m_keptBytes[std::size_t(c)] = keptBytesOf(keptChars.at(c));
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString detail = reasons::fromZip(&e);
            zip_error_fini(&e);
            damaged(path, detail);
        }
        const QString sheetPath = findFirstSheet();
        readStyles();
        readSharedStrings();
        const zip_int64_t index = locate(sheetPath);
        if (index < 0)
            damaged(path, sheetPath);
        m_sheet = std::make_unique<ZipXml>(m_zip, index, path, *this, m_limits, m_limits.entryBytes, m_stop);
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
            ZipXml in(m_zip, book, m_path, first, m_limits, m_limits.bookPartBytes, m_stop);
            first.in = &in;
            in.parse();
        }
        if (first.id.isEmpty())
            damaged(m_path, QStringLiteral("xl/workbook.xml"));
        m_name = first.name;
        m_date1904 = first.date1904;
        Relationships rels;
        rels.sheetId = first.id;
        readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), rels, m_limits.bookPartBytes);
        if (rels.sheet.isEmpty())
            damaged(m_path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        m_sharedStringsPath = rels.sharedStrings;
        m_stylesPath = rels.styles;
        return rels.sheet;
    }

    // Reads a part of the package whole, refused past largest bytes
    // unpacked; false when the package has none of that name.
    bool readPart(const QString &name, XmlHandler &handler, qint64 largest)
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return false;
        ZipXml in(m_zip, index, m_path, handler, m_limits, largest, m_stop);
        in.parse();
        return true;
    }

    void readStyles()
    {
        CellStyles styles(m_path, m_limits);
        if (readPart(m_stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : m_stylesPath, styles, m_limits.stylesBytes))
            m_shownFormats = std::move(styles.shownFormats);
    }

    void readSharedStrings()
    {
        SharedStrings shared(m_path, m_limits);
        if (m_sharedStringsPath.isEmpty())
            m_sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
        // Its size is that of the texts it may hold, with their runs.
        if (!readPart(m_sharedStringsPath, shared, m_limits.entryBytes))
            return;
        m_shared = std::move(shared.texts);
    }

    // The bytes kept of a text of the cell in hand: none past the last
    // column kept, all of it when negative.
    qint64 keptBytes() const { return m_column < m_columns ? m_keptBytes[std::size_t(m_column)] : 0; }

    // The worksheet, read a row at a time: the reading pauses at the end
    // of each row.
    void start(std::string_view name, const char **attributes) override
    {
        if (m_inInline) {
            if (named(name, "is"))
                m_inInline.open();
            else
                m_item.start(name);
        } else if (m_inCell) {
            if (named(name, "v")) {
                m_inValue.open();
            } else if (named(name, "is")) {
                // The last inline string of the cell is its text.
                m_inInline.open();
                m_cells.bytes().resize(std::size_t(m_cellFrom));
                m_item.clear(m_cells.bytes(), keptBytes());
            } else if (named(name, "c")) {
                m_inCell.open();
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
                damaged(m_path, language::tr2(QStringLiteral("la ligne %1 a plus de %2 cellules"), QStringLiteral("row %1 has more than %2 cells"))
                                    .arg(m_row)
                                    .arg(SheetColumns));
            m_column = at >= 0 ? at : m_column + 1;
            m_type = cellTypeOf(type);
            // Style 0 when the cell names none.
            const qsizetype s = style ? indexOf(style) : 0;
            m_shownStyle = s >= 0 && s < m_shownFormats.size() && !m_shownFormats.at(s).isEmpty() ? s : -1;
            m_value.clear();
            m_valueBytes = 0;
            m_cellFrom = qsizetype(m_cells.bytes().size());
            m_inCell.open();
        } else if (named(name, "row")) {
            if (!m_inRow.open())
                return;
            // A row without a number follows the one before it; none lies
            // past the sheet's last row.
            const char *number = attributeOf(attributes, "r");
            bool ok = false;
            const qint64 r = number ? QByteArray(number).toLongLong(&ok) : 0;
            const qint64 row = ok && r > 0 ? r : qint64(m_row) + 1;
            if (row > SheetRows)
                damaged(m_path, language::tr2(QStringLiteral("ligne %1 au-delà de la dernière d'une feuille (%2)"),
                                           QStringLiteral("row %1 past the last row of a sheet (%2)"))
                                    .arg(row)
                                    .arg(SheetRows));
            m_row = int(row);
            m_cells.clear();
            m_column = -1;
        }
    }
    void end(std::string_view name) override
    {
        if (m_inInline) {
            if (!named(name, "is"))
                m_item.end(name);
            else if (m_inInline.close())
                m_item.finish();
        } else if (m_inCell) {
            if (named(name, "v")) {
                if (m_inValue.close() && m_valueBytes > qint64(m_value.size()))
                    endAtWholeCharacter(m_value, 0);
            } else if (named(name, "c") && m_inCell.close()) {
                keepCell();
            }
        } else if (named(name, "row") && m_inRow.close()) {
            m_rowReady = true;
            m_sheet->pause();
        }
    }
    void text(std::string_view chunk) override
    {
        if (m_inInline) {
            m_item.text(chunk);
        } else if (m_inValue) {
            const std::size_t kept = keptOf(chunk, m_valueBytes, keptBytes());
            m_valueBytes += qint64(chunk.size());
            if (m_valueBytes > m_limits.cellBytes)
                textTooLong(m_path, m_limits.cellBytes);
            m_value.append(chunk.substr(0, kept));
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
            if (i >= 0 && i < m_shared.count()) {
                std::string_view text;
                if (!m_shared.text(i, text))
                    damaged(m_path, m_sharedStringsPath);
                // Only what the column keeps, however often the text is named.
                bytes.append(text.substr(0, keptOf(text, 0, keptBytes())));
                if (bytes.size() - std::size_t(m_cellFrom) < text.size())
                    endAtWholeCharacter(bytes, std::size_t(m_cellFrom));
            }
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
    SharedTexts m_shared;
    QStringList m_shownFormats;
    bool m_date1904 = false;
    std::unique_ptr<ZipXml> m_sheet;

    // Where the reading of the worksheet is.
    int m_row = 0;
    int m_column = -1;
    SheetRow m_cells;
    qsizetype m_cellFrom = 0; // where the cell's bytes begin in m_cells
    Nesting m_inRow;
    bool m_rowReady = false;
    Nesting m_inCell;
    Nesting m_inValue;
    Nesting m_inInline;
    CellType m_type = CellType::Number;
    qsizetype m_shownStyle = -1; // the cell's style when it shows a date, a time or a percentage
    std::string m_value;         // what is kept of the cell's value
    qint64 m_valueBytes = 0;     // the value's whole length
    StringItem m_item;
    std::vector<qint64> m_keptBytes; // of each column's texts; negative: all
};

} // namespace

std::unique_ptr<SheetReader> openXlsx(const QString &path, const ReadLimits &limits, int columns,
                                      const QList<int> &keptChars, const std::atomic<bool> *stop)
{
    return std::make_unique<XlsxReader>(path, limits, columns, keptChars, stop);
}

} // namespace workbook
