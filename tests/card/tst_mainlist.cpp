// The main list of the real main window: title sorts, the second column,
// selection by mouse and keys, and an empty base.

#include "testenv.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/ui/cardpage.h"
#include "card/ui/mainlistview.h"
#include "shell/shellstate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace testenv;

namespace {

// Every helper and check finds the main list through this one object name, so renaming the table
// in the form breaks them all at once.
QTableView *grid(TForm1 &f)
{
    return f.ctl<QTableView>(QStringLiteral("DBGrid1"));
}

// A click on the title of table column k.
void clickTitle(TForm1 &f, int k, Qt::MouseButton button)
{
    testenv::clickTitle(grid(f), k, button);
}

// Clicks the Reference cell (table column 1) of a row counted in the current sort order, so row 2
// means the third record shown, not the third record inserted.
void clickRow(TForm1 &f, int row, Qt::MouseButton button = Qt::LeftButton)
{
    clickCell(grid(f), row, 1, button);
}

// Reads the model rather than the view, so the result follows the sort even when columns are
// hidden.
QStringList shownReferences()
{
    QStringList refs;
    for (int r = 0; r < app().base().mainList().recordCount(); ++r)
        refs << app().base().mainList().textAt(r, 1);
    return refs;
}

// Five records inserted out of reference order, with mixed case and accents, a "France"/"france"
// pair, two Quantity values of 2, and a Zénith whose Picture1 is a text file but whose Picture2 is
// a picture.
QList<Record> radios()
{
    return {
        {{"IndexUn", 1.0}, {"Reference", "Zénith"}, {"Country", "USA"}, {"Type", "Poste"}, {"Quantity", 10.0},
         {"Picture1", "z.txt"}, {"Picture2", "z.jpg"}},
        {{"IndexUn", 2.0}, {"Reference", "ariane"}, {"Country", "France"}, {"Type", "Lampe"}, {"Quantity", 2.0}},
        {{"IndexUn", 3.0}, {"Reference", "Ducretet"}, {"Country", "france"}, {"Type", "Poste"}, {"Quantity", 7.0}},
        {{"IndexUn", 4.0}, {"Reference", "Émeraude"}, {"Country", "Belgique"}, {"Type", "Ampli"}, {"Quantity", 2.0},
         {"Picture1", "e.jpg"}},
        {{"IndexUn", 5.0}, {"Reference", "Ampli"}, {"Country", "Allemagne"}, {"Type", "Lampe"}, {"Quantity", 30.0}},
    };
}

} // namespace

class MainListTest : public QObject
{
    Q_OBJECT
private slots:
    void startsOrderedByReferenceInTheCollectorsOrder();
    void titleSortsAlternateWithTieBreak();
    void quantitySortsAsNumber();
    void cardAndEditorsFollowTheSort();
    void titleWithoutOrderBeeps();
    void secondColumnButtons();
    void leftReleaseOnTitleSharesWidths();
    void rowClickChoosesPictureKeysKeepIt();
    void homeAndEndReachTheEnds();
    void emptyBaseIgnoresClicks();
};

// Case and accents are ignored, so "ariane" falls between "Ampli" and "Ducretet" and "Émeraude"
// before "Zénith".
void MainListTest::startsOrderedByReferenceInTheCollectorsOrder()
{
    Session env(radios());
    QCOMPARE(shownReferences(), QStringList({"Ampli", "ariane", "Ducretet", "Émeraude", "Zénith"}));
    QCOMPARE(app().base().mainList().statementLines(), QStringList({"select * from COLLECT1", "order by Reference, Country"}));
    // The sort column counts one past the table column: Reference is table column 1 and sort
    // column 2, as Country's title 3 later gives 4.
    QCOMPARE(app().card().MainListSortColumn, 2);
}

void MainListTest::titleSortsAlternateWithTieBreak()
{
    Session env(radios());
    TForm1 &f = env.form();
    // BitBtn_03 makes Country the shown second column before its title is clicked.
    f.ctl<QPushButton>("BitBtn_03")->click();
    clickTitle(f, 3, Qt::RightButton);
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Country, Reference"));
    // "France" and "france" tie: Reference decides, without regard to case.
    QCOMPARE(shownReferences(), QStringList({"Ampli", "Émeraude", "ariane", "Ducretet", "Zénith"}));
    QCOMPARE(app().card().MainListSortColumn, 4);
    // After an ascending sort the flag asks for descending next; it is shared by all columns, not
    // kept per column.
    QVERIFY(app().card().SortDescendingNext);
    // The title of the column that orders the list turns green.
    QCOMPARE(app().base().mainList().headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));

    f.ctl<QPushButton>("BitBtn_09")->click();
    // The flag is still set from the Country sort, so this first Type sort is already descending
    // and clears it. Trace: Poste (Ducretet, Zénith), Lampe (Ampli, ariane), Ampli (Émeraude).
    clickTitle(f, 9, Qt::RightButton);
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Type DESC, Reference"));
    // Type descending, Reference ascending within each type.
    QCOMPARE(shownReferences(), QStringList({"Ducretet", "Zénith", "Ampli", "ariane", "Émeraude"}));
    QCOMPARE(app().card().MainListSortColumn, 10);
    QVERIFY(!app().card().SortDescendingNext);
    // Once Country no longer orders the list, its title goes back to the grid's button colour.
    QCOMPARE(app().base().mainList().headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
             grid(f)->palette().color(QPalette::Button));

    // Two clicks on Reference: ascending, then descending, with Country as tie-break both times.
    clickTitle(f, 1, Qt::RightButton);
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Reference, Country"));
    clickTitle(f, 1, Qt::RightButton);
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Reference DESC, Country"));
    QCOMPARE(shownReferences(), QStringList({"Zénith", "Émeraude", "Ducretet", "ariane", "Ampli"}));
    // Sorting asks and shows nothing.
    QCOMPARE(env.prompter.all(), QStringList());
}

