// The tools page's reads of the whole base (statistics, a field's sum, the
// picture check) and the HTML table run as jobs: the window's own events
// go on while they run, the session is busy and only their page is in
// reach, and everything comes back once they end.

#include "testenv.h"

#include "bases/basesession.h"
#include "reports/ui/toolspage.h"
#include "shell/appstate.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace testenv;

class BaseJobsTest : public QObject
{
    Q_OBJECT
private slots:
    void windowLivesWhileTheBaseIsRead_data();
    void windowLivesWhileTheBaseIsRead();
};

void BaseJobsTest::windowLivesWhileTheBaseIsRead_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("statistics") << QStringLiteral("statistics");
    QTest::newRow("field sum") << QStringLiteral("sum");
    QTest::newRow("picture check") << QStringLiteral("pictures");
    QTest::newRow("html table") << QStringLiteral("html");
}

void BaseJobsTest::windowLivesWhileTheBaseIsRead()
{
    QFETCH(QString, command);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ducretet"}, {"Country", "12"}, {"Picture1", "lost.jpg"}},
                                      {{"IndexUn", 2.0}, {"Reference", "Zenith"}, {"Country", "30"}}});
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    auto *sub = f.ctl<QTabWidget>(QStringLiteral("PageControl3"));
    sub->setCurrentWidget(f.control(command == QLatin1String("html") ? "_Import_Export" : "_Outils"));
    QTabWidget *tabs = f.pageControl1();
    const int cardTab = tabs->indexOf(f.control(QStringLiteral("_Fiche")));
    int countryRow = -1;
    if (command == QLatin1String("sum")) {
        QVERIFY(f.runCommand([&f] { f.toolsPage()->onShowStatistics(); }));
        auto *grid = f.ctl<QTableWidget>(QStringLiteral("SG2"));
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == QLatin1String("Pays"))
                countryRow = r;
        QVERIFY(countryRow > 0);
    }
    if (command == QLatin1String("html"))
        env.prompter.files << env.install.databaseFolder() + QStringLiteral("t.htm");

    // A timer due before the work begins fires in the window's event loop
    // while the command runs.
    bool seen = false;
    bool busy = false;
    bool cardReachable = true;
    QTimer::singleShot(0, &f, [&] {
        seen = true;
        busy = app().session().isBusy();
        cardReachable = tabs->isTabVisible(cardTab);
    });
    QSignalSpy busyChanges(&app().session(), &BaseSession::busyChanged);
    env.prompter.clear();
    if (command == QLatin1String("html"))
        click(f, "BitBtn47");
    else
        QVERIFY(f.runCommand([&] {
            if (command == QLatin1String("statistics"))
                f.toolsPage()->onShowStatistics();
            else if (command == QLatin1String("sum"))
                f.toolsPage()->onStatisticsRowClicked(countryRow);
            else
                f.toolsPage()->onCheckPictures();
        }));
    QVERIFY(seen);
    QVERIFY(busy);
    QVERIFY(!cardReachable);
    QCOMPARE(busyChanges.size(), 2);
    QVERIFY(!app().session().isBusy());
    QVERIFY(tabs->isTabVisible(cardTab));
    for (int i = 0; i < sub->count(); ++i)
        QVERIFY(sub->isTabEnabled(i));
    // The work's result reached the window.
    if (command == QLatin1String("sum") || command == QLatin1String("html"))
        QCOMPARE(env.prompter.messages.size(), 1);
    if (command == QLatin1String("sum"))
        QVERIFY(env.prompter.messages.first().endsWith(QStringLiteral("42")));
}

QTEST_MAIN(BaseJobsTest)
#include "tst_basejobs.moc"
