// Emptying the open base and emptying one field of every record, from the
// tools page of the real main window.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "search/ui/querypage.h"
#include "reports/ui/toolspage.h"
#include "shell/shellstate.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace testenv;

// Tests two destructive commands on the tools sheet of the management page: emptying the open base
// (BitBtn44) and emptying one field of every record through the field list that BitBtn69 shows and
// hides. Each test builds a Session holding the records, opens the sheet with openTools, queues
// the prompter's answers before the click that asks the question, and clears the prompter first so
// that its counts cover only that command. Results are checked in three places: the base file read
// back with readRecords, the captions and names stored in the settings, and what the window shows.
// Tests that use trigger-made failures check that a failed command leaves all of these as they
// were.
class EmptyingTest : public QObject
{
    Q_OBJECT
private slots:
    void warningTexts();
    void abortChangesNothing();
    void emptyBase_data();
    void emptyBase();
    void emptyBaseClearsResultsKeepsCriteria();
    void failedDeleteChangesNothingElse();
    void fieldListFollowsTheLanguageAndToggles();
    void emptyOneField_data();
    void emptyOneField();
    void emptyingGoesByPartsOfRecords();
    void rowsThatNameNoFieldDoNothing();
    void abortHidesTheList();
    void failedUpdateLeavesEveryRecord();
};

namespace {

// Runs of 29 and 30 spaces that open the second line and the question line of the French and
// English warnings.
const QString B29(29, QLatin1Char(' '));
const QString B30(30, QLatin1Char(' '));

// One record filled in most fields, including a Note with a CRLF line break, one partly filled,
// and one with only IndexUn and Reference. Only the first has Country "France", which the search
// test relies on.
QList<Record> threeRecords()
{
    return {
        {{"IndexUn", 1.0}, {"Reference", "ECH81"}, {"Alias", "6AJ8"}, {"Country", "France"}, {"Quantity", 2.0},
         {"Note", "Triode-heptode\r\nboîte d'origine"}, {"Picture1", "ech81.jpg"}},
        {{"IndexUn", 2.0}, {"Reference", "AZ1"}, {"Alias", "Redresseuse"}, {"Quantity", 1.5}, {"Note", "Note B"}},
        // A record whose fields were never filled (NULLs).
        {{"IndexUn", 3.0}, {"Reference", "EL84"}},
    };
}

// The settings and tools sheets are tabs of PageControl3 on the "_Gestion" page, so the page is
// made active before the tab is chosen.
void openTools(TForm1 &f)
{
    f.setActivePage(QStringLiteral("_Gestion"));
    auto *sheets = f.ctl<QTabWidget>("PageControl3");
    sheets->setCurrentWidget(f.control("_Outils"));
}

QTableWidget *fieldList(TForm1 &f)
{
    return f.ctl<QTableWidget>("SG6");
}

// A missing item reads as an empty string, so a row outside the list fails the comparison instead
// of dereferencing null.
QString listCell(TForm1 &f, int row, int column)
{
    const QTableWidgetItem *item = fieldList(f)->item(row, column);
    return item ? item->text() : QString();
}

// Reads the stored caption of each slot under the key "<base>L<two digits>": base 1 and slot 2
// give "1L02".
QStringList storedCaptions(Session &env, int base)
{
    QStringList out;
    for (int s = 1; s <= fields::SlotCount; ++s)
        out << env.readString(QStringLiteral("%1L%2").arg(base).arg(fields::twoDigits(s)));
    return out;
}

// Every record with the one field left out.
QList<Record> without(QList<Record> records, const QString &field)
{
    for (Record &r : records)
        r.remove(field);
    return records;
}

} // namespace

