// The spreadsheet exchange: workbooks written and read back, workbooks of
// other programs, bad input, and the commands on the real window.

#include "testenv.h"

#include "bases/basereplace.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "exchange/excelexchange.h"
#include "platform/job.h"
#include "exchange/workbook.h"
#include "platform/childreader.h"
#include "platform/textcut.h"
#include "shell/shellstate.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <cstring>
#include <sqlite3.h>
#include <zip.h>

using namespace testenv;

// Checks the spreadsheet exchange from end to end. Workbooks come from fixtures, or are built in
// memory part by part (HandBook and makeWorkbook for .xlsx; biffWorkbook inside compoundFile for
// .xls), so each case sets the exact bytes the reader meets. They are read through
// workbook::openSheet, imported with exchange::readSheetIntoBase or the window's import command,
// and exports written by the window or by exchange::writeSheetFile are read back the same way.
// LimitsForTest puts reader limits in force for one test and restores the old ones when it is
// destroyed. Cases that measure memory or may bring the process down run twice: the parent calls
// runCaseInChild and checks, by position, the report lines the child sends with ChildCase::report.
class ExcelTest : public QObject
{
    Q_OBJECT
private slots:
    void sheetNames_data();
    void sheetNames();
    void readsWorkbooksOfOtherPrograms_data();
    void readsWorkbooksOfOtherPrograms();
    void xlsWithAnEmptySharedTextIsRead();
    void bothFormatsShowWhatTheSheetShows_data();
    void bothFormatsShowWhatTheSheetShows();
    void xlsWhoseLongNoteRunsOverSeveralRecordsIsImportedWhole();
    void sharedTextsRunOnAcrossRecords_data();
    void sharedTextsRunOnAcrossRecords();
    void brokenSectorChainIsRefusedAtOnce_data();
    void brokenSectorChainIsRefusedAtOnce();
    void cellsShowAsTheSheetShowsThem_data();
    void cellsShowAsTheSheetShowsThem();
    void sharedStringIndexAsWorkbooksWriteIt_data();
    void sharedStringIndexAsWorkbooksWriteIt();
    void elementsNestedInTheirLikeAreReadOnce_data();
    void elementsNestedInTheirLikeAreReadOnce();
    void cellReferencesPlaceTheirCells_data();
    void cellReferencesPlaceTheirCells();
    void cellBytesGoUnconvertedOnlyWhenTheyAreTheText();
    void rowsOfEveryWidthKeepOnlyTheirCells();
    void importStoresTheBytesOfTheCutText_data();
    void importStoresTheBytesOfTheCutText();
    void importCutsBetweenCharacters_data();
    void importCutsBetweenCharacters();
    void abortAnswersWhileTheWorkbookIsUnpacked();
    void abortAnswersWhileAnXlsReaderSaysNothing();
    void countersCannotRunPastTheSheet_data();
    void countersCannotRunPastTheSheet();
    void roundTripKeepsEveryText();
    void storedTextsReadBackAsTheyWere_data();
    void storedTextsReadBackAsTheyWere();
    void exportedBaseReadsBackWhole_data();
    void exportedBaseReadsBackWhole();
    void importReadsEveryRowUpToTheLast_data();
    void importReadsEveryRowUpToTheLast();
    void importReadsEveryRowOfTheSheet_data();
    void importReadsEveryRowOfTheSheet();
    void longHeaderCellsAreCutToTheirFieldWidth();
    void badWorkbookChangesNothing_data();
    void badWorkbookChangesNothing();
    void craftedSharedTextsAreReadExactlyOrChangeNothing_data();
    void craftedSharedTextsAreReadExactlyOrChangeNothing();
    void oftenNamedTextCostsOnlyWhatTheBaseKeeps_data();
    void oftenNamedTextCostsOnlyWhatTheBaseKeeps();
    void sharedTextsTakeNoMoreThanTheirBound_data();
    void sharedTextsTakeNoMoreThanTheirBound();
    void importPastTheMemorySaysSoAndChangesNothing_data();
    void importPastTheMemorySaysSoAndChangesNothing();
    void largeSheetIsImportedWhole();
    void abortedExportLeavesTheOlderFile();
    void exportRemovesWhatAKilledExportLeft_data();
    void exportRemovesWhatAKilledExportLeft();
    void failedSaveNamesTheChosenFile_data();
    void failedSaveNamesTheChosenFile();
    void exportBarFollowsTheRecords();
    void resultExports();
};

namespace {

// Folder of the fixture workbooks kept with the sources. It ends with a slash, so callers append a
// bare file name, as in Fixtures + file.
const QString Fixtures = QStringLiteral(VITRO_SOURCE_DIR "/tests/exchange/fixtures/");

// Returns the whole content, or an empty array when the file cannot be opened. Tests compare these
// arrays to show that a base or an older file is unchanged, so a missing file compares equal to an
// empty one.
QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of the first sheet: number -> cells.
QMap<int, QStringList> readAll(const QString &path, QString *name = nullptr)
{
    // openSheet chooses the reader from the file. Each row is stored under the number nextRow
    // reports, so the map holds only the rows nextRow returns, and a number reported twice keeps
    // its last cells, because QMap::insert replaces.
    auto sheet = workbook::openSheet(path);
    // name is optional: callers that only want the cells pass nothing.
    if (name)
        *name = sheet->sheetName();
    QMap<int, QStringList> rows;
    int row = 0;
    QStringList cells;
    // cells is reused for every row. The map stores its own copy of each row's list, so a later
    // row does not change the rows already kept.
    while (sheet->nextRow(row, cells))
        rows.insert(row, cells);
    return rows;
}

// A workbook of one sheet named sheetName, built part by part: sheetData
// is what lies inside <sheetData>; numFmtId and formatCode give the style
// "s=1" (formatCode empty for a built-in format), numFmts more formats;
// shared is what lies inside <sst>. Parts may be padded with blanks, which
// pack to almost nothing.
struct HandBook {
    // Written as is inside <sheetData>, with no check that it is well formed. This lets a test
    // build crafted or nested rows.
    QByteArray sheetData;
    // Format of style 1, the second <xf>; style 0 always uses format 0. With formatCode empty, the
    // id names one of the reader's built-in formats, as 14, 22 and 10 do in the cases below.
    int numFmtId = 0;
    // When not empty, it becomes a <numFmt> under numFmtId. It is HTML-escaped first, so quotes
    // and backslashes in a code reach the reader as written.
    QString formatCode;
    // Extra <numFmt> elements, placed before the one made from formatCode. The bad-workbook cases
    // use it to push the length or the number of formats past the reader's limits.
    QByteArray numFmts;
    // The sharedStrings part is always written, holding only an empty <sst> when this is empty.
    QByteArray shared;
    // Adds date1904="1" to the workbook part, so serial numbers are counted as days from the 1904
    // origin (the 1904 system case below).
    bool date1904 = false;
    // Written raw into the sheet's name attribute, not escaped; one case sets 2 MB of it.
    QByteArray sheetName = "S";
    // Each padding puts that many blanks at the start of its part's content. Blanks pack to almost
    // nothing, so a small file can unpack past a size or ratio limit.
    qint64 sheetPadding = 0;
    qint64 sharedPadding = 0;
    qint64 bookPadding = 0;
    qint64 relsPadding = 0;
    qint64 stylesPadding = 0;
    // Appended right after the namespace attribute, so it must begin with a blank.
    QByteArray sharedHead; // attributes of <sst>
    // Placed inside <cellXfs> before the two <xf>, while count stays 2, so a test can nest an
    // element there and check that style 1 is still the second <xf>.
    QByteArray cellXfsHead; // what lies in <cellXfs> before its two styles
};

// A failed QVERIFY in this void helper returns from addPart only: makeWorkbook goes on with the
// next part, but QTest has already marked the test as failed.
void addPart(zip_t *zip, const char *name, const QByteArray &content)
{
    // The buffer must outlive the zip until it is closed: it is copied.
    void *copy = malloc(std::size_t(qMax<qsizetype>(content.size(), 1)));
    memcpy(copy, content.constData(), std::size_t(content.size()));
    zip_source_t *src = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), 1);
    QVERIFY(src);
    // ZIP_FL_OVERWRITE replaces a part already added under the same name rather than failing.
    QVERIFY(zip_file_add(zip, name, src, ZIP_FL_OVERWRITE) >= 0);
}

// Writes the five parts of a one-sheet package to path and returns path, or an empty string when
// the archive cannot be created or written. Callers check that with QVERIFY(!path.isEmpty()).
QString makeWorkbook(const QString &path, const HandBook &b)
{
    // Put on the root element of each SpreadsheetML part, so the elements inside belong to the
    // main namespace.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    int error = 0;
    // ZIP_TRUNCATE empties any file already at path, so the package holds only the parts added
    // here.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return QString();
    // The single sheet is always r:id rId1. The relationships part below maps rId1 to
    // worksheets/sheet1.xml, which is where the sheet data is written. date1904 and bookPadding
    // both go before <sheets>.
    addPart(zip, "xl/workbook.xml",
            "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                + (b.date1904 ? "<workbookPr date1904=\"1\"/>" : "") + QByteArray(b.bookPadding, ' ') + "<sheets><sheet name=\""
                + b.sheetName + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Three relationships, to the sheet, the styles and the shared strings, written whatever the
    // HandBook holds. relsPadding goes before them.
    addPart(zip, "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + QByteArray(b.relsPadding, ' ')
                + "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    // Extra formats first, then the one for style 1. The <numFmts> wrapper is written only when
    // there is at least one format, so a workbook using only built-in formats has none.
    QByteArray numFmts = b.numFmts;
    if (!b.formatCode.isEmpty())
        numFmts += "<numFmt numFmtId=\"" + QByteArray::number(b.numFmtId) + "\" formatCode=\"" + b.formatCode.toHtmlEscaped().toUtf8()
                   + "\"/>";
    if (!numFmts.isEmpty())
        numFmts = "<numFmts>" + numFmts + "</numFmts>";
    // Style 0 uses format 0 and style 1 uses numFmtId, which is what s="1" on a cell selects.
    // cellXfsHead goes in front of both styles without changing their order.
    addPart(zip, "xl/styles.xml",
            "<styleSheet " + ns + ">" + QByteArray(b.stylesPadding, ' ') + numFmts + "<cellXfs count=\"2\">" + b.cellXfsHead + "<xf numFmtId=\"0\"/><xf numFmtId=\""
                + QByteArray::number(b.numFmtId) + "\"/></cellXfs></styleSheet>");
    // sharedHead directly follows the namespace attribute, and sharedPadding goes before the
    // items.
    addPart(zip, "xl/sharedStrings.xml", "<sst " + ns + b.sharedHead + ">" + QByteArray(b.sharedPadding, ' ') + b.shared + "</sst>");
    addPart(zip, "xl/worksheets/sheet1.xml",
            "<worksheet " + ns + "><sheetData>" + QByteArray(b.sheetPadding, ' ') + b.sheetData + "</sheetData></worksheet>");
    // zip_close is where the archive is actually written. When it fails, the handle stays open, so
    // zip_discard frees it without writing.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return QString();
    }
    return path;
}

// The words of a little-endian file.
QByteArray le16(quint32 v)
{
    // Low byte first: le16(0x0600) gives the bytes 00 06. Only the low 16 bits of v are kept.
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    // Two le16 words, low half first: le32(0x00010000) gives 00 00 01 00.
    return le16(v & 0xFFFF) + le16(v >> 16);
}

QByteArray biffRecord(quint16 type, const QByteArray &data)
{
    // Record type, then the data's length, both as le16, then the data. The length has 16 bits, so
    // data must stay under 65536 bytes.
    return le16(type) + le16(quint32(data.size())) + data;
}

// The workbook stream of an Excel 97 workbook of one sheet "S" whose column
// A holds the shared texts in order, one a row. sst is the SST record's
// texts, then each CONTINUE record's bytes.
QByteArray biffWorkbook(const QList<QByteArray> &sst, int texts)
{
    // Fields of the opening record. The sheet's opening record below takes a different second word
    // and then reuses the rest of these bytes through bof.mid(4).
    const QByteArray bof = le16(0x0600) + le16(0x0005) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0x0206);
    QByteArray globals = biffRecord(0x0809, bof);
    // Visible worksheet; its name of one character, one byte each.
    const QByteArray sheetEntry = le16(0) + char(1) + char(0) + 'S';
    // The first sst entry follows the two counts, both set to texts. Each later entry becomes a
    // record of its own, so a test chooses exactly where a text is split.
    QByteArray tail = biffRecord(0x00FC, le32(quint32(texts)) + le32(quint32(texts)) + sst.value(0));
    for (qsizetype i = 1; i < sst.size(); ++i)
        tail += biffRecord(0x003C, sst.at(i));
    // An empty record closes the globals. It is part of tail, so its size is counted in sheetAt.
    tail += biffRecord(0x000A, {});
    // Offset where the sheet's stream begins: the globals so far, the sheet entry record's 4-byte
    // header and 4-byte offset, the entry itself, then the tail that follows it. The offset is
    // summed from sizes because it has to be written into that same record.
    const qsizetype sheetAt = globals.size() + 4 + 4 + sheetEntry.size() + tail.size();
    globals += biffRecord(0x0085, le32(quint32(sheetAt)) + sheetEntry) + tail;
    QByteArray sheet = biffRecord(0x0809, le16(0x0600) + le16(0x0010) + bof.mid(4));
    sheet += biffRecord(0x0200, le32(0) + le32(quint32(texts)) + le16(0) + le16(1) + le16(0));
    // One cell per text: row i, column 0, pointing at shared text i. readAll reports these rows as
    // i + 1, as the expected maps in the tests show.
    for (int i = 0; i < texts; ++i)
        sheet += biffRecord(0x00FD, le16(quint32(i)) + le16(0) + le16(15) + le32(quint32(i)));
    sheet += biffRecord(0x000A, {});
    return globals + sheet;
}

