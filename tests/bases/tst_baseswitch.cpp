// The seven base buttons on the real main window over a temporary
// installation.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "platform/settingsstore.h"
#include "shell/shellstate.h"
#include "shell/pagekit/slotcontrols.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace testenv;

// Each test starts the real main window on a temporary installation and switches bases with the
// seven buttons.
class BaseSwitchTest : public QObject
{
    Q_OBJECT
private slots:
    void switchOpensTheChosenBase_data();
    void switchOpensTheChosenBase();
    void nextStartOpensTheLastChosenBase();
    void settingsErrorLeavesStatementsOnTheOpenBase();
    void fullDiskKeepsEverySetting();
    void unopenableBaseKeepsThePreviousOne_data();
    void unopenableBaseKeepsThePreviousOne();
    void switchFromAClosedBase();
    void buttonsFollowTheBaseOpenedBehindTheWindow();
    void switchFromAnotherPageEmptiesTheSearchPage();
    void resultColumnsFollowTheirFields();
    void firstNamedFileIsShown();
    void clickRefusedWhileACommandRuns();
};

namespace {

// For example, base 2 and slot 3 give "B2 champ 3".
QString caption(int base, int slot) { return QStringLiteral("B%1 champ %2").arg(base).arg(slot); }

// Writes each caption key, such as "2L01", or removes it when stored is false, so the switch must
// cope with captions that are missing.
void storeCaptions(const TempInstall &install, int base, bool stored)
{
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const QString name = QStringLiteral("%1L%2").arg(base).arg(fields::twoDigits(s));
        if (stored)
            setString(install.settingsFile(), name, caption(base, s));
        else
            removeValue(install.settingsFile(), name);
    }
}

// The buttons are numbered from 33: base 1 is BitBtn33 and base 7 is BitBtn39.
void click(TForm1 &f, int base)
{
    QTest::mouseClick(f.ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + base)), Qt::LeftButton);
}

} // namespace

void BaseSwitchTest::switchOpensTheChosenBase_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("captionsStored");
    QTest::addColumn<bool>("nameStored");
    // Rows: base 2 with three records and stored captions and name, base 5 empty, and base 4 with
    // one record and neither captions nor a name.
    QTest::newRow("records and captions") << 2 << 3 << true << true;
    QTest::newRow("empty base") << 5 << 0 << true << true;
    QTest::newRow("no captions, no NameBase") << 4 << 1 << false << false;
}