// The English base warning has no closing question, unlike the French one and both field
// questions. Every text is compared character for character, the spacing runs included.
void EmptyingTest::warningTexts()
{
    QCOMPARE(bases::emptyBaseWarning(QStringLiteral("Lampes"), true),
             QStringLiteral("ATTENTION !!!     La base de données \"Lampes\" va être\n") + B29
                 + QStringLiteral("vidée de tous ses enregistrements.\n\n*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n")
                 + B30 + QStringLiteral("Vider la base ?"));
    QCOMPARE(bases::emptyBaseWarning(QStringLiteral("Tubes"), false),
             QStringLiteral("WARNING !!!     The database \"Tubes\" will be\n") + B29
                 + QStringLiteral("emptied from all records.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST."));
    QCOMPARE(bases::emptyFieldQuestion(QStringLiteral("_Pays"), true),
             QStringLiteral("ATTENTION !!!     Le champ \"_Pays\" va être\n") + B29
                 + QStringLiteral("vidé de tous ses enregistrements.\n\n*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n")
                 + B30 + QStringLiteral("Vider ce champ ?"));
    QCOMPARE(bases::emptyFieldQuestion(QStringLiteral("Country"), false),
             QStringLiteral("WARNING !!!     The datafield \"Country\" will be\n") + B29
                 + QStringLiteral("emptied of all its records.\n\n*** THE CURRENT DATA WILL DEFINITLY BE LOST ***\n\n\n")
                 + B30 + QStringLiteral("Do it ?"));
    QCOMPARE(bases::emptyFieldDoneText(QStringLiteral("Pays"), true),
             QStringLiteral("Le champ \"Pays\" a été vidé de tous ses enregistrements"));
    QCOMPARE(bases::emptyFieldDoneText(QStringLiteral("Country"), false),
             QStringLiteral("The datafield \"Country\" has been emptied of all its records"));
}

// No answer is queued before the click. The checks then require the records, the live and stored
// captions, the stored name and the active page to stay as they were.
void EmptyingTest::abortChangesNothing()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    const QStringList captions = app().session().captions();
    const QString name = env.readString(QStringLiteral("NameBase1"));
    openTools(f);
    // A name typed in the caption editor and not saved names the base.
    f.ctl<QLineEdit>("Edit54")->setText(QStringLiteral("Tapé"));
    // Clears earlier prompts, so exactly one beep and one question must come from this click.
    env.prompter.clear();
    mouseClick(f, "BitBtn44");
    QCOMPARE(env.prompter.beeps, 1);
    QCOMPARE(env.prompter.questions.size(), 1);
    // The base is named by the unsaved text of Edit54 ("Tapé"), not by the stored NameBase1.
    QVERIFY(env.prompter.questions[0].startsWith(QStringLiteral("ATTENTION !!!     La base de données \"Tapé\" va être")));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), 3);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QCOMPARE(app().session().captions(), captions);
    QCOMPARE(storedCaptions(env, 1), captions);
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), name);
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
}

// Base 4 is selected through BitBtn36 (32 + 4). The last row empties a base that already has no
// records. The expected name is the shown one, which differs from the stored one in English.
void EmptyingTest::emptyBase_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("French, base 1 with records") << "F" << 1 << true << "Base 1 vide!";
    QTest::newRow("English, base 4 with records") << "E" << 4 << true << "Database 4 empty!";
    QTest::newRow("French, base 4 without records") << "F" << 4 << false << "Base 4 vide!";
}