// A compound file of sectors of 512 bytes holding stream as "Workbook":
// sector 0 the allocation table, 1 the directory, then the stream's
// sectors, one after the other. A stream under 4096 bytes lies in small
// sectors instead: sector 2 is their table, the sectors after it the
// root's stream that holds them.
QByteArray compoundFile(const QByteArray &stream)
{
    // End closes a chain and Free marks an unused entry. Both fill the tables, the header and the
    // small-sector table below.
    constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF;
    // Streams under 4096 bytes go into 64-byte small sectors, matching the header's le32(4096)
    // below.
    const bool small = stream.size() < 4096;
    // A small stream is padded to whole 64-byte small sectors: 100 bytes become 128, since (64 -
    // 36) % 64 is 28.
    const QByteArray data = small ? stream + QByteArray((64 - stream.size() % 64) % 64, '\0') : stream;
    // Ordinary 512-byte sectors the data needs, rounded up: 6000 bytes take 12, and 1024 take 2.
    const int dataSectors = int((data.size() + 511) / 512);
    // Entries for sector 0 (the table itself) and sector 1 (the directory, a chain of one sector).
    QList<quint32> fat{0xFFFFFFFD, End};
    QByteArray smallTable;
    if (small) {
        // Sector 2 holds the small-sector table, a chain of one.
        fat << End;
        // Small sectors are chained in order, each pointing at the next and the last at End: 128
        // bytes give the entries 1, End.
        for (int i = 1; i < int(data.size() / 64); ++i)
            smallTable += le32(quint32(i));
        smallTable += le32(End);
    }
    // The data's first sector comes right after the entries so far: 2 for an ordinary stream, or 3
    // when the small-sector table sits in 2.
    const quint32 first = quint32(fat.size());
    // Each data sector points at the next, and the last at End: 12 sectors from 2 give 3, 4 … 13,
    // End.
    for (int i = 1; i < dataSectors; ++i)
        fat << first + quint32(i);
    fat << End;
    QByteArray head("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    head += QByteArray(16, '\0') + le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0');
    // The words that depend on small: for a small stream they name sector 2 and a count of 1,
    // otherwise End and 0.
    head += le32(0) + le32(1) + le32(1) + le32(0) + le32(4096) + le32(small ? 2 : End) + le32(small ? 1 : 0) + le32(End)
            + le32(0) + le32(0);
    // The rest of the 512-byte header is filled with Free words.
    while (head.size() < 512)
        head += le32(Free);
    QByteArray table;
    for (quint32 id : fat)
        table += le32(id);
    // The table is padded to one sector with 0xFF bytes, that is Free entries. It holds 128
    // entries, so the data must fit in the 125 or 126 sectors left after the first entries.
    table = table.leftJustified(512, '\xFF');
    // Builds one 128-byte directory entry: the name in UTF-16 padded to 64 bytes, its byte length
    // counting the closing NUL (2 × (size + 1)), the type and one more byte, two Free links, the
    // child, zeros up to 0x74, then the start sector, the size and a zero word.
    const auto entry = [](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            e += le16(c.unicode());
        e = e.leftJustified(64, '\0');
        e += le16(quint32(2 * (name.size() + 1))) + char(type) + char(1) + le32(Free) + le32(Free) + le32(child);
        e = e.leftJustified(0x74, '\0');
        return e + le32(start) + le32(size) + le32(0);
    };
    // The root has the Workbook entry (index 1) as its child. For a small stream, the root owns
    // the data from sector first onwards and the Workbook starts at small sector 0. Otherwise the
    // root holds nothing and the Workbook starts at first.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, small ? first : End, small ? quint32(data.size()) : 0)
                           + entry(QStringLiteral("Workbook"), 2, Free, small ? 0 : first, quint32(stream.size()));
    // Two entries of 128 bytes; the rest of the directory sector is zeros.
    directory = directory.leftJustified(512, '\0');
    QByteArray file = head + table + directory;
    // The file's sectors then follow the table's order: table, directory, small-sector table when
    // there is one, then the data.
    if (small)
        file += smallTable.leftJustified(512, '\xFF');
    // The data is padded to whole sectors, so sector n always begins at 512 × (n + 1), counting
    // the header as the first 512 bytes.
    return file + data.leftJustified(qsizetype(dataSectors) * 512, '\0');
}

// Sets the workbook reader's limits for the length of a test.
class LimitsForTest
{
public:
    // m_saved's initializer runs before this body, so it captures the limits in force before the
    // new ones are set, and the destructor puts those back.
    explicit LimitsForTest(const workbook::ReadLimits &limits) { workbook::setReadLimits(limits); }
    ~LimitsForTest() { workbook::setReadLimits(m_saved); }

private:
    workbook::ReadLimits m_saved = workbook::readLimits();
};

// The import command with its warning accepted and the file chosen.
void runImport(Session &env, const QString &file)
{
    // The answer to the warning and the file name are queued before the click, because the
    // prompter answers from these queues while the command runs.
    env.prompter.answers.enqueue(true);
    env.prompter.files.enqueue(file);
    click(env.form(), "BitBtn22");
}

void setCaptions(Session &env, int base, const QStringList &captions)
{
    // Sets keys <base>L01 to <base>L24: base 1 and s = 5 give 1L05. A list shorter than 24 leaves
    // the rest empty, because value() returns an empty string past its end.
    for (int s = 1; s <= 24; ++s)
        env.setString(QStringLiteral("%1L%2").arg(base).arg(fields::twoDigits(s)), captions.value(s - 1));
}

} // namespace

void ExcelTest::sheetNames_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Postes" << "Postes";
    QTest::newRow("forbidden characters") << "a[b]c*d:e?f/g\\h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("cut to 31") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    QTest::newRow("apostrophes at the ends") << "'Radios'" << "Radios";
    QTest::newRow("apostrophe inside kept") << "L'atelier" << "L'atelier";
    QTest::newRow("empty") << "" << "Sheet1";
    QTest::newRow("only apostrophes") << "''" << "Sheet1";
    QTest::newRow("accents and euro") << "Télé €" << "Télé €";
}

void ExcelTest::sheetNames()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QCOMPARE(workbook::sheetName(wanted), name);
}

void ExcelTest::readsWorkbooksOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // The same cells in the three fixtures, so each reader has to give the same text for the same
    // cell. row is the sheet's row number and column a 0-based index into that row's cells.
    for (const char *f : {"other_program.xlsx", "calc.xlsx", "calc.xls"}) {
        const QString file = QLatin1String(f);
        QTest::addRow("%s: leading zero", f) << file << "Postes à lampes" << 2 << 0 << "007";
        QTest::addRow("%s: euro", f) << file << "Postes à lampes" << 2 << 1 << "Le €uro";
        QTest::addRow("%s: whole number", f) << file << "Postes à lampes" << 2 << 3 << "1936";
        QTest::addRow("%s: decimal", f) << file << "Postes à lampes" << 2 << 13 << "12.5";
        QTest::addRow("%s: line break", f) << file << "Postes à lampes" << 2 << 23 << "Première ligne\nDeuxième ligne";
        // Index 29 is column AD. readAll opens the sheet without a column count, so cells past the
        // base's 24 fields are still returned here.
        QTest::addRow("%s: column AD", f) << file << "Postes à lampes" << 2 << 29 << "ignored";
        // 160 characters come back whole, because reading cuts nothing; the import of calc.xls
        // stores this cell as 150 characters in importReadsEveryRowOfTheSheet.
        QTest::addRow("%s: long text", f) << file << "Postes à lampes" << 4 << 1 << QString(160, QLatin1Char('x'));
        // The double nearest 0.1 has to show as 0.1, with no extra digits.
        QTest::addRow("%s: 0.1", f) << file << "Postes à lampes" << 4 << 3 << "0.1";
    }
    // A date cell shows as its format shows it.
    QTest::addRow("other_program.xlsx: date") << "other_program.xlsx" << "Postes à lampes" << 3 << 3 << "1951-03-02";
    // The two formats of the same sheet read the same.
    for (const char *f : {"calc.xlsx", "calc.xls"}) {
        // A formula cell reads as its cached result; the formula is not evaluated.
        QTest::addRow("%s: cached formula", f) << QString::fromLatin1(f) << "Postes à lampes" << 3 << 19 << "42";
        QTest::addRow("%s: boolean", f) << QString::fromLatin1(f) << "Postes à lampes" << 3 << 16 << "TRUE";
        QTest::addRow("%s: date", f) << QString::fromLatin1(f) << "Postes à lampes" << 3 << 3 << "1951-03-02";
    }
    const QString hand = QStringLiteral("handmade.xlsx");
    QTest::addRow("handmade: shared string") << hand << "Main & Co" << 1 << 0 << "Ref";
    QTest::addRow("handmade: cell without reference") << hand << "Main & Co" << 1 << 1 << "Inline";
    QTest::addRow("handmade: formula text") << hand << "Main & Co" << 1 << 3 << "Formula";
    QTest::addRow("handmade: rich runs joined, phonetic left out") << hand << "Main & Co" << 2 << 0 << "gras et normal";
    QTest::addRow("handmade: escapes") << hand << "Main & Co" << 2 << 1 << "a\r\nb _x0041_";
    QTest::addRow("handmade: boolean") << hand << "Main & Co" << 2 << 2 << "TRUE";
    QTest::addRow("handmade: error") << hand << "Main & Co" << 2 << 3 << "#DIV/0!";
    // The 17 digits of the double, 15 as a sheet shows them.
    QTest::addRow("handmade: 15 significant digits") << hand << "Main & Co" << 2 << 4 << "0.333333333333333";
    // An exponent form stays as 1E+20, and 12.000 loses its trailing zeros, showing as 12.
    QTest::addRow("handmade: exponent") << hand << "Main & Co" << 2 << 5 << "1E+20";
    QTest::addRow("handmade: 12.000") << hand << "Main & Co" << 2 << 6 << "12";
    QTest::addRow("handmade: inline rich") << hand << "Main & Co" << 3 << 0 << "R3";
    // A cell written before cells of lower columns still lands at index 23, by its reference.
    QTest::addRow("handmade: cells out of order") << hand << "Main & Co" << 3 << 23 << "7";
    // prefixed.xlsx writes its elements with a namespace prefix; the texts must read as they do in
    // the unprefixed files.
    const QString prefixed = QStringLiteral("prefixed.xlsx");
    QTest::addRow("prefixed: shared string") << prefixed << "Préfixes" << 1 << 0 << "Réf";
    QTest::addRow("prefixed: inline string") << prefixed << "Préfixes" << 1 << 1 << "Alias";
    QTest::addRow("prefixed: rich runs") << prefixed << "Préfixes" << 2 << 0 << "Ducretet & fils";
    QTest::addRow("prefixed: number") << prefixed << "Préfixes" << 2 << 1 << "1936";
}

void ExcelTest::readsWorkbooksOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QString name;
    // name receives the first sheet's name, which is checked before the cell.
    const QMap<int, QStringList> rows = readAll(Fixtures + file, &name);
    QCOMPARE(name, sheet);
    QVERIFY(rows.contains(row));
    // value() gives an empty string for a column past the row's end, so a missing cell fails on
    // the text rather than on an index.
    QCOMPARE(rows.value(row).value(column), text);
}

void ExcelTest::xlsWithAnEmptySharedTextIsRead()
{
    // LibreOffice keeps a cell of empty text among the shared texts, which
    // FreeXL refuses whole. Here the shared "Ducretet" of cell K2 becomes
    // an empty text, its eight bytes kept as far-east data (flags 0x04,
    // then their size).
    TempInstall install;
    QByteArray xls = bytes(Fixtures + QStringLiteral("calc.xls"));
    // Length 8 as le16, a flags byte of 0, then eight one-byte characters: the shared text as the
    // fixture stores it.
    const QByteArray shared("\x08\x00\x00" "Ducretet", 11);
    // Exactly one match, so the replacement changes only this text.
    QCOMPARE(xls.count(shared), 1);
    // The replacement is also 11 bytes, so nothing after it moves in the file: an empty text with
    // flags 0x04, followed by data the reader must step over.
    xls.replace(shared, QByteArray("\x00\x00\x04\x04\x00\x00\x00" "tret", 11));
    const QString path = install.root() + QStringLiteral("/empty_text.xls");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(xls);
    out.close();

    QString name;
    QMap<int, QStringList> rows = readAll(path, &name);
    QCOMPARE(name, QStringLiteral("Postes à lampes"));
    // Row 2, column K (index 10): the cell now reads as empty.
    QCOMPARE(rows.value(2).value(10), QString());
    // The untouched fixture read the same way, with only K2 emptied, must equal the changed file.
    // This shows that the skipped data did not shift any shared text after it.
    QMap<int, QStringList> expected = readAll(Fixtures + QStringLiteral("calc.xls"));
    QCOMPARE(expected[2][10], QStringLiteral("Ducretet"));
    expected[2][10].clear();
    QCOMPARE(rows, expected);
}

void ExcelTest::bothFormatsShowWhatTheSheetShows_data()
{
    // LibreOffice's .xlsx and .xls of the same sheet (make_fixtures.py,
    // calc_numbers): the .xlsx holds 15 digits of a number, the .xls its
    // double; both show what Calc shows in the cell.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // Rows of column B in the fixture sheet and the text each shows. The same table serves both
    // files, so the two readers must agree cell by cell.
    const struct {
        int row;
        const char *text;
    } cells[] = {
        {2, "15/03/1850"},  {3, "29/12/1899"}, {4, "01/03/1900"}, {5, "15/03/1850 18:30"},
        {6, "0.3"},         {7, "0.3"},        {8, "0.3"},        {9, "0.333333333333333"},
        {10, "0.666666666666667"}, {11, "12345678901234600"}, {12, "1E+20"}, {13, "-0.125"},
        {14, "1936"},
    };
    for (const char *f : {"calc_numbers.xlsx", "calc_numbers.xls"})
        for (const auto &c : cells)
            QTest::addRow("%s: row %d", f, c.row) << QString::fromLatin1(f) << c.row << QString::fromUtf8(c.text);
}

void ExcelTest::bothFormatsShowWhatTheSheetShows()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, text);
    QString name;
    const QMap<int, QStringList> rows = readAll(Fixtures + file, &name);
    QCOMPARE(name, QStringLiteral("Nombres"));
    // Column B (index 1) of the fixture sheet named Nombres.
    QCOMPARE(rows.value(row).value(1), text);
}

void ExcelTest::xlsWhoseLongNoteRunsOverSeveralRecordsIsImportedWhole()
{
    // LibreOffice's .xls of a base of 200 records as the export writes it
    // (make_fixtures.py): its shared texts run on over CONTINUE records,
    // the note of record 195, 11016 characters, over three of them. FreeXL
    // refuses the file; its records read whole.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    runImport(env, Fixtures + QStringLiteral("long_note.xls"));
    QCOMPARE(env.prompter.errors, QStringList());
    // The closing box counts all 200 records.
    QVERIFY2(env.prompter.messages.last().contains(QStringLiteral("- 200 références")), qPrintable(env.prompter.messages.last()));
    // The base's name comes from the sheet's name, and the captions from the header row.
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Radios"));
    for (int s = 1; s <= 24; ++s)
        QCOMPARE(env.readString(QStringLiteral("1L%1").arg(fields::twoDigits(s))), QStringLiteral("Champ %1").arg(s));
    QString longNote;
    // Rebuilds the note the fixture holds: counting numbers each followed by " é ", cut to 11016
    // characters, so the text mixes ASCII with é.
    for (int k = 0; longNote.size() < 11016; ++k)
        longNote += QStringLiteral("%1 é ").arg(k);
    longNote.truncate(11016);
    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), 200);
    for (int i = 1; i <= 200; ++i) {
        const Record &r = rows.at(i - 1);
        QCOMPARE(r.value("IndexUn").toDouble(), double(i));
        // Slot 1 holds R001 to R200: the record number padded to three digits.
        QCOMPARE(r.value(QLatin1String(fields::slot(1).field)).toString(), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
        QCOMPARE(r.value(QLatin1String(fields::slot(2).field)).toString(),
                 i % 7 == 0 ? QStringLiteral("Poste € %1").arg(i) : QStringLiteral("Poste %1").arg(i));
        QCOMPARE(r.value(QLatin1String(fields::slot(3).field)).toString(), QStringLiteral("Pays %1").arg(i % 7));
        QCOMPARE(r.value("Quantity").toDouble(), double(i % 5));
        // Only record 195 holds the long note; every other record has a short one, so a text
        // joined to the wrong record shows up.
        QCOMPARE(r.value("Note").toString(), i == 195 ? longNote : QStringLiteral("Note %1").arg(i));
    }
}

void ExcelTest::sharedTextsRunOnAcrossRecords_data()
{
    // The SST record's texts, then each CONTINUE record's bytes. A text's
    // characters go on after a flags byte of their own, which may change
    // them from one byte each to two; its rich runs, its far-east data and
    // the next text go on without one.
    QTest::addColumn<QByteArrayList>("sst");
    QTest::addColumn<QStringList>("texts");
    // Two bytes a character, low first, as a text whose flags are 1 stores them.
    const auto wide = [](const QString &text) {
        QByteArray b;
        for (QChar c : text)
            b += le16(c.unicode());
        return b;
    };
    // A closing text Z of one byte-wide character. Reading it right shows that the reader left the
    // split text at the right byte.
    const QByteArray z = le16(1) + char(0) + 'Z';
    // Six characters announced, three in the first record. The next record starts with flags 1, so
    // d, € and f follow at two bytes each.
    QTest::newRow("one byte a character, then two")
        << QByteArrayList{le16(6) + char(0) + "abc", char(1) + wide(QStringLiteral("d€f")) + z} << QStringList{"abcd€f", "Z"};
    // Flags 1 first, so é and € take two bytes each. The next record's flags 0 switch x and y to
    // one byte.
    QTest::newRow("two bytes a character, then one")
        << QByteArrayList{le16(4) + char(1) + wide(QStringLiteral("é€")), char(0) + QByteArray("xy") + z} << QStringList{"é€xy", "Z"};
    // Six characters over three records: ab, then cd, then e and € in two-byte form, each part
    // after a flags byte of its own.
    QTest::newRow("a text over three records")
        << QByteArrayList{le16(6) + char(0) + "ab", char(0) + QByteArray("cd"), char(1) + wide(QStringLiteral("e€")) + z}
        << QStringList{"abcde€", "Z"};
    // Flags 0x08 and le16(2) announce two rich runs of four bytes. One run ends the first record
    // and the other opens the next, with no flags byte in front of it.
    QTest::newRow("rich runs across the boundary")
        << QByteArrayList{le16(3) + char(0x08) + le16(2) + "abc" + le32(0x00010000), le32(0x00020002) + z} << QStringList{"abc", "Z"};
    // Flags 0x04 and a far-east size of 6: xx ends the first record and yyyy opens the next, with
    // no flags byte between them.
    QTest::newRow("far-east data across the boundary")
        << QByteArrayList{le16(2) + char(0x04) + le32(6) + "ab" + "xx", "yyyy" + z} << QStringList{"ab", "Z"};
    // The split falls between two texts, so the next record begins directly with Z's length.
    QTest::newRow("the next text starts the record") << QByteArrayList{le16(2) + char(0) + "ab", z} << QStringList{"ab", "Z"};
}

