// The pages follow the open base by themselves: the card and Modification
// pages alone over a session and a stand-in frame, then the whole window,
// where each change reaches the card and the Modification editors once.

#include "testenv.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "bases/record.h"
#include "card/ui/cardpage.h"
#include "card/ui/modificationpage.h"
#include "reports/ui/toolspage.h"
#include "platform/basestore.h"
#include "shell/appstate.h"
#include "shell/ui/mainwindow.h"
#include "shell/pagekit/pageframe.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace testenv;

namespace {

// What a page asks of the window, answered without one: commands run at
// once, and the pages asked for are noted.
class StandInFrame : public PageFrame
{
public:
    // Each page passed to showPage is appended here, in call order. The card test checks that this
    // stays empty, which shows the card asked for no page while following the session.
    QList<Page> shownPages;

    // Hands the pages the same application state that the test drives, so they see the same
    // session.
    AppState &state() override { return app(); }
    // Runs the command at once and reports success, so every effect of a command is visible when
    // the call returns.
    bool runCommand(const std::function<void()> &command) override
    {
        command();
        return true;
    }
    bool isCommandRunning() const override { return false; }
    void showPage(Page page) override { shownPages << page; }
    // Every widget counts as shown, so the pages refresh as they would on screen.
    bool isPageShown(const QWidget *) const override { return true; }
    // Nothing is hidden, so there are no tabs to restore and restorePages has nothing to do.
    ChangedTabs keepOnlyPageOf(QWidget *) override { return {}; }
    void restorePages(const ChangedTabs &) override {}
    QList<QWidget *> baseCommands() const { return {}; }
    QProgressBar *resultExportBar() const override { return nullptr; }
    void switchToBase(int, bool) override {}
    void refreshRecordView() override {}
    void updateRecordCountLine() override {}
    // Leaving an edit is never blocked.
    bool confirmLeaveEditing() override { return true; }
};

// Gives IndexUn 1 and 2 to the two References, in argument order. For example, two("Un", "Deux")
// stores "Un" with index 1 and "Deux" with index 2. A list ordered by Reference then puts "Deux"
// in row 0.
QList<Record> two(const char *first, const char *second)
{
    return {{{"IndexUn", 1.0}, {"Reference", first}}, {{"IndexUn", 2.0}, {"Reference", second}}};
}

// The page must hold a QLabel with that object name. The result of findChild is used without a
// check.
QString text(const QWidget &page, const char *label)
{
    return page.findChild<QLabel *>(QLatin1String(label))->text();
}

// Bases 1 and 2 of two records each, base 1 open, with the data module and
// no window; the module goes however the test ends. Base 2's list starts
// with "Quatre" (the list orders by Reference), its first caption is
// "Modèle".
struct WindowlessBases {
    TempInstall install;
    RecordingPrompter prompter;
    WindowlessBases()
    {
        // The second argument is the base number that the records are written for.
        insertRecords(install.baseFile(1), 1, two("Un", "Deux"));
        insertRecords(install.baseFile(2), 2, two("Trois", "Quatre"));
        setString(install.settingsFile(), QStringLiteral("2L01"), QStringLiteral("Modèle"));
        // The database folder is set before the data module is made, and base 1 is opened last.
        // The tests therefore start with base 1 current and switch to base 2 themselves.
        app().session().setDatabaseFolder(install.databaseFolder());
        app().makeBase();
        app().session().open(1);
    }
    ~WindowlessBases()
    {
        // The module is dropped first and the store connection closed after it. The next test then
        // starts with neither one.
        app().dropBase();
        basestore::Connection::instance().close();
    }
};

// The record the Modification editors were last loaded with.
CollectionRecord lastLoaded(const QSignalSpy &loaded)
{
    // With no emission yet this returns a default CollectionRecord. Otherwise it returns the first
    // argument of the last emission.
    return loaded.isEmpty() ? CollectionRecord() : loaded.last().at(0).value<CollectionRecord>();
}

// The source folder comes from a compile-time macro, so the fixtures are read from the source tree
// and not from the build folder.
const QString Fixtures = QStringLiteral(VITRO_SOURCE_DIR "/tests/exchange/fixtures/");

} // namespace