void EmptyingTest::emptyBase()
{
    QFETCH(QString, language);
    QFETCH(int, base);
    QFETCH(bool, withRecords);
    QFETCH(QString, shownName);
    Session env;
    env.setLanguage(language);
    if (withRecords)
        env.insert(base, threeRecords());
    TForm1 &f = env.start();
    // Base 1 is the one open at start. Any other base is opened by its button BitBtn(32 + n).
    if (base != 1)
        mouseClick(f, qPrintable(QStringLiteral("BitBtn%1").arg(32 + base)));
    QCOMPARE(app().session().number(), base);
    openTools(f);
    f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Parametres"));
    // Opens the caption editor and leaves an unsaved cell edit, which the emptying must drop and
    // whose editor it must close.
    mouseClick(f, "BitBtn27"); // the caption editor open, with an edit not saved
    f.ctl<QTableWidget>("SG1")->item(3, 2)->setText(QStringLiteral("pas gardé"));
    // The titles of column 23 (Note) of the result and query grids are taken before the command,
    // because emptying must keep them.
    const QString noteResults = title(f, "DBGrid2", 23);
    const QString noteQuery = title(f, "DBGrid3", 23);
    QVERIFY(!noteResults.isEmpty());
    QVERIFY(!noteQuery.isEmpty());
    env.prompter.clear();
    // Confirms the question, so the base is really emptied.
    env.prompter.answers.enqueue(true);
    mouseClick(f, "BitBtn44");

    QVERIFY2(env.prompter.errors.isEmpty(), qPrintable(env.prompter.errors.join('\n')));
    QVERIFY(QFile::exists(env.install.baseFile(base)));
    QVERIFY(readRecords(env.install.baseFile(base), base).isEmpty());
    QCOMPARE(app().session().number(), base);
    QVERIFY(app().base().mainList().isActive());
    QCOMPARE(app().base().mainList().recordCount(), 0);
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    // Every live caption becomes empty, and so does every caption stored for this base.
    QCOMPARE(app().session().captions(), QStringList(fields::SlotCount, QString()));
    QCOMPARE(storedCaptions(env, base), QStringList(fields::SlotCount, QString()));
    // Stored in French whatever the language; shown in the language.
    QCOMPARE(env.readString(QStringLiteral("NameBase%1").arg(base)), QStringLiteral("Base %1 vide!").arg(base));
    QCOMPARE(f.windowTitle(), shownName);
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), shownName);
    QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + base))->property("hint").toString(), shownName);
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), QString());
    // The caption editor is closed and its edit dropped.
    QVERIFY(f.control("SG1")->isHidden());
    QVERIFY(!f.control("BitBtn27")->isHidden());
    QCOMPARE(f.ctl<QTableWidget>("SG1")->item(3, 2)->text(), QString());
    // Grid titles: the slots' columns blank, the note's in the main list
    // too; IndexUn's and the result grids' hidden note columns kept.
    QCOMPARE(title(f, "DBGrid1", 1), QString());
    QCOMPARE(title(f, "DBGrid1", 5), QString());
    // IndexUn's column in the main list keeps its title, while the slot columns are blanked.
    QVERIFY(!title(f, "DBGrid1", 0).isEmpty());
    QCOMPARE(title(f, "DBGrid2", 0), QString());
    QCOMPARE(title(f, "DBGrid3", 22), QString());
    QCOMPARE(title(f, "DBGrid2", 23), noteResults);
    QCOMPARE(title(f, "DBGrid3", 23), noteQuery);
    // The other bases and the next start.
    QCOMPARE(env.readString(QStringLiteral("NameBase%1").arg(base == 1 ? 2 : 1)).isEmpty(), false);
    // After a restart the title is the stored French name in every row, the English one included.
    TForm1 &again = env.restart();
    QCOMPARE(again.windowTitle(), QStringLiteral("Base %1 vide!").arg(base));
}

// A search for "France" finds one record, and a query over the whole base finds all three. After
// the emptying both grids and their count labels show zero, while the typed criterion stays in
// Edit3.
void EmptyingTest::emptyBaseClearsResultsKeepsCriteria()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Recherche"));
    f.ctl<QLineEdit>("Edit3")->setText(QStringLiteral("France"));
    click(f, "BitBtn1");
    QTableView *results = f.ctl<QTableView>("DBGrid2");
    QCOMPARE(results->model()->rowCount(), 1);
    // And a query over the whole base.
    f.setActivePage(QStringLiteral("_SQL"));
    // The query is run through runCommand, as a command of the window.
    f.runCommand([&] { f.queryPage()->onRunQuery(); });
    QTableView *queryResults = f.ctl<QTableView>("DBGrid3");
    QCOMPARE(queryResults->model()->rowCount(), 3);
    openTools(f);
    env.prompter.answers.enqueue(true);
    mouseClick(f, "BitBtn44");
    QCOMPARE(results->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("0"));
    QCOMPARE(f.ctl<QLineEdit>("Edit3")->text(), QStringLiteral("France"));
    QCOMPARE(queryResults->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label113")->text(), QStringLiteral("0"));
    // A click on the emptied grid runs nothing again.
    f.setActivePage(QStringLiteral("_Recherche"));
    env.prompter.clear();
    // A click on a cell of the now empty results grid must raise no prompt at all.
    clickCell(results, 0, 0, Qt::LeftButton);
    QVERIFY(env.prompter.all().isEmpty());
}

void EmptyingTest::failedDeleteChangesNothingElse()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    const QStringList captions = app().session().captions();
    const QString name = env.readString(QStringLiteral("NameBase1"));
    // The trigger aborts the deletion of the record with IndexUn 3, so the command fails partway.
    // The trigger's text "verrou" must appear in the one error shown.
    QVERIFY(execOnFile(env.install.baseFile(1), QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON COLLECT1 "
                                                               "WHEN old.IndexUn = 3 BEGIN SELECT RAISE(ABORT, 'verrou'); END")));
    openTools(f);
    env.prompter.answers.enqueue(true);
    mouseClick(f, "BitBtn44");
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY2(env.prompter.errors[0].contains(QLatin1String("verrou")), qPrintable(env.prompter.errors[0]));
    // One transaction: not even the first two records are gone.
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), 3);
    QVERIFY(app().base().mainList().isActive());
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QCOMPARE(app().session().captions(), captions);
    QCOMPARE(storedCaptions(env, 1), captions);
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), name);
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
}

