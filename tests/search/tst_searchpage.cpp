// The search page driven through its real controls over a temporary
// installation.

#include "testenv.h"

#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "shell/appstate.h"
#include "card/ui/recordpopup.h"
#include "platform/basestore.h"
#include "platform/shownvalue.h"
#include "search/ui/searchpage.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace testenv;

namespace {

// What the page asks of the record pop-up, besides the pop-up itself.
struct PopupSpy {
    int shown = 0;
    int hidden = 0;
    QVector<search::PopupRow> rows;
    int height = 0;
    QObject context;
    explicit PopupSpy(TForm1 &f)
    {
        QObject::connect(f.searchPage(), &SearchPage::recordPopupRequested, &context,
                         [this](const QVector<search::PopupRow> &r, int h, const QColor &) {
                             ++shown;
                             rows = r;
                             height = h;
                         });
        QObject::connect(f.searchPage(), &SearchPage::popupHideRequested, &context, [this] { ++hidden; });
    }
};

QList<Record> sampleRecords()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Dupont"}, {"Country", "France"}, {"Quantity", 4.0}, {"Picture1", "a.jpg"}, {"Picture2", "b.jpeg"}},
            {{"IndexUn", 2.0}, {"Reference", "DUPONT"}, {"Country", "Belgique"}, {"Quantity", 0.0}},
            {{"IndexUn", 3.0}, {"Reference", "Dupontel"}, {"Country", "Allemagne"}, {"Alias", "Radiola"}},
            {{"IndexUn", 4.0}, {"Reference", "Zenith"}, {"Country", "USA"}, {"Note", "radio"}}};
}

QTableView *grid(TForm1 &f) { return f.ctl<QTableView>("DBGrid2"); }
QLineEdit *box(TForm1 &f, const char *name) { return f.ctl<QLineEdit>(QLatin1String(name)); }

QStringList column(TForm1 &f, int slot)
{
    QStringList out;
    QAbstractItemModel *m = grid(f)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, slot - 1).data().toString();
    return out;
}

void run(TForm1 &f)
{
    click(f, "BitBtn1");
}

// A right click on a column title, as the user makes it.
void rightClickTitle(TForm1 &f, int logical)
{
    clickTitle(grid(f), logical, Qt::RightButton);
}

void clickRow(TForm1 &f, int row, Qt::MouseButton button = Qt::LeftButton)
{
    clickCell(grid(f), row, 0, button);
}

QColor titleColor(TForm1 &f, int logical)
{
    return grid(f)->model()->headerData(logical, Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
}

} // namespace

class SearchPageTest : public QObject
{
    Q_OBJECT
private slots:
    void perFieldAndGlobalRuns();
    void resortAlternatesAndSharesTheToggle();
    void equalCaptionsKeepTheirOwnFields();
    void rowClickShowsDetailPopupAndCard();
    void resultClickOpensTheRecordPopup();
    void recordGoneSinceTheSearchWarns();
    void modeSwitchKeepsTextsAndFollowsCaptions();
    void clearEmptiesThePage();
    void failedSearchLeavesAnEmptyResult();
    void caseIgnoredForEveryLetter_data();
    void caseIgnoredForEveryLetter();
    void longDetailShowsItsStartAndTooltip();
    void noteTooltipsShowAsMuchAsATooltipHolds_data();
    void noteTooltipsShowAsMuchAsATooltipHolds();
    void windowTakenApartAfterGridInput();
};

void SearchPageTest::perFieldAndGlobalRuns()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");

    box(f, "Edit1")->setText("dup%");
    run(f);
    QCOMPARE(env.prompter.beeps, 1);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("3"));
    QCOMPARE(column(f, 1), (QStringList{"Dupont", "DUPONT", "Dupontel"}));
    QVERIFY(f.control("BitBtn5")->isEnabled());
    QVERIFY(f.control("BitBtn16")->isEnabled());
    QVERIFY(f.control("BitBtn55")->isEnabled());
    QCOMPARE(titleColor(f, 0), QColor(0, 255, 0));
    QVERIFY(!titleColor(f, 2).isValid());

    // The range: only records with a quantity of 1 or more.
    box(f, "Edit9")->setText("1");
    run(f);
    QCOMPARE(column(f, 1), QStringList{"Dupont"});
    box(f, "Edit9")->setText("0");

    // Nothing found: a count of 0 and the buttons stay disabled.
    box(f, "Edit1")->setText("nothing");
    run(f);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("0"));
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    QVERIFY(!f.control("BitBtn5")->isEnabled());

    // One text across all fields: the alias matches, the note in small letters does not.
    env.prompter.clear();
    box(f, "Edit1")->setText("radio%");
    box(f, "Edit3")->setText("France"); // saved, but not part of a global search
    QTest::mouseClick(f.ctl<QCheckBox>("CheckBox6"), Qt::LeftButton);
    QVERIFY(f.ctl<QCheckBox>("CheckBox6")->isChecked());
    run(f);
    QCOMPARE(env.prompter.beeps, 0);
    QCOMPARE(column(f, 1), QStringList{"Dupontel"});
    QCOMPARE(f.searchPage()->savedSearch().texts[2], QStringLiteral("France"));
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Reference\")"));

    // The grid shows every row of a large result, and its count is the true count.
    QList<Record> many;
    for (int i = 0; i < 700; ++i)
        many.append({{"IndexUn", double(100 + i)}, {"Reference", QStringLiteral("Lot%1").arg(i, 4, 10, QLatin1Char('0'))}});
    env.insert(1, many);
    box(f, "Edit1")->setText("lot%");
    run(f);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("700"));
    QCOMPARE(grid(f)->model()->rowCount(), 700);
    QVERIFY(env.prompter.errors.isEmpty());
}

