// The reports as the real window makes them: the print dialog's preview and
// print of a range of cards, the search page's two list previews, and PDF
// files read back with poppler's tools.

#include "reportfiles.h"
#include "testenv.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/ui/mainlistview.h"
#include "reports/cardrange.h"
#include "reports/cardreport.h"
#include "reports/listreports.h"
#include "reports/reportoutput.h"
#include "reports/ui/printdialog.h"
#include "reports/ui/printing.h"
#include "shell/installer.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testenv;
using reportfiles::pdfPages;
using reportfiles::pdfText;

namespace {

void makePicture(const QString &path, const QSize &size)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xC0));
    QVERIFY(image.save(path, path.endsWith(QLatin1String(".bmp")) ? "BMP" : "JPEG"));
}

QList<Record> collection()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Ducretet L 524"}, {"Country", "France"}, {"Quantity", 5.0},
             {"Picture1", "a.jpg"}, {"Picture2", "b.jpg"}, {"Note", "Cadran en verre"}},
            {{"IndexUn", 2.0}, {"Reference", "Radiola RA 20"}, {"Country", "France"}, {"Picture1", "broken.jpg"},
             {"Picture2", "b.jpg"}},
            {{"IndexUn", 3.0}, {"Reference", "Telefunken Opus"}, {"Country", "France"}},
            {{"IndexUn", 4.0}, {"Reference", "Zenith 12S"}, {"Country", "USA"}}};
}

// Catches the reports the commands send to the preview or the printer.
struct Caught {
    QStringList previews;
    QStringList prints;
    QList<int> pageCounts;
    QList<reports::ReportPage> firstPages;
    QString pdf; // when set, each report is also written there
    Caught()
    {
        reports::reportHooks().preview = [this](const reports::ReportDocument &d) { take(d, previews); };
        reports::reportHooks().print = [this](const reports::ReportDocument &d) { take(d, prints); };
    }
    ~Caught() { reports::reportHooks() = reports::ReportHooks(); }
    void take(const reports::ReportDocument &d, QStringList &into)
    {
        into << d.title();
        pageCounts << d.pageCount();
        firstPages << d.page(0);
        if (!pdf.isEmpty())
            QVERIFY(reports::writePdf(d, pdf));
    }
};


} // namespace

class ReportOutputTest : public QObject
{
    Q_OBJECT
private slots:
    // Three cards sorted by Country from the first card to "France": a PDF
    // of three A4 pages with the cards' texts, the damaged photo skipped.
    void cardsToPdf()
    {
        Session s(collection());
        makePicture(app().session().picturesFolder() + "a.jpg", QSize(640, 480));
        makePicture(app().session().picturesFolder() + "b.jpg", QSize(480, 640));
        QFile bad(app().session().picturesFolder() + "broken.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\xFF\xD8\xFF garbage");
        bad.close();
        QTemporaryDir out;
        Caught caught;
        caught.pdf = out.filePath("cards.pdf");

        app().setSortDescendingNext(false);
        s.form().mainList()->mainListTitleSort(4);
        QVERIFY(app().base().mainList().locate(1.0));
        click(s.form(), "BitBtn46");
        qobject_cast<QCheckBox *>(runningApp().printDialog->control(QStringLiteral("CheckBox4")))->click();
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();

        QCOMPARE(caught.previews.size(), 1);
        QCOMPARE(caught.pageCounts, QList<int>{3});
        QCOMPARE(caught.firstPages[0].pictures.size(), 2);
        QCOMPARE(pdfPages(caught.pdf), 3);
        const QString text = pdfText(caught.pdf);
        for (const char *expected : {"Ducretet L 524", "Radiola RA 20", "Telefunken Opus", "Cadran en verre"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QVERIFY(!text.contains(QLatin1String("Zenith")));
        QVERIFY(!runningApp().printDialog->isVisible());

        // Printing the same range goes to the printer.
        click(s.form(), "BitBtn46");
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_2")))->click();
        QCOMPARE(caught.prints.size(), 1);
        QCOMPARE(caught.pageCounts.last(), 3);
    }

    // A note of several lines prints each line on a line of its own, on
    // paper and in the PDF alike (both are drawn the same way), whether its
    // lines end in CR LF or LF alone; a long line still wraps within the
    // box and a note taller than the box is cut at its bottom.
    void noteLinesPrintAsLines()
    {
        QString longLine;
        for (int i = 1; i <= 30; ++i)
            longLine += QStringLiteral("mot%1 ").arg(i);
        QStringList manyLines;
        for (int i = 1; i <= 80; ++i)
            manyLines << QStringLiteral("Ligne numéro %1").arg(i);
        Session s(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ducretet L 524"}, {"Country", "France"},
                                 {"Note", QStringLiteral("Acheté à la brocante.\r\nCadran fêlé.\nŒil magique changé.\r\n")
                                              + longLine + QStringLiteral("\n") + manyLines.join(QStringLiteral("\r\n"))}}});
        QTemporaryDir out;
        Caught caught;
        caught.pdf = out.filePath("cards.pdf");
        click(s.form(), "BitBtn46");
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        QCOMPARE(caught.pageCounts, QList<int>{1});

        QStringList lines;
        for (const QString &line : pdfText(caught.pdf).split(QLatin1Char('\n')))
            lines << line.simplified();
        // The first line beside the note's caption, the next two under it.
        int first = -1;
        for (int i = 0; i < lines.size() && first < 0; ++i)
            if (lines[i].endsWith(QStringLiteral("Acheté à la brocante.")))
                first = i;
        QVERIFY2(first >= 0 && first + 2 < lines.size(), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines[first + 1], QStringLiteral("Cadran fêlé."));
        QCOMPARE(lines[first + 2], QStringLiteral("Œil magique changé."));
        // The long line is whole, over more than one printed line.
        QVERIFY(!lines.contains(longLine.simplified()));
        const QString text = lines.join(QLatin1Char(' '));
        QVERIFY(text.contains(longLine.simplified()));
        QVERIFY(text.contains(QStringLiteral("Ligne numéro 1 ")));
        QVERIFY(!text.contains(QStringLiteral("Ligne numéro 80")));
    }