// Each language gets a fresh session. showCaption puts "_Pays" on slot 3 without storing it, so
// the list must show the live captions, not the stored ones.
void EmptyingTest::fieldListFollowsTheLanguageAndToggles()
{
    for (const char *language : {"F", "E"}) {
        Session env(QLatin1String(language), threeRecords());
        TForm1 &f = env.form();
        testenv::showCaption(3, QStringLiteral("_Pays"));
        openTools(f);
        mouseClick(f, "BitBtn69");
        QVERIFY(fieldList(f)->isVisible());
        const bool french = QLatin1String(language) == QLatin1String("F");
        QCOMPARE(listCell(f, 0, 0), french ? QStringLiteral("CHAMP") : QStringLiteral("FIELD"));
        QCOMPARE(listCell(f, 0, 1), french ? QStringLiteral("LIBELLÉ") : QStringLiteral("LABEL"));
        // Row r shows slot number r and that slot's live caption.
        for (int r = 1; r <= fields::SlotCount; ++r) {
            QCOMPARE(listCell(f, r, 0), QString::number(r));
            QCOMPARE(listCell(f, r, 1), app().session().caption(r));
        }
        QCOMPARE(listCell(f, 3, 1), QStringLiteral("_Pays"));
        mouseClick(f, "BitBtn69");
        QVERIFY(fieldList(f)->isHidden());
    }
}

// The row is the slot number. Text fields end up "", Alias ends up a single blank, and Quantity
// ends up 0.0.
void EmptyingTest::emptyOneField_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("emptied");
    QTest::newRow("Reference") << 1 << QVariant(QString(""));
    QTest::newRow("Alias keeps a blank") << 2 << QVariant(QStringLiteral(" "));
    QTest::newRow("Quantity becomes 0") << 20 << QVariant(0.0);
    QTest::newRow("Picture1") << 21 << QVariant(QString(""));
    QTest::newRow("Note") << 24 << QVariant(QString(""));
}

void EmptyingTest::emptyOneField()
{
    QFETCH(int, row);
    QFETCH(QVariant, emptied);
    Session env(QStringLiteral("E"), threeRecords());
    TForm1 &f = env.form();
    const QString field = QLatin1String(fields::slot(row).field);
    const QList<Record> before = readRecords(env.install.baseFile(1), 1);
    // A record other than the first is shown before the command.
    app().base().mainList().setCurrentRow(2);
    openTools(f);
    mouseClick(f, "BitBtn69");
    env.prompter.clear();
    env.prompter.answers.enqueue(true);
    QList<int> positions;
    // Records every value the progress bar takes during the command.
    QObject::connect(f.ctl<QProgressBar>("ProgressBar8"), &QProgressBar::valueChanged, [&positions](int v) { positions << v; });
    // A real click on the row, as the user makes it.
    QTableWidget *list = fieldList(f);
    list->scrollToItem(list->item(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 1)).center());

    QVERIFY2(env.prompter.errors.isEmpty(), qPrintable(env.prompter.errors.join('\n')));
    const QString caption = app().session().caption(row);
    // The question and the done message use the live caption in English.
    QCOMPARE(env.prompter.questions, QStringList{bases::emptyFieldQuestion(caption, false)});
    QCOMPARE(env.prompter.messages, QStringList{bases::emptyFieldDoneText(caption, false)});
    QCOMPARE(env.prompter.beeps, 2);
    const QList<Record> after = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(after.size(), before.size());
    for (const Record &r : after)
        QCOMPARE(r.value(field), emptied);
    // Every other field of every record as it was, NULLs included.
    QCOMPARE(without(after, field), without(before, field));
    // The list, the card and the bar once it is over.
    QVERIFY(list->isHidden());
    QVERIFY(f.control("ProgressBar8")->isHidden());
    // The bar shows i * 100 / n after record i: 66 after the last of three, never 100.
    QCOMPARE(positions.value(positions.size() - 1), 66);
    QVERIFY(!positions.contains(100));
    // After the command the card follows the list again, and the current row is back on the first
    // record, even though row 2 was current before.
    QVERIFY(app().base().cardFollowsList());
    QCOMPARE(app().base().mainList().currentRow(), 0);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), app().base().mainList().currentRecord().text(QStringLiteral("Reference")));
    QCOMPARE(app().base().mainList().currentRecord().value(field), emptied);
}

