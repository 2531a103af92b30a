#include "exchange/workbook.h"
#include "exchange/compoundfile.h"
#include "exchange/sheetdate.h"
#include "exchange/workbookinternal.h"
#include "exchange/xlsrecords.h"
#include "platform/childreader.h"
#include "platform/language.h"

#include <QFile>

#include <freexl.h>

namespace workbook {

namespace {

// FreeXL follows the sector chains of a compound file without looking
// back: a chain that comes back to a sector would have it copy the same
// sectors until memory runs out. The chains it walks (the tables', the
// directory's, the workbook stream's) are walked here first, each sector at
// most once, before it is handed the file. A file that is no compound file
// FreeXL refuses by itself.
bool chainsHold(const QByteArray &bytes)
{
    if (!compoundfile::hasSignature(bytes))
        return true;
    const compoundfile::CompoundFile compound(bytes);
    QByteArray stream;
    return compound.holds() && compound.stream(workbookStreamNames(), stream) != compoundfile::CompoundFile::Stream::Broken;
}

// The first sheet of an .xls read by FreeXL, each cell that holds no text
// as XlsCellValues reads it. Only the helper process reads a file so.
class XlsReader : public SheetReader
{
public:
    XlsReader(const QString &path, int columns)
        : m_path(path), m_keep(qBound(1, columns, SheetColumns))
    {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!chainsHold(bytes))
            damaged(path, QStringLiteral("sector chain"));
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK || !m_handle) {
            m_handle = nullptr;
            // FreeXL gives no workbook back, without an error, both for an
            // encrypted one and for many a damaged one: only the file tells.
            if (rc == FREEXL_OK && hasFilePass(bytes))
                protectedFile();
            // FreeXL refuses workbooks that other programs read whole: the
            // workbook's own records tell.
            if (m_values.read(bytes, m_keep, true)) {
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
        m_values.read(bytes, m_keep);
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

} // namespace workbook
