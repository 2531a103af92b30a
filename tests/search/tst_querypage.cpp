// The query page driven through its real controls over a temporary
// installation: the form and its results, the pop-up and the jump, the
// query files, the hidden free-SQL editor and the statistics.

#include "testenv.h"

#include "bases/datamodule.h"
#include "card/ui/recordpopup.h"
#include "search/ui/querypage.h"
#include "shell/appstate.h"

#include "platform/basestore.h"
#include "platform/overwrite.h"
#include "platform/shownvalue.h"
#include "search/resultquery.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace testenv;

namespace {

QList<Record> sampleRecords()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Dupont"}, {"Country", "France"}, {"Quantity", 2.0}},
            {{"IndexUn", 2.0}, {"Reference", "x' or '1'='1"}, {"Country", "Belgique"}, {"Quantity", 3.0}},
            {{"IndexUn", 3.0}, {"Reference", "Ampli"}, {"Country", "France"}, {"Quantity", 7.0}, {"Note", "Radio"}},
            {{"IndexUn", 4.0}, {"Reference", "Zenith"}, {"Country", "USA"}}};
}

QString ss(int row) { return fields::twoDigits(row); }
QComboBox *op(TForm1 &f, int row) { return f.ctl<QComboBox>("ComboBox_" + ss(row)); }
QLineEdit *value(TForm1 &f, int row) { return f.ctl<QLineEdit>("Edit_" + ss(row)); }
QPushButton *priority(TForm1 &f, int row) { return f.ctl<QPushButton>("BitBt_" + ss(row)); }
QTableView *grid(TForm1 &f) { return f.ctl<QTableView>("DBGrid3"); }
QString count(TForm1 &f) { return f.ctl<QLabel>("Label113")->text(); }

// One row of the form as the user fills it.
void fill(TForm1 &f, int row, const QString &oper, const QString &text)
{
    op(f, row)->setCurrentIndex(op(f, row)->findText(oper));
    value(f, row)->setText(text);
}

void run(TForm1 &f) { click(f, "BitBtn56"); }

QStringList column(TForm1 &f, int slot)
{
    QStringList out;
    QAbstractItemModel *m = grid(f)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, slot - 1).data().toString();
    return out;
}

QPoint cellCentre(TForm1 &f, int row, int column)
{
    return grid(f)->visualRect(grid(f)->model()->index(row, column)).center();
}

void press(TForm1 &f, int row, int column, Qt::MouseButton button)
{
    QTest::mousePress(grid(f)->viewport(), button, {}, cellCentre(f, row, column));
}

void release(TForm1 &f, int row, int column, Qt::MouseButton button)
{
    QTest::mouseRelease(grid(f)->viewport(), button, {}, cellCentre(f, row, column));
}

void typeInBox(TForm1 &f, const QString &text)
{
    QTest::keyClicks(f.ctl<QLineEdit>("Edit18"), text);
}

// After a free text, with records left in base 1: the connection is out of
// any transaction, so the next text commits.
void nextTextCommits(Session &env, int records)
{
    TForm1 &f = env.form();
    env.prompter.clear();
    f.ctl<QTextEdit>("RichEdit1")->setPlainText("update COLLECT1 set Country = 'Italie' where IndexUn = 3");
    click(f, "BitBtn61");
    QVERIFY(env.prompter.all().isEmpty());
    QVERIFY(execOnFile(env.install.baseFile(1), "delete from COLLECT1 where Country = 'Italie'"));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), records - 1);
}

// The query page with the editor shown, and as results the French records
// of the samples, by the form's statement written in the editor and run
// there: a text that is stopped or fails leaves them. No box is left.
void showEditorWithFormResults(Session &env)
{
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    typeInBox(f, "vekdorn");
    fill(f, 3, "=", "france");
    run(f);
    click(f, "BitBtn61");
    env.prompter.clear();
}

// Clicks the stop button of the free text's progress window once it shows;
// busySeen tells whether the session was busy then, with the results'
// export out of use. clicked runs once the click has been made.
void stopWhenShown(TForm1 &f, bool *busySeen = nullptr, const std::function<void()> &clicked = {})
{
    auto *timer = new QTimer(&f);
    QObject::connect(timer, &QTimer::timeout, &f, [&f, timer, busySeen, clicked] {
        auto *window = f.findChild<QProgressDialog *>(QStringLiteral("FreeTextProgress"));
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (busySeen)
            *busySeen = app().session().isBusy() && !f.ctl<QPushButton>("BitBtn60")->isEnabled();
        window->findChild<QPushButton *>()->click();
        if (clicked)
            clicked();
    });
    timer->start(10);
}

// Interrupts the statement running on the base after a while, from a
// thread of its own: a text that nothing else could end then fails the
// test instead of running for good.
class InterruptAfter
{
public:
    explicit InterruptAfter(int seconds)
        : m_db(basestore::Connection::instance().handle()),
          m_thread([this, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_over; }))
                  sqlite3_interrupt(m_db);
          })
    {
    }
    ~InterruptAfter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    sqlite3 *const m_db;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

} // namespace