void BaseSwitchTest::switchOpensTheChosenBase()
{
    QFETCH(int, base);
    QFETCH(int, records);
    QFETCH(bool, captionsStored);
    QFETCH(bool, nameStored);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Base un"}}});
    QList<Record> rows;
    // Inserted out of order: the list orders them by Reference, then Country.
    const QStringList refs{"Triode", "Pentode", "Pentode"};
    const QStringList countries{"France", "USA", "Allemagne"};
    for (int i = 0; i < records; ++i)
        rows << Record{{"IndexUn", double(i + 1)}, {"Reference", refs[i]}, {"Country", countries[i]}};
    env.insert(base, rows);
    // Missing captions and a missing name are both covered.
    storeCaptions(env.install, base, captionsStored);
    if (nameStored)
        env.setString(QStringLiteral("NameBase%1").arg(base), QStringLiteral("Ma base %1").arg(base));
    else
        env.removeValue(QStringLiteral("NameBase%1").arg(base));
    TForm1 &f = env.start();
    const QString oldName = app().session().baseName(base);
    const QString oldHint = f.control(QStringLiteral("BitBtn%1").arg(32 + base))->property("hint").toString();

    click(f, base);

    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().session().number(), base);
    // The chosen base is written to settings as LastUsed.
    QCOMPARE(env.readInteger(QStringLiteral("LastUsed")), base);
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), QStringLiteral("%1  enregistrements").arg(records));
    // Only the open base's button is disabled.
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != base);
    // With no stored name, the title and the name field are empty.
    const QString name = nameStored ? QStringLiteral("Ma base %1").arg(base) : QString();
    QCOMPARE(f.windowTitle(), name);
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), name);
    // The switch leaves the names and hints of the start-up.
    QCOMPARE(app().session().baseName(base), oldName);
    QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + base))->property("hint").toString(), oldHint);
    QCOMPARE(app().session().picturesFolder(), env.install.picturesFolder(base));
    // The update statements now target the new table, so edits go to the open base.
    QCOMPARE(app().base().updates().ModifySQL.first(), QStringLiteral("update COLLECT%1").arg(base));
    QCOMPARE(app().base().updates().InsertSQL.first(), QStringLiteral("insert into COLLECT%1").arg(base));
    QCOMPARE(app().base().updates().DeleteSQL.first(), QStringLiteral("delete from COLLECT%1").arg(base));

    for (const fields::Slot &s : fields::SlotOrder) {
        const QString c = captionsStored ? caption(base, s.number) : QString();
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).masterLabel))->text(), c);
        QCOMPARE(title(f, "DBGrid2", s.number - 1), c);
        QCOMPARE(title(f, "DBGrid3", s.number - 1), c);
        // Slot 24's list column is titled "Note", and its page labels are not checked.
        if (s.number == 24) {
            QCOMPARE(title(f, "DBGrid1", s.tableIndex), QStringLiteral("Note"));
            continue;
        }
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).modifLabel))->text(), c);
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).createLabel))->text(), c);
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).searchLabel))->text(), c);
        QCOMPARE(title(f, "DBGrid1", s.tableIndex), c);
    }
    // Column 0 of the main list is always titled Index, whatever the captions.
    QCOMPARE(title(f, "DBGrid1", 0), QStringLiteral("Index"));

    auto *list = f.ctl<QTableView>("DBGrid1");
    QCOMPARE(list->model()->rowCount(), records);
    if (records == 3) {
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Pentode"));
        QCOMPARE(list->model()->index(2, 1).data().toString(), QStringLiteral("Triode"));
        // Equal references: Country decides.
        QCOMPARE(app().base().mainList().indexAt(0), 3.0);
        QCOMPARE(app().base().mainList().indexAt(1), 2.0);
        // The current record is the first sorted row, Pentode from Allemagne.
        QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Pentode"));
        QCOMPARE(f.ctl<QLabel>("DBText3")->text(), QStringLiteral("Allemagne"));
    }
    if (records == 0)
        QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QString());

    // And back to the first base.
    click(f, 1);
    QCOMPARE(app().session().number(), 1);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Base un"));
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Reference"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Postes radio"));
    QCOMPARE(env.readInteger(QStringLiteral("LastUsed")), 1);
}

void BaseSwitchTest::nextStartOpensTheLastChosenBase()
{
    Session env;
    env.insert(6, {{{"IndexUn", 1.0}, {"Reference", "Base six"}}});
    storeCaptions(env.install, 6, true);
    // Sets LastUsed to 6 through the button, for the restart to read.
    click(env.start(), 6);
    QCOMPARE(app().session().number(), 6);
    TForm1 &f = env.restart();
    QCOMPARE(app().session().number(), 6);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Base six"));
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), caption(6, 1));
    // BitBtn38 is base 6's button, disabled because that base is open.
    QVERIFY(!f.control("BitBtn38")->isEnabled());
    QCOMPARE(env.prompter.all(), QStringList());
}

void BaseSwitchTest::settingsErrorLeavesStatementsOnTheOpenBase()
{
    // A caption stored with the wrong kind ends the switch with its error;
    // base 2 is open by then, and its changes must go to base 2.
    Session env("F");
    // Stores an integer where a caption text is expected, which makes the switch end with an
    // error.
    env.setDword(QStringLiteral("2L01"), 1);
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "EL84"}}});
    click(env.start(), 2);
    // By then base 2 is open, so the table and statements already point at COLLECT2.
    QCOMPARE(env.prompter.errors, QStringList{QStringLiteral("Type de données incorrect pour '2L01'")});
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT2"));
    QCOMPARE(app().base().updates().ModifySQL.first(), QStringLiteral("update COLLECT2"));
    QCOMPARE(app().base().updates().DeleteSQL.first(), QStringLiteral("delete from COLLECT2"));
}