void SearchPageTest::resortAlternatesAndSharesTheToggle()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    box(f, "Edit9")->setText("-1");
    run(f);
    QCOMPARE(column(f, 1), (QStringList{"Dupont", "DUPONT", "Dupontel", "Zenith"}));

    rightClickTitle(f, 2); // Country
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Country\"), vitro_sortkey(\"Reference\")"));
    QCOMPARE(column(f, 3), (QStringList{"Allemagne", "Belgique", "France", "USA"}));
    QCOMPARE(titleColor(f, 2), QColor(0, 255, 0));
    QVERIFY(!titleColor(f, 0).isValid());
    // No quantity clause in the search, so none in the re-sort.
    QVERIFY(app().searchResults().statement().params.isEmpty());
    rightClickTitle(f, 2);
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Country\") DESC, vitro_sortkey(\"Reference\")"));
    QCOMPARE(column(f, 3), (QStringList{"USA", "France", "Belgique", "Allemagne"}));
    rightClickTitle(f, 0);
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Reference\")"));
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("4"));
    // The toggle is the main list's too.
    QVERIFY(app().card().SortDescendingNext);
    app().setSortDescendingNext(false);
    rightClickTitle(f, 0);
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Reference\")"));
    // A global search's rows keep their WHERE text and only its parameter.
    QTest::mouseClick(f.ctl<QCheckBox>("CheckBox6"), Qt::LeftButton);
    box(f, "Edit1")->setText("d%");
    run(f);
    rightClickTitle(f, 2); // the toggle was left set: descending
    QCOMPARE(app().searchResults().statement().lines.value(1), f.searchPage()->savedSearch().where);
    QCOMPARE(app().searchResults().statement().params, (search::Parameters{{":param0", "D%"}}));
    QCOMPARE(column(f, 1), (QStringList{"Dupont", "DUPONT", "Dupontel"}));
    QVERIFY(env.prompter.all().isEmpty());
}

void SearchPageTest::equalCaptionsKeepTheirOwnFields()
{
    Session env;
    env.setString("1L02", "Pays"); // Alias titled like Country
    env.insert(1, sampleRecords());
    TForm1 &f = env.start();
    f.setActivePage("_Recherche");
    // The Country column moved first orders the run by Country.
    grid(f)->horizontalHeader()->moveSection(2, 0);
    box(f, "Edit9")->setText("-1");
    run(f);
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Country\"), vitro_sortkey(\"Reference\")"));
    QCOMPARE(titleColor(f, 2), QColor(0, 255, 0));
    rightClickTitle(f, 1);
    QCOMPARE(app().searchResults().statement().lines.value(2), QStringLiteral("order by vitro_sortkey(\"Alias\"), vitro_sortkey(\"Reference\")"));
    QCOMPARE(titleColor(f, 1), QColor(0, 255, 0));
    QVERIFY(env.prompter.all().isEmpty());
}

