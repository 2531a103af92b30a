// The workbook import of small files that name one long shared text many
// times: the memory and time of the import, and how soon a stop asked
// while it runs ends it. Each file is imported by a process of its own
// (this program started again), so that each peak is that file's alone.
//
//   rows   40 rows of 24 cells, every one naming one text of 1 MB
//   row    a header, then one row of 1,500 cells naming it, their
//          references running on past column X
//   again  the same, but the 1,500 references go round columns A to X
//   wide   a header, then 200 rows of 24 cells naming it
//   near   a thousand short shared texts, then 250 of 1 MB, all
//          different, near their bound of 256 MB; a header, then a row
//          naming each long text
//   past   the same with 400 long texts, past the bound: the import is
//          refused
//   (the texts of these two pack about a hundred times, as a text that
//   repeats a few kilobytes does: 2 to 4 MB of file)
//   many   8,000,000 short shared texts of 31 bytes, 248 MB in all, near
//          their bound; a header, then 100 rows each naming one of them
//
// Usage: bench_namedtext [--keep DIR] [--stop-after MS] [INPUT...]
// (the first four inputs by default; the stop is asked MS, default 300,
// after the import began)

#include "benchsupport.h"

#include "bases/basereplace.h"
#include "bases/fields.h"
#include "exchange/excelexchange.h"
#include "exchange/workbook.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <thread>

#include <zip.h>

namespace {

constexpr int TextBytes = 1 << 20;
// The stop is asked this long after the import began, unless told.
constexpr int DefaultStopAfterMs = 300;

void addPart(zip_t *zip, const char *name, const QByteArray &content)
{
    void *copy = malloc(std::size_t(qMax<qsizetype>(content.size(), 1)));
    memcpy(copy, content.constData(), std::size_t(content.size()));
    zip_source_t *src = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), 1);
    if (!src || zip_file_add(zip, name, src, ZIP_FL_OVERWRITE) < 0)
        qFatal("cannot add %s", name);
}