void BaseSwitchTest::fullDiskKeepsEverySetting()
{
    // The switch's one write finds the disk full: the settings file stays
    // as it was, the user is told, and the next start has every setting.
    Session env("F");
    storeCaptions(env.install, 1, true);
    // A 20000-character path makes the settings file far larger than the 4096-byte limit below, so
    // rewriting it must fail.
    env.setString(QStringLiteral("PathPicturesBase7"), QStringLiteral("/") + QString(20000, QLatin1Char('p')));
    QFile file(env.install.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "EL84"}}});
    TForm1 &f = env.start();
    {
        // Scoped, so the size limit is lifted before the file is read back.
        FileSizeLimit full(4096);
        QVERIFY(full.ok());
        click(f, 2);
    }
    QCOMPARE(env.prompter.errors, QStringList{QStringLiteral("Echec à la définition des données pour 'LastUsed'")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed write left the settings file exactly as it was.
    QCOMPARE(file.readAll(), before);
    file.close();
    env.prompter.clear();
    TForm1 &again = env.restart();
    // LastUsed was not saved, so the restart opens base 1 again.
    QCOMPARE(app().session().number(), 1);
    QCOMPARE(again.ctl<QLabel>("Label1")->text(), caption(1, 1));
    QCOMPARE(env.prompter.all(), QStringList());
}

void BaseSwitchTest::unopenableBaseKeepsThePreviousOne_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("missing file") << false;
    QTest::newRow("not a base file") << true;
}

void BaseSwitchTest::unopenableBaseKeepsThePreviousOne()
{
    QFETCH(bool, fileExists);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Zenith"}}, {{"IndexUn", 2.0}, {"Reference", "Ariane"}}});
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "EL84"}}});
    // Base 4's file is either missing or filled with 4096 bytes that are not a base.
    QVERIFY(QFile::remove(env.install.baseFile(4)));
    if (fileExists) {
        QFile junk(env.install.baseFile(4));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    TForm1 &f = env.start();
    const QByteArray before = fileExists ? QByteArray(4096, 'x') : QByteArray();

    click(f, 4);

    // Exactly one box, an error naming the base that could not be opened.
    QCOMPARE(env.prompter.all().size(), 1);
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY(env.prompter.errors.first().contains(QStringLiteral("COLLECT4")));
    // A failed open neither creates the file nor changes the junk in it.
    QCOMPARE(QFile::exists(env.install.baseFile(4)), fileExists);
    if (fileExists) {
        QFile junk(env.install.baseFile(4));
        QVERIFY(junk.open(QIODevice::ReadOnly));
        QCOMPARE(junk.readAll(), before);
    }
    // Base 1 is still the open base, whole.
    QCOMPARE(app().session().number(), 1);
    QCOMPARE(env.readInteger(QStringLiteral("LastUsed")), 1);
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 1);
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), QStringLiteral("2  enregistrements"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Postes radio"));
    QVERIFY(app().base().table().isOpen());
    QCOMPARE(app().base().mainList().recordCount(), 2);
    // Ariane sorts before Zenith, so it is the current record.
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ariane"));
    QCOMPARE(app().base().updates().DeleteSQL.first(), QStringLiteral("delete from COLLECT1"));

    // The buttons are still usable.
    env.prompter.clear();
    click(f, 2);
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().session().number(), 2);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("EL84"));
}

void BaseSwitchTest::switchFromAClosedBase()
{
    // The last base used cannot be opened at start: the window starts with
    // no open base, and the buttons still open the others.
    Session env;
    // LastUsed points at base 3, whose file is removed next, so start-up finds no base to open.
    env.setDword(QStringLiteral("LastUsed"), 3);
    QVERIFY(QFile::remove(env.install.baseFile(3)));
    QVERIFY(QFile::remove(env.install.baseFile(5)));
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "EL34"}}});
    TForm1 &f = env.start();
    QVERIFY(!app().base().table().isOpen());
    // Clears the message shown at start-up.
    env.prompter.clear();
    // Another missing base: one box, and still no base open.
    click(f, 5);
    QCOMPARE(env.prompter.all().size(), 1);
    QVERIFY(!app().base().table().isOpen());
    // The failed switch to base 5 leaves the session number at 3, even though no base is open.
    QCOMPARE(app().session().number(), 3);
    QVERIFY(!QFile::exists(env.install.baseFile(3)));
    QVERIFY(!QFile::exists(env.install.baseFile(5)));
    env.prompter.clear();
    click(f, 2);
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().session().number(), 2);
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("EL34"));
    // A switch that succeeds writes LastUsed even when no base was open before it.
    QCOMPARE(env.readInteger(QStringLiteral("LastUsed")), 2);
}