class PagesFollowTest : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy can record editorsLoaded arguments only when CollectionRecord is a registered
    // metatype, and lastLoaded reads them back as QVariant.
    void initTestCase() { qRegisterMetaType<CollectionRecord>(); }
    void cardAloneFollowsTheSession();
    void modificationAloneFollowsTheSession();
    void oneCardRefreshPerSwitch_data();
    void oneCardRefreshPerSwitch();
    void oneCardRefreshPerImport();
    void countLinesFollowTheirGridsOnImport_data();
    void countLinesFollowTheirGridsOnImport();
    void oneCardRefreshPerSavedEdit();
    void oneCardRefreshPerListClick();
    void oneCardWritePerResultStep_data();
    void oneCardWritePerResultStep();
    void emptiedFieldShowsOnce();
};

// The data module outlives the inner block, so the card page and its frame are destroyed before
// the destructor of WindowlessBases drops the module and closes the store connection.
void PagesFollowTest::cardAloneFollowsTheSession()
{
    WindowlessBases bases;
    BaseSession &session = app().session();
    RecordingPrompter &prompter = bases.prompter;
    {
        StandInFrame frame;
        CardPage card(session, frame);
        // The spy is made after the page is built, so it counts only the refreshes that the calls
        // below cause.
        QSignalSpy shown(&card, &CardPage::currentRecordShown);

        // Opening base 2 refreshes the card exactly once. Its list is ordered by Reference, so
        // "Quatre" comes before "Trois" and is the record shown.
        session.open(2);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(text(card, "DBText1"), QStringLiteral("Quatre"));
        QCOMPARE(text(card, "Label1"), QStringLiteral("Modèle"));

        // A caption change reaches the caption lines, not the values.
        QStringList captions = session.captions();
        captions[0] = QStringLiteral("Type");
        // Saving the captions must change only the caption labels. The count stays at 1, which
        // shows the values were not shown again.
        session.saveCaptions(captions, QStringLiteral("Lampes"));
        QCOMPARE(text(card, "Label1"), QStringLiteral("Type"));
        QCOMPARE(shown.count(), 1);

        // A stored edit shows at once, through the data module alone.
        DataModule &data = session.data();
        // Storing an edit of the current record causes one more refresh, with no prompt. No page
        // is asked of the frame, so the card follows the data module by itself.
        const DataModule::Result stored =
            data.storeEdit(data.mainList().currentRecord(), {{QStringLiteral("Reference"), QStringLiteral("Cinq")}});
        QCOMPARE(stored.outcome, DataModule::Outcome::Stored);
        QCOMPARE(shown.count(), 2);
        QCOMPARE(text(card, "DBText1"), QStringLiteral("Cinq"));
        QCOMPARE(prompter.all(), QStringList());
        QVERIFY(frame.shownPages.isEmpty());
    }
}

void PagesFollowTest::modificationAloneFollowsTheSession()
{
    WindowlessBases bases;
    BaseSession &session = app().session();
    RecordingPrompter &prompter = bases.prompter;
    {
        StandInFrame frame;
        ModificationPage page(session, frame);
        QSignalSpy loaded(&page, &ModificationPage::editorsLoaded);
        // The lambda reads DBEdit1 again on each call, so each check sees the editor as it is at
        // that moment.
        const auto reference = [&page] { return page.findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text(); };

        session.open(2);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(reference(), QStringLiteral("Quatre"));

        // A step of the main list.
        DataModule &data = session.data();
        // Row 1 of the list ordered by Reference is "Trois". Moving the current row alone must
        // reload the editors once.
        data.mainList().setCurrentRow(1);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(reference(), QStringLiteral("Trois"));

        // A stored edit, through the data module alone.
        const DataModule::Result stored =
            data.storeEdit(data.mainList().currentRecord(), {{QStringLiteral("Reference"), QStringLiteral("Cinq")}});
        QCOMPARE(stored.outcome, DataModule::Outcome::Stored);
        QCOMPARE(loaded.count(), 3);
        QCOMPARE(reference(), QStringLiteral("Cinq"));
        // The editors hold what was loaded: nothing to store.
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("BitBtn8"))->isEnabled());
        QCOMPARE(prompter.all(), QStringList());
    }
}

// Each row names the page that is active before the switch, by its tab object name.
void PagesFollowTest::oneCardRefreshPerSwitch_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("card page") << QStringLiteral("_Fiche");
    QTest::newRow("search page") << QStringLiteral("_Recherche");
    QTest::newRow("query page") << QStringLiteral("_SQL");
}

