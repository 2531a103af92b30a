// A value far longer than any control shows (a Reference of millions of
// characters, as another tool or a free text may store): the base opens,
// the main list, the card, the pop-up and the result grids draw at once,
// each showing the value's start ended by "…", and the value stays whole in
// the base, also after its record is edited in another field. The printed
// card and lists, their preview and the field statistics are made at once
// too, the print dialog lists the value by its start while it still
// chooses the cards by the whole value. Each program runs in a child
// process with a deadline that only guards against a hang: a control or a
// printed box given the whole value is told by what it holds or by the
// memory its layout takes, however busy the machine is.

#include "testenv.h"
#include "corekill.h"
#include "../reports/reportfiles.h"

#include "bases/datamodule.h"
#include "card/ui/recordpopup.h"
#include "platform/basestore.h"
#include "platform/shownvalue.h"
#include "reports/reportoutput.h"
#include "reports/ui/printdialog.h"
#include "reports/ui/printing.h"
#include "search/resultmodel.h"
#include "search/resultquery.h"
#include "shell/appstate.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

#include <sqlite3.h>
#include <sys/resource.h>

using namespace testenv;

namespace {

// Far more than each program takes, some seconds on an idle machine, so
// that a machine busy with other work never reaches it.
constexpr int DeadlineMs = 120000;

constexpr int LongReference = 20000000;
constexpr int LongNote = 4000000;
const QChar Ellipsis(u'\u2026');

// The memory the printed card and lists may take over what the open
// program holds, in KiB: fifteen times the long Reference. Reading and
// printing a record whole holds a few copies of it (the card keeps it, the
// engine sorts by it), five to ten in all; a box that lays out the whole
// value takes more than twenty.
constexpr qint64 PrintingKb = qint64(15) * LongReference * 2 / 1024;

// A value of length letters as the engine makes it.
QString longValueSql(int length, char letter)
{
    return QStringLiteral("printf('%.*c', %1, '%2')").arg(length).arg(QLatin1Char(letter));
}

QString longReferenceSql()
{
    return longValueSql(LongReference, 'R');
}

QString longNoteSql()
{
    return longValueSql(LongNote, 'n');
}

// The second record's Reference and Note are made long in the base file.
QList<Record> records()
{
    return {
        {{"IndexUn", 1.0}, {"Reference", "Ampli"}, {"Country", "France"}},
        {{"IndexUn", 2.0}, {"Reference", "R"}, {"Country", "Belgique"}, {"Note", "n"}},
        {{"IndexUn", 3.0}, {"Reference", "Zénith"}, {"Country", "USA"}},
    };
}

// Starts the program over base 1 holding the records, the second one's
// Reference and Note made long by the engine in the file, as another tool
// stores them: the test itself makes and copies no value of millions of
// characters. A further statement makes other values before the start.
// False when the values could not be made.
bool startOverLongValues(Session &env, const QList<Record> &base = records(), const QString &further = QString())
{
    env.insert(1, base);
    const QString file = env.install.baseFile(1);
    const bool made = execOnFile(file, QStringLiteral("UPDATE COLLECT1 SET Reference = %1, Note = %2 WHERE IndexUn = 2")
                                           .arg(longReferenceSql(), longNoteSql()))
                      && (further.isEmpty() || execOnFile(file, further));
    env.start();
    return made;
}

// Whether the second record of the base file still holds its long values
// whole, compared by the engine.
bool longValuesStayWhole(const QString &baseFile)
{
    return queryOnFile(baseFile, QStringLiteral("SELECT Reference = %1 AND Note = %2 FROM COLLECT1 WHERE IndexUn = 2")
                                     .arg(longReferenceSql(), longNoteSql()))
               .toInt()
           == 1;
}

// What a control shows of a value that goes on: its start, then "…".
bool showsStartOf(const QString &shown, QChar letter)
{
    return shown.endsWith(Ellipsis) && shown.size() <= shownvalue::Length + 1 && shown.size() > 1
           && shown.at(0) == letter;
}

// Runs work in a child with the deadline; the child's code tells which
// check failed (0: all passed).
void runWithDeadline(const std::function<int()> &work)
{
    const ChildRun child = runInChild(work, DeadlineMs);
    QVERIFY2(!child.overDeadline, "the drawing did not end in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

// A box of the page holds the start of a value of length letters that the
// box shows, no less, and not the whole value: the card is read only as far
// as it prints.
bool printsStartOf(const reports::ReportPage &page, QChar letter, int length)
{
    return std::any_of(page.texts.cbegin(), page.texts.cend(), [&](const reports::ReportText &t) {
        return t.text.size() >= reports::shownLength(t) && t.text.size() < length && t.text.count(letter) == t.text.size();
    });
}

// Each report the commands send to the preview or the printer has its first
// page drawn as the preview draws it and, given a folder, is written to a
// PDF there, one file after the other (1.pdf, 2.pdf...); the pages' counts
// are kept.
struct PrintedReports {
    QString folder;
    QList<int> pageCounts;
    QList<reports::ReportPage> firstPages;
    bool written = true;
    explicit PrintedReports(const QString &into) : folder(into)
    {
        const auto take = [this](const reports::ReportDocument &d) {
            pageCounts << d.pageCount();
            firstPages << d.page(0);
            reports::ScreenPages sheets;
            sheets.sheet(firstPages.last(), 800);
            if (!folder.isEmpty())
                written = reports::writePdf(d, folder + QStringLiteral("/%1.pdf").arg(pageCounts.size())) && written;
        };
        reports::reportHooks().preview = take;
        reports::reportHooks().print = take;
    }
    ~PrintedReports() { reports::reportHooks() = reports::ReportHooks(); }
};

// The printed text of a PDF of the folder, blanks and line ends as one.
QString printedText(const QString &folder, int report)
{
    return reportfiles::pdfText(folder + QStringLiteral("/%1.pdf").arg(report)).simplified();
}

// The most memory the process has held so far, in KiB.
qint64 peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class LongValuesTest : public QObject
{
    Q_OBJECT
private slots:
    void shownPartKeepsWholeCharacters_data();
    void shownPartKeepsWholeCharacters();
    void baseWithLongValueOpensDrawsAndKeepsIt();
    void freeTextResultDrawsLongValue();
    void cardAndListsPrintTheStartOfLongValues();
    void printDialogListsStartsAndChoosesByWholeValues();
    void statisticsCountWholeValues();
    void searchGridReadsOnlyWhatItShows();
    void copyTakesTheWholeValue_data();
    void copyTakesTheWholeValue();
    void popupCopyTakesTheWholeValue_data();
    void popupCopyTakesTheWholeValue();
    void resultRowsReadOnlyTheStartsFromTheBase_data();
    void resultRowsReadOnlyTheStartsFromTheBase();
    void shortRowsAreLookedUpOnceEach();
};

void LongValuesTest::shownPartKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("value");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("short") << QStringLiteral("Zénith");
    QTest::newRow("as long as shown") << QString(shownvalue::Length, QLatin1Char('a'));
    QTest::newRow("one more") << QString(shownvalue::Length + 1, QLatin1Char('a'));
    QTest::newRow("pair across the cut") << QString(shownvalue::Length - 1, QLatin1Char('a')) + smile + QStringLiteral("b");
    QTest::newRow("accents") << QString(3 * shownvalue::Length, QChar(u'é'));
    QTest::newRow("pairs only") << smile.repeated(2 * shownvalue::Length);
    QTest::newRow("mixed widths") << (QStringLiteral("aé€") + smile).repeated(shownvalue::Length);
}

// The list keeps only the leading bytes of a value: what it then shows is
// what the whole value shows, in whole characters.
void LongValuesTest::shownPartKeepsWholeCharacters()
{
    QFETCH(QString, value);
    const QString shown = shownvalue::of(value);
    QCOMPARE(shown == value, value.size() <= shownvalue::Length);
    QVERIFY(shown.size() <= shownvalue::Length + 1);
    QVERIFY(value.startsWith(shown.chopped(shown == value ? 0 : 1)));
    QVERIFY(!shown.isEmpty() && !shown.back().isHighSurrogate());
    const QByteArray utf8 = value.toUtf8();
    QCOMPARE(shownvalue::ofUtf8(utf8.constData(), utf8.size()), shown);
}

// Opening the base, drawing the list and the card, a click on the long
// record's row and drawing again, the Modification page; then a change of
// the record's quantity stored: the Reference and the Note stay whole.
void LongValuesTest::baseWithLongValueOpensDrawsAndKeepsIt()
{
    runWithDeadline([] {
        Session env;
        if (!startOverLongValues(env))
            return 7;
        TForm1 &f = env.form();
        auto *list = f.ctl<QTableView>(QStringLiteral("DBGrid1"));
        f.grab();
        // In the list's order the long Reference comes second.
        if (!showsStartOf(list->model()->index(1, 1).data().toString(), QLatin1Char('R')))
            return 1;
        clickCell(list, 1, 1, Qt::LeftButton);
        f.grab();
        if (!showsStartOf(f.ctl<QLabel>(QStringLiteral("DBText1"))->text(), QLatin1Char('R')))
            return 2;
        f.setActivePage(QStringLiteral("_Modification"));
        f.grab();
        typeInto(f, "DBEdit7", QStringLiteral("5"));
        store(f);
        f.grab();
        if (!env.prompter.all().isEmpty())
            return 3;
        if (queryOnFile(env.install.baseFile(1), QStringLiteral("SELECT Quantity FROM COLLECT1 WHERE IndexUn = 2")).toDouble() != 5)
            return 4;
        if (!longValuesStayWhole(env.install.baseFile(1)))
            return 5;
        return 0;
    });
}

// A free text that makes a value of 40 million accented letters: the
// result grid draws it, a click on its row shows the pop-up, and the
// results keep the value whole for the exports.
void LongValuesTest::freeTextResultDrawsLongValue()
{
    runWithDeadline([] {
        Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ampli"}}});
        TForm1 &f = env.form();
        f.setActivePage(QStringLiteral("_SQL"));
        f.ctl<QTextEdit>(QStringLiteral("RichEdit1"))
            ->setPlainText(QStringLiteral("select replace(printf('%.*c', 40000000, 'a'), 'a', 'é') as Reference"));
        click(f, "BitBtn61");
        if (!env.prompter.all().isEmpty())
            return 1;
        auto *grid = f.ctl<QTableView>(QStringLiteral("DBGrid3"));
        f.grab();
        if (!showsStartOf(grid->model()->index(0, 0).data().toString(), QChar(u'é')))
            return 2;
        clickCell(grid, 0, 0, Qt::LeftButton);
        f.grab();
        auto *popupRows = env.app().recordPopup->findChild<QTableWidget *>(QStringLiteral("SG3"));
        env.app().recordPopup->grab();
        if (!popupRows->item(0, 1) || !showsStartOf(popupRows->item(0, 1)->text(), QChar(u'é')))
            return 3;
        const QString whole = app().queryResults().row(0).values.value(0);
        if (whole.size() != 40000000 || whole.count(QChar(u'é')) != whole.size())
            return 4;
        return 0;
    });
}

// The long record's card, previewed from the print dialog, and both lists
// of a search over the base: each report is made, drawn as a preview page
// and written to a PDF at once, and the printed pages show the values'
// starts (the card's Reference on its line, its note line under line).
void LongValuesTest::cardAndListsPrintTheStartOfLongValues()
{
    QTemporaryDir out;
    runWithDeadline([&out] {
        Session env;
        if (!startOverLongValues(env))
            return 3;
        TForm1 &f = env.form();
        const qint64 before = peakKb();
        PrintedReports printed(out.path());
        clickCell(f.ctl<QTableView>(QStringLiteral("DBGrid1")), 1, 1, Qt::LeftButton);
        click(f, "BitBtn46");
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        f.setActivePage(QStringLiteral("_Recherche"));
        click(f, "BitBtn1");
        f.grab();
        click(f, "BitBtn5");
        click(f, "BitBtn16");
        if (!printed.written || printed.pageCounts != QList<int>{1, 1, 1})
            return 1;
        // The card holds what its boxes print of its values.
        if (!printsStartOf(printed.firstPages[0], QLatin1Char('R'), LongReference)
            || !printsStartOf(printed.firstPages[0], QLatin1Char('n'), LongNote))
            return 2;
        if (!AddressSanitizer && peakKb() - before > PrintingKb)
            return 4;
        return 0;
    });
    const QString card = printedText(out.path(), 1);
    QVERIFY2(card.contains(QStringLiteral("RRRRRRRRRRRRRRRRRRRR")), qPrintable(card.left(2000)));
    QVERIFY2(card.contains(QStringLiteral("nnnnnnnnnnnnnnnnnnnn")), qPrintable(card.left(2000)));
    for (int list : {2, 3}) {
        const QString text = printedText(out.path(), list);
        QVERIFY2(text.contains(QStringLiteral("RRRRRRRRRRRRRRRRRRRR")) && text.contains(QStringLiteral("Ampli"))
                     && text.contains(QStringLiteral("Zénith")),
                 qPrintable(text.left(2000)));
    }
}

// Opened on the long record, the print dialog shows its value's start;
// the last-value list shows each value by its start; the cards printed run
// from the long record to the value picked, chosen by the whole values.
void LongValuesTest::printDialogListsStartsAndChoosesByWholeValues()
{
    runWithDeadline([] {
        Session env;
        if (!startOverLongValues(env))
            return 5;
        TForm1 &f = env.form();
        PrintedReports printed{QString()};
        const qint64 before = peakKb();
        clickCell(f.ctl<QTableView>(QStringLiteral("DBGrid1")), 1, 1, Qt::LeftButton);
        click(f, "BitBtn46");
        PrintDialog &dialog = *runningApp().printDialog;
        auto *first = qobject_cast<QLineEdit *>(dialog.control(QStringLiteral("Edit_1")));
        auto *last = qobject_cast<QComboBox *>(dialog.control(QStringLiteral("ComboBox_1")));
        dialog.grab();
        if (!showsStartOf(first->text(), QLatin1Char('R')) || !showsStartOf(last->currentText(), QLatin1Char('R')))
            return 1;
        last->showPopup();
        last->view()->grab();
        last->hidePopup();
        if (last->count() != 2 || !showsStartOf(last->itemText(0), QLatin1Char('R'))
            || last->itemText(1) != QStringLiteral("Zénith"))
            return 2;
        last->setCurrentIndex(1);
        qobject_cast<QPushButton *>(dialog.control(QStringLiteral("BitBtn_1")))->click();
        if (printed.pageCounts != QList<int>{2} || !printsStartOf(printed.firstPages[0], QLatin1Char('R'), LongReference))
            return 3;
        // Back to the long value picked from the list: its card alone.
        click(f, "BitBtn46");
        last->showPopup();
        last->hidePopup();
        last->setCurrentIndex(0);
        qobject_cast<QPushButton *>(dialog.control(QStringLiteral("BitBtn_1")))->click();
        if (printed.pageCounts != QList<int>{2, 1} || !printsStartOf(printed.firstPages[1], QLatin1Char('R'), LongReference))
            return 4;
        if (!AddressSanitizer && peakKb() - before > PrintingKb)
            return 6;
        return 0;
    });
}

// The field statistics of a base with long values show at once, and count
// whole values: two References that share a start longer than any control
// shows are two values.
void LongValuesTest::statisticsCountWholeValues()
{
    runWithDeadline([] {
        QList<Record> base = records();
        base << Record{{"IndexUn", 4.0}, {"Reference", "S"}, {"Country", "USA"}};
        Session env;
        env.setLanguage(QStringLiteral("F"));
        // The fourth Reference: the long one and a letter more.
        if (!startOverLongValues(env, base, QStringLiteral("UPDATE COLLECT1 SET Reference = %1 || 'S' WHERE IndexUn = 4").arg(longReferenceSql())))
            return 2;
        TForm1 &f = env.form();
        f.setActivePage(QStringLiteral("_Gestion"));
        f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Outils"));
        mouseClick(f, "BitBtn24");
        auto *grid = f.ctl<QTableWidget>(QStringLiteral("SG2"));
        f.grab();
        const auto cells = [grid](int row) {
            return QStringList{grid->item(row, 0)->text(), grid->item(row, 1)->text(), grid->item(row, 2)->text()};
        };
        if (cells(1) != QStringList{"Reference", "4", "4"} || cells(3) != QStringList{"Pays", "3", "4"})
            return 1;
        return 0;
    });
}

// A search over records that each hold a note of millions of characters:
// the result grid draws its rows, and a click on one shows the record under
// the grid, without holding the notes of the rows around it.
void LongValuesTest::searchGridReadsOnlyWhatItShows()
{
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    constexpr int Records = 64;
    // Far less than the notes of the rows read whole (Records x LongNote
    // characters, twice that in bytes), far more than one note.
    constexpr qint64 MoreKb = qint64(Records) * LongNote * 2 / 1024 / 4;
    runWithDeadline([] {
        QList<Record> base;
        for (int i = 1; i <= Records; ++i)
            base << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("Poste %1").arg(i)}};
        Session env(base);
        if (!execOnFile(env.install.baseFile(1),
                        QStringLiteral("UPDATE COLLECT1 SET Note = printf('%.*c', %1, 'n')").arg(LongNote)))
            return 1;
        TForm1 &f = env.form();
        f.setActivePage(QStringLiteral("_Recherche"));
        f.grab();
        const qint64 before = peakKb();
        click(f, "BitBtn1");
        auto *grid = f.ctl<QTableView>(QStringLiteral("DBGrid2"));
        f.grab();
        grid->scrollToBottom();
        f.grab();
        clickCell(grid, 2, 0, Qt::LeftButton);
        f.grab();
        if (grid->model()->rowCount() != Records
            || !showsStartOf(grid->model()->index(Records - 1, fields::SlotCount - 1).data().toString(), QLatin1Char('n')))
            return 2;
        if (peakKb() - before > MoreKb)
            return 3;
        return 0;
    });
}