    // The previewed card is read once, and only as far as its boxes show:
    // a line's start of each one-line value, the note as far as fills its
    // box, nothing of the note when it is not printed. Its page draws as the
    // page of the whole record does.
    void cardReadsWhatItShows_data()
    {
        QTest::addColumn<bool>("printNote");
        QTest::newRow("note printed") << true;
        QTest::newRow("note not printed") << false;
    }
    void cardReadsWhatItShows()
    {
        QFETCH(bool, printNote);
        // Words and line breaks, so that the note wraps as notes do.
        const QString reference = QStringLiteral("Ducretet L 524 ").repeated(4000);
        const QString note = QStringLiteral("Cadran en verre, ébénisterie d'origine.\r\n").repeated(5000);
        Session s(QList<Record>{{{"IndexUn", 1.0}, {"Reference", reference}, {"Country", "France"},
                                 {"Quantity", 2.0}, {"Note", note}}});
        Caught caught;
        click(s.form(), "BitBtn46");
        auto *noteBox = qobject_cast<QCheckBox *>(runningApp().printDialog->control(QStringLiteral("CheckBox5")));
        if (noteBox->isChecked() != printNote)
            noteBox->click();
        const qint64 before = reports::cardCharactersRead();
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        QCOMPARE(caught.pageCounts, QList<int>{1});
        const qint64 read = reports::cardCharactersRead() - before;

        const reports::CardSetup setup =
            reports::cardSetup(app().session().captions(), app().session().privateFields(), printNote);
        const reports::PhotoOptions photos{true, false};
        const reports::FieldLengths lengths = reports::cardFieldLengths(setup, photos);
        const auto taken = [&lengths](const char *field, qsizetype size) {
            const qsizetype most = lengths[size_t(fields::tableIndexOf(QLatin1String(field)))];
            return most == reports::WholeValue ? size : qMin(size, most);
        };
        QCOMPARE(read, qint64(taken("Reference", reference.size()) + taken("Country", 6) + taken("Note", note.size())));
        QVERIFY(read < reference.size());

        // Drawn, the page is that of the whole record.
        const reports::ReportPage whole =
            reports::cardPage(app().cardRange().record(0), setup, photos, app().session().picturesFolder());
        reports::ScreenPages sheets;
        QCOMPARE(sheets.sheet(caught.firstPages[0], 600), sheets.sheet(whole, 600));
    }

    // An empty range still gives one page.
    void emptyRangeGivesOnePage()
    {
        Session s(collection());
        QTemporaryDir out;
        Caught caught;
        caught.pdf = out.filePath("empty.pdf");
        click(s.form(), "BitBtn46");
        qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1")))->setEditText(QStringLiteral("A"));
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        QCOMPARE(caught.pageCounts, QList<int>{1});
        QCOMPARE(pdfPages(caught.pdf), 1);
    }