void ExcelTest::sharedTextsRunOnAcrossRecords()
{
    QFETCH(QByteArrayList, sst);
    QFETCH(QStringList, texts);
    TempInstall install;
    QMap<int, QStringList> expected;
    // Text i sits in row i + 1 of column A, as biffWorkbook places it.
    for (int i = 0; i < texts.size(); ++i)
        expected.insert(i + 1, {texts.at(i)});
    // The same stream is stored three ways below; each must read the same.
    const QByteArray stream = biffWorkbook(sst, int(texts.size()));
    // In small sectors, in ordinary ones after the end's padding, and so
    // in a file that ends with the stream, within its last sector.
    const QByteArray padded = compoundFile(stream.leftJustified(6000, '\0'));
    // The third file drops the end of the last sector: 6000 % 512 is 368, so the file stops 144
    // bytes early, right where the stream's padding ends.
    for (const QByteArray &file : {compoundFile(stream), padded, padded.left(padded.size() - 512 + 6000 % 512)}) {
        const QString path = install.root() + QStringLiteral("/shared.xls");
        writeFile(path, file);
        QString name;
        QCOMPARE(readAll(path, &name), expected);
        QCOMPARE(name, QStringLiteral("S"));
    }
}

void ExcelTest::brokenSectorChainIsRefusedAtOnce_data()
{
    // A chain that comes back to a sector, or points past the file, is
    // refused before anything follows it: neither the helper nor the
    // library copies the same sectors again.
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("kind");
    QTest::newRow("workbook chain comes back") << false << "stream loop";
    QTest::newRow("workbook chain runs past the file") << false << "stream past";
    QTest::newRow("directory chain comes back to itself") << false << "directory loop";
    QTest::newRow("directory chain runs past the file") << false << "directory past";
    QTest::newRow("allocation table's own chain comes back") << false << "table loop";
    QTest::newRow("small-sector chain comes back") << true << "small loop";
    QTest::newRow("small-sector table's chain comes back") << true << "small table loop";
    QTest::newRow("root's chain comes back") << true << "root loop";
}

void ExcelTest::brokenSectorChainIsRefusedAtOnce()
{
    QFETCH(bool, small);
    QFETCH(QString, kind);
    TempInstall install;
    const QByteArray stream = biffWorkbook({le16(2) + char(0) + "ab"}, 1);
    // Small cases pad the stream to 1000 bytes, under 4096, so the data lies in small sectors,
    // with the root's stream in sectors 3 and 4. The others pad it to 6000 bytes, in ordinary
    // sectors 2 to 13.
    QByteArray file = compoundFile(small ? stream.leftJustified(1000, '\0') : stream.leftJustified(6000, '\0'));
    // Sector n begins at 512 * (n + 1); its entry in the allocation table
    // (sector 0) at 512 + 4 * n.
    const auto set = [&](qsizetype at, quint32 value) { file.replace(at, 4, le32(value)); };
    // Rewrites a sector's entry in the allocation table: 512 skips the header and each entry takes
    // 4 bytes. next(5, 3) makes sector 5 lead back to sector 3.
    const auto next = [&](quint32 sector, quint32 value) { set(512 + 4 * sector, value); };
    // Each kind breaks one chain and nothing else, so the refusal has to come from that chain.
    if (kind == QLatin1String("stream loop"))
        next(5, 3); // the stream lies in sectors 2 to 13
    else if (kind == QLatin1String("stream past"))
        next(5, 100000);
    else if (kind == QLatin1String("directory loop"))
        next(1, 1);
    else if (kind == QLatin1String("directory past"))
        next(1, 4000);
    else if (kind == QLatin1String("table loop")) {
        // The table's sectors listed on in sector 13, which lists itself
        // as the next.
        set(0x44, 13);
        set(0x48, 1);
        // Sector 13 starts at 512 × 14 and is turned into a table sector whose last word, 13,
        // names itself.
        file.replace(512 * 14, 512, QByteArray(508, '\xFF') + le32(13));
    } else if (kind == QLatin1String("small loop"))
        set(512 * 3 + 4 * 1, 0); // small sector 1 goes back to 0
    else if (kind == QLatin1String("small table loop"))
        next(2, 2);
    else if (kind == QLatin1String("root loop"))
        next(3, 3); // the root's stream lies in sectors 3 and 4
    const QString path = install.root() + QStringLiteral("/chain.xls");
    writeFile(path, file);
    ReaderLimits limits(20000, qint64(256) << 20);
    // A read that does not throw fails through QFAIL. A throw must name the sector chain, so a
    // refusal for another reason, such as a limit, still fails the test.
    try {
        readAll(path);
        QFAIL("the workbook was read");
    } catch (const workbook::WorkbookError &e) {
        QVERIFY2(e.message().contains(QLatin1String("(sector chain)")), qPrintable(e.message()));
    }
}

void ExcelTest::cellsShowAsTheSheetShowsThem_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("numFmtId");
    QTest::addColumn<QString>("formatCode");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");
    const QByteArray year = "<c r=\"A1\" s=\"1\"><v>12544</v></c>"; // 5 May 1934
    // Format 14 with no code, a built-in date, shown day/month/year under language F.
    QTest::newRow("built-in short date") << year << 14 << "" << false << "05/05/1934";
    QTest::newRow("day/month/year") << year << 164 << "dd/mm/yyyy" << false << "05/05/1934";
    // The locale tag and the section after ; do not change the date: d/m/yy gives no leading
    // zeros.
    QTest::newRow("locale and second section") << year << 164 << "[$-40C]d/m/yy;@" << false << "5/5/34";
    // Month names follow the language the test sets: mai in French.
    QTest::newRow("month name") << year << 164 << "d mmmm yyyy" << false << "5 mai 1934";
    QTest::newRow("escaped and quoted text") << year << 164 << "yyyy\\-mm\\-dd \"(j)\"" << false << "1934-05-05 (j)";
    // The 1904 system counts the same day 1462 fewer: 12544 − 1462 = 11082.
    QTest::newRow("1904 system") << QByteArray("<c r=\"A1\" s=\"1\"><v>11082</v></c>") << 14 << "" << true << "05/05/1934";
    // 0.75 of a day is 18:00.
    QTest::newRow("date and time") << QByteArray("<c r=\"A1\" s=\"1\"><v>12544.75</v></c>") << 22 << "" << false << "05/05/1934 18:00";
    // 12544.999999999 is about 86 µs short of midnight. Rounding to the second carries into the
    // next day, 06/05.
    QTest::newRow("time rounds to the second") << QByteArray("<c r=\"A1\" s=\"1\"><v>12544.999999999</v></c>") << 164
                                               << "dd/mm/yyyy hh:mm:ss" << false << "06/05/1934 00:00:00";
    // mm right after h means minutes, not months: 0.5208333 × 24 = 12.5 hours, shown as 12:30 PM.
    QTest::newRow("minutes, not months") << QByteArray("<c r=\"A1\" s=\"1\"><v>0.5208333333333334</v></c>") << 164 << "h:mm AM/PM"
                                         << false << "12:30 PM";
    // Format 46 counts elapsed hours: 1.5 days is 36 hours, not a time of day.
    QTest::newRow("elapsed hours") << QByteArray("<c r=\"A1\" s=\"1\"><v>1.5</v></c>") << 46 << "" << false << "36:00:00";
    // 1.0625 days is 25.5 hours: [hh] does not wrap at 24.
    QTest::newRow("duration in hours and minutes") << QByteArray("<c r=\"A1\" s=\"1\"><v>1.0625</v></c>") << 164 << "[hh]:mm" << false << "25:30";
    // 0.6041666 × 24 = 14.5 hours, shown as 14:30.
    QTest::newRow("time in hours and minutes") << QByteArray("<c r=\"A1\" s=\"1\"><v>0.6041666666666666</v></c>") << 164 << "hh:mm"
                                               << false << "14:30";
    // Format 10 shows two decimals: 0.125 gives 12.50%.
    QTest::newRow("built-in percentage") << QByteArray("<c r=\"A1\" s=\"1\"><v>0.125</v></c>") << 10 << "" << false << "12.50%";
    // Format 9 has no decimals: 12.5 rounds to 13.
    QTest::newRow("whole percentage rounds half up") << QByteArray("<c r=\"A1\" s=\"1\"><v>0.125</v></c>") << 9 << "" << false << "13%";
    // The second section applies to negatives and its colour is dropped: −12.5 rounds away from
    // zero, to −13%.
    QTest::newRow("percentage of its own") << QByteArray("<c r=\"A1\" s=\"1\"><v>-0.125</v></c>") << 164 << "0%;[Red]-0%" << false
                                           << "-13%";
    // A quoted % is text, not a percentage: the value is not multiplied and shows as the plain
    // number 0.125.
    QTest::newRow("quoted percent sign: a number") << QByteArray("<c r=\"A1\" s=\"1\"><v>0.125</v></c>") << 164 << "0.00\"%\"" << false
                                                   << "0.125";
    // The 1900 system's 29 February 1900 and 0 January 1900 never were.
    QTest::newRow("29 February 1900 of the 1900 system") << QByteArray("<c r=\"A1\" s=\"1\"><v>60</v></c>") << 14 << "" << false << "28/02/1900";
    // Day 0 shows as 31/12/1899; day 60 above shows as 28/02/1900, the same as day 59.
    QTest::newRow("day 0 of the 1900 system") << QByteArray("<c r=\"A1\" s=\"1\"><v>0</v></c>") << 14 << "" << false << "31/12/1899";
    QTest::newRow("first day of the 1900 system") << QByteArray("<c r=\"A1\" s=\"1\"><v>1</v></c>") << 14 << "" << false << "01/01/1900";
    QTest::newRow("the day before it") << QByteArray("<c r=\"A1\" s=\"1\"><v>59</v></c>") << 14 << "" << false << "28/02/1900";
    QTest::newRow("the day after it") << QByteArray("<c r=\"A1\" s=\"1\"><v>61</v></c>") << 14 << "" << false << "01/03/1900";
    // LibreOffice's dates before 1900, counted back from 30 December 1899.
    QTest::newRow("negative: the day before LibreOffice's day 0") << QByteArray("<c r=\"A1\" s=\"1\"><v>-1</v></c>") << 14 << ""
                                                                << false << "29/12/1899";
    // The floor of −18186.229 is day −18187, and the 0.7708 of a day left over is 18.5 hours:
    // 15/03/1850 18:30.
    QTest::newRow("negative: date and time") << QByteArray("<c r=\"A1\" s=\"1\"><v>-18186.2291666667</v></c>") << 164
                                             << "dd/mm/yyyy hh:mm" << false << "15/03/1850 18:30";
    // In the 1904 system, −1 is the day before 01/01/1904.
    QTest::newRow("negative: 1904 system") << QByteArray("<c r=\"A1\" s=\"1\"><v>-1</v></c>") << 14 << "" << true << "31/12/1903";
    // A serial before year 1 has no date: the value stays a number.
    QTest::newRow("negative: before year 1, no date") << QByteArray("<c r=\"A1\" s=\"1\"><v>-693594</v></c>") << 14 << "" << false
                                                      << "-693594";
    // A negative time has no time of day, so the number is shown.
    QTest::newRow("negative: a time alone shows no time of day") << QByteArray("<c r=\"A1\" s=\"1\"><v>-0.25</v></c>") << 164
                                                                 << "hh:mm" << false << "-0.25";
    // A serial past the last day of year 9999 has no date either.
    QTest::newRow("past 9999: no date") << QByteArray("<c r=\"A1\" s=\"1\"><v>2958466</v></c>") << 14 << "" << false << "2958466";
    // Number formats that are not dates are not applied: no decimals, no grouping, no unit, just
    // 12544.
    QTest::newRow("general: a number") << year << 0 << "" << false << "12544";
    QTest::newRow("decimals: a number") << year << 2 << "" << false << "12544";
    QTest::newRow("quoted letters: a number") << year << 164 << "#,##0 \"m\"" << false << "12544";
    QTest::newRow("scientific: a number") << year << 164 << "0.00E+00" << false << "12544";
    // t="d" cells hold an ISO date. With style 0 they show as the default date; with a format of
    // their own, as that format.
    QTest::newRow("ISO date cell") << QByteArray("<c r=\"A1\" t=\"d\"><v>1934-05-05T00:00:00</v></c>") << 0 << "" << false << "05/05/1934";
    QTest::newRow("ISO date cell with its format") << QByteArray("<c r=\"A1\" s=\"1\" t=\"d\"><v>1934-05-05T00:00:00</v></c>") << 164
                                                   << "mmm yyyy" << false << "mai 1934";
    // The export writes a stored NUL so: it reads back as a NUL.
    QTest::newRow("NUL escape in an inline string") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>a_x0000_b_x0041_</t></is></c>") << 0
                                                    << "" << false << QString::fromUtf16(u"a\0bA", 4);
    // Escapes are decoded in a formula's cached text too.
    QTest::newRow("NUL escape in a formula text") << QByteArray("<c r=\"A1\" t=\"str\"><f>X</f><v>_x0000_z</v></c>") << 0 << ""
                                                  << false << QString::fromUtf16(u"\0z", 2);
}

void ExcelTest::cellsShowAsTheSheetShowsThem()
{
    QFETCH(QByteArray, cell);
    QFETCH(int, numFmtId);
    QFETCH(QString, formatCode);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    // Month names and the day/month order depend on the language, so it is set for every row.
    language::setCode(QLatin1Char('F'));
    QTemporaryDir dir;
    HandBook b;
    b.sheetData = "<row r=\"1\">" + cell + "</row>";
    b.numFmtId = numFmtId;
    b.formatCode = formatCode;
    b.date1904 = date1904;
    // dir is a QTemporaryDir: the workbook goes when the test ends.
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("dates.xlsx")), b);
    QVERIFY(!path.isEmpty());
    const QMap<int, QStringList> rows = readAll(path);
    // Row 1, column A: the only cell the HandBook holds.
    QCOMPARE(rows.value(1).value(0), text);
}

void ExcelTest::sharedStringIndexAsWorkbooksWriteIt_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("text");
    // A1's index may have spaces, a plus sign and leading zeros. Anything else, or an index past
    // the two items, leaves A1 empty instead of failing the read.
    QTest::newRow("first") << QByteArray("0") << "zero";
    QTest::newRow("last") << QByteArray("1") << "one";
    QTest::newRow("spaces around") << QByteArray(" 1 ") << "one";
    QTest::newRow("plus sign") << QByteArray("+1") << "one";
    QTest::newRow("leading zeros") << QByteArray("01") << "one";
    QTest::newRow("ten digits, leading zeros") << QByteArray("0000000001") << "one";
    QTest::newRow("past the last") << QByteArray("2") << "";
    QTest::newRow("nine digits") << QByteArray("999999999") << "";
    QTest::newRow("past an int") << QByteArray("99999999999") << "";
    QTest::newRow("negative") << QByteArray("-1") << "";
    QTest::newRow("exponent") << QByteArray("1e0") << "";
    QTest::newRow("letters") << QByteArray("x") << "";
    QTest::newRow("empty") << QByteArray("") << "";
}

void ExcelTest::sharedStringIndexAsWorkbooksWriteIt()
{
    QFETCH(QByteArray, index);
    QFETCH(QString, text);
    QTemporaryDir dir;
    HandBook b;
    // B1 always names item 0, so a bad index in A1 has to leave the rest of the row readable.
    b.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + index + "</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>";
    b.shared = "<si><t>zero</t></si><si><t>one</t></si>";
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("shared.xlsx")), b);
    QVERIFY(!path.isEmpty());
    const QStringList cells = readAll(path).value(1);
    QCOMPARE(cells.value(0), text);
    QCOMPARE(cells.value(1), QStringLiteral("zero"));
}