class QueryPageTest : public QObject
{
    Q_OBJECT
private slots:
    void runListsWhatTheRowsSay();
    void showFollowsCaptionsAndEraseEmptiesEveryRow();
    void cellPressShowsPopupAndMovesTheCard();
    void popupTooltipShowsTheWholeNote_data();
    void popupTooltipShowsTheWholeNote();
    void queryFileSaveAskLoadAndRefuse();
    void hiddenBoxShowsEditorWhoseRunChangesTheBase();
    void refusedStatementsSayWhyInTheInterfaceLanguage_data();
    void refusedStatementsSayWhyInTheInterfaceLanguage();
    void freeTextRunsWholeOrNotAtAll_data();
    void freeTextRunsWholeOrNotAtAll();
    void freeTextWithNulSaysWhere();
    void freeTextWithoutEndIsCutOrStopped_data();
    void freeTextWithoutEndIsCutOrStopped();
    void stopEndsAScriptOfShortStatements();
    void statisticsKeepTheResults();
    void statisticsBoxHoldsTheStartOfALongValue();
    void clearingAndBaseSwitch();
    void windowTakenApartAfterGridInput();
};

void QueryPageTest::runListsWhatTheRowsSay()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    QCOMPARE(count(f), QStringLiteral("0"));

    // Nothing filled: every record.
    run(f);
    QCOMPARE(count(f), QStringLiteral("4"));
    QCOMPARE(grid(f)->model()->rowCount(), 4);

    // Country then Reference, by the buttons' priorities.
    for (int i = 0; i < 2; ++i)
        priority(f, 1)->click();
    priority(f, 3)->click();
    QCOMPARE(priority(f, 1)->text(), QStringLiteral("2"));
    QCOMPARE(priority(f, 3)->text(), QStringLiteral("1"));
    run(f);
    QCOMPARE(column(f, 1), (QStringList{"x' or '1'='1", "Ampli", "Dupont", "Zenith"}));
    QCOMPARE(column(f, 20), (QStringList{"3", "7", "2", ""}));

    // A value holding quotes finds only what it says.
    fill(f, 1, "=", "x' or '1'='1");
    run(f);
    QCOMPARE(count(f), QStringLiteral("1"));
    QCOMPARE(column(f, 3), QStringList{"Belgique"});

    fill(f, 1, "", "");
    fill(f, 20, ">", "2");
    fill(f, 3, "like", "fr%");
    run(f);
    QCOMPARE(column(f, 1), QStringList{"Ampli"});
    // The note compares case included.
    fill(f, 24, "like", "%radio%");
    run(f);
    QCOMPARE(count(f), QStringLiteral("0"));
    fill(f, 24, "like", "%Radio%");
    run(f);
    QCOMPARE(count(f), QStringLiteral("1"));
    QVERIFY(env.prompter.all().isEmpty());

    // A quantity that is not a number is refused and the results stay.
    fill(f, 20, "<", "abc");
    run(f);
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY(env.prompter.messages.first().contains(QLatin1String("abc")));
    QCOMPARE(count(f), QStringLiteral("1"));
    QCOMPARE(grid(f)->model()->rowCount(), 1);

    // The priorities cycle back to empty.
    for (int i = 0; i < 2; ++i)
        priority(f, 1)->click();
    QCOMPARE(priority(f, 1)->text(), QString());
}

void QueryPageTest::showFollowsCaptionsAndEraseEmptiesEveryRow()
{
    Session env;
    env.setString("1L04", "");   // Year2
    env.setString("1L16", "");   // Weight
    env.setString("1L20", "");   // Quantity
    env.setString("1L24", "");   // Note
    env.setString("1L03", "Origine");
    TForm1 &f = env.start();
    grid(f)->setColumnWidth(2, 200);
    f.setActivePage("_SQL");
    for (int row : {4, 16, 20})
        for (const char *kind : {"Label_", "ComboBox_", "Edit_", "BitBt_"})
            QVERIFY2(f.control(kind + ss(row))->isHidden(), qPrintable(kind + ss(row)));
    QVERIFY(f.control("BitBtn62")->isHidden());
    QVERIFY(!f.control("Edit_24")->isHidden());
    QCOMPARE(f.ctl<QLabel>("Label_24")->text(), QStringLiteral("Note"));
    QVERIFY(f.control("BitBt_24")->isHidden());
    QCOMPARE(f.ctl<QLabel>("Label_03")->text(), QStringLiteral("Origine"));
    QVERIFY(grid(f)->isColumnHidden(3));
    QVERIFY(grid(f)->isColumnHidden(15));
    QVERIFY(!grid(f)->isColumnHidden(2));
    QCOMPARE(grid(f)->columnWidth(2), 80);
    QVERIFY(grid(f)->isColumnHidden(23));

    // The operator lists: no choice at start, "like" missing from the
    // quantity's, only "like" in the note's; values at most 245 characters.
    QCOMPARE(op(f, 1)->currentIndex(), -1);
    QCOMPARE(op(f, 20)->findText("like"), -1);
    QCOMPARE(op(f, 24)->count(), 2);
    value(f, 7)->setText(QString(300, QLatin1Char('a')));
    QCOMPARE(value(f, 7)->text().size(), 245);

    // Erase empties every row, hidden ones too, and leaves the results.
    run(f);
    const QString before = count(f);
    for (int row = 1; row <= 24; ++row) {
        op(f, row)->setCurrentIndex(1);
        value(f, row)->setText("v");
        priority(f, row)->setText("2");
    }
    click(f, "BitBtn57");
    for (int row = 1; row <= 24; ++row) {
        QCOMPARE(op(f, row)->currentIndex(), -1);
        QCOMPARE(value(f, row)->text(), QString());
        QCOMPARE(priority(f, row)->text(), QString());
    }
    QCOMPARE(count(f), before);
    QVERIFY(env.prompter.all().isEmpty());
}

