// The tools page's field statistics: the counts per field, the quantity
// total, the sum of the field under a clicked row, and the printout.

#include "testenv.h"

#include "bases/datamodule.h"
#include "reports/fieldstatistics.h"
#include "reports/gridprintout.h"
#include "reports/ui/printing.h"
#include "reports/ui/toolspage.h"
#include "shell/appstate.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace testenv;

namespace {

QList<Record> collection()
{
    // Country holds the values the row-click sum reads; Alias is hidden in
    // the tests that shift the rows. Empty texts, a blank and NULL are not
    // values.
    return {{{"IndexUn", 1.0}, {"Reference", "Ducretet"}, {"Alias", "L 524"}, {"Country", "12"}, {"Quantity", 5.0}},
            {{"IndexUn", 2.0}, {"Reference", "Radiola"}, {"Alias", "L 524"}, {"Country", "3.5"}, {"Quantity", 2.0}},
            {{"IndexUn", 3.0}, {"Reference", "Telefunken"}, {"Alias", " "}, {"Country", "abc"}, {"Quantity", -1.0}},
            {{"IndexUn", 4.0}, {"Reference", "Zenith"}, {"Alias", ""}, {"Country", ""}, {"Quantity", 0.0}},
            {{"IndexUn", 5.0}, {"Reference", "Zenith"}}};
}

void openTools(TForm1 &f)
{
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Outils"));
}

QTableWidget *grid(TForm1 &f)
{
    return f.ctl<QTableWidget>("SG2");
}

QStringList row(TForm1 &f, int r)
{
    QStringList out;
    for (int c = 0; c < 3; ++c)
        out << (grid(f)->item(r, c) ? grid(f)->item(r, c)->text() : QStringLiteral("<none>"));
    return out;
}

int rowOf(TForm1 &f, const QString &caption)
{
    for (int r = 1; r < grid(f)->rowCount(); ++r)
        if (grid(f)->item(r, 0)->text() == caption)
            return r;
    return -1;
}

// A mouse release over a row of the grid, as the user clicks it.
void clickRow(TForm1 &f, int r)
{
    QTableWidget *g = grid(f);
    g->scrollToItem(g->item(r, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(r, 0)).center());
}

} // namespace

class StatisticsTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void sums_data();
    void sums();
    void gridCountsEveryShownField();
    void emptyCaptionShiftsRowsAndTheClickSumsTheFieldShown();
    void emptyBase();
    void printoutLaysTheGridOut();
};

void StatisticsTest::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("value");
    QTest::newRow("digits") << "12" << true << qint64(12);
    QTest::newRow("blanks around") << " 7 " << true << qint64(7);
    QTest::newRow("signs") << "-40" << true << qint64(-40);
    QTest::newRow("plus") << "+3" << true << qint64(3);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("too large") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("decimal") << "3.5" << false << qint64(0);
    QTest::newRow("word") << "abc" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    QTest::newRow("digits then text") << "12 lampes" << false << qint64(0);
}

void StatisticsTest::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(qint64, value);
    const std::optional<qint64> n = reports::wholeNumber(text);
    QCOMPARE(n.has_value(), whole);
    if (whole)
        QCOMPARE(*n, value);
}

void StatisticsTest::sums_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("sum");
    QTest::newRow("only whole numbers count") << QStringList{"12", "3.5", "abc", ""} << "12";
    QTest::newRow("none") << QStringList{} << "0";
    QTest::newRow("negative") << QStringList{"-5", "3"} << "-2";
    // Past 32 and 64 bits the sum goes on exactly.
    QTest::newRow("past 32 bits") << QStringList{"2147483647", "1"} << "2147483648";
    QTest::newRow("past 64 bits") << QStringList{"9223372036854775807", "9223372036854775807", "2"}
                                  << "18446744073709551616";
    QTest::newRow("below 64 bits") << QStringList{"-9223372036854775807", "-9223372036854775807"}
                                   << "-18446744073709551614";
}

void StatisticsTest::sums()
{
    QFETCH(QStringList, values);
    QFETCH(QString, sum);
    QCOMPARE(reports::wholeNumberSum(values), sum);
}

void StatisticsTest::gridCountsEveryShownField()
{
    Session env(QStringLiteral("F"), collection());
    TForm1 &f = env.form();
    openTools(f);
    QVERIFY(grid(f)->isHidden());
    mouseClick(f, "BitBtn24");
    QVERIFY(grid(f)->isVisible());
    QVERIFY(f.control("BitBtn45")->isVisible());
    QVERIFY(f.control("Label146")->isVisible());
    QCOMPARE(f.ctl<QLabel>("Label146")->text(), f.windowTitle());
    QCOMPARE(row(f, 0), (QStringList{"CHAMP", "VALEURS_DISTINCTES", "NOMBRE_TOTAL"}));
    // Every slot but the note has a caption: 23 rows under the titles.
    QCOMPARE(grid(f)->rowCount(), 24);
    QCOMPARE(row(f, 1), (QStringList{"Reference", "4", "5"}));
    // Only the two "L 524": the blank and the empty text are no values.
    QCOMPARE(row(f, 2), (QStringList{"Alias", "1", "2"}));
    QCOMPARE(row(f, 3), (QStringList{"Pays", "3", "3"}));
    QCOMPARE(row(f, 4), (QStringList{"Année", "0", "0"}));
    // Quantities above 0 are counted; the total takes every one.
    QCOMPARE(row(f, 20), (QStringList{"Nombre tubes", "2", "2  (Total = 6)"}));
    QCOMPARE(row(f, 23), (QStringList{"Schéma", "0", "0"}));

    // The next click hides the grid; the one after computes it afresh.
    mouseClick(f, "BitBtn24");
    QVERIFY(grid(f)->isHidden());
    QVERIFY(f.control("BitBtn45")->isHidden());
    QVERIFY(f.control("Label146")->isHidden());
    QVERIFY(execOnFile(env.install.baseFile(1), "UPDATE COLLECT1 SET Quantity = 1e12 WHERE IndexUn = 1"));
    mouseClick(f, "BitBtn24");
    QCOMPARE(row(f, 20), (QStringList{"Nombre tubes", "2", "2  (Total = 1000000000001)"}));

    // English titles follow the language setting.
    app().setLanguageSetting(QStringLiteral("E"));
    mouseClick(f, "BitBtn24");
    mouseClick(f, "BitBtn24");
    QCOMPARE(row(f, 0), (QStringList{"FIELD", "DISTINCT_VALUES", "TOTAL_NUMBER"}));
}

