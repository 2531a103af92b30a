#include "exchange/workbook.h"
#include "platform/reasons.h"
#include "exchange/workbookinternal.h"
#include "bases/fields.h"
#include "platform/language.h"
#include "platform/textcut.h"
#include "platform/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace workbook {

namespace {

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

// The most units of a sheet's name.
constexpr int SheetNameLimit = 31;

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
    textcut::truncateWhole(name, SheetNameLimit);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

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
        throw WorkbookError(language::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être créé."),
                                       QStringLiteral("The file \"%1\" cannot be created."))
                                .arg(native(d->shownPath)));
    d->sheet = workbook_add_worksheet(d->book, sheetName(name).toUtf8().constData());
    if (!d->sheet)
        d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->text = workbook_add_format(d->book);
    format_set_num_format(d->text, "@");
    // Every cell is text, so "007" and dates stay as typed.
    worksheet_set_column(d->sheet, 0, fields::SlotCount - 1, LXW_DEF_COL_WIDTH, d->text);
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
            textcut::truncateWhole(value, CellLimit);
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
        throw notWritten(d->shownPath, noRoom || reasons::isCommon(reason) ? systemReason(reason)
                                                                           : QString::fromUtf8(lxw_strerror(e)));
    }
    if (!sheetCameOutWhole(d->path, d->rowsWithCells)) {
        QFile::remove(d->path);
        throw notWritten(d->shownPath,
                         language::tr2(QStringLiteral("sa feuille est sortie incomplète ; le dossier temporaire du système (%1) "
                                                   "est peut-être plein."),
                                    QStringLiteral("its sheet came out incomplete; the system's temporary folder (%1) "
                                                   "may be full."))
                             .arg(native(QDir::tempPath())));
    }
}

WorkbookError notWritten(const QString &path, const QString &reason)
{
    return WorkbookError(language::tr2(QStringLiteral("Le fichier \"%1\" n'a pas pu être écrit : %2"),
                                    QStringLiteral("The file \"%1\" could not be written: %2"))
                             .arg(native(path), reason));
}

QString systemReason(int errorCode)
{
    if (errorCode == ENOSPC || errorCode == EDQUOT)
        return language::tr2(QStringLiteral("le disque est plein."), QStringLiteral("the disk is full."));
    return reasons::fromErrno(errorCode);
}

} // namespace workbook
