// The Création page in the real main window: a new record with the next
// index, the duplicate question, the copy of the current record.

#include "editingfixture.h"

#include "bases/fields.h"
#include "shell/shellstate.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/appstate.h"
#include "card/ui/creationpage.h"

#include "platform/basestore.h"

#include <QDir>
#include <QFile>

using namespace testenv;
using editingfixture::Program;

namespace {

// The indexes 1, 2 and 7 make the next index 8, one past the largest. One past the record count
// would be 4.
const QList<Record> Indexed127 = {
    {{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Country", "France"}},
    {{"IndexUn", 2.0}, {"Reference", "Blaupunkt"}, {"Country", "Allemagne"}, {"Quantity", 2.5}},
    {{"IndexUn", 7.0}, {"Reference", "Carad"}, {"Country", "Belgique"}},
};

// Creation is open when both BitBtn13 and BitBtn14 are enabled and only the Création tab is
// visible.
bool creationOpen(Program &p)
{
    return p.button("BitBtn13")->isEnabled() && p.button("BitBtn14")->isEnabled()
           && p.visibleTabs() == QStringList{QStringLiteral("_Creation")};
}

// Creation is blank when both buttons are disabled and every tab is visible again.
bool creationBlank(Program &p)
{
    return !p.button("BitBtn13")->isEnabled() && !p.button("BitBtn14")->isEnabled()
           && p.visibleTabs() == Program::allTabs();
}

// Returns the first stored record with that IndexUn, or an empty Record if there is none. Exact
// comparison holds here because the indexes are whole numbers.
Record storedWithIndex(Program &p, double index)
{
    for (const Record &r : p.stored())
        if (r.value("IndexUn").toDouble() == index)
            return r;
    return Record();
}

} // namespace

class RecordCreationTest : public QObject
{
    Q_OBJECT
private slots:
    void createsWithTheNextIndex();
    void firstRecordOfAnEmptyBaseGetsOne();
    void everyFieldIsStoredAsTyped();
    void emptyReferenceIsRefused();
    void duplicateReference_data();
    void duplicateReference();
    void quantity_data();
    void quantity();
    void duplicateCopiesTheCurrentRecordExactly();
    void changeRuleFollowsTheSixInputs();
    void eraseKeepsTheOtherTabsHidden();
    void showingThePageStartsBlank();
    void abandonStoresNothing();
    void failedInsertLeavesNothing();
    void choosersStorePaths();
    void baseSwitchDuringCreationAsks();
    void largeIndexes_data();
    void largeIndexes();
    void creationWithNoBaseOpenSaysSo();
};

void RecordCreationTest::createsWithTheNextIndex()
{
    Program p(Indexed127);
    p.show("_Creation");
    QVERIFY(creationBlank(p));
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    // Typing a Reference is enough to open the creation.
    QVERIFY(creationOpen(p));
    p.combo("ComboBox2")->setEditText(QStringLiteral("USA"));
    p.click("BitBtn14");
    QCOMPARE(p.prompter.all(), QStringList());
    const Record r = storedWithIndex(p, 8);
    QCOMPARE(r.value("Reference").toString(), QStringLiteral("Zenith"));
    QCOMPARE(r.value("Country").toString(), QStringLiteral("USA"));
    // An empty Quantity is stored as 0.
    QCOMPARE(r.value("Quantity").toDouble(), 0.0);
    QCOMPARE(p.stored().size(), 4);
    QCOMPARE(p.form().creationPage()->newIndexUn(), qint64(8));
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Fiche"));
    QCOMPARE(p.visibleTabs(), Program::allTabs());
    QCOMPARE(app().base().mainList().indexAt(app().base().mainList().currentRow()), 8.0);
    QCOMPARE(app().base().mainList().orderBy(), QStringLiteral("Reference, Country"));
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Zenith"));
    // After the store, the new record is current and the list is still ordered by Reference and
    // then Country. The count line reads 4.
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("Label103"))->text(), QStringLiteral("4  enregistrements"));
}

void RecordCreationTest::firstRecordOfAnEmptyBaseGetsOne()
{
    Program p({});
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Premier"));
    p.click("BitBtn14");
    QCOMPARE(p.stored().size(), 1);
    QCOMPARE(p.stored()[0].value("IndexUn").toDouble(), 1.0);
    QCOMPARE(app().base().mainList().recordCount(), 1);
}

