// The floor of the workbook import: reads the first sheet of an .xlsx file
// (and its shared strings, when it has any) with libzip and expat alone,
// counting rows, cells and text bytes and keeping nothing. What the import
// takes beyond this is the program's own work.
//
// Usage: bench_sheetread FILE.xlsx

#include "benchsupport.h"

#include <expat.h>
#include <zip.h>

#include <cstring>

namespace {

struct Counts {
    qint64 rows = 0;
    qint64 cells = 0;
    qint64 textBytes = 0;
};

void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **)
{
    auto *c = static_cast<Counts *>(data);
    if (name[0] == 'c' && name[1] == '\0')
        ++c->cells;
    else if (std::strcmp(name, "row") == 0)
        ++c->rows;
}

void XMLCALL characters(void *data, const XML_Char *, int length)
{
    static_cast<Counts *>(data)->textBytes += length;
}

// Inflates one entry straight into the parser; false when it is missing.
bool parseEntry(zip_t *zip, const char *name, Counts &counts)
{
    zip_file_t *file = zip_fopen(zip, name, 0);
    if (!file)
        return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, startElement, nullptr);
    XML_SetCharacterDataHandler(parser, characters);
    for (;;) {
        void *buffer = XML_GetBuffer(parser, 1 << 16);
        const zip_int64_t n = zip_fread(file, buffer, 1 << 16);
        if (n < 0)
            qFatal("cannot inflate %s", name);
        if (XML_ParseBuffer(parser, int(n), n == 0) != XML_STATUS_OK)
            qFatal("%s: %s", name, XML_ErrorString(XML_GetErrorCode(parser)));
        if (n == 0)
            break;
    }
    XML_ParserFree(parser);
    zip_fclose(file);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        qFatal("usage: bench_sheetread FILE.xlsx");
    Counts counts;
    benchsupport::measure(QStringLiteral("sheetread"), [&] {
        int error = 0;
        zip_t *zip = zip_open(argv[1], ZIP_RDONLY, &error);
        if (!zip)
            qFatal("cannot open %s", argv[1]);
        const bool shared = parseEntry(zip, "xl/sharedStrings.xml", counts);
        if (!parseEntry(zip, "xl/worksheets/sheet1.xml", counts))
            qFatal("no first sheet in %s", argv[1]);
        zip_close(zip);
        return QStringLiteral("%1 rows, %2 cells, %3 MiB of text%4, nothing kept")
            .arg(counts.rows)
            .arg(counts.cells)
            .arg(counts.textBytes / 1048576.0, 0, 'f', 1)
            .arg(shared ? QStringLiteral(" (shared strings read too)") : QString());
    });
    return 0;
}