void MainListTest::quantitySortsAsNumber()
{
    Session env(radios());
    TForm1 &f = env.form();
    f.ctl<QPushButton>("BitBtn_10")->click();
    clickTitle(f, 10, Qt::RightButton);
    // Numeric order 2, 2, 7, 10, 30; as text "10" would come before "2". The two 2s are ordered by
    // Reference, ariane before Émeraude.
    QCOMPARE(shownReferences(), QStringList({"ariane", "Émeraude", "Ducretet", "Zénith", "Ampli"}));
    // Row 3 is now Zénith; its stored 10.0 is shown as "10".
    QCOMPARE(app().base().mainList().textAt(3, 10), QStringLiteral("10"));
}

void MainListTest::cardAndEditorsFollowTheSort()
{
    Session env(radios());
    TForm1 &f = env.form();
    clickRow(f, 2); // Ducretet
    // Ducretet is current before the sort, so the Country editor shows its lower-case "france".
    QCOMPARE(f.ctl<QComboBox>("ComboBox3")->currentText(), QStringLiteral("france"));
    f.ctl<QPushButton>("BitBtn_03")->click();
    clickTitle(f, 3, Qt::RightButton);
    // The first record of the new order is current everywhere: the list,
    // the card and the Modification page's copies.
    QCOMPARE(app().base().mainList().currentRow(), 0);
    QCOMPARE(grid(f)->currentIndex().row(), 0);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ampli"));
    QCOMPARE(f.ctl<QComboBox>("ComboBox3")->currentText(), QStringLiteral("Allemagne"));
    QCOMPARE(f.ctl<QComboBox>("ComboBox5")->currentText(), QStringLiteral("Lampe"));
}

void MainListTest::titleWithoutOrderBeeps()
{
    Session env(radios());
    TForm1 &f = env.form();
    clickRow(f, 3);
    const QStringList before = shownReferences();
    QTableView *g = grid(f);
    // The indicator's title cell.
    const QPoint corner(g->verticalHeader()->width() / 2, g->horizontalHeader()->height() / 2);
    // The point is moved by the frame width on both axes so it still lands in that cell.
    f.mainList()->onGridMouseUp(Qt::RightButton, corner + QPoint(g->frameWidth(), g->frameWidth()));
    QCOMPARE(env.prompter.beeps, 1);
    QCOMPARE(shownReferences(), before);
    // A refused sort leaves the current row, the sort column and the next-direction flag as they
    // were.
    QCOMPARE(app().base().mainList().currentRow(), 3);
    QCOMPARE(app().card().MainListSortColumn, 2);
    QVERIFY(!app().card().SortDescendingNext);
    // The hidden Note column cannot be sorted either.
    f.mainList()->mainListTitleSort(6);
    QCOMPARE(env.prompter.beeps, 2);
    // The statement keeps its default order after both refusals.
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Reference, Country"));
}

void MainListTest::secondColumnButtons()
{
    Session env(radios());
    TForm1 &f = env.form();
    QTableView *g = grid(f);
    // At start table column 8 is the shown second column, and its own button is disabled.
    QVERIFY(!f.control("BitBtn_08")->isEnabled());
    QVERIFY(!g->isColumnHidden(8));
    clickRow(f, 4);
    f.ctl<QPushButton>("BitBtn_09")->click();
    // The table is checked across 25 columns: only Reference and the chosen Type column stay
    // visible.
    for (int k = 0; k < 25; ++k)
        QCOMPARE(g->isColumnHidden(k), k != 1 && k != 9);
    // Reference keeps 104 and the new second column gets 90.
    QCOMPARE(g->columnWidth(1), 104);
    QCOMPARE(g->columnWidth(9), 90);
    QVERIFY(!f.control("BitBtn_09")->isEnabled());
    QVERIFY(f.control("BitBtn_08")->isEnabled());
    // Only the shown columns are held; the order and the current record stay.
    QCOMPARE(app().base().mainList().loadedColumns(), QList<int>({1, 9}));
    // Row 4 in Reference order is Zénith, whose Type is Poste, read straight from the reduced
    // model.
    QCOMPARE(app().base().mainList().data(app().base().mainList().index(4, 9), Qt::DisplayRole).toString(), QStringLiteral("Poste"));
    QCOMPARE(app().base().mainList().currentRow(), 4);
    QCOMPARE(g->currentIndex().row(), 4);
    QCOMPARE(shownReferences().first(), QStringLiteral("Ampli"));
}