namespace {

// Longer than a cell shows, short enough to copy about: accents, a
// character past the basic plane and line ends on either side of the cut.
QString copiedReference()
{
    return QStringLiteral("Poste é\U0001F600 à lampes\n").repeated(400);
}

// The row of a grid whose cell in column starts with start; -1 if none.
int rowStarting(const QTableView *grid, int column, const QString &start)
{
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString().startsWith(start))
            return r;
    return -1;
}

// What Ctrl+C on a clicked cell puts on the clipboard.
QString copyOf(QTableView *grid, int row, int column)
{
    QGuiApplication::clipboard()->clear();
    clickCell(grid, row, column, Qt::LeftButton);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

} // namespace

void LongValuesTest::copyTakesTheWholeValue_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("freeText");
    QTest::addColumn<QString>("runButton");
    QTest::newRow("main list") << QString() << "DBGrid1" << 1 << QString() << QString();
    QTest::newRow("search grid") << "_Recherche" << "DBGrid2" << 0 << QString() << "BitBtn1";
    QTest::newRow("query grid") << "_SQL" << "DBGrid3" << 0 << QString() << "BitBtn56";
    QTest::newRow("free text grid") << "_SQL" << "DBGrid3" << 0 << "select IndexUn, Reference from COLLECT1"
                                    << "BitBtn61";
}