void RecordCreationTest::everyFieldIsStoredAsTyped()
{
    Program p({});
    p.show("_Creation");
    Record expected{{"IndexUn", 1.0}};
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        const int width = fields::fieldWidth(field);
        // Each value starts with the field name and holds quotes, an apostrophe, a semicolon and
        // "--". When the field has a width, the value is padded with 'x' up to that width. A value
        // already longer than the width stays as it is.
        QString value = QStringLiteral("%1 L'\"été\" ; -- ").arg(field);
        while (width && value.size() < width)
            value += QLatin1Char('x');
        if (field == QLatin1String("Note"))
            value = QStringLiteral("ligne 1\nligne 2 « l'été »");
        if (field == QLatin1String("Quantity"))
            value = QStringLiteral("3");
        // Each value is set through the kind of widget the slot's input is: combo box, line edit,
        // or otherwise a NoteEdit.
        QWidget *w = p.form().control(QLatin1String(ui::slotControls(s.number).createInput));
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(value);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(value);
        else
            qobject_cast<ui::NoteEdit *>(w)->setPlainText(value);
        // Quantity is expected back as the number 3.0. Every other field is expected as the exact
        // text set.
        expected.insert(field, field == QLatin1String("Quantity") ? QVariant(3.0) : QVariant(value));
    }
    p.click("BitBtn14");
    QCOMPARE(p.prompter.all(), QStringList());
    QCOMPARE(p.stored(), QList<Record>{expected});
}

void RecordCreationTest::emptyReferenceIsRefused()
{
    Program p(Indexed127);
    p.show("_Creation");
    // Only a Quantity is typed. The store is refused with one error, nothing is added, and the
    // typed text stays.
    QTest::keyClicks(p.edit("Edit25"), QStringLiteral("3"));
    p.click("BitBtn14");
    QCOMPARE(p.prompter.errors, QStringList{QStringLiteral("La référence ne peut etre nulle.")});
    QCOMPARE(p.stored().size(), 3);
    QVERIFY(creationOpen(p));
    QCOMPARE(p.edit("Edit25")->text(), QStringLiteral("3"));
}

void RecordCreationTest::duplicateReference_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
}

void RecordCreationTest::duplicateReference()
{
    QFETCH(bool, accept);
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Carad"));
    // The answer is queued before the click, because the store asks whether to create a duplicate
    // of "Carad". Declining keeps creation open with the text, and accepting stores it with index
    // 8.
    p.prompter.answers << accept;
    p.click("BitBtn14");
    QCOMPARE(p.prompter.questions,
             QStringList{QStringLiteral("La référence \"Carad\"\nexiste déja dans la base.\n\nVoulez vous créer un doublon ?")});
    QCOMPARE(p.stored().size(), accept ? 4 : 3);
    if (accept) {
        QCOMPARE(storedWithIndex(p, 8).value("Reference").toString(), QStringLiteral("Carad"));
        QCOMPARE(p.form().activePageName(), QStringLiteral("_Fiche"));
    } else {
        QVERIFY(creationOpen(p));
        QCOMPARE(p.edit("Edit17")->text(), QStringLiteral("Carad"));
    }
}

void RecordCreationTest::quantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("whole") << "12" << 12.0 << false;
    QTest::newRow("decimal") << "2.5" << 2.5 << false;
    QTest::newRow("word") << "abc" << 0.0 << true;
    QTest::newRow("empty") << "" << 0.0 << false;
}

void RecordCreationTest::quantity()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, refused);
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    QTest::keyClicks(p.edit("Edit25"), typed);
    p.click("BitBtn14");
    if (refused) {
        QCOMPARE(p.prompter.errors.size(), 1);
        // A refused Quantity is named in quotes in the error, and creation stays open. An empty
        // Quantity is stored as 0.
        QVERIFY(p.prompter.errors[0].contains(QStringLiteral("\"abc\"")));
        QCOMPARE(p.stored().size(), 3);
        QVERIFY(creationOpen(p));
    } else {
        QCOMPARE(p.prompter.all(), QStringList());
        QCOMPARE(storedWithIndex(p, 8).value("Quantity").toDouble(), stored);
    }
}

void RecordCreationTest::duplicateCopiesTheCurrentRecordExactly()
{
    QList<Record> records = Indexed127;
    records[1].insert("Picture1", "tsf/blau.jpg");
    records[1].insert("Note", "ligne 1\nligne 2");
    records[1].insert("Builder", "Blaupunkt-Werke");
    Program p(records);
    p.show("_Creation");
    // The list stays usable during a creation: the copied record is the one selected then.
    p.selectRow(1);
    p.click("BitBtn43");
    QCOMPARE(p.edit("Edit17")->text(), QStringLiteral("Blaupunkt"));
    QCOMPARE(p.edit("Edit25")->text(), QStringLiteral("2.5"));
    QCOMPARE(p.edit("Edit22")->text(), QStringLiteral("tsf/blau.jpg"));
    QCOMPARE(p.combo("ComboBox8")->currentText(), QStringLiteral("Blaupunkt-Werke"));
    QVERIFY(creationOpen(p));
    // The copied Reference "Blaupunkt" already exists, so a yes is queued for the duplicate
    // question.
    p.prompter.answers << true;
    p.click("BitBtn14");
    const Record copy = storedWithIndex(p, 8);
    Record original = records[1];
    // Apart from an IndexUn of 8, the copy must match every field of the original.
    original["IndexUn"] = 8.0;
    for (auto it = original.constBegin(); it != original.constEnd(); ++it)
        QCOMPARE(copy.value(it.key()), it.value());
    QCOMPARE(copy.value("Quantity").toDouble(), 2.5);
}