void ExcelTest::elementsNestedInTheirLikeAreReadOnce_data()
{
    // A crafted sheet may nest an element in one of the same name: the
    // inner one is part of the outer, whose end is read once. An inner end
    // once ended the outer element too: the text after it was lost, a row's
    // cells before it dropped, the styles after it left out.
    QTest::addColumn<QByteArray>("sheetData");
    // Set only by the styles row; it puts an empty <cellXfs/> inside the real <cellXfs>, where
    // style 1 must still be the second <xf> and show format 10.
    QTest::addColumn<QByteArray>("cellXfsHead");
    QTest::addColumn<QStringList>("rows"); // "number: cell|cell"
    const QByteArray row1 = "<row r=\"1\">";
    const auto inlineCell = [](const QByteArray &inside) { return "<c t=\"inlineStr\"><is>" + inside + "</is></c>"; };
    // All text inside the outer <is> is joined: a, the nested b, then c.
    QTest::newRow("inline string in an inline string")
        << row1 + inlineCell("<t>a</t><is><t>b</t></is><t>c</t>") + "</row>" << QByteArray() << QStringList{"1: abc"};
    QTest::newRow("text in a text") << row1 + inlineCell("<t>a<t>b</t>c</t>") + "</row>" << QByteArray() << QStringList{"1: abc"};
    // A nested <v> is part of the outer value: its digits join to 123.
    QTest::newRow("value in a value") << row1 + "<c><v>1<v>2</v>3</v></c></row>" << QByteArray() << QStringList{"1: 123"};
    // The inner <c> is part of the outer cell, so its 9 is not a cell of its own, and the outer
    // keeps x.
    QTest::newRow("cell in a cell") << row1 + "<c t=\"inlineStr\"><c><v>9</v></c><is><t>x</t></is></c>" + inlineCell("<t>y</t>") + "</row>"
                                    << QByteArray() << QStringList{"1: x|y"};
    // The inner row is part of row 1: b and c stay in row 1, and no row 2 is reported.
    QTest::newRow("row in a row") << row1 + inlineCell("<t>a</t>") + "<row r=\"2\">" + inlineCell("<t>b</t>") + "</row>"
                                         + inlineCell("<t>c</t>") + "</row><row r=\"3\">" + inlineCell("<t>d</t>") + "</row>"
                                  << QByteArray() << QStringList{"1: a|b|c", "3: d"};
    // Style 1 shows its number as a percentage.
    QTest::newRow("styles in the styles") << row1 + "<c s=\"1\"><v>0.125</v></c></row>" << QByteArray("<cellXfs><cellXfs/></cellXfs>")
                                          << QStringList{"1: 12.50%"};
}

void ExcelTest::elementsNestedInTheirLikeAreReadOnce()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, cellXfsHead);
    QFETCH(QStringList, rows);
    language::setCode(QLatin1Char('F'));
    QTemporaryDir dir;
    HandBook b;
    b.sheetData = sheetData;
    b.cellXfsHead = cellXfsHead;
    // Format 10 for style 1; only the styles row has a cell with s="1".
    b.numFmtId = 10;
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("nested.xlsx")), b);
    QVERIFY(!path.isEmpty());
    QStringList got;
    const QMap<int, QStringList> read = readAll(path);
    // Rows written as "number: cells joined by |", the form the rows column uses.
    for (auto r = read.cbegin(); r != read.cend(); ++r)
        got << QStringLiteral("%1: %2").arg(r.key()).arg(r.value().join(QLatin1Char('|')));
    QCOMPARE(got, rows);
}

void ExcelTest::cellReferencesPlaceTheirCells_data()
{
    // The cell after B1, by its reference: one that names no column of a
    // sheet (no letters, or more than three) follows the cell before it.
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QStringList>("cells");
    // One letter: D is index 3, with C left empty between.
    QTest::newRow("one letter") << QByteArray("D1") << QStringList{"", "b", "", "x"};
    // Lower-case letters name columns as well.
    QTest::newRow("lower case") << QByteArray("d1") << QStringList{"", "b", "", "x"};
    // AAA is index 702, past the four columns opened, so the cell is dropped.
    QTest::newRow("three letters") << QByteArray("AAA1") << QStringList{"", "b"};
    // No letters: x goes right after B1, at index 2.
    QTest::newRow("no letters") << QByteArray("1") << QStringList{"", "b", "x"};
    QTest::newRow("four letters") << QByteArray("AAAA1") << QStringList{"", "b", "x"};
    // Past what an int holds, were the letters all counted.
    QTest::newRow("sixteen letters") << QByteArray("ZZZZZZZZZZZZZZZZ1") << QStringList{"", "b", "x"};
    // A hundred letters, like sixteen, name no column: x goes after B1.
    QTest::newRow("a hundred letters") << QByteArray(100, 'Z') + "1" << QStringList{"", "b", "x"};
}

void ExcelTest::cellReferencesPlaceTheirCells()
{
    QFETCH(QByteArray, reference);
    QFETCH(QStringList, cells);
    QTemporaryDir dir;
    HandBook b;
    // B1 first, so the cell under test is placed after index 1.
    b.sheetData = "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"" + reference
                  + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("references.xlsx")), b);
    QVERIFY(!path.isEmpty());
    // The sheet's columns only: a cell past them is not kept.
    QStringList got;
    // Four columns only: anything past index 3 is dropped, which is what sets the AAA case apart.
    auto sheet = workbook::openSheet(path, 4);
    int row = 0;
    QVERIFY(sheet->nextRow(row, got));
    QCOMPARE(row, 1);
    QCOMPARE(got, cells);
}

void ExcelTest::cellBytesGoUnconvertedOnlyWhenTheyAreTheText()
{
    // A cell's bytes are stored without making its text only when they are
    // what its text converts back to, and its length is the text's: every
    // sequence of up to three bytes, four-byte ones around their limits,
    // and escapes of every kind of character among other bytes.
    auto sequence = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out += char(v);
        return out;
    };
    QList<QByteArray> inputs;
    // All one- and two-byte sequences, three-byte ones only after lead bytes E0 to EF, and
    // four-byte ones after F0 to F7 with a few chosen third and fourth bytes, so the list stays
    // near a million inputs.
    for (int a = 0; a < 256; ++a) {
        inputs << sequence({a});
        for (int b = 0; b < 256; ++b) {
            inputs << sequence({a, b});
            if (a >= 0xE0 && a <= 0xEF)
                for (int c = 0; c < 256; ++c)
                    inputs << sequence({a, b, c});
            if (a >= 0xF0 && a <= 0xF7)
                for (int c : {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0})
                    inputs << sequence({a, b, c, 0x80}) << sequence({a, b, 0x80, c});
        }
    }
    // Byte order marks, escapes, a NUL inside, and texts that end in a cut sequence after 1000
    // bytes.
    inputs << "\xEF\xBB\xBF" << "\xEF\xBB\xBF" "abc" << "a\xEF\xBB\xBF" << "_x0041_" << "a_x000D_b" << "_xD800_" << "_x" << "x_"
           << QByteArray("abc\0def", 7) << QByteArray(1000, 'a') + "\xC3" << QByteArray(1000, 'a') + "\xF0\x9F\x93\xBB";
    // Escapes for codes at the edges of each kind of character, and malformed ones (12G4, three
    // digits), before, after and between other bytes.
    for (const char *code : {"0000", "0041", "005F", "007F", "0080", "00e9", "07FF", "0800", "20AC", "D7FF", "D800", "DBFF", "DC00", "DFFF",
                             "E000", "FEFF", "FFFE", "FFFF", "12G4", "123"})
        for (const QByteArray &around : {QByteArray(), QByteArray("a"), QByteArray("_"), QByteArray("_x"), QByteArray("\xC3\xA9"), QByteArray("\xC3")}) {
            const QByteArray escape = "_x" + QByteArray(code) + "_";
            inputs << escape + around << around + escape << escape + escape << escape + around + escape << around + "_x005F" + escape;
        }
    inputs << "_x005F_x0041_" << "_x_x0041_" << "_x0041__x0042_" << "_xD83D__xDCFB_";
    qsizetype unconverted = 0;
    qsizetype decodedEscapes = 0;
    // row and decoded are reused for every input; clear() has to leave nothing of the previous
    // one.
    workbook::SheetRow row;
    std::string decoded;
    for (const QByteArray &input : inputs) {
        row.clear();
        // "lead" comes first, so cell 1 starts at a non-zero offset and the offset given to
        // setStored really matters.
        row.bytes().append("lead");
        const qsizetype from = qsizetype(row.bytes().size());
        row.bytes().append(input.constData(), std::size_t(input.size()));
        row.setStored(1, from);
        QByteArrayView bytes;
        qsizetype units = -1;
        const QString text = row.text(1);
        // isEmpty has to agree with the text, whether or not the bytes can go unconverted.
        QCOMPARE(row.isEmpty(1), text.isEmpty());
        // utf8 returns false when the bytes cannot be handed out as the text. Only the inputs it
        // accepts are checked further.
        if (!row.utf8(1, bytes, units, decoded))
            continue;
        ++unconverted;
        // units is the text's length in UTF-16 units, not bytes: é is two bytes but one unit.
        QCOMPARE(units, text.size());
        QCOMPARE(bytes.toByteArray(), text.toUtf8());
        // With an escape, the bytes handed out are the decoded ones, so they differ from the
        // input.
        if (input.contains("_x"))
            ++decodedEscapes;
        else
            QCOMPARE(bytes.toByteArray(), input);
    }
    // Escapes are decoded, not refused: more than 300 inputs with _x still came out as bytes.
    QVERIFY(decodedEscapes > 300);
    // Past the last cell: nothing, and nothing to convert.
    QByteArrayView bytes;
    qsizetype units = -1;
    // Cell 5 was never stored: utf8 gives true, no bytes and zero units.
    QVERIFY(row.utf8(5, bytes, units, decoded));
    QVERIFY(bytes.isEmpty());
    QCOMPARE(units, 0);
    // Cell 0 was never set either: the "lead" bytes before cell 1 belong to no cell.
    QVERIFY(row.isEmpty(0) && row.isEmpty(5));
    // What workbooks hold goes unconverted: ASCII, accents, a character
    // outside the first plane.
    for (const QByteArray &plain : {QByteArray("Radiola 1934"), QByteArray("T\xC3\xA9l\xC3\xA9" "funken"), QByteArray("\xF0\x9F\x93\xBB ok")}) {
        // The last input stays in cell 0 for the texts() check at the end.
        row.clear();
        row.bytes().append(plain.constData(), std::size_t(plain.size()));
        row.setStored(0, 0);
        QVERIFY2(row.utf8(0, bytes, units, decoded), plain.constData());
        QCOMPARE(units, row.text(0).size());
    }
    // Most one- to three-byte inputs are valid UTF-8 and go unconverted.
    QVERIFY(unconverted > 60000);
    // A finished text is never taken for bytes.
    row.setText(2, QStringLiteral("12.5"));
    // setText stores a finished QString, which utf8 refuses even though 12.5 is plain ASCII.
    QVERIFY(!row.utf8(2, bytes, units, decoded));
    // Cells 0 to 2: the last bytes stored in cell 0, nothing in 1, the set text in 2.
    QCOMPARE(row.texts(), (QStringList{QString::fromUtf8("\xF0\x9F\x93\xBB ok"), QString(), QStringLiteral("12.5")}));
}

void ExcelTest::rowsOfEveryWidthKeepOnlyTheirCells()
{
    // Rows are read ahead and their buffers used again: a narrow row after
    // a wide one must hold its own cells only, through either way of reading.
    QTemporaryDir dir;
    HandBook b;
    b.shared = "<si><t>partag\xC3\xA9</t></si>";
    QMap<int, QStringList> expected;
    for (int r = 1; r <= 400; ++r) {
        QStringList cells;
        b.sheetData += "<row r=\"" + QByteArray::number(r) + "\">";
        // Odd rows fill all 24 columns; even rows fill only A (a shared text) and C (a number).
        if (r % 2) {
            for (int c = 0; c < 24; ++c) {
                const QByteArray text = "w" + QByteArray::number(r) + "-" + QByteArray::number(c);
                b.sheetData += "<c r=\"" + workbook::columnName(c).toLatin1() + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" + text
                               + "</t></is></c>";
                cells << QString::fromLatin1(text);
            }
        } else {
            b.sheetData += "<c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c><c r=\"C" + QByteArray::number(r) + "\"><v>"
                           + QByteArray::number(r) + "</v></c>";
            // B shows as an empty string because C follows it; the row ends at C.
            cells << QStringLiteral("partagé") << QString() << QString::number(r);
        }
        b.sheetData += "</row>";
        expected.insert(r, cells);
    }
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("widths.xlsx")), b);
    QVERIFY(!path.isEmpty());
    // First through nextRow, which fills a list, then through nextCells with one SheetRow reused
    // for every row.
    QCOMPARE(readAll(path), expected);
    auto sheet = workbook::openSheet(path);
    workbook::SheetRow row;
    int number = 0;
    int rows = 0;
    while (sheet->nextCells(number, row)) {
        ++rows;
        QCOMPARE(row.texts(), expected.value(number));
    }
    // Every one of the 400 rows came back once.
    QCOMPARE(rows, 400);
}

void ExcelTest::importStoresTheBytesOfTheCutText_data()
{
    // A cell's XML text, the column it lies in: each stored as its text
    // cut to the field's width (in UTF-16 units) and encoded, as a text
    // typed in is.
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("column");
    // 149 units, so one more character of two units crosses the 150-unit width of column 1's
    // field.
    const QByteArray pad149(149, 'a');
    QTest::newRow("ASCII") << QByteArray("Radiola 1934") << 1;
    QTest::newRow("accents") << QByteArray("T\xC3\xA9l\xC3\xA9" "funken \xE2\x82\xAC") << 1;
    // 150 units fit whole; 151 are cut at 150.
    QTest::newRow("exactly the width") << QByteArray(150, 'b') << 1;
    QTest::newRow("one past the width") << QByteArray(151, 'b') << 1;
    // 150 b fill the field, so é, one unit past it, goes.
    QTest::newRow("accented past the width") << QByteArray(150, 'b') + "\xC3\xA9" << 1;
    // 149 + 2 = 151: the character that crosses the width is left out whole, leaving 149.
    QTest::newRow("pair across the width") << pad149 + "\xF0\x9F\x93\xBB" << 1;
    // 148 + 2 = 150: the character ends exactly at the width and stays.
    QTest::newRow("pair within the width") << QByteArray(148, 'a') + "\xF0\x9F\x93\xBB" << 1;
    QTest::newRow("escaped return") << QByteArray("ligne 1_x000D_\nligne 2") << 1;
    QTest::newRow("escaped underscore") << QByteArray("a_x005F_x0041_b") << 1;
    QTest::newRow("lone surrogate escaped") << QByteArray("x_xD800_y") << 1;
    // A lone surrogate; stored bytes are compared with toUtf8 of the read text, the same way a
    // typed text is stored.
    QTest::newRow("lone surrogate at the end") << QByteArray("_xDBFF_") << 1;
    QTest::newRow("NUL escaped") << QByteArray("a_x0000_b") << 1;
    // Decoded first, then cut: 149 a, é and z are 151 units, so é stays and z goes.
    QTest::newRow("escape past the width") << pad149 + "_x00E9_z" << 1;
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "abc") << 1;
    // Column 23 is the note, whose field has no width: 5000 characters and the emoji are kept.
    QTest::newRow("note, not cut") << QByteArray(5000, 'n') + "\xF0\x9F\x93\xBB" << 23;
    QTest::newRow("note with escapes") << QByteArray("r\xC3\xA9" "cepteur_x000D_\n_xD83D_") << 23;
    QTest::newRow("empty") << QByteArray() << 1;
}