void QueryPageTest::cellPressShowsPopupAndMovesTheCard()
{
    Session env("E", sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    priority(f, 1)->click();
    run(f);
    QCOMPARE(column(f, 1), (QStringList{"Ampli", "Dupont", "x' or '1'='1", "Zenith"}));

    // A left press in another column shows the pressed row while it is held.
    press(f, 1, 2, Qt::LeftButton);
    QVERIFY(env.app().recordPopup->isVisible());
    QCOMPARE(env.app().recordPopup->windowTitle(), f.ctl<QLineEdit>("Edit54")->text());
    QCOMPARE(env.app().recordPopup->rowGrid()->item(0, 1)->text(), QStringLiteral("Dupont"));
    QCOMPARE(env.app().recordPopup->rowGrid()->item(0, 0)->background().color(), QColor(Qt::yellow));
    QCOMPARE(env.app().recordPopup->rowGrid()->item(0, 1)->background().color(), QColor(Qt::yellow));
    QCOMPARE(app().base().mainList().currentRecord().indexUn(), 1.0);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Dupont"));
    release(f, 1, 2, Qt::LeftButton);
    QVERIFY(!env.app().recordPopup->isVisible());

    // A press in the current column opens nothing.
    press(f, 2, 2, Qt::LeftButton);
    release(f, 2, 2, Qt::LeftButton);
    QVERIFY(!env.app().recordPopup->isVisible());

    // A right press leaves it open until a later release over the grid; a
    // quantity-less record shows an empty quantity.
    press(f, 3, 0, Qt::RightButton);
    release(f, 3, 0, Qt::RightButton);
    QVERIFY(env.app().recordPopup->isVisible());
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Zenith"));
    QCOMPARE(env.app().recordPopup->rowGrid()->item(19, 1)->text(), QString());
    release(f, 3, 0, Qt::LeftButton);
    QVERIFY(!env.app().recordPopup->isVisible());

    // A record deleted since the run: a warning, and the card stays.
    QVERIFY(execOnFile(env.install.baseFile(1), "delete from COLLECT1 where IndexUn = 3"));
    app().base().mainList().close();
    app().base().mainList().open();
    app().base().mainList().locate(4);
    press(f, 0, 3, Qt::LeftButton);
    release(f, 0, 3, Qt::LeftButton);
    QCOMPARE(env.prompter.messages, QStringList{"Card  3 not found anymore in the database"});
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Zenith"));

    // A free statement's own columns: the pop-up shows the fields empty and
    // nothing is located.
    env.prompter.clear();
    f.ctl<QTextEdit>("RichEdit1")->setPlainText("select count(*) as n, 'abc' as Alias from COLLECT1");
    click(f, "BitBtn61");
    QCOMPARE(count(f), QStringLiteral("1"));
    press(f, 0, 0, Qt::LeftButton);
    QVERIFY(env.app().recordPopup->isVisible());
    QCOMPARE(env.app().recordPopup->rowGrid()->item(0, 1)->text(), QString());
    QCOMPARE(env.app().recordPopup->rowGrid()->item(1, 1)->text(), QStringLiteral("abc"));
    release(f, 0, 0, Qt::LeftButton);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Zenith"));
    QVERIFY(env.prompter.all().isEmpty());
}

void QueryPageTest::popupTooltipShowsTheWholeNote_data()
{
    QTest::addColumn<QString>("freeText");
    QTest::addColumn<QString>("runButton");
    QTest::newRow("query") << QString() << "BitBtn56";
    QTest::newRow("free text") << "select IndexUn, Reference, Country, Note from COLLECT1" << "BitBtn61";
}

// A pressed result's note, longer than its line in the pop-up, is whole in
// its tooltip, whether the result's rows are read from the base as they
// show or were kept by a free text.
void QueryPageTest::popupTooltipShowsTheWholeNote()
{
    QFETCH(QString, freeText);
    QFETCH(QString, runButton);
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Note", ordinaryNote()}}});
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    if (!freeText.isEmpty())
        f.ctl<QTextEdit>("RichEdit1")->setPlainText(freeText);
    click(f, runButton.toLatin1().constData());
    QCOMPARE(count(f), QStringLiteral("1"));
    press(f, 0, 2, Qt::LeftButton);
    QVERIFY(env.app().recordPopup->isVisible());
    const QTableWidgetItem *popupNote = popupValueStarting(*env.app().recordPopup, ordinaryNote().left(20));
    QVERIFY(popupNote);
    QCOMPARE(popupNote->toolTip(), ordinaryNote());
    release(f, 0, 2, Qt::LeftButton);
}

void QueryPageTest::queryFileSaveAskLoadAndRefuse()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    const QString path = env.install.databaseFolder() + "form.sql";
    fill(f, 1, "like", "abcdefgh");
    priority(f, 1)->click();
    fill(f, 24, "like", "%Radio%");
    env.prompter.files << path;
    click(f, "BitBtn59");
    const prompts::FileDialogRequest asked = env.prompter.fileRequests.last();
    QCOMPARE(asked.fileName, QStringLiteral("COLLECT1_1"));
    QCOMPARE(asked.folder, app().session().databaseFolder());
    QCOMPARE(asked.defaultExtension, QStringLiteral("sql"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    QCOMPARE(bytes.size(), 6144);
    QCOMPARE(bytes.left(12), QByteArray::fromHex("07000000") + "abcdefgh");
    QCOMPARE(bytes.mid(250, 6), QByteArray::fromHex("010000000d0a"));
    QVERIFY(env.prompter.dialogs.isEmpty());

    // Saving again asks first; closing the question keeps the old file.
    fill(f, 2, "=", "new");
    env.prompter.files << path;
    click(f, "BitBtn59");
    QCOMPARE(env.prompter.dialogs, QStringList{"Form9"});
    QVERIFY(overwrite::cancelFlags().sql);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
    saved.close();
    env.prompter.files << path;
    env.prompter.dialogAnswers << [](QDialog &d) {
        d.findChild<QPushButton *>("BitBtn01")->click();
        return d.result();
    };
    click(f, "BitBtn59");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray second = saved.readAll();
    saved.close();
    QCOMPARE(second.mid(256 + 4, 3), QByteArray("new"));
    QCOMPARE(QDir(env.install.databaseFolder()).entryList({"*.new*"}), QStringList());

    // Erase, then load: every row comes back.
    click(f, "BitBtn57");
    env.prompter.files << path;
    click(f, "BitBtn58");
    QCOMPARE(op(f, 1)->currentText(), QStringLiteral("like"));
    QCOMPARE(value(f, 1)->text(), QStringLiteral("abcdefgh"));
    QCOMPARE(priority(f, 1)->text(), QStringLiteral("1"));
    QCOMPARE(value(f, 2)->text(), QStringLiteral("new"));
    QCOMPARE(value(f, 24)->text(), QStringLiteral("%Radio%"));
    QCOMPARE(op(f, 3)->currentIndex(), -1);
    QCOMPARE(env.prompter.all(), QStringList({"Form9", "Form9"}));

    // A file that is not a query form leaves the form as it was.
    const QString shortFile = env.install.databaseFolder() + "short.sql";
    QFile out(shortFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(second.left(6000));
    out.close();
    env.prompter.files << shortFile;
    click(f, "BitBtn58");
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY(env.prompter.messages.first().contains(QLatin1String("6000")));
    QCOMPARE(value(f, 1)->text(), QStringLiteral("abcdefgh"));

    // A longer file whose records end in LF alone loads all the same.
    QByteArray lfEnded = second;
    for (int r = 0; r < 24; ++r)
        lfEnded.replace(r * 256 + 254, 2, QByteArray("\n\0", 2));
    lfEnded += "tail\n";
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(lfEnded);
    out.close();
    click(f, "BitBtn57");
    env.prompter.files << shortFile;
    click(f, "BitBtn58");
    QCOMPARE(env.prompter.messages.size(), 1);
    QCOMPARE(value(f, 1)->text(), QStringLiteral("abcdefgh"));
    QCOMPARE(value(f, 2)->text(), QStringLiteral("new"));
    QCOMPARE(value(f, 24)->text(), QStringLiteral("%Radio%"));
    QCOMPARE(priority(f, 1)->text(), QStringLiteral("1"));

    // A file that cannot be written is reported.
    env.prompter.files << env.install.databaseFolder() + "no/such/folder/x.sql";
    click(f, "BitBtn59");
    QCOMPARE(env.prompter.errors.size(), 1);
}

void QueryPageTest::hiddenBoxShowsEditorWhoseRunChangesTheBase()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    QCOMPARE(grid(f)->height(), 277);
    // Other texts, and the word in capitals, do nothing.
    for (const char *text : {"VEKDORN", "vekdor", "xvekdorn", "pamtri"}) {
        QTest::mouseClick(f.ctl<QLineEdit>("Edit18"), Qt::LeftButton);
        QCOMPARE(f.ctl<QLineEdit>("Edit18")->text(), QString());
        typeInBox(f, text);
    }
    QVERIFY(env.prompter.all().isEmpty());
    QVERIFY(f.control("RichEdit1")->isHidden());

    QTest::mouseClick(f.ctl<QLineEdit>("Edit18"), Qt::LeftButton);
    typeInBox(f, "vekdorn");
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY(!f.control("RichEdit1")->isHidden());
    QVERIFY(!f.control("BitBtn61")->isHidden());
    QCOMPARE(grid(f)->height(), 170);
    // Shift while the word stays gives it again; the release of a key
    // pressed elsewhere (the one that closed the box) does not.
    QTest::keyClick(f.ctl<QLineEdit>("Edit18"), Qt::Key_Shift);
    QCOMPARE(env.prompter.messages.size(), 2);
    QTest::keyRelease(f.ctl<QLineEdit>("Edit18"), Qt::Key_Return);
    QCOMPARE(env.prompter.messages.size(), 2);

    // With the editor shown, "Lancer SQL" writes the statement there and runs nothing.
    fill(f, 3, "=", "france");
    run(f);
    auto *editor = f.ctl<QTextEdit>("RichEdit1");
    QCOMPARE(editor->toPlainText(), QStringLiteral("select * from COLLECT1 where upper(Country) = 'FRANCE'"));
    QCOMPARE(count(f), QStringLiteral("0"));
    click(f, "BitBtn61");
    QCOMPARE(count(f), QStringLiteral("2"));

    // A statement that changes the base: the list, the card and the count line follow.
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ampli"));
    editor->setPlainText("update COLLECT1 set Country = 'Italie' where IndexUn = 3;\n"
                         "insert into COLLECT1 (IndexUn, Reference) values (9, 'Nouveau')");
    click(f, "BitBtn61");
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ampli"));
    QCOMPARE(f.ctl<QLabel>("DBText3")->text(), QStringLiteral("Italie"));
    QCOMPARE(app().base().mainList().recordCount(), 5);
    QVERIFY(f.ctl<QLabel>("Label103")->text().startsWith(QLatin1String("5 ")));
    QCOMPARE(count(f), QStringLiteral("0"));

    // A statement the engine refuses: its message, and the results stay.
    editor->setPlainText("select * from COLLECT1");
    click(f, "BitBtn61");
    QCOMPARE(count(f), QStringLiteral("5"));
    for (const char *bad : {"select * from nowhere", "   "}) {
        editor->setPlainText(bad);
        click(f, "BitBtn61");
        QCOMPARE(count(f), QStringLiteral("5"));
        QCOMPARE(grid(f)->model()->rowCount(), 5);
    }
    QCOMPARE(env.prompter.errors.size(), 2);
    QVERIFY(env.prompter.errors.first().contains(QLatin1String("nowhere")));

    QTest::mouseClick(f.ctl<QLineEdit>("Edit18"), Qt::LeftButton);
    typeInBox(f, "pamtric");
    QVERIFY(f.control("RichEdit1")->isHidden());
    QVERIFY(f.control("BitBtn61")->isHidden());
    QCOMPARE(grid(f)->height(), 277);
    QCOMPARE(env.prompter.messages.size(), 3);
}

void QueryPageTest::refusedStatementsSayWhyInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("noStatement");
    QTest::addColumn<QString>("glob"); // the reason given for GLOB, refused
    QTest::newRow("French") << "F" << "La base de données a refusé l'opération.\n" << "Aucune instruction SQL."
                            << "Le texte SQL ne peut pas appeler la fonction glob. LIKE fait la même recherche : "
                               "% y tient la place de *, et _ celle de ?.";
    QTest::newRow("English") << "E" << "The database refused the operation.\n" << "No SQL statement."
                             << "The SQL text may not call the function glob. LIKE does the same search: % stands "
                                "for *, and _ for ?.";
}

// The engine explains in English: its words come after a sentence in the
// interface's language, and our own message is in that language alone.
void QueryPageTest::refusedStatementsSayWhyInTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, refused);
    QFETCH(QString, noStatement);
    QFETCH(QString, glob);
    Session env(language, sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    QTest::mouseClick(f.ctl<QLineEdit>("Edit18"), Qt::LeftButton);
    typeInBox(f, "vekdorn");
    auto *editor = f.ctl<QTextEdit>("RichEdit1");
    QVERIFY(!editor->isHidden());
    for (const char *bad : {"select * from nowhere", "select * fro COLLECT1", "   "}) {
        editor->setPlainText(bad);
        click(f, "BitBtn61");
    }
    QCOMPARE(env.prompter.errors.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(env.prompter.errors[i].startsWith(refused), qPrintable(env.prompter.errors[i]));
        QVERIFY2(env.prompter.errors[i].size() > refused.size() + 3, qPrintable(env.prompter.errors[i]));
    }
    QVERIFY(env.prompter.errors[0].contains(QLatin1String("nowhere")));
    QCOMPARE(env.prompter.errors[2], noStatement);

    // A refused function is named in the interface's language alone, and
    // GLOB, whichever way it is written, is answered with LIKE.
    for (const char *text : {"select Reference from COLLECT1 where Reference glob 'A*'",
                             "select Reference from COLLECT1 where GLOB('A*', Reference)"}) {
        env.prompter.clear();
        editor->setPlainText(text);
        click(f, "BitBtn61");
        QCOMPARE(env.prompter.errors.size(), 1);
        const QString box = env.prompter.errors.first();
        QVERIFY2(box.startsWith(refused + glob), qPrintable(box));
        QVERIFY2(!box.contains(QLatin1String("not authorized")), qPrintable(box));
    }
}