// A workbook of one sheet whose cells all name shared texts: sheetData is
// what lies inside <sheetData>, items the shared texts' <si> elements.
void writeWorkbook(const QString &path, const QByteArray &items, const QByteArray &sheetData)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        qFatal("cannot write %s", qPrintable(path));
    addPart(zip, "xl/workbook.xml",
            "<workbook " + ns + " xmlns:r=\"" + rel.chopped(1) + "\"><sheets><sheet name=\"Nommé\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    addPart(zip, "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    addPart(zip, "xl/sharedStrings.xml", "<sst " + ns + ">" + items + "</sst>");
    addPart(zip, "xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>");
    if (zip_close(zip) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

void writeWorkbook(const QString &path, const QList<QByteArray> &texts, const QByteArray &sheetData)
{
    QByteArray items;
    for (const QByteArray &text : texts)
        items += "<si><t>" + text + "</t></si>";
    writeWorkbook(path, items, sheetData);
}

QByteArray cell(int column, int row)
{
    return "<c r=\"" + workbook::columnName(column).toLatin1() + QByteArray::number(row) + "\" t=\"s\"><v>0</v></c>";
}

// Rows first to last, their 24 cells all naming the text.
QByteArray namingRows(int first, int last)
{
    QByteArray rows;
    for (int r = first; r <= last; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < fields::SlotCount; ++c)
            rows += cell(c, r);
        rows += "</row>";
    }
    return rows;
}

// A text of 1 MB of its own: a block of letters, different for each
// number, said again and again, so that it packs as ordinary texts do.
QByteArray distinctText(int number)
{
    constexpr int BlockBytes = 4096;
    QByteArray block = QByteArray::number(number) + ' ';
    quint32 state = quint32(number) * 2654435761u + 1;
    while (block.size() < BlockBytes) {
        state = state * 1664525u + 1013904223u;
        block += char('a' + (state >> 24) % 26);
    }
    return block.repeated(TextBytes / BlockBytes);
}

QByteArray header()
{
    QByteArray row = "<row r=\"1\">";
    for (int c = 0; c < fields::SlotCount; ++c)
        row += "<c r=\"" + workbook::columnName(c).toLatin1() + "1\" t=\"inlineStr\"><is><t>Champ " + QByteArray::number(c + 1)
               + "</t></is></c>";
    return row + "</row>";
}

void makeInput(const QString &name, const QString &path)
{
    QByteArray sheet;
    if (name == QLatin1String("rows")) {
        sheet = namingRows(1, 40);
    } else if (name == QLatin1String("row") || name == QLatin1String("again")) {
        sheet = header() + "<row r=\"2\">";
        for (int i = 0; i < 1500; ++i)
            sheet += cell(name == QLatin1String("row") ? i : i % fields::SlotCount, 2);
        sheet += "</row>";
    } else if (name == QLatin1String("wide")) {
        sheet = header() + namingRows(2, 201);
    } else if (name == QLatin1String("near") || name == QLatin1String("past")) {
        constexpr int ShortTexts = 1000;
        constexpr int ShortBytes = 100;
        QList<QByteArray> texts;
        for (int i = 0; i < ShortTexts; ++i)
            texts << ("Court " + QByteArray::number(i)).leftJustified(ShortBytes, '.');
        sheet = header();
        for (int i = 0; i < (name == QLatin1String("near") ? 250 : 400); ++i) {
            texts << distinctText(i);
            sheet += "<row r=\"" + QByteArray::number(i + 2) + "\"><c t=\"s\"><v>" + QByteArray::number(ShortTexts + i) + "</v></c></row>";
        }
        writeWorkbook(path, texts, sheet);
        return;
    } else if (name == QLatin1String("many")) {
        constexpr int ManyTexts = 8000000;
        constexpr int ManyBytes = 31;
        QByteArray items;
        items.reserve(qsizetype(ManyTexts) * (ManyBytes + 16));
        for (int i = 0; i < ManyTexts; ++i)
            items += "<si><t>" + ("Valeur " + QByteArray::number(i)).leftJustified(ManyBytes, '.') + "</t></si>";
        sheet = header();
        for (int r = 0; r < 100; ++r)
            sheet += "<row r=\"" + QByteArray::number(r + 2) + "\"><c t=\"s\"><v>" + QByteArray::number(qint64(r) * ManyTexts / 100 + 99)
                     + "</v></c></row>";
        writeWorkbook(path, items, sheet);
        return;
    } else {
        qFatal("no input %s", qPrintable(name));
    }
    writeWorkbook(path, {QByteArray(TextBytes, 'x')}, sheet);
}

// One import of the file into a new base, stopped stopAfterMs after its
// start when that is not negative. The detail of its line.
QString import(const QString &folder, const QString &path, int stopAfterMs, double *stopMs)
{
    std::atomic<bool> stop{false};
    exchange::SheetImport result;
    QString failure;
    std::chrono::steady_clock::time_point asked;
    std::thread importing([&] {
        try {
            bases::NewBaseFile out(folder, 2);
            bases::BaseIdentity id;
            {
                auto sheet = exchange::openSheetToImport(path);
                result = exchange::readSheetIntoBase(*sheet, out, id, [&](qint64, qint64) { return stop.load(); });
            }
            if (!result.aborted)
                out.finish();
        } catch (const workbook::WorkbookError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    });
    if (stopAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
        asked = std::chrono::steady_clock::now();
        stop = true;
    }
    importing.join();
    if (stopAfterMs >= 0)
        *stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    if (!failure.isEmpty())
        return QStringLiteral("failed: %1").arg(failure);
    return QStringLiteral("%1 records%2, %3 cut").arg(result.records).arg(result.aborted ? QStringLiteral(" (stopped)") : QString()).arg(result.cutValues);
}

int runOne(const QString &name, const QString &mode, const QString &folder, int stopAfterMs)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    if (!QFile::exists(path))
        makeInput(name, path);
    if (mode == QLatin1String("import")) {
        benchsupport::measure(QStringLiteral("import-%1").arg(name), [&] {
            return import(folder + QLatin1Char('/'), path, -1, nullptr)
                   + QStringLiteral(", %1 KB file").arg(QFileInfo(path).size() / 1024.0, 0, 'f', 1);
        });
    } else {
        double stopMs = 0;
        benchsupport::measure(QStringLiteral("stop-%1").arg(name), [&] {
            const QString detail = import(folder + QLatin1Char('/'), path, stopAfterMs, &stopMs);
            return QStringLiteral("stop asked after %1 ms, import ended %2 ms later; %3").arg(stopAfterMs).arg(stopMs, 0, 'f', 1).arg(detail);
        });
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 0);
    // A run of one input in one way: the child's part.
    if (options.arg(0) == QLatin1String("--one"))
        return runOne(options.arg(1), options.arg(2), options.arg(3), options.number(4, DefaultStopAfterMs));

    const benchsupport::Workplace place(options);
    QStringList inputs = options.args;
    int stopAfterMs = DefaultStopAfterMs;
    if (const qsizetype at = inputs.indexOf(QStringLiteral("--stop-after")); at >= 0 && at + 1 < inputs.size()) {
        stopAfterMs = inputs.at(at + 1).toInt();
        inputs.remove(at, 2);
    }
    if (inputs.isEmpty())
        inputs = {QStringLiteral("rows"), QStringLiteral("row"), QStringLiteral("again"), QStringLiteral("wide")};
    for (const QString &name : inputs) {
        for (const QString &mode : {QStringLiteral("import"), QStringLiteral("stop")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--one"), name, mode, place.path(), QString::number(stopAfterMs)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                std::printf("%s %s: the child ended badly (%s)\n", qPrintable(name), qPrintable(mode),
                            child.exitStatus() == QProcess::CrashExit ? "crash" : "exit code");
        }
    }
    return 0;
}