// Calls the emptying directly with parts of two records. For five records the expected steps (1,
// 3, 4) are the zero-based positions of the last record of each part: 0–1, 2–3, then 4 alone, each
// paired with the total of 5.
void EmptyingTest::emptyingGoesByPartsOfRecords()
{
    QList<Record> records;
    for (int i = 1; i <= 5; ++i)
        records << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("R%1").arg(i)}, {"Alias", QStringLiteral("A%1").arg(i)}};
    Session env(QStringLiteral("F"), records);
    const QList<Record> before = readRecords(env.install.baseFile(1), 1);
    QList<QPair<qint64, qint64>> steps;
    bases::emptyFieldEverywhere(basestore::Connection::instance().database(), app().base().table().sqlName(), QStringLiteral("Alias"),
                                [&steps](qint64 last, qint64 total) { steps.append({last, total}); }, 2);
    QCOMPARE(steps, (QList<QPair<qint64, qint64>>{{1, 5}, {3, 5}, {4, 5}}));
    const QList<Record> after = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(after.size(), 5);
    // Alias becomes a single blank in every record, as in the data row for slot 2, and the other
    // fields are unchanged.
    for (const Record &r : after)
        QCOMPARE(r.value("Alias").toString(), QStringLiteral(" "));
    QCOMPARE(without(after, QStringLiteral("Alias")), without(before, QStringLiteral("Alias")));
}

// Slot 8 with its caption hidden, the header row 0, and the rows -1 and 25 outside the list are
// each clicked in turn. Each must do nothing: no prompt, no beep, the list still shown, and the
// records unchanged.
void EmptyingTest::rowsThatNameNoFieldDoNothing()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    // Type (slot 8) hidden in this base.
    testenv::showCaption(8, QString());
    openTools(f);
    mouseClick(f, "BitBtn69");
    const QList<Record> before = readRecords(env.install.baseFile(1), 1);
    env.prompter.clear();
    for (int row : {8, 0, -1, 25}) {
        f.runCommand([&] { f.toolsPage()->onFieldListClicked(row); });
        QVERIFY(env.prompter.all().isEmpty());
        QCOMPARE(env.prompter.beeps, 0);
        QVERIFY(fieldList(f)->isVisible());
    }
    QCOMPARE(readRecords(env.install.baseFile(1), 1), before);
}

// No answer is queued: the question is asked once and no done message follows. The list and the
// bar are hidden, and every record stays as it was.
void EmptyingTest::abortHidesTheList()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    openTools(f);
    mouseClick(f, "BitBtn69");
    const QList<Record> before = readRecords(env.install.baseFile(1), 1);
    env.prompter.clear();
    f.runCommand([&] { f.toolsPage()->onFieldListClicked(2); });
    QCOMPARE(env.prompter.questions.size(), 1);
    QVERIFY(env.prompter.messages.isEmpty());
    QVERIFY(fieldList(f)->isHidden());
    QVERIFY(f.control("ProgressBar8")->isHidden());
    QCOMPARE(readRecords(env.install.baseFile(1), 1), before);
}

// The update trigger fails on the record with IndexUn 3. The comparison with the records read
// before requires the records updated ahead of it to be left as they were too. Afterwards the bar
// is hidden, the list is active with all three records, and the card shows the current record's
// Alias.
void EmptyingTest::failedUpdateLeavesEveryRecord()
{
    Session env(QStringLiteral("F"), threeRecords());
    TForm1 &f = env.form();
    QVERIFY(execOnFile(env.install.baseFile(1), QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON COLLECT1 "
                                                               "WHEN old.IndexUn = 3 BEGIN SELECT RAISE(ABORT, 'verrou'); END")));
    const QList<Record> before = readRecords(env.install.baseFile(1), 1);
    openTools(f);
    mouseClick(f, "BitBtn69");
    env.prompter.clear();
    env.prompter.answers.enqueue(true);
    f.runCommand([&] { f.toolsPage()->onFieldListClicked(2); });
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY(env.prompter.messages.isEmpty());
    QCOMPARE(readRecords(env.install.baseFile(1), 1), before);
    QVERIFY(f.control("ProgressBar8")->isHidden());
    QVERIFY(app().base().cardFollowsList());
    QVERIFY(app().base().mainList().isActive());
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QCOMPARE(f.ctl<QLabel>("DBText2")->text(), app().base().mainList().currentRecord().text(QStringLiteral("Alias")));
}

QTEST_MAIN(EmptyingTest)
#include "tst_emptying.moc"