void QueryPageTest::freeTextRunsWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("failed");   // an error box
    QTest::addColumn<int>("records");   // left in the base afterwards

    // A later statement that cannot be prepared, or fails while it runs,
    // takes back the ones before it.
    QTest::newRow("syntax error after a delete")
        << "DELETE FROM COLLECT1 WHERE IndexUn = 1; SELEC oops" << true << 4;
    QTest::newRow("error while running after a delete")
        << "delete from COLLECT1 where IndexUn = 1;\nselect abs(-9223372036854775807 - 1) from COLLECT1" << true
        << 4;
    // The user's own transaction statements would split the text.
    QTest::newRow("commit inside the text") << "delete from COLLECT1 where IndexUn = 1; commit; select oops" << true
                                            << 4;
    QTest::newRow("savepoint inside the text") << "savepoint a; delete from COLLECT1; release a" << true << 4;
    // Only rows change: a table dropped, altered or made is refused, and
    // what ran before it is taken back.
    QTest::newRow("drop refused") << "delete from COLLECT1 where IndexUn = 1; drop table collect1" << true << 4;
    QTest::newRow("alter refused") << "alter table COLLECT1 add column Extra text" << true << 4;
    QTest::newRow("own table refused") << "delete from COLLECT1 where IndexUn = 1; create table Mine (a)" << true
                                       << 4;
    QTest::newRow("plain change") << "delete from COLLECT1 where IndexUn = 1" << false << 3;
    // A function or a table outside the free text's lists is refused as
    // the rest: the tokenizer's pointer once took the program down.
    QTest::newRow("tokenizer refused")
        << "delete from COLLECT1 where IndexUn = 1; select fts3_tokenizer('simple', x'4141414141414141') as "
           "Reference; select count(*) as Reference from fts3tokenize"
        << true << 4;
}