// Ctrl+C on a cell of a grid copies the value whole, not the start that
// the cell shows: pasted elsewhere, "…" would be stored with it. A short
// value is copied as the cell shows it.
void LongValuesTest::copyTakesTheWholeValue()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(QString, freeText);
    QFETCH(QString, runButton);
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ampli"}},
                              {{"IndexUn", 2.0}, {"Reference", copiedReference()}},
                              {{"IndexUn", 3.0}, {"Reference", "Zénith"}}});
    TForm1 &f = env.form();
    if (!page.isEmpty())
        f.setActivePage(page);
    if (!freeText.isEmpty())
        f.ctl<QTextEdit>(QStringLiteral("RichEdit1"))->setPlainText(freeText);
    if (!runButton.isEmpty())
        click(f, runButton.toLatin1().constData());
    QCOMPARE(env.prompter.all(), QStringList());
    auto *view = f.ctl<QTableView>(grid);
    QCOMPARE(view->model()->rowCount(), 3);
    const int longRow = rowStarting(view, column, QStringLiteral("Poste"));
    QVERIFY(longRow >= 0);
    QVERIFY(showsStartOf(view->model()->index(longRow, column).data().toString(), QLatin1Char('P')));
    QCOMPARE(copyOf(view, longRow, column), copiedReference());
    QCOMPARE(copyOf(view, rowStarting(view, column, QStringLiteral("Zénith")), column), QStringLiteral("Zénith"));
}