void ExcelTest::importStoresTheBytesOfTheCutText()
{
    QFETCH(QByteArray, cell);
    QFETCH(int, column);
    TempInstall install;
    HandBook b;
    QByteArray header, record;
    // A header of 24 captions, C0 to C23, so every column has a field.
    for (int c = 0; c < 24; ++c) {
        const QByteArray ref = workbook::columnName(c).toLatin1();
        header += "<c r=\"" + ref + "1\" t=\"inlineStr\"><is><t>C" + QByteArray::number(c) + "</t></is></c>";
    }
    // The same text inline and shared, in two records.
    b.shared = "<si><t>" + cell + "</t></si>";
    // The column under test, as a cell reference such as B.
    const QByteArray ref = workbook::columnName(column).toLatin1();
    // Row 2 holds the text inline and row 3 as shared item 0; column A names each record.
    b.sheetData = "<row r=\"1\">" + header + "</row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>R2</t></is></c><c r=\"" + ref
                  + "2\" t=\"inlineStr\"><is><t>" + cell + "</t></is></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>R3</t></is></c><c r=\""
                  + ref + "3\" t=\"s\"><v>0</v></c></row>";
    const QString path = makeWorkbook(install.root() + QStringLiteral("/cells.xlsx"), b);
    QVERIFY(!path.isEmpty());

    // What the text of the cell becomes, the way a typed text is stored.
    const QString text = readAll(path).value(2).value(column);
    // The expected stored value is worked out with the same read, slot and width the import uses.
    const fields::Slot &slot = fields::slot(column + 1);
    const int width = fields::TableOrder[slot.tableIndex].width;
    // A width of 0, the note's, means no cut.
    const bool cut = width > 0 && text.size() > width;
    // leftWhole keeps whole characters up to width units, never half of a two-unit character.
    const QByteArray stored = (cut ? textcut::leftWhole(text, width) : text).toUtf8();

    // A new base file numbered 2 in the install's base folder; finish() is called before sqlite
    // opens it.
    bases::NewBaseFile out(install.databaseFolder(), 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path, fields::SlotCount);
    // {} gives no progress callback, so nothing is asked during the import.
    const exchange::SheetImport r = exchange::readSheetIntoBase(*sheet, out, id, {});
    out.finish();
    QCOMPARE(r.records, 2);
    // cutValues counts cut cells: one per record here, since both records hold the text.
    QCOMPARE(r.cutValues, cut ? 2 : 0);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(out.path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Column C is missing in both rows: stored empty, not NULL.
    const QByteArray missing(fields::slot(3).field);
    // CAST AS BLOB returns the stored bytes unchanged, so NULs and other bytes are compared
    // exactly.
    const QByteArray sql = "SELECT typeof(" + QByteArray(slot.field) + "), CAST(" + QByteArray(slot.field) + " AS BLOB), typeof(" + missing
                           + "), length(" + missing + ") FROM COLLECT2 ORDER BY rowid";
    sqlite3_stmt *select = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr), SQLITE_OK);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        ++rows;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))), QByteArray("text"));
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(select, 1));
        const QByteArray got(bytes, sqlite3_column_bytes(select, 1));
        QCOMPARE(got, stored);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(select, 2))), QByteArray("text"));
        // Column C is absent from both rows, yet it is stored as an empty text of length 0, never
        // as NULL.
        QCOMPARE(sqlite3_column_int(select, 3), 0);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    QCOMPARE(rows, 2);
}

void ExcelTest::importCutsBetweenCharacters_data()
{
    // The Reference of a workbook's second row, in each of its forms: a
    // text past the field's 150 units is cut there, and a character of two
    // units across the cut is left out whole. The cut once kept its first
    // half alone, which the base stores as "?".
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("stored");
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two units
    // 149 a and the two-unit character make 151 units; 148 a make exactly 150.
    const QString across = QString(149, QLatin1Char('a')) + grin;
    const QString within = QString(148, QLatin1Char('a')) + grin;
    // Each way the reference can reach the import: inline text, shared text, and the .xls reader.
    for (const char *format : {"xlsx, inline text", "xlsx, shared text", "xls"}) {
        QTest::addRow("%s, a character across the width", format) << format << across << QString(149, QLatin1Char('a'));
        QTest::addRow("%s, a character that ends at the width", format) << format << within << within;
    }
}

void ExcelTest::importCutsBetweenCharacters()
{
    QFETCH(QString, format);
    QFETCH(QString, reference);
    QFETCH(QString, stored);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    QString path;
    if (format == QLatin1String("xls")) {
        // Column A holds the shared texts, one a row: the caption, then the
        // reference, in two bytes a unit.
        const auto sstText = [](const QString &text) {
            // Length in characters, flags 1, then two bytes a UTF-16 unit. size() counts the emoji
            // as two units.
            QByteArray b = le16(quint32(text.size())) + char(1);
            for (QChar c : text)
                b += le16(c.unicode());
            return b;
        };
        path = env.install.root() + QStringLiteral("/cut.xls");
        // Both texts go in one record, so nothing is split: Ref is row 1, the header, and the
        // reference is row 2.
        writeFile(path, compoundFile(biffWorkbook({sstText(QStringLiteral("Ref")) + sstText(reference)}, 2)));
    } else {
        HandBook b;
        const QByteArray text = reference.toUtf8();
        const bool shared = format.endsWith(QLatin1String("shared text"));
        b.shared = "<si><t>" + text + "</t></si>";
        // Row 1 is the header and row 2 the only record.
        b.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Ref</t></is></c></row><row r=\"2\">"
                      + (shared ? QByteArray("<c r=\"A2\" t=\"s\"><v>0</v></c>") : "<c r=\"A2\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>")
                      + "</row>";
        path = makeWorkbook(env.install.root() + QStringLiteral("/cut.xlsx"), b);
        QVERIFY(!path.isEmpty());
    }
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), 1);
    // Read back from the base file, so the check covers the cut as stored.
    QCOMPARE(rows.at(0).value(QStringLiteral("Reference")).toString(), stored);
}

void ExcelTest::abortAnswersWhileTheWorkbookIsUnpacked()
{
    // Shared strings that take a while to unpack: the abort asked at the
    // first step, before any row is read, ends the import with no record.
    workbook::ReadLimits roomy;
    // The ratio limit is raised so that 128 MB of blanks are not refused as packed too tightly
    // before the callback is asked.
    roomy.entryRatio = 1 << 20;
    LimitsForTest limits(roomy);
    TempInstall install;
    HandBook b;
    b.shared = "<si><t>R1</t></si>";
    // 128 MB of blanks before the single item take a while to unpack, which is when the first
    // progress call happens.
    b.sharedPadding = qint64(128) << 20;
    b.sheetData = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\"><c t=\"s\"><v>0</v></c></row>";
    const QString path = makeWorkbook(install.root() + QStringLiteral("/slow.xlsx"), b);
    QVERIFY(!path.isEmpty());
    bases::NewBaseFile out(install.databaseFolder(), 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path, 24);
    int steps = 0;
    // Returning true asks the import to abort at once.
    const exchange::SheetImport r = exchange::readSheetIntoBase(*sheet, out, id, [&](qint64, qint64) {
        ++steps;
        return true;
    });
    QVERIFY(r.aborted);
    QCOMPARE(r.records, 0);
    QCOMPARE(out.count(), 0);
    // One call only: the import stops at the first answer and does not ask again.
    QCOMPARE(steps, 1);
}

void ExcelTest::abortAnswersWhileAnXlsReaderSaysNothing()
{
    // The helper reading the .xls stops answering, before the sheet or
    // after the header row: the abort is heard, nothing is imported.
    TempInstall install;
    const QString path = install.root() + QStringLiteral("/calc.xls");
    // A real .xls, so the file is sound; only the helper's output is faked.
    QVERIFY(QFile::copy(Fixtures + QStringLiteral("calc.xls"), path));
    const QString frames = install.root() + QStringLiteral("/frames.bin");
    {
        QFile out(frames);
        QVERIFY(out.open(QIODevice::WriteOnly));
        childreader::FrameWriter writer(out.handle());
        QByteArray sheet, header;
        // A sheet frame with its name, then a row frame for row 1, the header, and nothing after
        // it.
        QDataStream(&sheet, QIODevice::WriteOnly) << quint8('S') << QStringLiteral("Feuille") << qint64(10);
        QDataStream(&header, QIODevice::WriteOnly) << quint8('R') << 1 << QStringList{"Réf", "Alias"} << qint64(1);
        QVERIFY(writer.write(sheet) && writer.write(header));
    }
    // The first script writes nothing; the second writes the two frames and then stays silent.
    const QList<QByteArray> scripts = {"exec sleep 60", "cat '" + QFile::encodeName(frames) + "'\nexec sleep 60"};
    for (const QByteArray &script : scripts) {
        FakeReader reader(install.root(), script);
        ReaderLimits limits(60000); // without the abort the wait would end only here
        bases::NewBaseFile out(install.databaseFolder(), 2);
        bases::BaseIdentity id;
        auto sheet = workbook::openSheet(path, 24);
        int steps = 0;
        const exchange::SheetImport r = exchange::readSheetIntoBase(*sheet, out, id, [&](qint64, qint64) {
            // The abort is asked for only on the third call, so the wait has to keep calling back
            // while the helper says nothing.
            return ++steps == 3;
        });
        QVERIFY(r.aborted);
        QCOMPARE(r.records, 0);
        QCOMPARE(out.count(), 0);
        QCOMPARE(steps, 3);
    }
}

void ExcelTest::countersCannotRunPastTheSheet_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QString>("message");
    // A row without r takes the number after the last one, which after row 1048576 is past a
    // sheet.
    QTest::newRow("row without number after the last row") << QByteArray("<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")
                                                           << "ligne 1048577 au-delà de la dernière d'une feuille";
    // The largest int as a row number is refused too, so the next row's number is never computed
    // past it.
    QTest::newRow("largest row number") << QByteArray("<row r=\"2147483647\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")
                                        << "ligne 2147483647 au-delà";
    // A cell without a reference after XFD, the 16384th column, would be the 16385th.
    QTest::newRow("cell without reference after column XFD") << QByteArray("<row r=\"3\"><c r=\"XFD3\"><v>1</v></c><c><v>2</v></c></row>")
                                                             << "la ligne 3 a plus de 16384 cellules";
}

void ExcelTest::countersCannotRunPastTheSheet()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QString, message);
    language::setCode(QLatin1Char('F'));
    QTemporaryDir dir;
    HandBook b;
    b.sheetData = sheetData;
    const QString path = makeWorkbook(dir.filePath(QStringLiteral("rows.xlsx")), b);
    QVERIFY(!path.isEmpty());
    // Reading must throw a WorkbookError with the message; reading through without one fails.
    try {
        readAll(path);
        QFAIL("read without an error");
    } catch (const workbook::WorkbookError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void ExcelTest::roundTripKeepsEveryText()
{
    // IndexUn 5 and 9: the import numbers them again as 1 and 2, as checked below.
    Record full{{"IndexUn", 5.0}};
    Record second{{"IndexUn", 9.0}};
    for (int s = 1; s <= 24; ++s) {
        const QString field = QLatin1String(fields::slot(s).field);
        // Every text field holds 007, so a leading zero has to survive; Quantity holds a number.
        full.insert(field, field == QLatin1String("Quantity") ? QVariant(7.0) : QVariant(QStringLiteral("007")));
        second.insert(field, field == QLatin1String("Quantity") ? QVariant(2.5) : QVariant(QStringLiteral("Àé€ ") + field));
    }
    // 150 é: Alias at its full width, every unit outside ASCII.
    second.insert(QStringLiteral("Alias"), QString(150, QChar(0x00E9)));
    // Its field's width to the last unit, the last character past the BMP.
    second.insert(QStringLiteral("Country"), QString(148, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Line breaks, quotes and XML characters in the note have to come back unchanged.
    second.insert(QStringLiteral("Note"), QStringLiteral("ligne 1\r\nligne 2\n\"guillemets\" & <balises>"));
    Session env(QStringLiteral("F"), {full, second});
    QStringList captions;
    for (int s = 1; s <= 24; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);
    // Caption 5 is empty, so its header cell is empty and caption 1L05 comes back empty.
    captions[4].clear();
    setCaptions(env, 1, captions);
    // Characters a sheet name cannot hold: : * / ? each become _, giving "Radios_ ___".
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Radios: */?"));
    // The window is started again so the captions and name set above are the ones it shows.
    TForm1 &f = env.restart();

    const QString path = env.install.databaseFolder() + QStringLiteral("export.xlsx");
    env.prompter.files.enqueue(path);
    click(f, "BitBtn17");
    QCOMPARE(env.prompter.errors, QStringList());
    // The save dialog proposes Vitrorama_1.xlsx for base 1; the path used is the one queued.
    QCOMPARE(env.prompter.fileRequests.last().fileName, QStringLiteral("Vitrorama_1.xlsx"));
    QCOMPARE(env.prompter.messages.last(), QStringLiteral("Fichier  %1 créè\n\nIl contient 2 entrées").arg(path));
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    // The main list in the workbook's order, by Reference alone; the card on the last record written.
    QCOMPARE(env.app().dm->mainList().orderBy(), QStringLiteral("Reference"));
    // Row 1 is the record written last: the second in Reference order.
    QCOMPARE(env.app().dm->mainList().currentRow(), 1);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Àé€ Reference"));

    QString name;
    const QMap<int, QStringList> rows = readAll(path, &name);
    QCOMPARE(name, QStringLiteral("Radios_ ___"));
    // Row 1 is the header: the captions, with caption 5 empty.
    QCOMPARE(rows.value(1).mid(0, 24), captions.mid(0, 4) + QStringList{QString()} + captions.mid(5));
    // Ordered by Reference: "007" first.
    QCOMPARE(rows.value(2).size(), 24);
    // Indexes 0 to 18 are the text fields before Quantity at index 19; the record ordered first is
    // the one whose texts are all 007.
    for (const QString &cell : rows.value(2).mid(0, 19))
        QCOMPARE(cell, QStringLiteral("007"));
    // Quantity 7.0 is written as 7, and 2.5 as 2.5.
    QCOMPARE(rows.value(2).value(19), QStringLiteral("7"));
    QCOMPARE(rows.value(3).value(19), QStringLiteral("2.5"));
    QCOMPARE(rows.value(3).value(23), QStringLiteral("ligne 1\r\nligne 2\n\"guillemets\" & <balises>"));

    // Another base's content first, then the workbook back.
    env.prompter.clear();
    f.setActivePage(QStringLiteral("_Gestion"));
    // The import replaces the base with the file's content: records are numbered again from 1, and
    // every text must come back exactly.
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    QVERIFY2(env.prompter.messages.last().startsWith(QStringLiteral("Le fichier EXCEL\n\"%1\" \na été importé.\n\nIl comprenait : \n- 2 références").arg(path)),
             qPrintable(env.prompter.messages.last()));
    const QList<Record> back = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(back.size(), 2);
    for (const Record *orig : {&full, &second}) {
        // The record of 007 is back first, as it was row 2 of the workbook.
        const Record &got = back[orig == &full ? 0 : 1];
        QCOMPARE(got.value("IndexUn").toDouble(), orig == &full ? 1.0 : 2.0);
        for (int s = 1; s <= 24; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            if (field == QLatin1String("Quantity"))
                QCOMPARE(got.value(field).toDouble(), orig->value(field).toDouble());
            else
                QCOMPARE(got.value(field).toString(), orig->value(field).toString());
        }
    }
    // The empty header cell gives an empty caption; the others come back as written.
    QCOMPARE(env.readString(QStringLiteral("1L05")), QString());
    QCOMPARE(env.readString(QStringLiteral("1L24")), QStringLiteral("Libellé 24"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Radios_ ___"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Radios_ ___"));
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
    // After an import, the import button shows and BitBtn23 does not.
    QVERIFY(!f.control(QStringLiteral("BitBtn22"))->isHidden());
    QVERIFY(f.control(QStringLiteral("BitBtn23"))->isHidden());
}

void ExcelTest::storedTextsReadBackAsTheyWere_data()
{
    QTest::addColumn<QString>("text");
    // Texts that hold a NUL, or look like the _xHHHH_ escapes, must be written so that reading
    // decodes them back to what was typed, neither more nor less.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"nul\0after", 9);
    QTest::newRow("NUL alone") << QString(QChar(0));
    QTest::newRow("NUL before the letters of an escape") << QString::fromUtf16(u"\0x0041_", 7);
    QTest::newRow("escaped escape") << "_x005F_x0041_";
    QTest::newRow("escape") << "_x0041_";
    QTest::newRow("escapes one after the other") << "_x0041__x0042_";
    QTest::newRow("lower-case escape") << "_x00e9_";
    QTest::newRow("NUL escape typed") << "_x0000_";
    QTest::newRow("underscores around an escape") << "__x0041__";
    QTest::newRow("control character") << "a\x01" "b";
}

void ExcelTest::storedTextsReadBackAsTheyWere()
{
    // A stored text goes through a workbook of the export and back into a
    // base as the same bytes, in a field and in the note.
    QFETCH(QString, text);
    TempInstall install;
    const QString path = install.root() + QStringLiteral("/texts.xlsx");
    QStringList captions;
    for (int s = 1; s <= 24; ++s)
        captions << QStringLiteral("C%1").arg(s);
    // Cells 1 and 23: a field with a width, and the note.
    QStringList record(24);
    record[0] = QStringLiteral("R");
    record[1] = text;
    record[23] = text;
    bool given = false;
    // The row callback hands over the record once, then returns false, so the sheet holds one
    // record. The progress callback is empty.
    exchange::writeSheetFile(path, QStringLiteral("S"), captions, 1,
                             [&](QStringList &cells) {
                                 if (given)
                                     return false;
                                 cells = record;
                                 return given = true;
                             },
                             {});
    // The workbook itself must hold the text as typed, before any base is involved.
    QCOMPARE(readAll(path).value(2).mid(0, 24), record);

    bases::NewBaseFile out(install.databaseFolder(), 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path, fields::SlotCount);
    QCOMPARE(exchange::readSheetIntoBase(*sheet, out, id, {}).records, 1);
    out.finish();
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(out.path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *select = nullptr;
    // Slots 2 and 24 are columns 1 and 23 of the sheet.
    const QByteArray sql = "SELECT CAST(" + QByteArray(fields::slot(2).field) + " AS BLOB), CAST(" + QByteArray(fields::slot(24).field)
                           + " AS BLOB) FROM COLLECT2";
    QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(select), SQLITE_ROW);
    for (int column : {0, 1}) {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(select, column));
        QCOMPARE(QByteArray(bytes, sqlite3_column_bytes(select, column)), text.toUtf8());
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void ExcelTest::exportedBaseReadsBackWhole_data()
{
    QTest::addColumn<bool>("referenceCaption");
    QTest::newRow("a record with an empty Reference") << true;
    QTest::newRow("and no caption for the Reference") << false;
}

void ExcelTest::exportedBaseReadsBackWhole()
{
    // The export writes in Reference order: the empty Reference is row 2.
    QFETCH(bool, referenceCaption);
    // References B, empty and A: in Reference order the empty one comes first, as row 2.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "B"}, {"Alias", "b"}},
                                     {{"IndexUn", 2.0}, {"Reference", ""}, {"Alias", "sans référence"}},
                                     {{"IndexUn", 3.0}, {"Reference", "A"}}});
    QStringList captions;
    for (int s = 1; s <= 24; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);
    // Without a Reference caption, A1 of the header is empty too.
    if (!referenceCaption)
        captions[0].clear();
    setCaptions(env, 1, captions);
    TForm1 &f = env.restart();
    const QString path = env.install.databaseFolder() + QStringLiteral("whole.xlsx");
    env.prompter.files.enqueue(path);
    click(f, "BitBtn17");
    QCOMPARE(env.prompter.errors, QStringList());

    f.setActivePage(QStringLiteral("_Gestion"));
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    QVERIFY2(env.prompter.messages.last().contains(QStringLiteral("- 3 références")), qPrintable(env.prompter.messages.last()));
    // No row counted as skipped: a record with an empty Reference is still a record.
    QVERIFY(!env.prompter.messages.last().contains(QStringLiteral("sautée")));
    const QList<Record> back = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(back.size(), 3);
    QCOMPARE(back[0].value("Reference").toString(), QString());
    QCOMPARE(back[0].value("Alias").toString(), QStringLiteral("sans référence"));
    QCOMPARE(back[1].value("Reference").toString(), QStringLiteral("A"));
    QCOMPARE(back[2].value("Reference").toString(), QStringLiteral("B"));
    QCOMPARE(env.app().dm->mainList().rowCount(), 3);
}

void ExcelTest::importReadsEveryRowUpToTheLast_data()
{
    // The rows after the header: every one that holds a value is a record,
    // numbered in their order; the rows before the last without any value
    // are counted in the closing box.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("references");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<int>("emptyRows");
    // An inline-text cell at ref; row wraps cells in a numbered <row>.
    auto cell = [](const char *ref, const char *text) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + QByteArray(text) + "</t></is></c>";
    };
    auto row = [](int r, const QByteArray &cells) { return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>"; };
    // A row without column A still makes a record, with an empty Reference.
    QTest::newRow("column A empty") << row(2, cell("A2", "R2")) + row(3, cell("B3", "b3")) + row(4, cell("A4", "R4"))
                                    << QStringList{"R2", "", "R4"} << QStringList{"", "b3", ""} << 0;
    QTest::newRow("column A empty in the first record") << row(2, cell("B2", "b2")) + row(3, cell("A3", "R3"))
                                                        << QStringList{"", "R3"} << QStringList{"b2", ""} << 0;
    // Rows 3 and 4 are absent: two empty rows before the last are counted.
    QTest::newRow("rows missing in the middle") << row(2, cell("A2", "R2")) + row(5, cell("A5", "R5")) << QStringList{"R2", "R5"}
                                                << QStringList{"", ""} << 2;
    // Cells with only a style, or with an empty value, hold nothing, so row 3 is empty.
    QTest::newRow("row of cells without values") << row(2, cell("A2", "R2")) + row(3, "<c r=\"A3\" s=\"1\"/><c r=\"B3\"><v></v></c>")
                                                        + row(4, cell("A4", "R4"))
                                                 << QStringList{"R2", "R4"} << QStringList{"", ""} << 1;
    // Empty rows after the last record are not counted.
    QTest::newRow("empty rows after the last") << row(2, cell("A2", "R2")) + row(3, QByteArray()) + row(9, "<c r=\"A9\" s=\"1\"/>")
                                               << QStringList{"R2"} << QStringList{""} << 0;
    // AD is past the 24 fields, so row 3 holds nothing the base keeps and counts as empty.
    QTest::newRow("a value past column X only") << row(2, cell("A2", "R2")) + row(3, cell("AD3", "ignored")) + row(4, cell("A4", "R4"))
                                                << QStringList{"R2", "R4"} << QStringList{"", ""} << 1;
}

void ExcelTest::importReadsEveryRowUpToTheLast()
{
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, references);
    QFETCH(QStringList, aliases);
    QFETCH(int, emptyRows);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    HandBook b;
    b.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Réf</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Alias</t></is></c></row>"
                  + rows;
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/rows.xlsx"), b);
    QVERIFY(!path.isEmpty());
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    const QString box = env.prompter.messages.last();
    QVERIFY2(box.contains(QStringLiteral("- %1 références").arg(references.size())), qPrintable(box));
    // The line about skipped rows appears only when rows were skipped.
    QCOMPARE(box.contains(QStringLiteral("- %1 ligne(s) vide(s), sautée(s)").arg(emptyRows)), emptyRows > 0);
    QCOMPARE(box.contains(QStringLiteral("sautée")), emptyRows > 0);
    const QList<Record> back = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(back.size(), references.size());
    for (int i = 0; i < back.size(); ++i) {
        // Records are numbered from 1 in row order.
        QCOMPARE(back[i].value("IndexUn").toDouble(), double(i + 1));
        QCOMPARE(back[i].value("Reference").toString(), references.at(i));
        QCOMPARE(back[i].value("Alias").toString(), aliases.at(i));
    }
}

void ExcelTest::importReadsEveryRowOfTheSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstCaption");
    // Row 5 holds values in every column but A: a record with an empty Reference.
    QTest::newRow("column A empty in row 5") << "column_a_ends.xlsx" << 19 << "Trou" << "C1";
    // A header with no rows gives an empty base, not an error.
    QTest::newRow("header only") << "header_only.xlsx" << 0 << "Vide" << "Cap 1";
    // calc.xls has 30 columns; the last ones go beyond the 24 fields.
    QTest::newRow("30 columns, .xls of another program") << "calc.xls" << 3 << "Postes à lampes" << "Réf";
}