// A NUL character kept by the editor from a paste: the box says where, and
// nothing runs.
void QueryPageTest::freeTextWithNulSaysWhere()
{
    Session env("E", sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    typeInBox(f, "vekdorn");
    env.prompter.clear();
    f.ctl<QTextEdit>("RichEdit1")->setPlainText(QStringLiteral("delete from COLLECT1;\nselect 1 as Reference;")
                                                + QChar(0) + QStringLiteral("select 2 as Reference"));
    QVERIFY(f.ctl<QTextEdit>("RichEdit1")->toPlainText().contains(QChar(0)));
    click(f, "BitBtn61");
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY2(env.prompter.errors.first().contains(QStringLiteral("The SQL text holds a NUL character (line 2)")),
             qPrintable(env.prompter.errors.first()));
    QVERIFY(env.prompter.errors.first().contains(QStringLiteral("Nothing has been run")));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), 4);
    nextTextCommits(env, 4);
}

void QueryPageTest::freeTextRunsWholeOrNotAtAll()
{
    QFETCH(QString, text);
    QFETCH(bool, failed);
    QFETCH(int, records);
    Session env("F", sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    typeInBox(f, "vekdorn");
    env.prompter.clear();
    fill(f, 3, "=", "france");
    click(f, "BitBtn61"); // nothing in the editor yet
    QCOMPARE(env.prompter.errors.size(), 1);
    env.prompter.clear();
    run(f);
    click(f, "BitBtn61");
    QCOMPARE(count(f), QStringLiteral("2"));

    f.ctl<QTextEdit>("RichEdit1")->setPlainText(text);
    click(f, "BitBtn61");
    QVERIFY(env.prompter.questions.isEmpty());
    QCOMPARE(env.prompter.errors.size(), failed ? 1 : 0);
    if (failed)
        QVERIFY2(env.prompter.errors.first().contains(QStringLiteral("Rien n'a été exécuté")), qPrintable(env.prompter.errors.first()));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), records);
    QCOMPARE(app().base().mainList().recordCount(), records);
    if (failed) // nothing ran: the results are the earlier ones
        QCOMPARE(count(f), QStringLiteral("2"));

    nextTextCommits(env, records);
}