void BaseSwitchTest::buttonsFollowTheBaseOpenedBehindTheWindow()
{
    // A restore opens the base it restored before the window is asked to
    // show it: the buttons already tell which base is open.
    Session env;
    env.setDword(QStringLiteral("LastUsed"), 2);
    TForm1 &f = env.start();
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 2);
    // Opens base 6 directly, without the buttons, and checks that the buttons follow anyway.
    app().base().closeBaseDatasets();
    app().session().openTable(6);
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 6);
    QCOMPARE(env.prompter.all(), QStringList());
}

void BaseSwitchTest::switchFromAnotherPageEmptiesTheSearchPage()
{
    Session env;
    TForm1 &f = env.start();
    // Fills the search fields on another page, to see which of them the switch resets.
    f.setActivePage(QStringLiteral("_Recherche"));
    f.ctl<QLineEdit>("Edit1")->setText(QStringLiteral("Zen%"));
    f.ctl<QLineEdit>("Edit10")->setText(QStringLiteral("12"));
    f.ctl<QLabel>("Label28")->setText(QStringLiteral("7"));
    click(f, 3);
    // The switch returns to the _Fiche page and clears or resets Edit1, Edit9 and Edit10, but
    // leaves Label28 as it was.
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    QCOMPARE(f.ctl<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(f.ctl<QLineEdit>("Edit9")->text(), QStringLiteral("0"));
    QCOMPARE(f.ctl<QLineEdit>("Edit10")->text(), QStringLiteral("99999999"));
    QCOMPARE(f.ctl<QLabel>("Label28")->text(), QStringLiteral("7"));
    QCOMPARE(app().session().number(), 3);
}

void BaseSwitchTest::resultColumnsFollowTheirFields()
{
    // The user moved and widened result columns; base 2's slot 01 caption
    // is the field name of a later slot.
    Session env;
    storeCaptions(env.install, 2, true);
    // Slot 1's caption is the same as the field name of a later slot, so a title lookup by name
    // would pick the wrong column.
    env.setString(QStringLiteral("2L01"), QStringLiteral("Country"));
    TForm1 &f = env.start();
    QHeaderView *header = f.ctl<QTableView>("DBGrid2")->horizontalHeader();
    // Moves the first column to visual position 5 and widens column 2, to see which of these
    // changes survive the switch.
    header->moveSection(0, 5);
    header->resizeSection(2, 300);
    click(f, 2);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const QString c = s == 1 ? QStringLiteral("Country") : caption(2, s);
        // Titles follow slot numbers by logical index, so slot 1 still shows "Country".
        QCOMPARE(title(f, "DBGrid2", s - 1), c);
        QCOMPARE(title(f, "DBGrid3", s - 1), c);
    }
    // Widths back to the default; the order and the hidden Note stay.
    QCOMPARE(header->sectionSize(2), header->defaultSectionSize());
    QCOMPARE(header->visualIndex(0), 5);
    // Section 23 holds slot 24.
    QVERIFY(header->isSectionHidden(23));
}

void BaseSwitchTest::firstNamedFileIsShown()
{
    Session env;
    // Picture2 and Schema2 are both set; only the picture flag is expected to turn on.
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture2", "schema.txt"}, {"Schema2", "/x/y.pdf"}}});
    env.start();
    click(env.form(), 2);
    QVERIFY(!app().card().ShowPicture1);
    QVERIFY(app().card().ShowPicture2);
    QVERIFY(!app().card().ShowSchema);
}

void BaseSwitchTest::clickRefusedWhileACommandRuns()
{
    Session env;
    TForm1 &f = env.start();
    // A base button clicked from inside another command (a box's modal loop).
    f.runCommand([&] { click(f, 5); });
    QCOMPARE(env.prompter.beeps, 1);
    QCOMPARE(app().session().number(), 1);
    // BitBtn37 is base 5's button. It stays enabled, and the plain click that follows does switch.
    QVERIFY(f.control("BitBtn37")->isEnabled());
    click(f, 5);
    QCOMPARE(app().session().number(), 5);
}

QTEST_MAIN(BaseSwitchTest)
#include "tst_baseswitch.moc"