void ExcelTest::importReadsEveryRowOfTheSheet()
{
    QFETCH(QString, file);
    QFETCH(int, records);
    QFETCH(QString, name);
    QFETCH(QString, firstCaption);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    runImport(env, Fixtures + file);
    QCOMPARE(env.prompter.errors, QStringList());
    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), records);
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), name);
    QCOMPARE(env.readString(QStringLiteral("1L01")), firstCaption);
    QCOMPARE(env.app().dm->mainList().rowCount(), records);
    if (file == QLatin1String("calc.xls")) {
        // Column X is the note; the 30th column is ignored; column T is the quantity.
        QCOMPARE(env.readString(QStringLiteral("1L24")), QStringLiteral("Note"));
        QCOMPARE(rows[0].value("Note").toString(), QStringLiteral("Première ligne\nDeuxième ligne"));
        QCOMPARE(rows[0].value("Quantity").toDouble(), 12.0);
        QCOMPARE(rows[2].value("Quantity").toDouble(), 0.0); // "douze"
        QCOMPARE(rows[2].value("Alias").toString(), QString(150, QLatin1Char('x')));
        // Row 3's 160-character Alias was cut to 150 and counted in the box.
        QVERIFY(env.prompter.messages.last().contains(QStringLiteral("1 texte(s) plus long(s) que leur champ ont été coupés")));
    }
}

void ExcelTest::longHeaderCellsAreCutToTheirFieldWidth()
{
    // A header cell of a megabyte would become a caption that every start
    // puts on the window: it is cut to its field's width.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    HandBook b;
    // Item 0 is 1 MB of r, item 1 is 300 p, item 2 the record's reference.
    b.shared = "<si><t>" + QByteArray(1 << 20, 'r') + "</t></si><si><t>" + QByteArray(300, 'p') + "</t></si><si><t>R1</t></si>";
    // A1 is caption 1; U1 (index 20) is caption 21.
    b.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"U1\" t=\"s\"><v>1</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c></row>";
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/long.xlsx"), b);
    QVERIFY(!path.isEmpty());
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    // Caption 1 is cut to 150 and caption 21 to 200: each to its own field's width.
    QCOMPARE(env.readString(QStringLiteral("1L01")), QString(150, QLatin1Char('r')));
    QCOMPARE(env.readString(QStringLiteral("1L21")), QString(200, QLatin1Char('p')));
    // The running session shows the cut caption too.
    QCOMPARE(app().session().caption(1), QString(150, QLatin1Char('r')));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), 1);
}

void ExcelTest::badWorkbookChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a workbook") << "text" << "n'est pas un classeur Excel lisible";
    QTest::newRow("truncated xlsx") << "truncated" << "endommagé ou incomplet";
    QTest::newRow("empty first sheet") << "empty" << "La première ligne de la première feuille est vide";
    QTest::newRow("password-protected xls") << "protected" << "est protégé par un mot de passe ; il ne peut pas être lu";
    // FreeXL gives no workbook back for these either, as for an encrypted one.
    QTest::newRow("xls with one byte changed") << "spoiled xls" << "endommagé ou incomplet";
    QTest::newRow("truncated xls") << "truncated xls" << "endommagé ou incomplet";
    // A crash of the helper is a file that could not be read; its signal
    // tells the user nothing.
    const QString brokeOff = QStringLiteral("ne peut pas être lu : sa lecture s'est arrêtée en route (fichier endommagé, ou trop de "
                                            "mémoire ou de temps demandé).\nLa base n'a pas été modifiée.");
    QTest::newRow("xls whose reading crashes") << "crashing reader" << brokeOff;
    QTest::newRow("xls whose reading crashes after a record") << "record, then crashing reader" << brokeOff;
    // The 2 seconds in the message match the ReaderLimits(2000) set around the import.
    QTest::newRow("xls whose reading hangs") << "hanging reader" << "ne peut pas être lu : sa lecture n'avançait plus depuis 2 secondes";
    QTest::newRow("file that does not exist") << "missing" << "n'existe pas";
    // Bombs: each is refused with a message, without the time or memory it asks for.
    QTest::newRow("part unpacking past the size cap") << "huge" << "sa partie xl/worksheets/sheet1.xml dépasse 4 Mo une fois décompressée";
    QTest::newRow("part unpacking at a bomb's ratio") << "ratio" << "se décompresse à plus de 100 fois sa taille";
    QTest::newRow("shared text of more than 1 MB") << "long shared" << "un de ses textes dépasse 1 Mo";
    QTest::newRow("inline text of more than 1 MB") << "long inline" << "un de ses textes dépasse 1 Mo";
    QTest::newRow("shared texts past their cap") << "many shared" << "ses textes partagés dépassent 1 Mo";
    QTest::newRow("empty shared texts past their number") << "many empty shared" << "il a plus de 1000 textes partagés";
    QTest::newRow("shared texts said to be past their number") << "many shared said" << "il a plus de 1000 textes partagés";
    QTest::newRow("row of cells without references") << "wide row" << "la ligne 1 a plus de 16384 cellules";
    // The parts besides the sheet, refused by their size before they are read.
    QTest::newRow("workbook part past its size") << "big book" << "sa partie xl/workbook.xml dépasse 16 Mo une fois décompressée";
    QTest::newRow("relationships past their size") << "big rels"
                                                  << "sa partie xl/_rels/workbook.xml.rels dépasse 16 Mo une fois décompressée";
    QTest::newRow("styles past their size") << "big styles" << "sa partie xl/styles.xml dépasse 64 Mo une fois décompressée";
    // A thousand number formats of a megabyte each once took gigabytes.
    QTest::newRow("number format past its length") << "long format" << "un de ses formats de nombre dépasse 255 caractères";
    QTest::newRow("number formats past their number") << "many formats" << "il a plus de 4096 formats de nombre";
    // One tag expat never sees the end of made it read the same bytes again
    // and again: a sheet name of a gigabyte kept it busy for minutes.
    QTest::newRow("sheet name of 2 MB") << "long sheet name" << "un de ses textes dépasse 1 Mo";
    QTest::newRow("attribute of 2 MB in the sheet") << "long attribute" << "un de ses textes dépasse 1 Mo";
    QTest::newRow("comment of 2 MB in the sheet") << "long comment" << "un de ses textes dépasse 1 Mo";
    QTest::newRow("attribute of 2 MB in the shared strings") << "long shared attribute" << "un de ses textes dépasse 1 Mo";
}

