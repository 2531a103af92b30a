// The missing-picture check: which records it lists, the list window and
// its buttons, the saved text list and the printout's pages.

#include "testenv.h"

#include "bases/datamodule.h"
#include "reports/gridprintout.h"
#include "reports/htmltable.h"
#include "reports/picturecheck.h"
#include "reports/ui/missingpictures.h"
#include "reports/ui/printing.h"
#include "shell/appstate.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace testenv;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Records in no order of Reference; "elsewhere" is a picture outside the
// picture folder, stored as a full path.
QList<Record> collection(const QString &elsewhere)
{
    return {{{"IndexUn", 1.0}, {"Reference", "Zenith"}, {"Picture1", "zenith.jpg"}},
            {{"IndexUn", 2.0}, {"Reference", "Ariane"}, {"Picture1", "perdue.jpg"}},
            // Only the first picture is looked for.
            {{"IndexUn", 3.0}, {"Reference", "Blaupunkt"}, {"Picture1", "blau.jpg"}, {"Picture2", "absente.jpg"},
             {"Schema2", "/nulle/part.pdf"}},
            {{"IndexUn", 4.0}, {"Reference", "Cadran"}, {"Picture1", ""}},
            {{"IndexUn", 5.0}, {"Reference", "Ducretet"}},
            {{"IndexUn", 6.0}, {"Reference", "Érres"}, {"Picture1", elsewhere}},
            // A path stored with Windows separators, under the folder.
            {{"IndexUn", 7.0}, {"Reference", "Grundig"}, {"Picture1", "sous\\grundig.jpg"}},
            {{"IndexUn", 8.0}, {"Reference", "Philips | 634A"}, {"Picture1", "philips café.jpg"}}};
}

void makePictures(const QString &folder)
{
    for (const char *name : {"zenith.jpg", "blau.jpg", "sous/grundig.jpg"})
        touch(folder + QLatin1String(name));
}

struct Check {
    Session env;
    QTemporaryDir outside;
    QString elsewhere;
    TForm1 *f = nullptr;
    explicit Check(const QString &language = QStringLiteral("F"))
    {
        elsewhere = outside.filePath(QStringLiteral("ailleurs.jpg"));
        touch(elsewhere);
        env.setLanguage(language);
        env.insert(1, collection(elsewhere));
        f = &env.start();
        makePictures(app().session().picturesFolder());
        f->setActivePage(QStringLiteral("_Gestion"));
        f->ctl<QTabWidget>("PageControl3")->setCurrentWidget(f->control("_Outils"));
    }
    QString cell(int row, int column) const
    {
        return runningApp().missingPicturesWindow->grid->model()->index(row, column).data().toString();
    }
    QStringList row(int r) const { return {cell(r, 0), cell(r, 1), cell(r, 2)}; }
};

} // namespace

class PictureCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void listsRecordsWhoseFirstPictureIsMissing();
    void barStandsAtTheRecordsBeforeTheLast_data();
    void barStandsAtTheRecordsBeforeTheLast();
    void buttonsFollowEveryRun();
    void savedListLines();
    void saveAsksBeforeReplacing();
    void saveThatCannotBeWrittenSaysSo();
    void printoutBreaksPagesWhenTheNextRowDoesNotFit();
};

void PictureCheckTest::listsRecordsWhoseFirstPictureIsMissing()
{
    Check c;
    QVERIFY(app().base().mainList().locate(5.0));
    const int current = app().base().mainList().currentRow();
    mouseClick(*c.f, "BitBtn63");
    QVERIFY(runningApp().missingPicturesWindow->isVisible());
    QCOMPARE(runningApp().missingPicturesWindow->windowTitle(), QStringLiteral("Photos référencées dans la base de données, mais inexistantes"));
    // Numbered in the order of Reference; the full path is looked for under
    // the picture folder and so is missing.
    QCOMPARE(c.row(0), (QStringList{"N°", "Reference", "Image 1"}));
    QCOMPARE(c.row(1), (QStringList{"1", "Ariane", "perdue.jpg"}));
    QCOMPARE(c.row(2), (QStringList{"2", "Érres", c.elsewhere}));
    QCOMPARE(c.row(3), (QStringList{"3", "Philips | 634A", "philips café.jpg"}));
    QCOMPARE(runningApp().missingPicturesWindow->grid->model()->rowCount(), 4);
    QCOMPARE(runningApp().missingPicturesWindow->countLabel->text(), QStringLiteral("3"));
    QVERIFY(runningApp().missingPicturesWindow->printButton->isVisible());
    QVERIFY(runningApp().missingPicturesWindow->saveButton->isVisible());
    QVERIFY(c.f->control("ProgressBar4")->isHidden());
    // The main list has not moved.
    QCOMPARE(app().base().mainList().currentRow(), current);
}

