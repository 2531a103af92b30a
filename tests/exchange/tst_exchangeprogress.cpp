// The progress and abort of the long exchange commands.

#include "testenv.h"

#include "bases/basesession.h"
#include "exchange/ui/exchangerun.h"
#include "platform/errors.h"
#include "platform/job.h"
#include "shell/appstate.h"

#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace testenv;

// Each slot drives exchange::ExchangeRun or Job directly, not through the exchange pages, and each
// builds its own Session. The quit test is declared last because the effect of its quit on the
// event loop lasts for the rest of the process.
class ExchangeProgressTest : public QObject
{
    Q_OBJECT
private slots:
    void percentage_data();
    void percentage();
    void runPutsTheWindowOutOfUseAndBack_data();
    void runPutsTheWindowOutOfUseAndBack();
    void abortReachesOnlyItsOwnCommandAndANewRunStartsAfresh();
    void runWorksAwayFromTheWindowAndBringsBackItsEnd_data();
    void runWorksAwayFromTheWindowAndBringsBackItsEnd();
    void wholeBaseExportHidesBothExportButtons_data();
    void wholeBaseExportHidesBothExportButtons();
    // Last: once the application quits, no event loop runs again in this process.
    void quitWhileAJobRunsStopsItAndWaitsForIt();
};

// Rows pin the edges of Job::percentOf. 0 of 0 gives 0 with no division by zero, and 99 of 100
// stays 99, so the bar shows 100 only at the end. 3000000000 of 4000000000 needs 64-bit operands
// and gives 75, and 12 of 10 is held at 100.
void ExchangeProgressTest::percentage_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("empty source") << qint64(0) << qint64(0) << 0;
    QTest::newRow("first of one") << qint64(0) << qint64(1) << 0;
    QTest::newRow("half") << qint64(1) << qint64(2) << 50;
    QTest::newRow("last of 100") << qint64(99) << qint64(100) << 99;
    QTest::newRow("bytes of a large file") << qint64(3000000000) << qint64(4000000000) << 75;
    QTest::newRow("more than the total") << qint64(12) << qint64(10) << 100;
}

void ExchangeProgressTest::percentage()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    // The percentage is checked alone, with no window or run involved.
    QCOMPARE(Job::percentOf(done, total), percent);
}

// One row for a whole-base export and one for a result export, which differ in the tabs the run
// takes away.
void ExchangeProgressTest::runPutsTheWindowOutOfUseAndBack_data()
{
    QTest::addColumn<bool>("wholeBase");
    QTest::newRow("whole base") << true;
    QTest::newRow("result export") << false;
}

// The run's constructor must take the window out of use and its destructor must give it back, so
// some checks sit inside the inner scope and the rest after it.
void ExchangeProgressTest::runPutsTheWindowOutOfUseAndBack()
{
    QFETCH(bool, wholeBase);
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    QTabWidget *tabs = f.pageControl1();
    auto *sub = f.ctl<QTabWidget>(QStringLiteral("PageControl3"));
    // Base 1 is open, so its button starts disabled and must stay so.
    QVERIFY(!f.control(QStringLiteral("BitBtn33"))->isEnabled());
    // What could move, re-query or replace the base or a result set, on
    // every page: each comes back as it was found.
    const char *const guarded[] = {"DBGrid1",  "BitBtn34", "BitBtn35", "BitBtn36", "BitBtn37", "BitBtn38", "BitBtn39",
                                   "BitBtn52", "BitBtn47", "BitBtn22", "BitBtn53", "BitBtn67", "SG5",      "BitBtn19",
                                   "BitBtn66", "BitBtn55", "BitBtn60", "BitBtn44", "BitBtn69", "BitBtn27", "BitBtn28",
                                   "BitBtn21", "BitBtn42", "BitBtn20", "BitBtn70"};
    // Each control's state is recorded before the run, so afterwards it is compared with its own
    // earlier state rather than assumed enabled.
    QHash<QString, bool> enabledBefore;
    for (const char *name : guarded)
        enabledBefore.insert(QLatin1String(name), f.control(QLatin1String(name))->isEnabled());
    {
        exchange::RunControls c;
        c.bar = f.ctl<QProgressBar>(QStringLiteral("ProgressBar1"));
        c.abortButton = f.control(QStringLiteral("BitBtn18"));
        c.label = f.ctl<QLabel>(QStringLiteral("Label87"));
        c.ownButton = f.control(QStringLiteral("BitBtn17"));
        c.red = true;
        c.wholeBase = wholeBase;
        // The spy is made before the run, so the one busyChanged its constructor emits is counted.
        QSignalSpy busy(&app().session(), &BaseSession::busyChanged);
        exchange::ExchangeRun run(&f, &app().session(), c);
        QCOMPARE(busy.size(), 1);
        QVERIFY(app().session().isBusy());
        for (const char *name : guarded)
            QVERIFY2(!f.control(QLatin1String(name))->isEnabled(), name);
        QVERIFY(f.control(QStringLiteral("BitBtn18"))->isEnabled());
        QVERIFY(!f.control(QStringLiteral("BitBtn18"))->isHidden());
        QVERIFY(!f.control(QStringLiteral("Label87"))->isHidden());
        QVERIFY(f.control(QStringLiteral("BitBtn17"))->isHidden());
        auto *bar = f.ctl<QProgressBar>(QStringLiteral("ProgressBar1"));
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(Qt::red));
        // The record page's tab disappears, and the first sub-tab is disabled, only for a
        // whole-base run; the current sub-tab stays enabled so the running page remains reachable.
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(f.control(QStringLiteral("_Fiche")))), !wholeBase);
        QCOMPARE(sub->isTabEnabled(0), !wholeBase);
        QVERIFY(sub->isTabEnabled(sub->currentIndex()));
        // The bar follows the steps.
        QVERIFY(!run.ProgressAbortLoop(1, 2));
        QCOMPARE(bar->value(), 50);
    }
    // The run has left scope, so its destructor has cleared busy and put every control back.
    QVERIFY(!app().session().isBusy());
    for (const char *name : guarded)
        QVERIFY2(f.control(QLatin1String(name))->isEnabled() == enabledBefore.value(QLatin1String(name)), name);
    QVERIFY(!f.control(QStringLiteral("BitBtn33"))->isEnabled());
    QVERIFY(f.control(QStringLiteral("BitBtn18"))->isHidden());
    QVERIFY(f.control(QStringLiteral("Label87"))->isHidden());
    QVERIFY(f.control(QStringLiteral("ProgressBar1"))->isHidden());
    QVERIFY(!f.control(QStringLiteral("BitBtn17"))->isHidden());
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY(tabs->isTabVisible(i));
    for (int i = 0; i < sub->count(); ++i)
        QVERIFY(sub->isTabEnabled(i));
    // A control of a page not on screen keeps its own state.
    QVERIFY(!f.control(QStringLiteral("BitBtn55"))->isHidden());
}