void LongValuesTest::popupCopyTakesTheWholeValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("longer than its line") << "Alias" << QString(3004, QLatin1Char('a'));
    QTest::newRow("longer than a tooltip") << "Reference" << copiedReference().repeated(3);
    QTest::newRow("short") << "Country" << QStringLiteral("Zénith");
}

// Ctrl+C on a value of the record pop-up, clicked and pressed as the user
// does on its window, copies the value whole as the grids do, also a value
// the pop-up holds only as far as a tooltip shows it.
void LongValuesTest::popupCopyTakesTheWholeValue()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ampli"}, {field, value}}});
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Recherche"));
    click(f, "BitBtn1");
    QCOMPARE(env.prompter.all(), QStringList());
    auto *grid = f.ctl<QTableView>(QStringLiteral("DBGrid2"));
    QCOMPARE(grid->model()->rowCount(), 1);
    clickCell(grid, 0, 0, Qt::LeftButton);
    RecordPopup &popup = *env.app().recordPopup;
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    const QTableWidgetItem *cell = popupValueStarting(popup, value.left(5));
    QVERIFY(cell);
    QCOMPARE(cell->text(), shownvalue::of(value));
    const QTableWidget *rows = popup.rowGrid();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {},
                      rows->viewport()->mapTo(&popup, rows->visualItemRect(cell).center()));
    QTest::keyClick(popup.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
}