void QueryPageTest::freeTextWithoutEndIsCutOrStopped_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stop");      // the user stops it from its progress window
    QTest::addColumn<QString>("said");   // the start of the box that follows
    QTest::addColumn<int>("shown");      // the rows shown afterwards
    QTest::addColumn<int>("records");    // left in the base
    const QString counting = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) ");
    const QString limit = QString::number(ResultQuery::FreeRowLimit);
    // Rows without end: the first ones, up to the bound the page says.
    QTest::newRow("rows without end")
        << "F" << counting + "select x as Reference from c" << false
        << "Le résultat compte plus de " + limit + " lignes : seules les " + limit + " premières sont montrées."
        << ResultQuery::FreeRowLimit << 4;
    QTest::newRow("rows without end, English")
        << "E" << counting + "select x as Reference from c" << false
        << "The result has more than " + limit + " rows: only the first " + limit + " are shown."
        << ResultQuery::FreeRowLimit << 4;
    QTest::newRow("long texts without end")
        << "E" << counting + "select x as Reference, printf('%.*c', 100000, 'a') as Note from c" << false
        << "The result holds more than 128 MB of text: only its first 1342 rows are shown." << 1342 << 4;
    // A change whose returned rows go beyond the bound is made whole.
    QTest::newRow("change returning more rows than the bound")
        << "F"
        << "insert into COLLECT1 (IndexUn) with recursive c(x) as (select 1 union all select x + 1 from c "
           "where x <= " + limit + ") select x + 10 from c returning IndexUn - 10 as Reference"
        << false << "Le résultat compte plus de " + limit << ResultQuery::FreeRowLimit
        << 4 + ResultQuery::FreeRowLimit + 1;
    // Work without end and without a row: only the user can end it, and
    // nothing of the text stays.
    QTest::newRow("count without end")
        << "F" << "delete from COLLECT1;\n" + counting + "select count(*) as Reference from c" << true
        << "L'exécution du texte SQL a été arrêtée.\n\nRien n'a été exécuté" << 2 << 4;
    QTest::newRow("insert without end")
        << "E" << "insert into COLLECT1 (IndexUn, Reference) " + counting + "select x + 10, 'n' from c" << true
        << "The SQL text was stopped.\n\nNothing has been run" << 2 << 4;
    // Days of work inside one call of LIKE: the window shows and stops it
    // all the same.
    QTest::newRow("one long LIKE")
        << "E"
        << "delete from COLLECT1;\nselect printf('%.*c', 20000000, 'a') like ('%' || printf('%.*c', 40000, 'a') || "
           "'_b') as Reference"
        << true << "The SQL text was stopped.\n\nNothing has been run" << 2 << 4;
}