// The abort flag belongs to the button named in RunControls and ends with its run.
void ExchangeProgressTest::abortReachesOnlyItsOwnCommandAndANewRunStartsAfresh()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    // A click while no command runs is forgotten.
    QVERIFY(f.runCommand([&] { click(f, "BitBtn18"); }));
    {
        exchange::RunControls c;
        c.abortButton = f.control(QStringLiteral("BitBtn18"));
        // A null window and session are passed because only the abort button is exercised here.
        exchange::ExchangeRun exportRun(nullptr, nullptr, c);
        // The first call returns false, so the click made before any run existed did not carry
        // over.
        QVERIFY(!exportRun.ProgressAbortLoop(1, 2));
        // BitBtn68 is not this run's abort button, so the next call still returns false.
        click(f, "BitBtn68");
        QVERIFY(!exportRun.ProgressAbortLoop(1, 2));
        click(f, "BitBtn18");
        QVERIFY(exportRun.ProgressAbortLoop(1, 2));
    }
    // This second run starts with its abort state clear. Only BitBtn23 sets it; the first run's
    // button no longer does.
    exchange::RunControls c;
    c.abortButton = f.control(QStringLiteral("BitBtn23"));
    exchange::ExchangeRun importRun(nullptr, nullptr, c);
    QVERIFY(!importRun.ProgressAbortLoop(0, 1));
    click(f, "BitBtn18");
    QVERIFY(!importRun.ProgressAbortLoop(0, 1));
    click(f, "BitBtn23");
    QVERIFY(importRun.ProgressAbortLoop(0, 1));
}

void ExchangeProgressTest::runWorksAwayFromTheWindowAndBringsBackItsEnd_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<bool>("fails");
    QTest::newRow("to its end") << false << false;
    QTest::newRow("aborted") << true << false;
    QTest::newRow("failed") << false << true;
}