void ExcelTest::badWorkbookChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // One record, a caption and a name, to see that none of them change.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    env.setString(QStringLiteral("1L01"), QStringLiteral("Référence"));
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Ma base"));
    TForm1 &f = env.restart();
    // The base's bytes before the import, for the comparison at the end.
    const QByteArray old = bytes(env.install.baseFile(1));
    QString file = env.install.root() + QStringLiteral("/bad.xlsx");
    // Default limits, changed by some cases below and put in force by limitsForTest for the rest
    // of the test.
    workbook::ReadLimits limits;
    HandBook b;
    // The sheet and shared texts every case starts from. A case that changes any part of the
    // HandBook gets its workbook built by makeWorkbook below.
    b.sheetData = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\"><c t=\"s\"><v>0</v></c></row>";
    b.shared = "<si><t>Ref</t></si>";
    // 10 bytes past 1 MB, over the bound for one text.
    const QByteArray overMega((1 << 20) + 10, 'x');
    if (kind == QLatin1String("huge")) {
        // A 4 MB cap with the ratio set aside: 6 MB of blanks go past the cap, not the ratio.
        limits.entryBytes = qint64(4) << 20;
        limits.entryRatio = 1 << 20;
        b.sheetPadding = qint64(6) << 20;
    } else if (kind == QLatin1String("ratio")) {
        // The ratio is checked once a part unpacks past 1 MB; 8 MB of blanks pack far tighter than
        // 100 to 1.
        limits.ratioFrom = qint64(1) << 20;
        limits.entryRatio = 100;
        b.sheetPadding = qint64(8) << 20;
    } else if (kind == QLatin1String("long shared")) {
        b.shared = "<si><t>" + overMega + "</t></si>";
    } else if (kind == QLatin1String("long inline")) {
        b.sheetData = "<row r=\"1\"><c t=\"inlineStr\"><is><t>" + overMega + "</t></is></c></row>";
    } else if (kind == QLatin1String("many shared")) {
        // Two texts of 600000 bytes each stay under the bound for one text, but together pass the
        // 1 MB total set here.
        limits.sharedTextBytes = qint64(1) << 20;
        b.shared = "<si><t>" + QByteArray(600000, 'a') + "</t></si><si><t>" + QByteArray(600000, 'b') + "</t></si>";
    } else if (kind == QLatin1String("many empty shared")) {
        limits.sharedStrings = 1000;
        // 1001 items, 1000 of them empty: refused by their number, not their size.
        b.shared = "<si><t>Ref</t></si>" + QByteArray("<si/>").repeated(1000);
    } else if (kind == QLatin1String("many shared said")) {
        // Refused by what the part says, before its items are read.
        limits.sharedStrings = 1000;
        b.shared = "<si><t>Ref</t></si>";
        b.sharedHead = " count=\"1001\" uniqueCount=\"1001\"";
    } else if (kind == QLatin1String("wide row")) {
        // 16385 cells without references: one past column XFD.
        b.sheetData = "<row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(16385) + "</row>";
    } else if (kind == QLatin1String("big book")) {
        // One byte past the 16 MB the workbook part may unpack to.
        b.bookPadding = (qint64(16) << 20) + 1;
    } else if (kind == QLatin1String("big rels")) {
        b.relsPadding = (qint64(16) << 20) + 1;
    } else if (kind == QLatin1String("big styles")) {
        b.stylesPadding = (qint64(64) << 20) + 1;
    } else if (kind == QLatin1String("long format")) {
        b.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"" + QByteArray(256, '0') + "\"/>";
    } else if (kind == QLatin1String("many formats")) {
        // 4097 formats, one past the 4096 allowed.
        for (int id = 164; id < 164 + 4097; ++id)
            b.numFmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"0.00\"/>";
    } else if (kind == QLatin1String("long sheet name")) {
        // 2 << 20 is 2 MB.
        b.sheetName = QByteArray(2 << 20, 'n');
    } else if (kind == QLatin1String("long attribute")) {
        b.sheetData = "<row r=\"1\"><c t=\"s\" x=\"" + QByteArray(2 << 20, 'a') + "\"><v>0</v></c></row>";
    } else if (kind == QLatin1String("long comment")) {
        b.sheetData = "<!--" + QByteArray(2 << 20, 'c') + "--><row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
    } else if (kind == QLatin1String("long shared attribute")) {
        b.shared = "<si x=\"" + QByteArray(2 << 20, 'a') + "\"><t>Ref</t></si>";
    }
    // Cases that change parts other than the sheet and the shared texts.
    const bool partsOfTheirOwn = b.bookPadding > 0 || b.relsPadding > 0 || b.stylesPadding > 0 || !b.numFmts.isEmpty() || b.sheetName != "S";
    LimitsForTest limitsForTest(limits);
    // Built whenever the HandBook differs from the defaults set above; the remaining kinds get
    // their file another way.
    if (partsOfTheirOwn || b.sheetPadding > 0 || !b.sheetData.startsWith("<row r=\"1\"><c t=\"s\">") || b.shared != "<si><t>Ref</t></si>" || !b.sharedHead.isEmpty()) {
        QVERIFY(!makeWorkbook(file, b).isEmpty());
    } else if (kind == QLatin1String("text")) {
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("Reference|Alias\n007|x\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(bytes(Fixtures + QStringLiteral("calc.xlsx")).left(3000));
    } else if (kind == QLatin1String("empty")) {
        file = Fixtures + QStringLiteral("empty_first_sheet.xlsx");
    } else if (kind == QLatin1String("protected")) {
        file = Fixtures + QStringLiteral("protected.xls");
    } else if (kind.endsWith(QLatin1String("xls")) || kind.endsWith(QLatin1String("reader"))) {
        QByteArray xls = bytes(Fixtures + QStringLiteral("calc.xls"));
        // One byte inverted inside the fixture's copy.
        if (kind == QLatin1String("spoiled xls"))
            xls[3309] = char(~xls[3309]);
        // The truncated case keeps only the first 5000 bytes.
        if (kind == QLatin1String("truncated xls"))
            xls = xls.left(5000);
        file = env.install.root() + QStringLiteral("/bad.xls");
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(xls);
    } else {
        // A path where nothing is written: the case of a missing file.
        file = env.install.root() + QStringLiteral("/none.xlsx");
    }
    {
        // The fake helper and ReaderLimits are destroyed at the end of this block, before the
        // checks.
        std::unique_ptr<FakeReader> reader;
        // The helper kills itself before writing anything.
        if (kind == QLatin1String("crashing reader"))
            reader = std::make_unique<FakeReader>(env.install.root(), "kill -SEGV $$");
        if (kind == QLatin1String("record, then crashing reader")) {
            const QString frames = env.install.root() + QStringLiteral("/frames.bin");
            QFile out(frames);
            QVERIFY(out.open(QIODevice::WriteOnly));
            childreader::FrameWriter writer(out.handle());
            QByteArray sheet, header, record;
            QDataStream(&sheet, QIODevice::WriteOnly) << quint8('S') << QStringLiteral("Feuille") << qint64(3);
            QDataStream(&header, QIODevice::WriteOnly) << quint8('R') << 1 << QStringList{"Réf", "Alias"} << qint64(1);
            QDataStream(&record, QIODevice::WriteOnly) << quint8('R') << 2 << QStringList{"007", "Poste"} << qint64(2);
            QVERIFY(writer.write(sheet) && writer.write(header) && writer.write(record));
            out.close();
            // The helper sends a sheet, a header and one record, then kills itself: the record
            // already read must not reach the base.
            reader = std::make_unique<FakeReader>(env.install.root(), "cat '" + QFile::encodeName(frames) + "'\nkill -SEGV $$");
        }
        if (kind == QLatin1String("hanging reader"))
            reader = std::make_unique<FakeReader>(env.install.root(), "exec sleep 60");
        ReaderLimits limits(2000);
        runImport(env, file);
    }
    // The message may be in any box, so all of them are joined and searched.
    QVERIFY2(env.prompter.all().join(QLatin1Char('\n')).contains(message), qPrintable(env.prompter.all().join(QLatin1Char('\n'))));
    // Nothing changed: the base's bytes, its open table and single row, the caption, the name, the
    // title, and the window's controls.
    QCOMPARE(bytes(env.install.baseFile(1)), old);
    QVERIFY(env.app().dm->table().isOpen());
    QCOMPARE(env.app().dm->mainList().rowCount(), 1);
    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Référence"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Ma base"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Ma base"));
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
    QVERIFY(!f.control(QStringLiteral("BitBtn22"))->isHidden());
}

void ExcelTest::craftedSharedTextsAreReadExactlyOrChangeNothing_data()
{
    // Shared texts of a crafted workbook between "before" and "after": the
    // notes of its records name them in turn, and one past the last. An
    // item nested in another is part of it, its text joined to the outer
    // one's: the items after it keep their numbers. An inner end once
    // ended the outer item again, putting a second length before its text:
    // a note held that length byte, and the last ones read past the texts
    // held, other memory or a crash. Parts that are no XML are damaged:
    // the base stays as it was. Each case runs in a child of its own.
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<QStringList>("notes"); // empty: refused as damaged
    const QByteArray before = "<si><t>before</t></si>";
    const QByteArray after = "<si><t>after</t></si>";
    const QByteArray long400k(400000, 'A');
    QTest::newRow("nested item") << before + "<si><si><t>AAAA</t></si></si>" + after << QStringList{"before", "AAAA", "after"};
    QTest::newRow("nested item of 400 KB") << before + "<si><si><t>" + long400k + "</t></si></si>" + after
                                           << QStringList{"before", QString::fromLatin1(long400k), "after"};
    QTest::newRow("nested item with texts around it") << before + "<si><t>x</t><si><t>y</t></si><t>z</t></si>" + after
                                                      << QStringList{"before", "xyz", "after"};
    QTest::newRow("nested item named with a prefix")
        << before + "<si><x:si xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><t>p</t></x:si></si>" + after
        << QStringList{"before", "p", "after"};
    QTest::newRow("nesting three deep, then two inner items")
        << before + "<si><si><si><t>a</t></si></si></si><si><si><t>b</t></si><si><t>" + long400k + "</t></si></si>" + after
        << QStringList{"before", "a", "b" + QString::fromLatin1(long400k), "after"};
    QTest::newRow("end of an item without its start") << before + "</si>" + after << QStringList();
    QTest::newRow("item left open at the end") << before + "<si><t>open</t>" << QStringList();
    QTest::newRow("nested item left open at the end") << before + "<si><si><t>a</t></si>" << QStringList();
}

void ExcelTest::craftedSharedTextsAreReadExactlyOrChangeNothing()
{
    QFETCH(QByteArray, shared);
    QFETCH(QStringList, notes);
    // The parent runs the case in a child with 512 MB and only reads its report; the code after
    // this block is the child's.
    if (!inChildCase()) {
        const QStringList report =
            runCaseInChild(QStringLiteral("craftedSharedTextsAreReadExactlyOrChangeNothing:") + QTest::currentDataTag(), qint64(512) << 20);
        QVERIFY2(report.size() >= 4, "the import in a child of its own gave no report");
        QCOMPARE(report.at(1), QStringLiteral("nothing left beside the base"));
        if (notes.isEmpty()) {
            QVERIFY2(report.at(2).contains(QStringLiteral("endommagé ou incomplet")), qPrintable(report.at(2)));
            QCOMPARE(report.at(3), QStringLiteral("base unchanged"));
            QCOMPARE(report.size(), 4);
            return;
        }
        QCOMPARE(report.at(0), QString());
        QCOMPARE(report.mid(4), notes + QStringList{QString()});
        return;
    }
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    const QByteArray old = bytes(env.install.baseFile(1));
    HandBook b;
    b.shared = shared;
    // Reference and Note; a record for each text, and one past the last.
    b.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Ref</t></is></c><c r=\"X1\" t=\"inlineStr\"><is><t>Note</t></is></c></row>";
    // One record per expected note plus one; refused cases still get two.
    const int named = notes.isEmpty() ? 2 : int(notes.size()) + 1;
    for (int i = 0; i < named; ++i) {
        const QByteArray row = QByteArray::number(i + 2);
        b.sheetData += "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"inlineStr\"><is><t>R" + QByteArray::number(i)
                       + "</t></is></c><c r=\"X" + row + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c></row>";
    }
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/crafted.xlsx"), b);
    QVERIFY(!path.isEmpty());
    const ChildCase child;
    runImport(env, path);
    // Leftover new files of the base are named *.new-*, hidden ones included.
    const QStringList left = QDir(env.install.databaseFolder()).entryList({QStringLiteral("*.new-*")}, QDir::Files | QDir::Hidden);
    QStringList report{env.prompter.errors.join(QLatin1Char('\n')),
                       left.isEmpty() ? QStringLiteral("nothing left beside the base") : left.join(QLatin1Char(' ')),
                       env.prompter.all().join(QLatin1Char('\n'))};
    if (notes.isEmpty()) {
        const bool unchanged = bytes(env.install.baseFile(1)) == old && env.app().dm->mainList().rowCount() == 1;
        report << (unchanged ? QStringLiteral("base unchanged") : QStringLiteral("base changed"));
    } else {
        report << QString();
        const QList<Record> records = readRecords(env.install.baseFile(1), 1);
        for (int i = 0; i < records.size(); ++i) {
            // Each record where its row put it.
            if (records.at(i).value(QStringLiteral("Reference")).toString() != QStringLiteral("R%1").arg(i))
                report << QStringLiteral("record %1 is %2").arg(i).arg(records.at(i).value(QStringLiteral("Reference")).toString());
            // A record out of place also adds a line, which breaks the comparison of the notes in
            // the parent.
            report << records.at(i).value(QStringLiteral("Note")).toString();
        }
    }
    child.report(report);
}

void ExcelTest::oftenNamedTextCostsOnlyWhatTheBaseKeeps_data()
{
    // Small workbooks whose cells all name one shared text of 1 MB: each
    // cell once held the whole text, and the rows read ahead held hundreds
    // of them, gigabytes in all. The import keeps of each cell what its
    // field keeps (the Note whole) and no more rows ahead than a few
    // megabytes: the rows, their cells and how often a text is named change
    // nothing of its memory. The records the base gets are those the texts
    // cut to their fields make.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("records");
    // Rows 1 to 40 with no header row: row 1 is taken as the header, leaving 39 records.
    QTest::newRow("40 rows of 24 cells") << "rows" << 39;
    QTest::newRow("1500 cells in one row, past column X") << "row" << 1;
    QTest::newRow("1500 cells in one row, on columns A to X again and again") << "again" << 1;
    QTest::newRow("a header, then 160 rows of 24 cells") << "wide" << 160;
}

void ExcelTest::oftenNamedTextCostsOnlyWhatTheBaseKeeps()
{
    QFETCH(QString, layout);
    QFETCH(int, records);
    // The import of one workbook with a window has no reason to take more;
    // the child may take more than that, so that a fault shows as a peak
    // too high rather than as a box.
    constexpr qint64 Bound = qint64(128) << 20;
    // Room well above Bound, so an import that takes too much shows as a high peak rather than as
    // a failed allocation.
    constexpr qint64 ChildMemory = qint64(1536) << 20;
    constexpr int TextBytes = 1 << 20;
    if (!inChildCase()) {
        const QStringList report = runCaseInChild(QStringLiteral("oftenNamedTextCostsOnlyWhatTheBaseKeeps:") + QTest::currentDataTag(),
                                                  ChildMemory);
        QVERIFY2(report.size() == 3, "the import in a child of its own gave no report");
        // Every text field cut in every record, the Note kept whole, the
        // Quantity not a number; one record like every other.
        QStringList lengths;
        // The expected length of each field: its width, the full 1 MB for a field without width,
        // and 0 for the float, whose CAST of a text of x gives 0.
        for (const fields::Slot &s : fields::SlotOrder) {
            const fields::TableField &f = fields::TableOrder[s.tableIndex];
            lengths << QStringLiteral("%1 %2").arg(QLatin1String(f.name)).arg(f.kind == fields::Kind::Float ? 0
                                                                                  : f.width > 0        ? f.width
                                                                                                       : TextBytes);
        }
        QCOMPARE(report.at(1), QStringLiteral("%1 records: ").arg(records) + lengths.join(QStringLiteral(", ")));
        // 22 cuts a record: 24 fields less the note and Quantity.
        QVERIFY2(report.at(0).contains(QStringLiteral("\n\n%1 texte(s) plus long(s) que leur champ ont été coupés.").arg(22 * records)),
                 qPrintable(report.at(0)));
        SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
        QVERIFY2(report.at(2).toLongLong() < Bound,
                 qPrintable(QStringLiteral("the import took %1 MB more at its peak").arg(report.at(2).toLongLong() >> 20)));
        return;
    }
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    HandBook b;
    auto cell = [](int column, int row) {
        return "<c r=\"" + workbook::columnName(column).toLatin1() + QByteArray::number(row) + "\" t=\"s\"><v>0</v></c>";
    };
    // Rows first to last, their 24 cells all naming the text.
    auto namingRows = [&cell](int first, int last) {
        QByteArray rows;
        for (int r = first; r <= last; ++r) {
            rows += "<row r=\"" + QByteArray::number(r) + "\">";
            for (int c = 0; c < fields::SlotCount; ++c)
                rows += cell(c, r);
            rows += "</row>";
        }
        return rows;
    };
    QByteArray header = "<row r=\"1\">";
    for (int c = 0; c < fields::SlotCount; ++c)
        header += "<c t=\"inlineStr\"><is><t>Champ " + QByteArray::number(c + 1) + "</t></is></c>";
    header += "</row>";
    b.shared = "<si><t>" + QByteArray(TextBytes, 'x') + "</t></si>";
    if (layout == QLatin1String("rows")) {
        // The header row names the 1 MB text too, so its captions are cut like the fields.
        b.sheetData = namingRows(1, records + 1);
    } else if (layout == QLatin1String("row")) {
        // 1500 cells without references run far past column X; only the first 24 are kept, in one
        // record.
        b.sheetData = header + "<row r=\"2\">" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(1500) + "</row>";
    } else if (layout == QLatin1String("again")) {
        b.sheetData = header + "<row r=\"2\">";
        // References that return to A to X again and again; the import still makes one record.
        for (int i = 0; i < 1500; ++i)
            b.sheetData += cell(i % fields::SlotCount, 2);
        b.sheetData += "</row>";
    } else {
        b.sheetData = header + namingRows(2, records + 1);
    }
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/named.xlsx"), b);
    QVERIFY(!path.isEmpty());
    // The HandBook's megabytes are freed before the import, so the peak counts only the import.
    b = HandBook();
    const ChildCase child;
    runImport(env, path);
    const qint64 peak = child.peakGrowthBytes();
    // What the base holds, field by field: each field's lengths in every
    // record, one length when they all agree.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(env.install.baseFile(1)).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList lengths;
    qint64 count = -1;
    for (const fields::Slot &s : fields::SlotOrder) {
        const fields::TableField &f = fields::TableOrder[s.tableIndex];
        // Text fields are measured with length(); the float with CAST AS INTEGER.
        const QByteArray measure = f.kind == fields::Kind::Float ? "CAST(" + QByteArray(f.name) + " AS INTEGER)" : "length(" + QByteArray(f.name) + ")";
        // DISTINCT lengths joined, so one number appears when every record agrees, which is the
        // form the parent expects.
        const QByteArray sql = "SELECT count(*), group_concat(DISTINCT " + measure + ") FROM COLLECT1";
        sqlite3_stmt *select = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(select), SQLITE_ROW);
        count = sqlite3_column_int64(select, 0);
        lengths << QStringLiteral("%1 %2").arg(QLatin1String(f.name), QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1))));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    child.report({env.prompter.all().constLast(), QStringLiteral("%1 records: ").arg(count) + lengths.join(QStringLiteral(", ")),
                  QString::number(peak)});
}