void StatisticsTest::emptyCaptionShiftsRowsAndTheClickSumsTheFieldShown()
{
    Session env;
    env.setString(QStringLiteral("1L02"), QString()); // Alias hidden
    env.setLanguage(QStringLiteral("F"));
    env.insert(1, collection());
    TForm1 &f = env.start();
    openTools(f);
    // The main list stands on a record in its middle; the sum brings it
    // and the card back to its first record.
    QVERIFY(app().base().mainList().locate(3.0));
    QVERIFY(app().base().mainList().currentRow() > 0);
    mouseClick(f, "BitBtn24");
    QCOMPARE(grid(f)->rowCount(), 23);
    QCOMPARE(row(f, 2).first(), QStringLiteral("Pays"));

    env.prompter.clear();
    clickRow(f, 2);
    const QString blanks(20, QLatin1Char(' '));
    QCOMPARE(env.prompter.messages,
             QStringList{"La somme des valeurs numériques contenues \ndans le champ \"Pays\"  est :  \n\n" + blanks + "12"});
    QCOMPARE(app().base().mainList().currentRow(), 0);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), app().base().mainList().currentRecord().text(QStringLiteral("Reference")));

    // The quantity row sums the stored numbers that are whole.
    env.prompter.clear();
    language::setCode(QLatin1Char('E'));
    clickRow(f, rowOf(f, QStringLiteral("Nombre tubes")));
    QCOMPARE(env.prompter.messages,
             QStringList{"The sum of all numerical values existing \nin field \"Nombre tubes\"  is :  \n\n" + blanks + "6"});

    // The title row only sounds the three tones.
    env.prompter.clear();
    clickRow(f, 0);
    QCOMPARE(env.prompter.beeps, 3);
    QVERIFY(env.prompter.all().isEmpty());
    // So does a release below the last row.
    f.runCommand([&f] { f.toolsPage()->onStatisticsRowClicked(-1); });
    QCOMPARE(env.prompter.beeps, 6);
    QVERIFY(env.prompter.all().isEmpty());
}

void StatisticsTest::emptyBase()
{
    Session env(QStringLiteral("E"));
    TForm1 &f = env.form();
    openTools(f);
    mouseClick(f, "BitBtn24");
    QCOMPARE(grid(f)->rowCount(), 24);
    QCOMPARE(row(f, 1), (QStringList{"Reference", "0", "0"}));
    QCOMPARE(row(f, 20), (QStringList{"Nombre tubes", "0", "0  (Total = )"}));
}

void StatisticsTest::printoutLaysTheGridOut()
{
    Session env(QStringLiteral("F"), collection());
    TForm1 &f = env.form();
    openTools(f);
    mouseClick(f, "BitBtn24");
    QList<reports::ReportPage> pages;
    int pageCount = 0;
    reports::reportHooks().print = [&](const reports::ReportDocument &d) {
        pageCount = d.pageCount();
        for (int i = 0; i < d.pageCount(); ++i)
            pages << d.page(i);
    };
    mouseClick(f, "BitBtn45");
    reports::reportHooks() = reports::ReportHooks();
    QCOMPARE(pageCount, 1);
    const reports::ReportPage &page = pages.first();
    // The yellow band behind the titles, a framed box per row.
    QCOMPARE(page.fills.size(), 1);
    QCOMPARE(page.fills[0].color, QColor(Qt::yellow));
    QCOMPARE(page.frames.size(), 1 + 23);
    const qreal dot = reports::GridDot;
    const reports::ReportText *title = page.findText(QStringLiteral("VALEURS_DISTINCTES"));
    QVERIFY(title);
    QCOMPARE(title->box.topLeft(), QPointF(350 * dot, 20 * dot));
    QVERIFY(page.fills[0].box.contains(title->box.topLeft()));
    // The quantity row, the 20th, in its place under the band.
    const reports::ReportText *total = page.findText(QStringLiteral("2  (Total = 6)"));
    QVERIFY(total);
    QCOMPARE(total->box.topLeft(), QPointF(1350 * dot, (80 + 60 * 19) * dot));
    // The base's name in red below the last row.
    const reports::ReportText *name = page.findText(f.windowTitle());
    QVERIFY(name);
    QVERIFY(name->bold);
    QCOMPARE(name->color, QColor(Qt::red));
    QCOMPARE(name->box.top(), (200 + 60 * 23) * dot);
    // Every text lies within the printable page.
    for (const reports::ReportText &t : page.texts)
        QVERIFY(QRectF(0, 0, reports::PageWidth, reports::PageHeight).contains(t.box));
}

QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