void SearchPageTest::rowClickShowsDetailPopupAndCard()
{
    Session env;
    env.setString("1L16", ""); // Weight not used
    env.insert(1, sampleRecords());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(env.install.picturesFolder(1) + "a.jpg", "JPG"));
    QVERIFY(img.save(env.install.picturesFolder(1) + "b.jpeg", "JPG"));
    env.start();
    TForm1 &f = env.form();
    PopupSpy popup(f);
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText("dupont");
    run(f);
    // Case does not order the references: the two stay in the base's order.
    QCOMPARE(column(f, 1), (QStringList{"Dupont", "DUPONT"}));

    clickRow(f, 0);
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QStringLiteral("Dupont"));
    QCOMPARE(f.ctl<QLabel>("Label21")->text(), QStringLiteral("France"));
    QCOMPARE(f.ctl<QLabel>("Label138")->text(), QStringLiteral("4"));
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Dupont"));
    QCOMPARE(app().base().mainList().currentRecord().indexUn(), 1.0);
    QVERIFY(!f.ctl<QLabel>("Image4")->pixmap().isNull());
    QVERIFY(f.ctl<QLabel>("Image5")->pixmap().isNull()); // ".jpeg" is not shown here
    QCOMPARE(popup.shown, 1);
    QCOMPARE(env.app().recordPopup->windowTitle(), f.ctl<QLineEdit>("Edit54")->text());
    QCOMPARE(popup.rows.size(), 23);
    QCOMPARE(app().card().PopupRowCount, 23);
    QCOMPARE(popup.height, 23 * 17 + 37);
    QCOMPARE(popup.rows.first(), (search::PopupRow{app().session().caption(1), "Dupont"}));
    QCOMPARE(popup.rows[18], (search::PopupRow{"Nombre tubes", "4"}));

    // A right click moves the card, hides the pop-up and opens nothing.
    clickRow(f, 1, Qt::RightButton);
    QCOMPARE(popup.shown, 1);
    QCOMPARE(popup.hidden, 1);
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QStringLiteral("DUPONT"));
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("DUPONT"));
    QVERIFY(f.ctl<QLabel>("Image4")->pixmap().isNull());
    // A quantity of 0 shows empty in the pop-up.
    clickRow(f, 1);
    QCOMPARE(popup.rows[18], (search::PopupRow{"Nombre tubes", ""}));

    // The Up key moves the detail with the row.
    grid(f)->setFocus();
    QTest::keyClick(grid(f), Qt::Key_Up);
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QStringLiteral("Dupont"));

    // Leaving the page hides the pop-up.
    f.setActivePage("_Fiche");
    QCOMPARE(popup.hidden, 2);
    QVERIFY(env.prompter.all().isEmpty());
}

void SearchPageTest::resultClickOpensTheRecordPopup()
{
    Session env;
    env.setString("1L16", ""); // Weight not used
    env.insert(1, sampleRecords());
    TForm1 &f = env.start();
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText("dupont");
    run(f);
    clickRow(f, 0);
    QVERIFY(env.app().recordPopup->isVisible());
    QCOMPARE(env.app().recordPopup->windowTitle(), f.ctl<QLineEdit>("Edit54")->text());
    QCOMPARE(env.app().recordPopup->rowGrid()->rowCount(), 23);
    QCOMPARE(env.app().recordPopup->rowGrid()->item(0, 1)->text(), QStringLiteral("Dupont"));
    f.setActivePage("_Fiche");
    QVERIFY(!env.app().recordPopup->isVisible());
}

void SearchPageTest::recordGoneSinceTheSearchWarns()
{
    Session env;
    env.setString("Language", "E");
    env.insert(1, sampleRecords());
    TForm1 &f = env.start();
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText("zenith");
    run(f);
    {
        QSqlQuery q(basestore::Connection::instance().database());
        QVERIFY(q.exec("DELETE FROM COLLECT1 WHERE IndexUn = 4"));
    }
    app().base().mainList().close();
    app().base().mainList().open();
    const QString before = f.ctl<QLabel>("DBText1")->text();
    clickRow(f, 0, Qt::RightButton);
    QCOMPARE(env.prompter.messages, QStringList{"Card  4 not found anymore in the database"});
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QStringLiteral("Zenith"));
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), before);
}