void ExcelTest::sharedTextsTakeNoMoreThanTheirBound_data()
{
    // Workbooks of a few megabytes whose shared texts, all different, come
    // near their bound of 256 MB or go past it: a thousand short ones
    // first, as a workbook's captions and short values come before its
    // long notes, then texts of 1 MB. Their table once doubled its room as
    // it grew, copying itself each time: 250 long texts took nearly twice
    // the bound at their peak, and 400 were refused only after that. The
    // import never takes more than the bound and a little for the rest of
    // its work.
    // Millions of short texts within their bound (here lowered to 32 MB):
    // where each text began and its size once took more than the texts
    // themselves, nearly three times the bound at the peak.
    QTest::addColumn<int>("shortTexts");
    QTest::addColumn<int>("shortBytes");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("boundMb");
    QTest::addColumn<bool>("refused");
    // 1000 short texts first, then the long ones, as captions come before notes.
    QTest::newRow("250 texts of 1 MB, within the bound") << 1000 << 100 << 250 << 256 << false;
    QTest::newRow("400 texts of 1 MB, past the bound") << 1000 << 100 << 400 << 256 << true;
    QTest::newRow("4 million texts of 7 bytes, within the bound") << 4000000 << 7 << 0 << 32 << false;
}

void ExcelTest::sharedTextsTakeNoMoreThanTheirBound()
{
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    QFETCH(int, shortTexts);
    QFETCH(int, shortBytes);
    QFETCH(int, texts);
    QFETCH(int, boundMb);
    QFETCH(bool, refused);
    const qint64 bound = qint64(boundMb) << 20;
    // Without long texts, a single record names the last short text.
    const int named = texts > 0 ? texts : 1;
    // The rest of the import: the rows read ahead, the base's pages.
    constexpr qint64 Margin = qint64(32) << 20;
    // Room for twice the bound and more, so that a fault shows as a peak
    // too high rather than as a box.
    constexpr qint64 ChildMemory = qint64(1536) << 20;
    // 1 MB for each long text.
    constexpr int TextBytes = 1 << 20;
    if (!inChildCase()) {
        const QStringList report = runCaseInChild(QStringLiteral("sharedTextsTakeNoMoreThanTheirBound:") + QTest::currentDataTag(),
                                                  ChildMemory);
        QVERIFY2(report.size() == 3, "the import in a child of its own gave no report");
        if (refused) {
            QVERIFY2(report.at(0).contains(QStringLiteral("n'a pas été lu : ses textes partagés dépassent %1 Mo.").arg(bound >> 20)),
                     qPrintable(report.at(0)));
            // Refused: the base keeps its one old record.
            QCOMPARE(report.at(1), QStringLiteral("1 records"));
        } else {
            QVERIFY2(report.at(0).contains(QStringLiteral("- %1 références").arg(named)), qPrintable(report.at(0)));
            QCOMPARE(report.at(1), QStringLiteral("%1 records").arg(named));
        }
        QVERIFY2(report.at(2).toLongLong() < bound + Margin,
                 qPrintable(QStringLiteral("the import took %1 MB more at its peak").arg(report.at(2).toLongLong() >> 20)));
        return;
    }
    // Texts of one letter pack to nothing: the ratio that tells a bomb is
    // left aside, the bound of the shared texts is not.
    workbook::ReadLimits packed;
    // The ratio is set aside, since texts of one letter pack to nothing; the bound on shared texts
    // stays.
    packed.entryRatio = 1 << 20;
    packed.sharedTextBytes = bound;
    LimitsForTest limits(packed);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    HandBook b;
    // Reserved at once, so building hundreds of megabytes does not copy the buffer as it grows.
    b.shared.reserve(qsizetype(shortTexts) * (shortBytes + 20) + qsizetype(texts) * (TextBytes + 20));
    for (int i = 0; i < shortTexts + texts; ++i) {
        const QByteArray number = QByteArray::number(i);
        b.shared += "<si><t>";
        b.shared += number;
        // Each text starts with its number, so all differ, then one letter fills it to its size.
        b.shared.append(qMax<qsizetype>(0, (i < shortTexts ? shortBytes : TextBytes) - number.size()), char('a' + i % 26));
        b.shared += "</t></si>";
    }
    // The long texts, one a record; without them, the last short one.
    b.sheetData = "<row r=\"1\"><c t=\"inlineStr\"><is><t>Ref</t></is></c></row>";
    // Record i names long text shortTexts + i, or the last short one when there are no long texts.
    for (int i = 0; i < named; ++i)
        b.sheetData += "<row r=\"" + QByteArray::number(i + 2) + "\"><c t=\"s\"><v>"
                       + QByteArray::number(texts > 0 ? shortTexts + i : shortTexts - 1) + "</v></c></row>";
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/shared.xlsx"), b);
    QVERIFY(!path.isEmpty());
    // The HandBook's megabytes are freed before the import is measured.
    b = HandBook();
    const ChildCase child;
    runImport(env, path);
    const qint64 peak = child.peakGrowthBytes();
    child.report({env.prompter.all().constLast(), QStringLiteral("%1 records").arg(readRecords(env.install.baseFile(1), 1).size()),
                  QString::number(peak)});
}

void ExcelTest::importPastTheMemorySaysSoAndChangesNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("French") << "F" << "Le classeur \"%1\" n'a pas été lu : il demande plus de mémoire que cet ordinateur n'en a.\nLa base n'a pas été modifiée.";
    QTest::newRow("English") << "E" << "The workbook \"%1\" was not read: it needs more memory than this computer has.\nThe database was not changed.";
}

void ExcelTest::importPastTheMemorySaysSoAndChangesNothing()
{
    // Shared texts within their limits that this machine (here a child
    // given little memory) cannot hold: the import ends with a message that
    // says so in the user's language, never with the bare name of a
    // failed allocation, and the base stays as it was.
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    QFETCH(QString, language);
    QFETCH(QString, message);
    // 96 MB for the child, while 200 texts of 1 MB are asked for.
    constexpr qint64 ChildMemory = qint64(96) << 20;
    if (!inChildCase()) {
        const QStringList report = runCaseInChild(QStringLiteral("importPastTheMemorySaysSoAndChangesNothing:") + QTest::currentDataTag(),
                                                  ChildMemory);
        QVERIFY2(report.size() == 3, "the import in a child of its own gave no report");
        QCOMPARE(report.at(0), message.arg(report.at(2)));
        QCOMPARE(report.at(1), QStringLiteral("base unchanged"));
        return;
    }
    workbook::ReadLimits roomy;
    roomy.entryRatio = 1 << 20;
    LimitsForTest limits(roomy);
    Session env(language, {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    const QByteArray old = bytes(env.install.baseFile(1));
    HandBook b;
    b.sheetData = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\"><c t=\"s\"><v>1</v></c></row>";
    // 200 MB of shared texts, each one letter repeated; the roomy ratio above lets them through to
    // be held.
    for (int i = 0; i < 200; ++i)
        b.shared += "<si><t>" + QByteArray(1 << 20, char('a' + i % 26)) + "</t></si>";
    const QString path = makeWorkbook(env.install.root() + QStringLiteral("/large.xlsx"), b);
    QVERIFY(!path.isEmpty());
    b = HandBook();
    {
        const ChildCase child;
        runImport(env, path);
    }
    // Unchanged means the same bytes and still one row in the main list.
    const bool unchanged = bytes(env.install.baseFile(1)) == old && env.app().dm->mainList().rowCount() == 1;
    const ChildCase reporter;
    reporter.report({env.prompter.all().constLast(), unchanged ? QStringLiteral("base unchanged") : QStringLiteral("base changed"),
                     QDir::toNativeSeparators(path)});
}

void ExcelTest::largeSheetIsImportedWhole()
{
    TempInstall install;
    const QString path = install.root() + QStringLiteral("/large.xlsx");
    {
        workbook::SheetWriter w(path, QStringLiteral("Grand"));
        QStringList header;
        for (int s = 1; s <= 24; ++s)
            header << QStringLiteral("C%1").arg(s);
        w.writeRow(0, header);
        // Rows 1 to 64999 after the header, each with a Reference and one more cell.
        for (int r = 1; r < 65000; ++r)
            w.writeRow(r, {QStringLiteral("R%1").arg(r), QStringLiteral("a")});
        w.close();
    }
    bases::NewBaseFile out(install.databaseFolder(), 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path);
    qint64 lastDone = 0, lastTotal = 0;
    // Returning false lets the import run on; the last call's figures are kept.
    const exchange::SheetImport r = exchange::readSheetIntoBase(*sheet, out, id, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return false;
    });
    QCOMPARE(r.records, 64999);
    QCOMPARE(out.count(), 64999);
    QCOMPARE(id.name, QStringLiteral("Grand"));
    QCOMPARE(id.captions.size(), 24);
    // The last progress call falls within the total it reports.
    QVERIFY(lastTotal > 0 && lastDone <= lastTotal);
}

void ExcelTest::abortedExportLeavesTheOlderFile()
{
    QList<Record> records;
    for (int i = 1; i <= 50; ++i)
        records << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("R%1").arg(i)}};
    Session env(QStringLiteral("F"), records);
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    const QString path = env.install.databaseFolder() + QStringLiteral("Vitrorama_1.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    env.prompter.files.enqueue(path);
    env.prompter.answers.enqueue(true); // replace it
    // The abort button is clicked as soon as the export shows it.
    QTimer::singleShot(0, f.ctl<QPushButton>(QStringLiteral("BitBtn18")), &QPushButton::click);
    // The abort click queued on a zero timer runs once the export processes events.
    click(f, "BitBtn17");
    QCOMPARE(bytes(path), QByteArray("older file"));
    // Only the older file: nothing beginning with its name is left beside it.
    QCOMPARE(QDir(env.install.databaseFolder()).entryList({QStringLiteral("Vitrorama_1.xlsx*")}, QDir::Files),
             QStringList{QStringLiteral("Vitrorama_1.xlsx")});
    QCOMPARE(env.prompter.messages, QStringList());
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
    QVERIFY(!f.control(QStringLiteral("BitBtn17"))->isHidden());
    QVERIFY(f.control(QStringLiteral("BitBtn18"))->isHidden());

    // Run again: the flag is cleared at its start and the export ends.
    env.prompter.files.enqueue(path);
    env.prompter.answers.enqueue(true);
    click(f, "BitBtn17");
    // 51 rows: the header and 50 records.
    QCOMPARE(readAll(path).size(), 51);
}

void ExcelTest::exportRemovesWhatAKilledExportLeft_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("leftovers");
    QTest::newRow("new file of one export") << "Vitrorama_1.xlsx" << QStringList{".new"};
    QTest::newRow("new files of two exports") << "Vitrorama_1.xlsx" << QStringList{".new", ".new1"};
    // [ and * in the name must not act as a pattern when leftovers are looked for.
    QTest::newRow("name with the characters of a wildcard") << "Radios [1]*.xlsx" << QStringList{".new", ".new2"};
}

void ExcelTest::exportRemovesWhatAKilledExportLeft()
{
    // A killed export leaves its new file beside the user's; the next
    // export to that name takes it away, and only it.
    QFETCH(QString, chosen);
    QFETCH(QStringList, leftovers);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "A"}}, {{"IndexUn", 2.0}, {"Reference", "B"}}});
    TForm1 &f = env.form();
    const QString folder = env.install.databaseFolder();
    // .new.txt and .newer start like leftovers but must stay.
    for (const QString &suffix : leftovers + QStringList{".new.txt", ".newer"}) {
        QFile file(folder + chosen + suffix);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Content of a zip cut short.
        file.write("PK\x03\x04 cut short");
    }
    f.setActivePage(QStringLiteral("_Gestion"));
    env.prompter.files.enqueue(folder + chosen);
    click(f, "BitBtn17");
    QCOMPARE(env.prompter.errors, QStringList());
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (name.startsWith(chosen))
            names << name;
    names.sort();
    QStringList expected{chosen, chosen + ".new.txt", chosen + ".newer"};
    expected.sort();
    // The leftovers of the export's own form are gone; the two look-alikes remain beside the new
    // file.
    QCOMPARE(names, expected);
    // 3 rows: the header and two records.
    QCOMPARE(readAll(folder + chosen).size(), 3);
}

void ExcelTest::failedSaveNamesTheChosenFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder that does not exist") << "missing/out.xlsx" << "n'a pas pu être écrit";
    // A folder already has that name, so the file cannot replace it.
    QTest::newRow("a folder of that name") << "folder.xlsx" << "Impossible de remplacer le fichier";
    // 255 bytes: a name the folder takes, but not with ".new" after it.
    // The system's reason is said in the user's language.
    QTest::newRow("name too long for its new file") << QString(250, QLatin1Char('n')) + QStringLiteral(".xlsx")
                                                    << QStringLiteral("n'a pas pu être écrit : nom de fichier trop long");
}

void ExcelTest::failedSaveNamesTheChosenFile()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "B"}}, {{"IndexUn", 2.0}, {"Reference", "A"}}});
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    // Made in every case, so the second row finds a folder there.
    QVERIFY(QDir(env.install.root()).mkpath(QStringLiteral("folder.xlsx")));
    const QString path = env.install.root() + QLatin1Char('/') + target;
    env.prompter.files.enqueue(path);
    env.prompter.answers.enqueue(true); // replace what is there
    click(f, "BitBtn17");
    const QString shown = env.prompter.all().join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(message) && shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
    // The message names the chosen file, never the temporary .new one.
    QVERIFY2(!shown.contains(QLatin1String(".new")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("créè")));
    QVERIFY(env.prompter.beeps > 0);
    QVERIFY(!QFileInfo(path).isFile());
    // Nothing .new* is left beside the chosen path.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.new*")}, QDir::Files), QStringList());
    // The window back, on the card page, as after any save.
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    // The export button shows again and the grid takes input.
    QVERIFY(!f.control(QStringLiteral("BitBtn17"))->isHidden());
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
}

void ExcelTest::exportBarFollowsTheRecords()
{
    QTemporaryDir dir;
    const QStringList references{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    int next = 0;
    QList<int> positions;
    // writeSheetFile called directly: 24 empty captions and four records holding only a Reference.
    const exchange::SheetExport r = exchange::writeSheetFile(
        dir.filePath(QStringLiteral("bar.xlsx")), QStringLiteral("Bar"), QStringList(24), references.size(),
        [&](QStringList &cells) {
            if (next >= references.size())
                return false;
            cells = QStringList{references.at(next++)};
            return true;
        },
        [&](qint64 done, qint64 total) {
            // percentOf(done, total) after each record; returning false lets the export run on.
            positions << Job::percentOf(done, total);
            return false;
        });
    QCOMPARE(r.records, 4);
    // i * 100 / n after record i, from 0: the bar never reaches 100.
    QCOMPARE(positions.mid(0, 4), (QList<int>{0, 25, 50, 75}));
    // No call reaches 100 before the export returns.
    QVERIFY(!positions.contains(100));
}

void ExcelTest::resultExports()
{
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Zénith"}}, {{"IndexUn", 2.0}, {"Reference", "Ampli"}}});
    TForm1 &f = env.form();
    // No query has run: nothing is written.
    if (f.hasControl(QStringLiteral("BitBtn60"))) {
        // BitBtn60 is only on some windows, so this check runs only when it exists.
        click(f, "BitBtn60");
        QCOMPARE(env.prompter.messages.last(), QStringLiteral("Il n'y a pas encore de résultat à exporter."));
        QVERIFY(!QFileInfo::exists(env.install.databaseFolder() + QStringLiteral("Vitror_SQL_1.xlsx")));
    }
    f.setActivePage(QStringLiteral("_Recherche"));
    click(f, "BitBtn1"); // search everything
    QVERIFY(f.control(QStringLiteral("BitBtn55"))->isEnabled());
    click(f, "BitBtn55");
    const QString path = env.install.databaseFolder() + QStringLiteral("Vitror_Result_1.xlsx");
    // The result file is named after base 1 and written in the base folder.
    QCOMPARE(env.prompter.messages.last(), QStringLiteral("Fichier  %1 créè\n\nIl contient 2 entrées").arg(path));
    const QMap<int, QStringList> rows = readAll(path);
    // The header and two rows.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(f.activePageName(), QStringLiteral("_Recherche"));
    // A second export asks first; Abort keeps the file.
    const QByteArray first = bytes(path);
    // false answers the question about the existing file with Abort.
    env.prompter.answers.enqueue(false);
    click(f, "BitBtn55");
    QCOMPARE(bytes(path), first);
    QVERIFY(env.prompter.questions.last().contains(QStringLiteral("existe déja")));
}

QTEST_MAIN(ExcelTest)
#include "tst_excel.moc"