// The work runs on another thread while the window handles its events: the
// abort button is heard between records, the bar follows, and a failure
// comes back to the command as it was thrown.
void ExchangeProgressTest::runWorksAwayFromTheWindowAndBringsBackItsEnd()
{
    QFETCH(bool, abort);
    QFETCH(bool, fails);
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    auto *bar = f.ctl<QProgressBar>(QStringLiteral("ProgressBar2"));
    exchange::RunControls c;
    c.bar = bar;
    c.abortButton = f.control(QStringLiteral("BitBtn23"));
    qint64 records = 0;
    QThread *workThread = nullptr;
    QString failure;
    {
        exchange::ExchangeRun run(&f, &app().session(), c);
        // The click is queued with delay 0, so it fires only once the run handles events, after
        // its work has started.
        if (abort)
            QTimer::singleShot(0, f.ctl<QPushButton>(QStringLiteral("BitBtn23")), &QPushButton::click);
        try {
            // run() executes the lambda on another thread and returns after it ends, rethrowing
            // its VitroError here. records, workThread and failure are read only after that.
            run.run([&] {
                workThread = QThread::currentThread();
                const qint64 total = 4;
                for (qint64 i = 0; i < total; ++i) {
                    ++records;
                    // With the abort row, the queued click is seen at the first call, so the loop
                    // stops after one record and the bar shows 1 of 4 = 25. Otherwise it reaches 4
                    // of 4 = 100.
                    if (run.ProgressAbortLoop(i + 1, total))
                        return;
                }
                if (fails)
                    throw VitroError(QStringLiteral("disque absent"));
            });
        } catch (const VitroError &e) {
            failure = e.message();
        }
        QCOMPARE(bar->value(), abort ? 25 : 100);
        // Busy lasts as long as the run object, not only as long as its work.
        QVERIFY(app().session().isBusy());
    }
    // The work did not run on the test's own thread.
    QVERIFY(workThread && workThread != QThread::currentThread());
    QCOMPARE(records, abort ? 1 : 4);
    QCOMPARE(failure, fails ? QStringLiteral("disque absent") : QString());
    QVERIFY(!app().session().isBusy());
    QVERIFY(f.control(QStringLiteral("BitBtn23"))->isHidden());
    QVERIFY(bar->isHidden());
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
}

void ExchangeProgressTest::wholeBaseExportHidesBothExportButtons_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("abortButton"); // empty: the export runs to its end
    QTest::addColumn<QString>("file");
    QTest::newRow("workbook") << "BitBtn17" << "" << "out.xlsx";
    QTest::newRow("workbook, aborted") << "BitBtn17" << "BitBtn18" << "out.xlsx";
    QTest::newRow("workbook, failed") << "BitBtn17" << "" << "missing/out.xlsx";
    QTest::newRow("text") << "BitBtn52" << "" << "out.txt";
    QTest::newRow("text, aborted") << "BitBtn52" << "BitBtn64" << "out.txt";
    QTest::newRow("text, failed") << "BitBtn52" << "" << "missing/out.txt";
}

// While the whole base is written, neither export can be started again:
// both buttons are out of sight, and back on every way out.
void ExchangeProgressTest::wholeBaseExportHidesBothExportButtons()
{
    QFETCH(QString, command);
    QFETCH(QString, abortButton);
    QFETCH(QString, file);
    // Two records, so the whole-base export has something to write.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "A"}}, {{"IndexUn", 2.0}, {"Reference", "B"}}});
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    // The file dialog's answer. A path under missing/ makes the write fail.
    env.prompter.files.enqueue(env.install.root() + QLatin1Char('/') + file);
    QStringList shownWhileRunning;
    bool ran = false;
    // With delay 0 the lambda runs at the first event handling during the export, while it is
    // running. ran shows that it ran at all.
    QTimer::singleShot(0, &f, [&] {
        ran = true;
        for (const char *name : {"BitBtn17", "BitBtn52"})
            if (!f.control(QLatin1String(name))->isHidden())
                shownWhileRunning << QLatin1String(name);
        // An empty abortButton leaves the export to reach its end or its failure.
        if (!abortButton.isEmpty())
            f.ctl<QPushButton>(abortButton)->click();
    });
    // The click returns only after the export is over, so the checks below see its final state.
    click(f, command.toLatin1().constData());
    QVERIFY(ran);
    QCOMPARE(shownWhileRunning, QStringList());
    // Every way out (end, abort or failure) must bring both buttons back, shown and enabled.
    for (const char *name : {"BitBtn17", "BitBtn52"}) {
        QVERIFY2(!f.control(QLatin1String(name))->isHidden(), name);
        QVERIFY2(f.control(QLatin1String(name))->isEnabled(), name);
    }
}

// Once the application quits, every event loop returns at once: the run
// must stop its work and wait for its end without one, never spin forever.
void ExchangeProgressTest::quitWhileAJobRunsStopsItAndWaitsForIt()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    bool stopped = false;
    {
        // Default RunControls give no bar and no abort button, so only the quit can stop the work.
        exchange::ExchangeRun run(&f, &app().session(), exchange::RunControls());
        // exit: quit does nothing outside the application loop a test lacks.
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
        // The work polls ProgressAbortLoop with 0 of 0. Once the application has exited, a call
        // returns true, which ends the loop well before its 1000 rounds.
        run.run([&] {
            // Bounded: ten seconds at most, whatever happens.
            for (int i = 0; i < 1000 && !stopped; ++i) {
                stopped = run.ProgressAbortLoop(0, 0);
                QThread::msleep(10);
            }
        });
    }
    // stopped being true shows that the stop came from the quit, not from the bound.
    QVERIFY(stopped);
    QVERIFY(!app().session().isBusy());
}

QTEST_MAIN(ExchangeProgressTest)
#include "tst_exchangeprogress.moc"