void SearchPageTest::modeSwitchKeepsTextsAndFollowsCaptions()
{
    Session env;
    env.setString("1L16", ""); // Weight
    env.setString("1L24", ""); // Note
    TForm1 &f = env.start();
    f.setActivePage("_Recherche");
    QVERIFY(f.control("Edit2")->isVisible());
    QVERIFY(!f.control("Edit40")->isVisible());
    QVERIFY(!f.control("Edit38")->isVisible());
    QVERIFY(!f.control("Label108")->isVisible());
    QVERIFY(f.control("Edit9")->isVisible());
    QVERIFY(grid(f)->isColumnHidden(15));
    QVERIFY(!grid(f)->isColumnHidden(14));
    QVERIFY(grid(f)->isColumnHidden(23));

    box(f, "Edit1")->setText("a");
    box(f, "Edit2")->setText("b");
    QTest::mouseClick(f.ctl<QCheckBox>("CheckBox6"), Qt::LeftButton);
    QVERIFY(f.control("Edit1")->isVisible());
    for (const char *name : {"Edit2", "Edit9", "Edit10", "Edit52", "Edit40"})
        QVERIFY2(!f.control(name)->isVisible(), name);
    QTest::mouseClick(f.ctl<QCheckBox>("CheckBox6"), Qt::LeftButton);
    QVERIFY(f.control("Edit2")->isVisible());
    QVERIFY(f.control("Edit10")->isVisible());
    QVERIFY(!f.control("Edit40")->isVisible());
    QCOMPARE(box(f, "Edit1")->text(), QStringLiteral("a"));
    QCOMPARE(box(f, "Edit2")->text(), QStringLiteral("b"));

    // A widened column is 80 pixels again when the page shows.
    grid(f)->setColumnWidth(3, 200);
    f.setActivePage("_Fiche");
    f.setActivePage("_Recherche");
    QCOMPARE(grid(f)->columnWidth(3), 80);
}

void SearchPageTest::clearEmptiesThePage()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText("dup%");
    box(f, "Edit46")->setText("x");
    box(f, "Edit46")->clear();
    box(f, "Edit10")->setText("50");
    run(f);
    clickRow(f, 0);
    const QString where = f.searchPage()->savedSearch().where;
    app().setSortDescendingNext(true);

    f.ctl<QPushButton>("BitBtn2")->click();
    QCOMPARE(box(f, "Edit1")->text(), QString());
    QCOMPARE(box(f, "Edit9")->text(), QStringLiteral("0"));
    QCOMPARE(box(f, "Edit10")->text(), QStringLiteral("99999999"));
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("0"));
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QString());
    QVERIFY(!f.control("BitBtn5")->isEnabled());
    QVERIFY(!app().card().SortDescendingNext);
    QVERIFY(app().searchResults().isActive());
    QCOMPARE(f.searchPage()->savedSearch().where, where);
    // The emptied grid answers no click.
    QTest::mouseClick(grid(f)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(f.ctl<QLabel>("Label19")->text(), QString());

    // Shrink, leave, come back, restore.
    const int before = grid(f)->columnWidth(0);
    f.ctl<QPushButton>("BitBtn3")->click();
    QCOMPARE(grid(f)->columnWidth(0), 28);
    f.setActivePage("_Fiche");
    f.setActivePage("_Recherche");
    QCOMPARE(grid(f)->columnWidth(0), 80);
    QVERIFY(f.control("BitBtn4")->isVisible());
    f.ctl<QPushButton>("BitBtn4")->click();
    QCOMPARE(grid(f)->columnWidth(0), before);
    QVERIFY(f.control("BitBtn3")->isVisible());

    // A base switch empties the page too but keeps the count.
    run(f);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("4"));
    f.ctl<QPushButton>("BitBtn34")->click();
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("4"));
    QVERIFY(!app().searchResults().isActive());
    QVERIFY(env.prompter.all().isEmpty());
}

void SearchPageTest::failedSearchLeavesAnEmptyResult()
{
    Session env(sampleRecords());
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    run(f);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("4"));
    {
        QSqlQuery q(basestore::Connection::instance().database());
        QVERIFY(q.exec("ALTER TABLE COLLECT1 RENAME TO OTHER1"));
    }
    run(f);
    QCOMPARE(env.prompter.errors.size(), 1);
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("0"));
    QVERIFY(!app().searchResults().isActive());
    // Clicks on the grid do not run the failed statement again.
    QTest::mouseClick(grid(f)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    rightClickTitle(f, 2);
    QCOMPARE(env.prompter.errors.size(), 1);
}

void SearchPageTest::caseIgnoredForEveryLetter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("small accented letter finds the capital") << "électricité%"
        << QStringList{"Électricité de Lorraine", "électricité du Nord"};
    QTest::newRow("capital finds the small letter") << "ÉLECTRICITÉ%"
        << QStringList{"Électricité de Lorraine", "électricité du Nord"};
    QTest::newRow("accents still count") << "electricite%" << QStringList{"Electricite Generale"};
    QTest::newRow("ligature in either case") << "%œ%" << QStringList{"cœur de poste", "ŒUVRE radio"};
    QTest::newRow("one character for an accented capital") << "_lectricit_ de%" << QStringList{"Électricité de Lorraine"};
}