void PagesFollowTest::oneCardRefreshPerSwitch()
{
    QFETCH(QString, from);
    Session env;
    env.insert(1, two("Un", "Deux"));
    env.insert(2, two("Trois", "Quatre"));
    TForm1 &f = env.start();
    f.setActivePage(from);
    QSignalSpy shown(f.cardPage(), &CardPage::currentRecordShown);
    QSignalSpy loaded(f.modificationPage(), &ModificationPage::editorsLoaded);

    // Whatever page was active, switching to base 2 refreshes the card once and loads the editors
    // once, and it leaves the card page active.
    clickBase(f, 2);
    QCOMPARE(app().session().number(), 2);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded).text(QStringLiteral("Reference")), QStringLiteral("Quatre"));
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Quatre"));
    QCOMPARE(env.prompter.all(), QStringList());
}

void PagesFollowTest::oneCardRefreshPerImport()
{
    Session env(QStringLiteral("F"), two("Ancien", "Autre"));
    QSignalSpy shown(env.form().cardPage(), &CardPage::currentRecordShown);
    // The import must replace the session's content exactly once. It must also refresh the card
    // and reload the editors once each, with the record that is current after the import.
    QSignalSpy replaced(&app().session(), &BaseSession::replaced);
    QSignalSpy loaded(env.form().modificationPage(), &ModificationPage::editorsLoaded);

    importWorkbook(env, Fixtures + QStringLiteral("calc.xlsx"));
    QCOMPARE(env.prompter.errors, QStringList());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded), app().base().mainList().currentRecord());
    QCOMPARE(env.form().ctl<QLabel>("DBText1")->text(), app().base().mainList().currentRecord().text(QStringLiteral("Reference")));
}

// New content in the base empties the search and query grids, and each
// count line then says so instead of the number of rows that were there.
void PagesFollowTest::countLinesFollowTheirGridsOnImport_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("workbook import") << true;
    QTest::newRow("text import") << false;
}

void PagesFollowTest::countLinesFollowTheirGridsOnImport()
{
    QFETCH(bool, workbook);
    Session env(QStringLiteral("F"), two("Poste Un", "Poste Deux"));
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Recherche"));
    // Both grids are filled first. The search page matches "poste%" through BitBtn1, and the query
    // page uses BitBt_01 and then BitBtn56. Both count lines read "2" before the import.
    f.ctl<QLineEdit>("Edit1")->setText(QStringLiteral("poste%"));
    click(f, "BitBtn1");
    f.setActivePage(QStringLiteral("_SQL"));
    click(f, "BitBt_01");
    click(f, "BitBtn56");
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("2"));
    QCOMPARE(f.ctl<QLabel>("Label113")->text(), QStringLiteral("2"));

    if (workbook) {
        importWorkbook(env, Fixtures + QStringLiteral("calc.xlsx"));
    } else {
        // The text file holds a header line and three pipe-separated rows with CRLF line ends.
        const QString file = env.install.root() + QStringLiteral("/Radios.txt");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Mod\xE8le|Marque\r\nA1|Note 1\r\nB2|Note 2\r\nC3|Note 3\r\n");
        out.close();
        // The answer and the file are queued before the click, because the prompter hands them out
        // in queue order when the import asks for them.
        env.prompter.answers.enqueue(true);
        env.prompter.files.enqueue(file);
        click(f, "BitBtn53");
    }
    QCOMPARE(env.prompter.errors, QStringList());
    // Checking that more than two records are present shows that the import really changed the
    // base before the grids and their count lines are checked.
    QVERIFY(app().base().mainList().recordCount() > 2);
    QCOMPARE(f.ctl<QTableView>("DBGrid2")->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("0"));
    QCOMPARE(f.ctl<QTableView>("DBGrid3")->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label113")->text(), QStringLiteral("0"));
}

void PagesFollowTest::oneCardRefreshPerSavedEdit()
{
    Session env(QStringLiteral("F"), two("Un", "Deux"));
    TForm1 &f = env.start();
    f.setActivePage(QStringLiteral("_Modification"));
    QSignalSpy shown(f.cardPage(), &CardPage::currentRecordShown);
    QSignalSpy loaded(f.modificationPage(), &ModificationPage::editorsLoaded);

    // The current record is "Deux", which is row 0 when ordered by Reference. Typing "x" after it
    // and storing gives "Deuxx" with one refresh, and the card page becomes the active one.
    typeInto(f, "DBEdit1", QStringLiteral("x"));
    store(f);
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded).text(QStringLiteral("Reference")), QStringLiteral("Deuxx"));
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Deuxx"));
}