    // The search page's previews print the last search's rows, with the
    // placeholder while "Sans photo" is ticked.
    void listPreviews()
    {
        Session s(collection());
        makePicture(app().session().picturesFolder() + "a.jpg", QSize(640, 480));
        makePicture(app().session().picturesFolder() + "Pas_Image2.bmp", QSize(28, 32));
        QTemporaryDir out;
        Caught caught;
        s.form().setActivePage(QStringLiteral("_Recherche"));
        click(s.form(), "BitBtn1");
        caught.pdf = out.filePath("list1.pdf");
        click(s.form(), "BitBtn5");
        QCOMPARE(caught.pageCounts, QList<int>{1});
        QCOMPARE(caught.firstPages[0].frames.size(), 4);
        QCOMPARE(caught.firstPages[0].pictures.size(), 1);
        QCOMPARE(caught.firstPages[0].pictures[0].box.size(), QSizeF(65, 48));
        QVERIFY(pdfText(caught.pdf).contains(QLatin1String("Zenith 12S")));

        s.form().ctl<QCheckBox>(QStringLiteral("CheckBox1"))->setChecked(true);
        caught.pdf = out.filePath("list3.pdf");
        click(s.form(), "BitBtn16");
        QCOMPARE(caught.pageCounts.size(), 2);
        QCOMPARE(caught.firstPages[1].pictures.size(), 1);
        QCOMPARE(caught.firstPages[1].pictures[0].path, app().session().picturesFolder() + "Pas_Image2.bmp");
        QCOMPARE(pdfPages(caught.pdf), 1);
        QVERIFY(pdfText(caught.pdf).contains(QLatin1String("Telefunken Opus")));
    }

    // The reports are named in the interface's language: the preview's
    // title and the PDF name it proposes.
    void reportNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("French") << QStringLiteral("F") << QStringList{"Fiches", "Liste", "Liste 3 colonnes"};
        QTest::newRow("English") << QStringLiteral("E") << QStringList{"Cards", "List", "List in 3 columns"};
    }
    void reportNames()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        Session s(language, collection());
        Caught caught;
        click(s.form(), "BitBtn46");
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        s.form().setActivePage(QStringLiteral("_Recherche"));
        click(s.form(), "BitBtn1");
        click(s.form(), "BitBtn5");
        click(s.form(), "BitBtn16");
        QCOMPARE(caught.previews, names);
    }

    // A PDF that cannot be written says why.
    void failedPdf()
    {
        QTemporaryDir dir;
        reports::CardReport report(0, [](int) { return CollectionRecord(); }, reports::CardSetup(), {}, QString());
        QString why;
        QVERIFY(!reports::writePdf(report, dir.filePath("missing/folder.pdf"), &why));
        QVERIFY(!why.isEmpty());

        // A disk that fills up while the PDF is written: the older PDF stays
        // whole and no part-written file is left beside it.
        const QString old = dir.filePath("cards.pdf");
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older PDF");
        file.close();
        why.clear();
        {
            testenv::FileSizeLimit nearlyFull(200);
            QVERIFY(nearlyFull.ok());
            QVERIFY(!reports::writePdf(report, old, &why));
        }
        QVERIFY(!why.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older PDF"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cards.pdf"});
    }

    // The installation puts the placeholder into every picture folder and
    // never replaces one the user has put there.
    void installerPlacesThePlaceholder()
    {
        TempInstall install;
        for (int n = 1; n <= 7; ++n)
            QVERIFY(!reports::pictureSize(QDir(install.picturesFolder(n)).filePath("Pas_Image2.bmp")).isEmpty());
        const QString mine = QDir(install.picturesFolder(3)).filePath("Pas_Image2.bmp");
        QFile::remove(mine);
        makePicture(mine, QSize(10, 10));
        QFile::remove(QDir(install.picturesFolder(5)).filePath("Pas_Image2.bmp"));
        installer::Options o;
        o.settingsFile = install.settingsFile();
        o.databaseFolder = install.databaseFolder();
        o.picturesFolder = install.root() + QStringLiteral("/pictures");
        o.executable = QDir(install.programFolder()).filePath("vitrorama");
        QVERIFY(installer::install(o).errors.isEmpty());
        QCOMPARE(reports::pictureSize(mine), QSize(10, 10));
        QCOMPARE(reports::pictureSize(QDir(install.picturesFolder(5)).filePath("Pas_Image2.bmp")), QSize(28, 32));
    }
};

QTEST_MAIN(ReportOutputTest)
#include "tst_reportoutput.moc"