// After record i of n (from 0) the bar stands at i * 100 / n: it ends at
// (n - 1) * 100 / n, short of 100, however the records fall into the
// check's updates.
void PictureCheckTest::barStandsAtTheRecordsBeforeTheLast_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("last");
    QTest::newRow("two") << 2 << 50;
    QTest::newRow("three") << 3 << 66;
    QTest::newRow("a multiple of the update step") << 512 << 99;
    QTest::newRow("one past it") << 257 << 99;
}

void PictureCheckTest::barStandsAtTheRecordsBeforeTheLast()
{
    QFETCH(int, records);
    QFETCH(int, last);
    Session env;
    QList<Record> base;
    for (int i = 1; i <= records; ++i)
        base << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'))},
                       {"Picture1", QStringLiteral("p%1.jpg").arg(i)}};
    env.insert(1, base);
    TForm1 &f = env.start();
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Outils"));
    QList<int> positions;
    QObject::connect(f.ctl<QProgressBar>("ProgressBar4"), &QProgressBar::valueChanged,
                     [&positions](int value) { positions << value; });
    mouseClick(f, "BitBtn63");
    QCOMPARE(runningApp().missingPicturesWindow->countLabel->text(), QString::number(records));
    QVERIFY(!positions.isEmpty());
    QCOMPARE(positions.last(), last);
    QCOMPARE(*std::max_element(positions.begin(), positions.end()), last);
}

void PictureCheckTest::buttonsFollowEveryRun()
{
    Check c(QStringLiteral("E"));
    mouseClick(*c.f, "BitBtn63");
    QCOMPARE(runningApp().missingPicturesWindow->windowTitle(), QStringLiteral("Pictures indicated in the database, but not existing"));
    QVERIFY(runningApp().missingPicturesWindow->saveButton->isVisible());
    // The pictures are found while the window stays open: the next run
    // shows no row and hides the save and print buttons.
    touch(app().session().picturesFolder() + "perdue.jpg");
    touch(app().session().picturesFolder() + "philips café.jpg");
    QVERIFY(execOnFile(c.env.install.baseFile(1), "UPDATE COLLECT1 SET Picture1 = '' WHERE IndexUn = 6"));
    QVERIFY(runningApp().missingPicturesWindow->isVisible());
    mouseClick(*c.f, "BitBtn63");
    QCOMPARE(runningApp().missingPicturesWindow->countLabel->text(), QStringLiteral("0"));
    QCOMPARE(runningApp().missingPicturesWindow->grid->model()->rowCount(), 2);
    QCOMPARE(c.row(1), (QStringList{"", "", ""}));
    QVERIFY(runningApp().missingPicturesWindow->printButton->isHidden());
    QVERIFY(runningApp().missingPicturesWindow->saveButton->isHidden());
    QVERIFY(c.f->control("ProgressBar4")->isHidden());
    // And back when a picture goes missing again.
    QVERIFY(QFile::remove(app().session().picturesFolder() + "zenith.jpg"));
    mouseClick(*c.f, "BitBtn63");
    QCOMPARE(c.row(1), (QStringList{"1", "Zenith", "zenith.jpg"}));
    QVERIFY(runningApp().missingPicturesWindow->printButton->isVisible());
    QVERIFY(runningApp().missingPicturesWindow->saveButton->isVisible());
    // The close button hides the window; its rows stay.
    runningApp().missingPicturesWindow->closeButton->click();
    QVERIFY(runningApp().missingPicturesWindow->isHidden());
    QCOMPARE(runningApp().missingPicturesWindow->countLabel->text(), QStringLiteral("1"));
}

void PictureCheckTest::savedListLines()
{
    Check c;
    mouseClick(*c.f, "BitBtn63");
    const QString path = app().session().databaseFolder() + "manquantes.txt";
    c.env.prompter.files << path;
    // The shared dialog last saved the HTML table: the list proposes its
    // own name, never the table's.
    app().saveDialog().fileName = reports::htmlTableFileName(1);
    runningApp().missingPicturesWindow->saveButton->click();
    const prompts::FileDialogRequest request = c.env.prompter.fileRequests.last();
    QCOMPARE(request.fileName, QStringLiteral("MissingPhotoListFile.txt"));
    QCOMPARE(request.folder, app().session().databaseFolder());
    QCOMPARE(request.title, QStringLiteral("Nom du fichier Txt à créer"));
    QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
    QCOMPARE(request.filter, QStringLiteral("Texte (*.txt)|*.TXT"));
    // One line per listed record, "|" kept inside a value, Windows-1252.
    QCOMPARE(readAll(path), "1|Ariane|perdue.jpg|\r\n2|\xC9rres|" + QFile::encodeName(c.elsewhere)
                                + "|\r\n3|Philips | 634A|philips caf\xE9.jpg|\r\n");
    QCOMPARE(c.env.prompter.messages, QStringList{"Fichier  " + path + " créè"});
    // A cancelled dialog writes nothing and says nothing.
    c.env.prompter.clear();
    QFile::remove(path);
    runningApp().missingPicturesWindow->saveButton->click();
    QVERIFY(!QFile::exists(path));
    QVERIFY(c.env.prompter.all().isEmpty());
}