void RecordCreationTest::changeRuleFollowsTheSixInputs()
{
    Program p(Indexed127);
    p.show("_Creation");
    // Typing into ComboBox2 and ComboBox37 leaves creation blank. One character in Memo1 opens it.
    QTest::keyClicks(p.combo("ComboBox2")->lineEdit(), QStringLiteral("France"));
    QTest::keyClicks(p.combo("ComboBox37")->lineEdit(), QStringLiteral("Poste"));
    QVERIFY(creationBlank(p));
    QTest::keyClicks(p.memo("Memo1"), QStringLiteral("n"));
    QVERIFY(creationOpen(p));
    // The main list stays usable during a creation.
    QVERIFY(p.form().control(QStringLiteral("DBGrid1"))->isEnabled());
}

void RecordCreationTest::eraseKeepsTheOtherTabsHidden()
{
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    p.combo("ComboBox4")->setEditText(QStringLiteral("Superhétérodyne"));
    // BitBtn13 empties the inputs and disables both buttons, but only the Création tab stays
    // visible. Typing again, as in Edit23, reopens creation.
    p.click("BitBtn13");
    QCOMPARE(p.edit("Edit17")->text(), QString());
    QCOMPARE(p.combo("ComboBox4")->currentText(), QString());
    QVERIFY(!p.button("BitBtn13")->isEnabled());
    QVERIFY(!p.button("BitBtn14")->isEnabled());
    QCOMPARE(p.visibleTabs(), QStringList{QStringLiteral("_Creation")});
    QTest::keyClicks(p.edit("Edit23"), QStringLiteral("a"));
    QVERIFY(creationOpen(p));
}

void RecordCreationTest::showingThePageStartsBlank()
{
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    // Abandoning with BitBtn15 keeps the typed text. Only showing the page again empties it.
    p.click("BitBtn15");
    QCOMPARE(p.edit("Edit17")->text(), QStringLiteral("Zenith")); // kept until the page shows again
    p.show("_Creation");
    QCOMPARE(p.edit("Edit17")->text(), QString());
    QVERIFY(creationBlank(p));
}

void RecordCreationTest::abandonStoresNothing()
{
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    p.click("BitBtn15");
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Fiche"));
    QCOMPARE(p.visibleTabs(), Program::allTabs());
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(app().base().mainList().recordCount(), 3);
}