// The search's text boxes ignore the case of every letter, accented ones
// and ligatures included, and keep accents significant.
void SearchPageTest::caseIgnoredForEveryLetter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QList<Record> records;
    const QStringList references{"Électricité de Lorraine", "électricité du Nord", "Electricite Generale", "ŒUVRE radio",
                                 "cœur de poste"};
    for (int i = 0; i < references.size(); ++i)
        records.append({{"IndexUn", double(i + 1)}, {"Reference", references[i]}});
    Session env(records);
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText(typed);
    run(f);
    QCOMPARE(column(f, 1), found);
    QVERIFY(env.prompter.errors.isEmpty());
}

// A value longer than its detail label shows its start, ended by "…", and
// the whole value is the label's tooltip; a short one has no tooltip.
void SearchPageTest::longDetailShowsItsStartAndTooltip()
{
    const QString longReference = QStringLiteral("Superhétérodyne à huit lampes, ébénisterie noyer verni au tampon");
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", longReference}, {"Country", "France"}}});
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    box(f, "Edit1")->setText("%");
    run(f);
    clickRow(f, 0);
    auto *reference = f.ctl<QLabel>("Label19");
    QVERIFY(reference->text().endsWith(QChar(0x2026)));
    QVERIFY(longReference.startsWith(reference->text().chopped(1)));
    QVERIFY(reference->fontMetrics().horizontalAdvance(reference->text()) <= reference->contentsRect().width());
    QCOMPARE(reference->toolTip(), longReference);
    QCOMPARE(f.ctl<QLabel>("Label21")->text(), QStringLiteral("France"));
    QCOMPARE(f.ctl<QLabel>("Label21")->toolTip(), QString());
}

void SearchPageTest::noteTooltipsShowAsMuchAsATooltipHolds_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("ordinary note") << ordinaryNote() << ordinaryNote();
    const QString beyond = QStringLiteral("Schéma\n").repeated(3000);
    QTest::newRow("beyond a tooltip") << beyond << beyond.left(shownvalue::TipLength) + QChar(0x2026);
}

// A clicked result's note, longer than its line in the detail and in the
// pop-up shows: their tooltips show it whole, and only of a note longer
// than a tooltip holds, its start and "…".
void SearchPageTest::noteTooltipsShowAsMuchAsATooltipHolds()
{
    QFETCH(QString, note);
    QFETCH(QString, tooltip);
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Note", note}}});
    TForm1 &f = env.form();
    f.setActivePage("_Recherche");
    run(f);
    clickRow(f, 0);
    QCOMPARE(f.ctl<QLabel>("Label97")->toolTip(), tooltip);
    const QTableWidgetItem *popupNote = popupValueStarting(*env.app().recordPopup, note.left(20));
    QVERIFY(popupNote);
    QCOMPARE(popupNote->toolTip(), tooltip);
}

// The window is taken apart after the result grid, its titles and the
// pictures have had the user's mouse and keys, with a press still held on a
// row and the picture window open; the next window serves the page as the
// first did. The grid's filters must be gone before the grid is: under the
// address and undefined-behaviour sanitizer build, a filter that reads the
// half-destroyed grid stops this test.
void SearchPageTest::windowTakenApartAfterGridInput()
{
    Session env;
    env.insert(1, sampleRecords());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(env.install.picturesFolder(1) + "a.jpg", "JPG"));
    TForm1 *f = &env.start();
    for (int window = 0; window < 2; ++window) {
        f->setActivePage("_Recherche");
        box(*f, "Edit1")->setText("dup%");
        run(*f);
        QCOMPARE(column(*f, 1), (QStringList{"Dupont", "DUPONT", "Dupontel"}));
        clickRow(*f, 1, Qt::RightButton);
        clickRow(*f, 0);
        QCOMPARE(f->ctl<QLabel>("Label19")->text(), QStringLiteral("Dupont"));
        clickTitle(grid(*f), 0, Qt::LeftButton);
        rightClickTitle(*f, 2);
        grid(*f)->setFocus();
        QTest::keyClick(grid(*f), Qt::Key_Down);
        QTest::keyClick(grid(*f), Qt::Key_PageUp);
        QCOMPARE(f->ctl<QLabel>("Label19")->text(), f->ctl<QLabel>("DBText1")->text());
        QTest::mouseDClick(f->control("Image4"), Qt::LeftButton);
        QTest::mouseDClick(f->control("Image5"), Qt::LeftButton);
        QVERIFY(env.app().pictureWindow->isVisible());
        QTest::mousePress(grid(*f)->viewport(), Qt::LeftButton, {},
                          grid(*f)->visualRect(grid(*f)->model()->index(2, 0)).center());
        QVERIFY(env.prompter.errors.isEmpty());
        f = &env.restart();
    }
}

QTEST_MAIN(SearchPageTest)
#include "tst_searchpage.moc"