void PictureCheckTest::saveAsksBeforeReplacing()
{
    Check c(QStringLiteral("E"));
    mouseClick(*c.f, "BitBtn63");
    const QString path = app().session().databaseFolder() + "list.txt";
    touch(path);
    c.env.prompter.files << path;
    c.env.prompter.answers << false; // Abort
    runningApp().missingPicturesWindow->saveButton->click();
    QCOMPARE(c.env.prompter.questions,
             QStringList{"The file \n\n" + path + "\nalready exist in the same directory.\n\nDo you want to destroy it ?"});
    QCOMPARE(readAll(path), QByteArray("x"));
    QCOMPARE(c.env.prompter.messages, QStringList());
    c.env.prompter.files << path;
    c.env.prompter.answers << true;
    runningApp().missingPicturesWindow->saveButton->click();
    QVERIFY(readAll(path).startsWith("1|Ariane|perdue.jpg|\r\n"));
    QCOMPARE(c.env.prompter.messages, QStringList{"File \n\n" + path + " \n\nsuccessfully created."});
}

void PictureCheckTest::saveThatCannotBeWrittenSaysSo()
{
    Check c;
    mouseClick(*c.f, "BitBtn63");
    const QString path = app().session().databaseFolder() + "pas/de/dossier.txt";
    c.env.prompter.files << path;
    runningApp().missingPicturesWindow->saveButton->click();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(c.env.prompter.messages, QStringList());
    QCOMPARE(c.env.prompter.errors.size(), 1);
    QVERIFY(c.env.prompter.errors.first().contains(path));
}

void PictureCheckTest::printoutBreaksPagesWhenTheNextRowDoesNotFit()
{
    const int per = reports::gridRowsPerPage();
    const int pageDots = reports::gridPageDots();
    QVERIFY(per > 20);
    const auto cells = [](int i) { return QStringList{QString::number(i + 1), "ref", "pic"}; };
    for (int rows : {0, 1, per - 1, per, per + 1, 3 * per}) {
        reports::GridPrintout p("t", {"N°", "Ref", "Pic"}, rows, cells, "Base");
        int framed = 0;
        for (int i = 0; i < p.pageCount(); ++i) {
            const reports::ReportPage page = p.page(i);
            // The title band on the first page only.
            QCOMPARE(page.fills.size(), i == 0 ? 1 : 0);
            framed += int(page.frames.size()) - (i == 0 ? 1 : 0);
            // Nothing runs past the page's foot.
            for (const QRectF &box : page.frames)
                QVERIFY2(box.bottom() <= pageDots * reports::GridDot + 0.01, qPrintable(QString::number(rows)));
            for (const reports::ReportText &t : page.texts)
                QVERIFY2(t.box.bottom() <= pageDots * reports::GridDot + 0.01, qPrintable(QString::number(rows)));
        }
        QCOMPARE(framed, rows);
        // The row after a full page opens the next page at the top.
        if (rows > per) {
            QCOMPARE(p.rowPlace(per).page, 1);
            QCOMPARE(p.rowPlace(per).top, reports::GridFirstRowTop);
            QVERIFY(p.page(1).findText(QString::number(per + 1)));
        }
        // The base's name follows the last row, on its page when it fits.
        const reports::GridPrintout::Place name = p.namePlace();
        const reports::ReportPage last = p.page(p.pageCount() - 1);
        QVERIFY(last.findText("Base"));
        QCOMPARE(name.page, p.pageCount() - 1);
        // Below the last row, or at the top of the next page when the
        // page's foot leaves no room (it lies within its page: see above).
        const int under = 200 + 60 * (rows % per);
        QVERIFY((name.page == rows / per && name.top == under)
                || (name.page == rows / per + 1 && name.top == 200 && under > pageDots - 100));
    }
    // The window's print button prints what the window lists.
    Check c;
    mouseClick(*c.f, "BitBtn63");
    QStringList printed;
    reports::reportHooks().print = [&](const reports::ReportDocument &d) {
        for (const reports::ReportText &t : d.page(0).texts)
            printed << t.text;
    };
    runningApp().missingPicturesWindow->printButton->click();
    reports::reportHooks() = reports::ReportHooks();
    for (const QString &expected : {QStringLiteral("N°"), QStringLiteral("Image 1"), QStringLiteral("Ariane"),
                                    QStringLiteral("perdue.jpg"), QStringLiteral("3"), c.f->windowTitle()})
        QVERIFY2(printed.contains(expected), qPrintable(expected));
}

QTEST_MAIN(PictureCheckTest)
#include "tst_picturecheck.moc"