void LongValuesTest::resultRowsReadOnlyTheStartsFromTheBase_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // the SQL that makes it
    QTest::addColumn<QString>("encoding"); // the base's
    const QString letters = QStringLiteral("printf('%.*c', %1, '%2')");
    const QString accented = QStringLiteral("replace(%1, 'a', 'é')").arg(letters.arg(3000000).arg('a'));
    const QString utf8 = QStringLiteral("UTF-8");
    QTest::newRow("long reference alone") << "Country" << "'Belgique'" << utf8;
    QTest::newRow("accented letters") << "Descriptio" << accented << utf8;
    QTest::newRow("a pair of units where the start ends")
        << "Alias"
        << QStringLiteral("%1 || replace(%2, 'x', '\U0001D11E')").arg(letters.arg(shownvalue::Length - 1).arg('a'), letters.arg(1000000).arg('x'))
        << utf8;
    QTest::newRow("binary value") << "Descriptio" << QStringLiteral("cast(%1 as blob)").arg(letters.arg(5000000).arg('b')) << utf8;
    QTest::newRow("text in a number field") << "Quantity" << letters.arg(5000000).arg('q') << utf8;
    QTest::newRow("text in a number field, longer than the bound") << "Quantity" << letters.arg(12000000).arg('q') << utf8;
    QTest::newRow("number with decimals") << "Quantity" << "2.5" << utf8;
    QTest::newRow("whole number") << "Quantity" << "3" << utf8;
    QTest::newRow("empty text") << "Country" << "''" << utf8;
    QTest::newRow("as long as read whole") << "Alias" << letters.arg(shownvalue::Utf8Enough).arg('a') << utf8;
    QTest::newRow("one byte longer") << "Alias" << letters.arg(shownvalue::Utf8Start).arg('a') << utf8;
    // Another tool's base: its texts are read whole, and shown as in the
    // others.
    QTest::newRow("base kept in UTF-16") << "Descriptio" << accented << QStringLiteral("UTF-16le");
}

