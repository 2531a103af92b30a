#include "exchange/workbook.h"
#include "shell/shellstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace workbook {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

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
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// A text that would read back as an escape keeps its underscore escaped.
QString protectEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    out.replace(escape, QStringLiteral("_x005F_\\1"));
    return out;
}

} // namespace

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
};

SheetWriter::SheetWriter(const QString &path, const QString &name)
    : d(std::make_unique<Impl>())
{
    d->path = path;
    lxw_workbook_options options{};
    // One row in memory at a time; the rows go to a temporary file.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    d->book = workbook_new_opt(file.constData(), &options);
    if (!d->book)
        throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être créé."),
                                       QStringLiteral("The file \"%1\" cannot be created."))
                                .arg(native(path)));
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
    for (int c = 0; c < cells.size(); ++c) {
        QString value = cells.at(c);
        if (value.isEmpty())
            continue;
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
}

void SheetWriter::close()
{
    lxw_workbook *book = d->book;
    d->book = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->path);
        throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être écrit : %2"),
                                       QStringLiteral("The file \"%1\" could not be written: %2"))
                                .arg(native(d->path), QString::fromUtf8(lxw_strerror(e))));
    }
}

// ---- Reading .xlsx

namespace {

// An entry of the zip read as a stream of XML, a block at a time.
class ZipXml
{
public:
    ZipXml(zip_t *zip, zip_int64_t index, const QString &path)
        : m_path(path)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            m_total = qint64(st.size);
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file)
            damaged(path, QString::fromUtf8(zip_strerror(zip)));
    }
    ~ZipXml()
    {
        if (m_file)
            zip_fclose(m_file);
    }

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            if (t != QXmlStreamReader::Invalid)
                return t;
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                fill();
                continue;
            }
            damaged(m_path, m_xml.errorString());
        }
    }
    QXmlStreamReader &xml() { return m_xml; }
    bool atEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndDocument; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    void fill()
    {
        char buffer[1 << 16];
        const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
        if (n < 0)
            damaged(m_path, QString::fromUtf8(zip_file_strerror(m_file)));
        if (n == 0) {
            m_eof = true;
            // Let the reader tell a complete document from a cut one.
            m_xml.addData(QByteArray());
            return;
        }
        m_done += n;
        m_xml.addData(QByteArray(buffer, int(n)));
    }

    QString m_path;
    zip_file_t *m_file = nullptr;
    QXmlStreamReader m_xml;
    bool m_eof = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return QString();
}

// The text of the <t> elements inside the element just started (a shared
// string or an inline string), rich runs joined, phonetic runs left out.
QString stringItem(ZipXml &in)
{
    QString text;
    int depth = 1;
    int phonetic = 0;
    bool inText = false;
    while (depth > 0) {
        switch (in.next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (in.xml().name() == QLatin1String("rPh"))
                ++phonetic;
            else if (in.xml().name() == QLatin1String("t"))
                inText = true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (in.xml().name() == QLatin1String("rPh"))
                --phonetic;
            else if (in.xml().name() == QLatin1String("t"))
                inText = false;
            break;
        case QXmlStreamReader::Characters:
            if (inText && phonetic == 0)
                text += in.xml().text();
            break;
        case QXmlStreamReader::EndDocument:
            return text;
        default:
            break;
        }
    }
    return decodeEscapes(text);
}

class XlsxReader : public SheetReader
{
public:
    explicit XlsxReader(const QString &path)
        : m_path(path)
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
        readSharedStrings();
        const zip_int64_t index = locate(sheetPath);
        if (index < 0)
            damaged(path, sheetPath);
        m_sheet = std::make_unique<ZipXml>(m_zip, index, path);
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
        cells.clear();
        // Up to the next row.
        for (;;) {
            const QXmlStreamReader::TokenType t = m_sheet->next();
            if (t == QXmlStreamReader::EndDocument)
                return false;
            if (t == QXmlStreamReader::StartElement && m_sheet->xml().name() == QLatin1String("row"))
                break;
        }
        const QString r = attribute(m_sheet->xml(), QLatin1String("r"));
        bool ok = false;
        const int number = r.toInt(&ok);
        m_row = ok && number > 0 ? number : m_row + 1;
        rowNumber = m_row;
        int column = -1;
        for (;;) {
            const QXmlStreamReader::TokenType t = m_sheet->next();
            if (t == QXmlStreamReader::EndDocument)
                damaged(m_path, QStringLiteral("row %1").arg(m_row));
            if (t == QXmlStreamReader::EndElement && m_sheet->xml().name() == QLatin1String("row"))
                return true;
            if (t != QXmlStreamReader::StartElement || m_sheet->xml().name() != QLatin1String("c"))
                continue;
            // A cell without a reference follows the one before it.
            const int at = columnOfReference(attribute(m_sheet->xml(), QLatin1String("r")));
            column = at >= 0 ? at : column + 1;
            const QString text = cellText(attribute(m_sheet->xml(), QLatin1String("t")));
            if (column < 16384) {
                while (cells.size() <= column)
                    cells << QString();
                cells[column] = text;
            }
        }
    }