void RecordCreationTest::failedInsertLeavesNothing()
{
    Program p(Indexed127);
    // The trigger makes every insert into COLLECT1 fail. The store reports the failure, adds
    // nothing, and leaves creation open.
    QVERIFY(testenv::execOnFile(p.install.baseFile(1),
        QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON COLLECT1 BEGIN SELECT RAISE(ABORT, 'full'); END")));
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    p.click("BitBtn14");
    QCOMPARE(p.prompter.messages, QStringList{QStringLiteral("Erreur Post durant insertion reference")});
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QVERIFY(creationOpen(p));
    // Abandoning now stores nothing either; a later try stores one record.
    QVERIFY(testenv::execOnFile(p.install.baseFile(1), QStringLiteral("DROP TRIGGER refuse")));
    // Once the trigger is gone, the same click stores one record. It still gets index 8, because
    // the failed try used up no index.
    p.click("BitBtn14");
    QCOMPARE(p.stored().size(), 4);
    QCOMPARE(storedWithIndex(p, 8).value("Reference").toString(), QStringLiteral("Zenith"));
}

void RecordCreationTest::choosersStorePaths()
{
    // With "E" the buttons read in English, as the "Validate creation" check shows.
    Program p(Indexed127, QStringLiteral("E"));
    const QString pictures = app().session().picturesFolder();
    p.show("_Creation");
    // The three files are handed out in click order to BitBtn11, BitBtn12 and BitBtn31. The two
    // under the pictures folder are kept relative to it. The third is stored as the cleaned path
    // "/tmp/schema.pdf".
    p.prompter.files << pictures + QStringLiteral("lampes/E443H.jpg") << pictures + QStringLiteral("dos.bmp")
                     << QStringLiteral("/tmp/../tmp/schema.pdf");
    p.click("BitBtn11");
    p.click("BitBtn12");
    p.click("BitBtn31");
    QCOMPARE(p.button("BitBtn14")->text(), QStringLiteral("Validate creation"));
    QCOMPARE(p.prompter.fileRequests[0].title, QStringLiteral("Choose the picture file"));
    QCOMPARE(p.prompter.fileRequests[0].folder, pictures);
    QCOMPARE(p.prompter.fileRequests[2].title, QStringLiteral("Choose the file"));
    QCOMPARE(p.edit("Edit22")->text(), QStringLiteral("lampes/E443H.jpg"));
    QCOMPARE(p.edit("Edit23")->text(), QStringLiteral("dos.bmp"));
    QCOMPARE(p.edit("Edit27")->text(), QStringLiteral("/tmp/schema.pdf"));
    QVERIFY(creationOpen(p));
    // A cancelled chooser changes nothing.
    p.click("BitBtn11");
    QCOMPARE(p.edit("Edit22")->text(), QStringLiteral("lampes/E443H.jpg"));
}

void RecordCreationTest::baseSwitchDuringCreationAsks()
{
    Program p(Indexed127);
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    // BitBtn35 asks once. With no answer queued, the table stays COLLECT1 and creation stays open.
    // After a yes is queued, the second click switches to COLLECT3, shows every tab again and
    // stores nothing.
    p.button("BitBtn35")->click();
    QCOMPARE(p.prompter.questions.size(), 1);
    QVERIFY(creationOpen(p));
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT1"));
    p.prompter.answers << true;
    p.button("BitBtn35")->click();
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT3"));
    QCOMPARE(p.visibleTabs(), Program::allTabs());
    QCOMPARE(p.stored().size(), 3);
}

void RecordCreationTest::largeIndexes_data()
{
    // The largest index of the base, the index the new record gets (0: the
    // creation is refused), and the message.
    QTest::addColumn<double>("largest");
    QTest::addColumn<qint64>("given");
    QTest::addColumn<QString>("message");
    // 2147483647 plus 1 goes beyond 32 bits, and 1e15 plus 1 is still exact as a double. At 1e17,
    // doubles are 16 apart, so 1e17 plus 1 cannot be stored exactly and the creation is refused.
    QTest::newRow("beyond 32 bits") << 2147483647.0 << qint64(2147483648) << QString();
    QTest::newRow("1e15") << 1e15 << qint64(1000000000000001) << QString();
    QTest::newRow("1e17") << 1e17 << qint64(0)
                          << QStringLiteral("Le plus grand index de la base (1e+17) est trop grand : l'index suivant ne "
                                            "pourrait pas être enregistré exactement.\nLa fiche n'a pas été créée.");
}

void RecordCreationTest::largeIndexes()
{
    QFETCH(double, largest);
    QFETCH(qint64, given);
    QFETCH(QString, message);
    Program p({{{"IndexUn", 1.0}, {"Reference", "Ariane"}}, {{"IndexUn", largest}, {"Reference", "Importé"}}});
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    p.click("BitBtn14");
    // A refused creation shows only the message, stores nothing and stays open.
    if (given == 0) {
        QCOMPARE(p.prompter.all(), QStringList{message});
        QCOMPARE(p.stored().size(), 2);
        QVERIFY(creationOpen(p));
        return;
    }
    QCOMPARE(p.prompter.all(), QStringList());
    QCOMPARE(p.form().creationPage()->newIndexUn(), given);
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(storedWithIndex(p, double(given)).value("Reference").toString(), QStringLiteral("Zenith"));
    // The new record is the one shown, with its whole index.
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Zenith"));
    // DBText25 must show the whole integer index, not a rounded or exponent form.
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("DBText25"))->text(), QString::number(given));
}

void RecordCreationTest::creationWithNoBaseOpenSaysSo()
{
    // The base file is gone: the program starts without a base, and a
    // creation says so instead of failing in the engine.
    Program p(Indexed127);
    // The connection is closed before the file is removed, and the prompts from a start without a
    // base are cleared.
    basestore::Connection::instance().close();
    QVERIFY(QFile::remove(p.install.baseFile(1)));
    p.prompter.clear();
    p.show("_Creation");
    QTest::keyClicks(p.edit("Edit17"), QStringLiteral("Zenith"));
    p.click("BitBtn14");
    // The store says no base is open, keeps creation open, and does not make the base file again.
    QCOMPARE(p.prompter.all(), QStringList{QStringLiteral("Aucune base n'est ouverte.")});
    QVERIFY(creationOpen(p));
    QVERIFY(!QFile::exists(p.install.baseFile(1)));
}

QTEST_MAIN(RecordCreationTest)
#include "tst_recordcreation.moc"