void QueryPageTest::freeTextWithoutEndIsCutOrStopped()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, stop);
    QFETCH(QString, said);
    QFETCH(int, shown);
    QFETCH(int, records);
    Session env(language, sampleRecords());
    TForm1 &f = env.form();
    showEditorWithFormResults(env);
    QCOMPARE(count(f), QStringLiteral("2"));

    f.ctl<QTextEdit>("RichEdit1")->setPlainText(text);
    bool busySeen = false;
    if (stop)
        stopWhenShown(f, &busySeen);
    {
        InterruptAfter watchdog(20);
        click(f, "BitBtn61");
    }
    // The text holds the session while it runs, and gives it back.
    QCOMPARE(busySeen, stop);
    QVERIFY(!app().session().isBusy());
    QVERIFY2(env.prompter.errors.isEmpty(), qPrintable(env.prompter.errors.join('\n')));
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY2(env.prompter.messages.first().startsWith(said), qPrintable(env.prompter.messages.first()));
    QCOMPARE(count(f), QString::number(shown));
    QCOMPARE(grid(f)->model()->rowCount(), shown);
    if (!stop)
        QCOMPARE(column(f, 1).constLast(), QString::number(shown));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), records);
    QCOMPARE(app().base().mainList().recordCount(), records);
    QVERIFY(!f.findChild<QProgressDialog *>(QStringLiteral("FreeTextProgress")));

    nextTextCommits(env, records);
}

// A script of two thousand short INSERTs, held in its first statement until
// the user has clicked the stop of its window: each statement is far
// shorter than the engine's steps between two looks at the stop, and the
// interrupt falls where the engine no longer looks. The text ends before
// its next statement and says so, and no record stays.
void QueryPageTest::stopEndsAScriptOfShortStatements()
{
    constexpr int First = 11;
    Session env(sampleRecords());
    TForm1 &f = env.form();
    showEditorWithFormResults(env);
    QCOMPARE(count(f), QStringLiteral("2"));

    std::atomic<bool> clicked{false};
    const AbsStandIn standIn(basestore::Connection::instance().handle(), First, [&clicked] {
        QElapsedTimer waited;
        waited.start();
        while (!clicked.load() && waited.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    f.ctl<QTextEdit>("RichEdit1")->setPlainText(shortInsertScript(First, 2000));
    bool busySeen = false;
    stopWhenShown(f, &busySeen, [&clicked] { clicked = true; });
    {
        InterruptAfter watchdog(20);
        click(f, "BitBtn61");
    }
    QVERIFY(clicked);
    QVERIFY(busySeen);
    QCOMPARE(standIn.calls(), 1);
    QVERIFY2(env.prompter.errors.isEmpty(), qPrintable(env.prompter.errors.join('\n')));
    QCOMPARE(env.prompter.messages,
             QStringList{"L'exécution du texte SQL a été arrêtée.\n\nRien n'a été exécuté : la base reste telle qu'elle était."});
    QCOMPARE(count(f), QStringLiteral("2"));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).size(), 4);
    QCOMPARE(app().base().mainList().recordCount(), 4);
    QVERIFY(!f.findChild<QProgressDialog *>(QStringLiteral("FreeTextProgress")));

    nextTextCommits(env, 4);
}

void QueryPageTest::statisticsKeepTheResults()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    fill(f, 3, "=", "france");
    run(f);
    click(f, "BitBtn62");
    QCOMPARE(env.prompter.messages,
             QStringList{"Champ " + app().session().caption(20)
                         + " :\n\n\nSomme totale = 12\nValeur moyenne = 4\nValeur minimum = 2\nValeur maximum = 7"});
    // The query results are still the ones the export reads.
    QCOMPARE(count(f), QStringLiteral("2"));
    QCOMPARE(app().queryResults().recordCount(), 2);
    QCOMPARE(column(f, 1), (QStringList{"Dupont", "Ampli"}));

    // An empty base: nothing after the equals signs.
    env.prompter.clear();
    f.switchToBase(2);
    f.setActivePage("_SQL");
    click(f, "BitBtn62");
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY(env.prompter.messages.first().endsWith(
        "Somme totale = \nValeur moyenne = \nValeur minimum = \nValeur maximum = "));

    // Decimal quantities and a mean that does not come out even, written
    // as French writes numbers.
    QVERIFY(execOnFile(env.install.baseFile(2),
                       "insert into COLLECT2 (IndexUn, Quantity) values (1, 1), (2, 2.5), (3, 2)"));
    env.prompter.clear();
    click(f, "BitBtn62");
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY2(env.prompter.messages.first().endsWith(
                 "Somme totale = 5,5\nValeur moyenne = 1,83333333333333\nValeur minimum = 1\nValeur maximum = 2,5"),
             qPrintable(env.prompter.messages.first()));
}