// The rows of a result as the grids, the detail under them and the printed
// lists show them, read from a base whose record holds values of millions
// of characters beside a value of each kind: each shows exactly the start
// of the whole value, yet the engine never holds more than a small part of
// the long values, which reading them whole took (20 MB for the
// Reference).
void LongValuesTest::resultRowsReadOnlyTheStartsFromTheBase()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, encoding);
    // Far less than the long Reference alone, far more than the engine's
    // cache of pages and statements.
    constexpr sqlite3_int64 MostEngineBytes = sqlite3_int64(8) << 20;
    runWithDeadline([&] {
        TempInstall install;
        if (encoding != QLatin1String("UTF-8") && !makeBaseKeptIn(install.baseFile(1), 1, encoding))
            return 8;
        insertRecords(install.baseFile(1), 1,
                      {{{"IndexUn", 1.0}, {"Reference", "Ampli"}, {"Country", "France"}, {"Quantity", 1.0}},
                       {{"IndexUn", 2.0}, {"Reference", "Long"}},
                       {{"IndexUn", 3.0}, {"Reference", "Zénith"}}});
        if (!execOnFile(install.baseFile(1),
                        QStringLiteral("UPDATE COLLECT1 SET Reference = printf('%.*c', %1, 'R'), Note = printf('%.*c', %2, 'n'), "
                                       "%3 = %4 WHERE IndexUn = 2")
                            .arg(LongReference)
                            .arg(LongNote)
                            .arg(basestore::quoteIdentifier(field), value)))
            return 1;
        basestore::Connection::instance().open(install.baseFile(1));
        search::Statement statement;
        statement.table = QStringLiteral("COLLECT1");
        statement.lines << QStringLiteral("select rowid, \"IndexUn\" from \"COLLECT1\" order by \"IndexUn\"");
        ResultQuery query;
        query.setStatement(statement);
        sqlite3 *reading = nullptr;
        if (sqlite3_open_v2(install.baseFile(1).toUtf8().constData(), &reading, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return 2;
        sqlite3_stmt *kept = nullptr;
        sqlite3_prepare_v2(reading, "pragma encoding", -1, &kept, nullptr);
        const bool keptAsMade = sqlite3_step(kept) == SQLITE_ROW
                                && encoding.compare(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(kept, 0))),
                                                    Qt::CaseInsensitive) == 0;
        sqlite3_finalize(kept);
        if (!keptAsMade)
            return 9;

        sqlite3_int64 before = 0;
        sqlite3_int64 highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &highest, 1);
        query.open();
        QList<ResultRow> shown;
        QList<ResultRow> shownThrough;
        {
            const std::function<ResultRow(int)> read = query.results()->shownRowsThrough(reading);
            for (int row = 0; row < query.recordCount(); ++row) {
                shown << query.results()->shownRow(row);
                shownThrough << read(row);
            }
        }
        sqlite3_int64 now = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &highest, 0);
        sqlite3_close(reading);
        if (query.recordCount() != 3)
            return 3;
        if (highest - before > MostEngineBytes && encoding == QLatin1String("UTF-8"))
            return 4;
        for (int row = 0; row < 3; ++row) {
            const ResultRow whole = query.row(row);
            for (int slot = 0; slot < fields::SlotCount; ++slot) {
                const QString expected = shownvalue::of(whole.values[slot]);
                if (shown[row].values[slot] != expected || shownThrough[row].values[slot] != expected)
                    return 5;
            }
            if (shown[row].indexUn != whole.indexUn || shownThrough[row].indexUn != whole.indexUn)
                return 6;
        }
        // The kinds of values the cases are about are there.
        const ResultRow &longRow = shown[1];
        if (!showsStartOf(longRow.values[0], QLatin1Char('R')) || !showsStartOf(longRow.values[fields::SlotCount - 1], QLatin1Char('n')))
            return 7;
        return 0;
    });
}