void PagesFollowTest::oneCardRefreshPerListClick()
{
    Session env(QStringLiteral("F"), two("Un", "Deux"));
    TForm1 &f = env.start();
    QSignalSpy shown(f.cardPage(), &CardPage::currentRecordShown);
    QSignalSpy loaded(f.modificationPage(), &ModificationPage::editorsLoaded);

    // The list orders by Reference: "Un" is its second row.
    clickCell(f.ctl<QTableView>("DBGrid1"), 1, 1, Qt::LeftButton);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Un"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded).text(QStringLiteral("Reference")), QStringLiteral("Un"));
}

void PagesFollowTest::oneCardWritePerResultStep_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("search results") << QStringLiteral("_Recherche");
    QTest::newRow("query results") << QStringLiteral("_SQL");
}

void PagesFollowTest::oneCardWritePerResultStep()
{
    QFETCH(QString, page);
    Session env(QStringLiteral("F"), two("Poste Un", "Poste Deux"));
    TForm1 &f = env.form();
    f.setActivePage(page);
    const bool search = page == QLatin1String("_Recherche");
    // DBGrid2 holds the search results and DBGrid3 holds the query results.
    QTableView *grid = f.ctl<QTableView>(search ? "DBGrid2" : "DBGrid3");
    if (search) {
        f.ctl<QLineEdit>("Edit1")->setText(QStringLiteral("poste%"));
        click(f, "BitBtn1");
    } else {
        // Every record, sorted by Reference.
        click(f, "BitBt_01");
        click(f, "BitBtn56");
    }
    QCOMPARE(grid->model()->rowCount(), 2);
    // The result row of the record the card does not show.
    const QString shownNow = f.ctl<QLabel>("DBText1")->text();
    // Picks the row whose first column differs from the card's record. For example, if the card
    // shows "Poste Deux" and row 0 holds "Poste Deux", then row is 1. The click then has to change
    // the record shown.
    const int row = grid->model()->index(0, 0).data().toString() == shownNow ? 1 : 0;
    const QString other = grid->model()->index(row, 0).data().toString();
    // The spies are made after the grids are filled, so only the click below is counted.
    QSignalSpy shown(f.cardPage(), &CardPage::currentRecordShown);
    QSignalSpy loaded(f.modificationPage(), &ModificationPage::editorsLoaded);

    // A click on the search results, a press in another column of the query
    // results.
    clickCell(grid, row, search ? 0 : 2, Qt::LeftButton);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), other);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded).text(QStringLiteral("Reference")), other);
    QCOMPARE(env.prompter.errors, QStringList());
}

// A field emptied in every record shows emptied on the card and in the
// Modification editors, once, also when the record shown stays current.
void PagesFollowTest::emptiedFieldShowsOnce()
{
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Un"}, {"Alias", "Radiola"}},
                                      {{"IndexUn", 2.0}, {"Reference", "Deux"}, {"Alias", "Ducretet"}}});
    TForm1 &f = env.form();
    // Ordered by Reference, row 0 is "Deux", so DBText2 shows its Alias, "Ducretet".
    QCOMPARE(app().base().mainList().currentRow(), 0);
    QCOMPARE(f.ctl<QLabel>("DBText2")->text(), QStringLiteral("Ducretet"));
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Outils"));
    // The prompts left over from BitBtn69 are cleared, and a yes is queued for the question that
    // the field-list click asks.
    mouseClick(f, "BitBtn69");
    env.prompter.clear();
    env.prompter.answers.enqueue(true);
    QSignalSpy shown(f.cardPage(), &CardPage::currentRecordShown);
    QSignalSpy loaded(f.modificationPage(), &ModificationPage::editorsLoaded);

    // The Alias row of the field list.
    f.runCommand([&] { f.toolsPage()->onFieldListClicked(2); });
    QCOMPARE(env.prompter.errors, QStringList());
    QCOMPARE(app().base().mainList().currentRow(), 0);
    // An emptied Alias keeps a blank.
    QCOMPARE(f.ctl<QLabel>("DBText2")->text(), QStringLiteral(" "));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(lastLoaded(loaded).text(QStringLiteral("Alias")), QStringLiteral(" "));
}

// Creates the application object and runs each private slot in declaration order.
QTEST_MAIN(PagesFollowTest)
#include "tst_pagesfollow.moc"