private:
    zip_int64_t locate(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    // The entry's path from a relationship target, relative to "xl/".
    static QString resolve(const QString &target)
    {
        if (target.startsWith(QLatin1Char('/')))
            return target.mid(1);
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }

    // The first sheet as the workbook lists it, through its relationship.
    QString findFirstSheet()
    {
        const zip_int64_t book = locate(QStringLiteral("xl/workbook.xml"));
        if (book < 0)
            notAWorkbook(m_path);
        QString id;
        {
            ZipXml in(m_zip, book, m_path);
            while (in.next() != QXmlStreamReader::EndDocument) {
                if (in.xml().isStartElement() && in.xml().name() == QLatin1String("sheet")) {
                    m_name = attribute(in.xml(), QLatin1String("name"));
                    id = attribute(in.xml(), QLatin1String("id"));
                    break;
                }
            }
        }
        if (id.isEmpty())
            damaged(m_path, QStringLiteral("xl/workbook.xml"));
        QString sheet;
        const zip_int64_t rels = locate(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (rels >= 0) {
            ZipXml in(m_zip, rels, m_path);
            while (in.next() != QXmlStreamReader::EndDocument) {
                if (!in.xml().isStartElement() || in.xml().name() != QLatin1String("Relationship"))
                    continue;
                const QString target = resolve(attribute(in.xml(), QLatin1String("Target")));
                if (attribute(in.xml(), QLatin1String("Id")) == id)
                    sheet = target;
                if (attribute(in.xml(), QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                    m_sharedStringsPath = target;
            }
        }
        if (sheet.isEmpty())
            damaged(m_path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        return sheet;
    }

    void readSharedStrings()
    {
        const zip_int64_t index = locate(m_sharedStringsPath.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPath);
        if (index < 0)
            return;
        ZipXml in(m_zip, index, m_path);
        while (in.next() != QXmlStreamReader::EndDocument)
            if (in.xml().isStartElement() && in.xml().name() == QLatin1String("si"))
                m_shared << stringItem(in);
    }

    // Reads the cell just started up to its end.
    QString cellText(const QString &type)
    {
        QString value;
        QString inline_;
        bool inValue = false;
        int depth = 1;
        while (depth > 0) {
            switch (m_sheet->next()) {
            case QXmlStreamReader::StartElement:
                if (m_sheet->xml().name() == QLatin1String("is")) {
                    inline_ = stringItem(*m_sheet);
                } else {
                    ++depth;
                    inValue = m_sheet->xml().name() == QLatin1String("v");
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                inValue = false;
                break;
            case QXmlStreamReader::Characters:
                if (inValue)
                    value += m_sheet->xml().text();
                break;
            case QXmlStreamReader::EndDocument:
                damaged(m_path, QStringLiteral("row %1").arg(m_row));
            default:
                break;
            }
        }
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            return ok && i >= 0 && i < m_shared.size() ? m_shared.at(i) : QString();
        }
        if (type == QLatin1String("inlineStr"))
            return inline_;
        if (type == QLatin1String("str"))
            return decodeEscapes(value);
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("e") || type == QLatin1String("d"))
            return value;
        if (value.isEmpty())
            return value;
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        return ok ? numberText(d) : value;
    }

    QString m_path;
    zip_t *m_zip = nullptr;
    QString m_name;
    QString m_sharedStringsPath;
    QStringList m_shared;
    std::unique_ptr<ZipXml> m_sheet;
    int m_row = 0;
};

// ---- Reading .xls

class XlsReader : public SheetReader
{
public:
    explicit XlsReader(const QString &path)
        : m_path(path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK)
            damaged(path, QStringLiteral("FreeXL %1").arg(rc));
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
            for (unsigned short c = 0; c < m_columns; ++c) {
                FreeXL_CellValue cell;
                QString text;
                if (freexl_get_cell_value(m_handle, row, c, &cell) == FREEXL_OK) {
                    switch (cell.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(cell.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = numberText(cell.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = QString::fromUtf8(cell.value.text_value);
                        break;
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
    unsigned int m_next = 0;
};

} // namespace

std::unique_ptr<SheetReader> openSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(shell::tr2(QStringLiteral("Le fichier \"%1\" ne peut pas être ouvert : %2"),
                                       QStringLiteral("The file \"%1\" cannot be opened: %2"))
                                .arg(native(path), file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxReader>(path);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<XlsReader>(path);
    notAWorkbook(path);
}

} // namespace workbook