namespace {

// The pages the engine took on a connection since the last call, from its
// cache or the file.
qint64 pagesTaken(sqlite3 *db)
{
    int hits = 0;
    int misses = 0;
    int highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 1);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
    return qint64(hits) + misses;
}

} // namespace

// Rows whose values are all short, read as the grids and the printed lists
// read them: each record is looked up once, as a statement that reads it
// whole looks it up, and no more for its values. A look-up of each value
// by pieces and a second statement for each record made a block of them
// cost three times as much to read, and again at each block a scroll
// reaches.
void LongValuesTest::shortRowsAreLookedUpOnceEach()
{
    constexpr int Block = 256;
    runWithDeadline([] {
        TempInstall install;
        QList<Record> records;
        for (int i = 1; i <= 2 * Block + 10; ++i) {
            Record r{{"IndexUn", double(i)}, {"Quantity", double(i % 12)}};
            for (const fields::Slot &s : fields::SlotOrder)
                if (!r.contains(QLatin1String(s.field)))
                    r.insert(QLatin1String(s.field), QStringLiteral("%1 %2").arg(QLatin1String(s.field)).arg(i));
            records << r;
        }
        insertRecords(install.baseFile(1), 1, records);
        basestore::Connection::instance().open(install.baseFile(1));
        sqlite3 *db = basestore::Connection::instance().handle();
        search::Statement statement;
        statement.table = QStringLiteral("COLLECT1");
        statement.lines << QStringLiteral("select rowid, \"IndexUn\" from \"COLLECT1\" order by \"IndexUn\"");
        ResultQuery query;
        query.setStatement(statement);
        query.open();
        // The second block, none of whose rows the search read.
        pagesTaken(db);
        const ResultRow first = query.results()->shownRow(Block);
        const qint64 gridPages = pagesTaken(db);
        if (first.values.value(0) != QStringLiteral("Reference %1").arg(Block + 1)
            || query.results()->shownRow(2 * Block - 1).values.value(fields::SlotCount - 1)
                   != QStringLiteral("Note %1").arg(2 * Block))
            return 1;
        pagesTaken(db);
        {
            const std::function<ResultRow(int)> read = query.results()->shownRowsThrough(db);
            for (int row = Block; row < 2 * Block; ++row)
                if (read(row).values.value(1) != QStringLiteral("Alias %1").arg(row + 1))
                    return 2;
        }
        const qint64 listPages = pagesTaken(db);
        // A look-up takes the base's first page, which tells whether another
        // connection changed it, the table's root and one of its leaves.
        constexpr qint64 Most = 4 * Block;
        if (gridPages < Block || gridPages > Most)
            return 3;
        if (listPages < Block || listPages > Most)
            return 4;
        return 0;
    });
}

QTEST_MAIN(LongValuesTest)
#include "tst_longvalues.moc"