void MainListTest::leftReleaseOnTitleSharesWidths()
{
    Session env(radios());
    TForm1 &f = env.form();
    QTableView *g = grid(f);
    g->setColumnWidth(1, 150);
    // Releasing the left button on a title records the current widths, Reference's 150 among them.
    clickTitle(f, 1, Qt::LeftButton);
    QCOMPARE(f.mainList()->nameColumnWidth(), 150);
    QCOMPARE(f.mainList()->secondColumnWidth(), 44);
    f.ctl<QPushButton>("BitBtn_03")->click();
    // A newly shown second column takes the recorded second width.
    QCOMPARE(g->columnWidth(3), 44);
    // A drag that ends below the titles: an Etat sort keeps it, a Country
    // sort puts back the recorded width.
    g->setColumnWidth(1, 120);
    f.mainList()->mainListTitleSort(23);
    // An Etat sort keeps the changed Reference width of 120.
    QCOMPARE(g->columnWidth(1), 120);
    f.mainList()->mainListTitleSort(4);
    // A Country sort puts back the recorded 150.
    QCOMPARE(g->columnWidth(1), 150);
    // A Reference sort gives the shown second column its width too.
    g->setColumnWidth(3, 70);
    f.mainList()->mainListTitleSort(2);
    // A Reference sort resets the shown Country column from 70 to the recorded 44.
    QCOMPARE(g->columnWidth(3), 44);
}

void MainListTest::rowClickChoosesPictureKeysKeepIt()
{
    Session env(radios());
    TForm1 &f = env.form();
    QTableView *g = grid(f);
    // Zénith's Picture1 is "z.txt", so the row click chooses Picture2 and enables only the second
    // picture's button.
    clickRow(f, 4); // Zénith: Picture1 is no picture, Picture2 is
    QVERIFY(app().card().ShowPicture2);
    QVERIFY(!f.control("BitBtn8")->isEnabled());
    QVERIFY(f.control("BitBtn10")->isEnabled());
    QTest::keyClick(g, Qt::Key_Up); // Émeraude: the same field, empty there
    QCOMPARE(app().base().mainList().currentRow(), 3);
    // Key moves keep the chosen field even though Émeraude has no Picture2.
    QVERIFY(app().card().ShowPicture2);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Émeraude"));
    QCOMPARE(f.ctl<QComboBox>("ComboBox3")->currentText(), QStringLiteral("Belgique"));
    // An empty picture name resolves to the pictures folder itself.
    QCOMPARE(f.cardPage()->currentPicturePath(), app().session().picturesFolder());
    // A right click on a row selects it too.
    clickRow(f, 3, Qt::RightButton);
    // The right click reruns the choice, and Émeraude's Picture1 "e.jpg" is a picture.
    QVERIFY(app().card().ShowPicture1);
}

void MainListTest::homeAndEndReachTheEnds()
{
    Session env(radios());
    TForm1 &f = env.form();
    QTableView *g = grid(f);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_End);
    // End reaches the last record in the current order, Zénith.
    QCOMPARE(app().base().mainList().currentRow(), 4);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Zénith"));
    QCOMPARE(f.ctl<QComboBox>("ComboBox5")->currentText(), QStringLiteral("Poste"));
    QVERIFY(f.control("BitBtn48")->isHidden());
    // At the last record BitBtn48 is hidden and BitBtn49 is shown.
    QVERIFY(!f.control("BitBtn49")->isHidden()); // the card's buttons are the last record's
    QTest::keyClick(g, Qt::Key_Home);
    QCOMPARE(app().base().mainList().currentRow(), 0);
    // Home returns to Ampli, whose Type is Lampe.
    QCOMPARE(f.ctl<QComboBox>("ComboBox5")->currentText(), QStringLiteral("Lampe"));
}

void MainListTest::emptyBaseIgnoresClicks()
{
    Session env;
    TForm1 &f = env.start();
    // Sets ShowPicture1 and keeps the other two flags, so a row selection that ran would show up
    // as a changed flag.
    app().setPictureFlags(true, app().card().ShowPicture2, app().card().ShowSchema);
    clickTitle(f, 3, Qt::RightButton);
    clickTitle(f, 1, Qt::LeftButton);
    // A click on an empty viewport area where no row exists.
    QTest::mouseClick(grid(f)->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(app().base().mainList().statementLines().last(), QStringLiteral("order by Reference, Country"));
    QVERIFY(!app().card().SortDescendingNext);
    // The left release recorded nothing, so the default width of 90 is unchanged.
    QCOMPARE(f.mainList()->secondColumnWidth(), 90);
    QVERIFY(app().card().ShowPicture1); // no selection ran
    QCOMPARE(env.prompter.beeps, 0);
    QCOMPARE(env.prompter.all(), QStringList());
}

QTEST_MAIN(MainListTest)
#include "tst_mainlist.moc"