// A text of millions of characters kept as a quantity is the maximum: the
// box is given its start, and the base keeps it whole.
void QueryPageTest::statisticsBoxHoldsTheStartOfALongValue()
{
    constexpr int Long = 4000000;
    Session env(sampleRecords());
    QVERIFY(execOnFile(env.install.baseFile(1),
                       QStringLiteral("update COLLECT1 set Quantity = printf('%.*c', %1, 'q') where IndexUn = 4").arg(Long)));
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    click(f, "BitBtn62");
    QCOMPARE(env.prompter.messages.size(), 1);
    const QString box = env.prompter.messages.first();
    QVERIFY2(box.size() < 2 * shownvalue::Length, qPrintable(QString::number(box.size())));
    const QString maximum = QStringLiteral("\nValeur maximum = ");
    const qsizetype at = box.indexOf(maximum);
    QVERIFY(at > 0);
    QCOMPARE(box.mid(at + maximum.size()), QString(shownvalue::Length, QLatin1Char('q')) + QChar(u'\u2026'));
    QVERIFY2(box.contains(QStringLiteral("Valeur minimum = 2\n")), qPrintable(box.left(200)));
    QCOMPARE(readRecords(env.install.baseFile(1), 1).value(3).value("Quantity").toString(),
             QString(Long, QLatin1Char('q')));
}

void QueryPageTest::clearingAndBaseSwitch()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_SQL");
    fill(f, 3, "=", "france");
    run(f);
    // A base switch detaches the grid and keeps the results and the rows.
    f.switchToBase(2);
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    QCOMPARE(app().queryResults().recordCount(), 2);
    QCOMPARE(value(f, 3)->text(), QStringLiteral("france"));
    QCOMPARE(count(f), QStringLiteral("2"));
    // Emptying the base drops them.
    f.queryPage()->clearQueryResults();
    QVERIFY(!app().queryResults().isActive());
    QCOMPARE(count(f), QStringLiteral("0"));
}

// The window is taken apart after the results grid and the hidden command
// box have had the user's mouse and keys, with a left press still held in
// another column (its pop-up open); the next window serves the page as the
// first did. The grid's filter must be gone before the grid is: under the
// address and undefined-behaviour sanitizer build, a filter that reads the
// half-destroyed grid stops this test.
void QueryPageTest::windowTakenApartAfterGridInput()
{
    Session env("E", sampleRecords());
    TForm1 *f = &env.form();
    for (int window = 0; window < 2; ++window) {
        f->setActivePage("_SQL");
        fill(*f, 3, "=", "france");
        run(*f);
        QCOMPARE(column(*f, 1), (QStringList{"Dupont", "Ampli"}));
        press(*f, 1, 2, Qt::RightButton);
        release(*f, 1, 2, Qt::RightButton);
        release(*f, 1, 2, Qt::LeftButton);
        QCOMPARE(f->ctl<QLabel>("DBText1")->text(), QStringLiteral("Ampli"));
        grid(*f)->setFocus();
        QTest::keyClick(grid(*f), Qt::Key_Right);
        QTest::keyClick(grid(*f), Qt::Key_Up);
        QTest::mouseClick(f->ctl<QLineEdit>("Edit18"), Qt::LeftButton);
        QTest::keyClick(f->ctl<QLineEdit>("Edit18"), Qt::Key_A);
        press(*f, 0, 5, Qt::LeftButton);
        QVERIFY(env.app().recordPopup->isVisible());
        QVERIFY(env.prompter.all().isEmpty());
        f = &env.restart();
    }
}

QTEST_MAIN(QueryPageTest)
#include "tst_querypage.moc"
