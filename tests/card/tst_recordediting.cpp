// The Modification page in the real main window: entering edit mode,
// storing, cancelling and deleting the current record.

#include "editingfixture.h"

#include "bases/fields.h"
#include "card/ui/modificationpage.h"
#include "shell/shellstate.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/appstate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTableView>

#include <cstdio>

using namespace testenv;
using editingfixture::Program;

namespace {

// Appends 'é' until the text reaches the width, then cuts it to exactly that width. For example,
// start "ab" with width 4 gives "abéé", and a start of six characters with width 4 keeps its first
// four.
QString filled(const QString &start, int width)
{
    QString s = start;
    while (s.size() < width)
        s += QChar(u'é');
    return s.left(width);
}

// A record using every field, with texts that quoting or a width would spoil.
Record awkwardRecord(double index)
{
    // Holds every slot's field besides IndexUn. Quantity is 0.1 + 0.2, a double that is not
    // exactly 0.3, so any round trip through text would show. The note mixes CR LF, LF,
    // guillemets, an apostrophe and double quotes. Every other field is filled to exactly its
    // field width, so a value that loses or gains one unit no longer compares equal.
    Record r{{"IndexUn", index}};
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        const int width = fields::fieldWidth(field);
        if (field == QLatin1String("Quantity"))
            r.insert(field, 0.1 + 0.2);
        else if (field == QLatin1String("Note"))
            r.insert(field, QStringLiteral("ligne 1\r\nligne 2 « l'été »\n\"fin\""));
        else
            r.insert(field, filled(QStringLiteral("%1 L'\"%2\" ; --").arg(field).arg(s.number), width));
    }
    return r;
}

// Edit mode as these tests see it. The buttons clicked to store (BitBtn8) and to cancel (BitBtn9)
// are live, delete (BitBtn10) and the grid are disabled, and only the Modification tab is shown.
bool inEditMode(Program &p)
{
    return p.button("BitBtn8")->isEnabled() && p.button("BitBtn9")->isEnabled() && !p.button("BitBtn10")->isEnabled()
           && !p.form().control(QStringLiteral("DBGrid1"))->isEnabled()
           && p.visibleTabs() == QStringList{QStringLiteral("_Modification")};
}

// The reverse state on every point, with all tabs shown. A half-switched form is in neither mode,
// so a test can fail both helpers at once.
bool inBrowseMode(Program &p)
{
    return !p.button("BitBtn8")->isEnabled() && !p.button("BitBtn9")->isEnabled() && p.button("BitBtn10")->isEnabled()
           && p.form().control(QStringLiteral("DBGrid1"))->isEnabled() && p.visibleTabs() == Program::allTabs();
}

// Drops a combo box's list as its arrow does and releases the mouse over an
// item of the list, as a user picking it with the mouse does.
void releaseOverItem(QComboBox *box, const QString &item)
{
    // Opens the list the way its arrow does, so the release below lands on a real popup.
    box->showPopup();
    QAbstractItemView *view = box->view();
    QVERIFY(view->isVisible());
    // The list ignores a release that comes with the click that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // findText gives -1 for a missing item. A QVERIFY here returns from this helper only; the test
    // is still marked failed.
    const int row = box->findText(item);
    QVERIFY(row >= 0);
    // Takes the centre of the item's rectangle in viewport coordinates, and moves the pointer
    // there before clicking, as a real mouse reaches the item before releasing.
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // A closed list shows the click was taken as a pick rather than ignored.
    QVERIFY(!view->isVisible());
}

// Rows 0 to 2 of most tests. Row 0 (Ariane, France, no note) is current after opening, and row 2
// alone has a two-line note.
const QList<Record> ThreeRecords = {
    {{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Country", "France"}},
    {{"IndexUn", 2.0}, {"Reference", "Blaupunkt"}, {"Country", "Allemagne"}},
    {{"IndexUn", 3.0}, {"Reference", "Carad"}, {"Country", "Belgique"}, {"Note", "Lampes :\nEL84"}},
};

} // namespace

// QTEST_MAIN runs these slots in declaration order. Each name ending in _data supplies the rows
// for the slot of the same name without it.
class RecordEditingTest : public QObject
{
    Q_OBJECT
private slots:
    void untouchedFieldsKeepTheirExactValues();
    void everyFieldIsStoredAsTyped();
    void aCharacterPastTheWidthIsLeftOutWhole_data();
    void aCharacterPastTheWidthIsLeftOutWhole();
    void hiddenFieldKeepsItsValue();
    void entersEditMode_data();
    void entersEditMode();
    void fillingTheEditorsIsNoEdit();
    void openingAPickListIsNoEdit_data();
    void openingAPickListIsNoEdit();
    void cancelWritesNothing();
    void aTypedNoteReachesTheRecordOnlyWhenSaved_data();
    void aTypedNoteReachesTheRecordOnlyWhenSaved();
    void quantityIsReadAsANumber_data();
    void quantityIsReadAsANumber();
    void failedSaveStaysInEditMode();
    void saveIntoABaseAnotherProgramReplacedSaysSo();
    void delete__data();
    void delete_();
    void deleteDeclinedKeepsTheRecord();
    void failedDeleteKeepsTheRecordInTheList();
    void saveWithoutCurrentRecordMakesNoRecord();
    void emptyBaseOpensTheCreationPage();
    void choosersStorePaths();
    void baseSwitchDuringEditAsks();
    void closingDuringEditAsks();
    void everyInputStartsTheEditTheLeaveQuestionProtects_data();
    void everyInputStartsTheEditTheLeaveQuestionProtects();
    void longValuesShowTheirStart_data();
    void longValuesShowTheirStart();
    void inputsStandInTwoColumnsInTheCardsOrder_data();
    void inputsStandInTwoColumnsInTheCardsOrder();
};

void RecordEditingTest::untouchedFieldsKeepTheirExactValues()
{
    // A single record whose texts fill their fields to the last unit.
    Program p({awkwardRecord(1)});
    p.show("_Modification");
    const QList<Record> before = p.stored();
    // The full-width reference shows whole before any edit.
    QCOMPARE(p.edit("DBEdit1")->text(), before[0].value("Reference").toString());
    // One field changed by typing; every other one is stored as it was.
    Program::keyAtEnd(p.combo("ComboBox3")->lineEdit(), Qt::Key_Backspace);
    QVERIFY(inEditMode(p));
    p.click("BitBtn8");
    // A save that succeeds raises no prompt of any kind and returns to the _Fiche page.
    QCOMPARE(p.prompter.all(), QStringList());
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Fiche"));
    QVERIFY(inBrowseMode(p));
    Record expected = before[0];
    // Only the country differs from what was loaded: the same text less its last character.
    expected["Country"] = before[0].value("Country").toString().chopped(1);
    QCOMPARE(p.stored(), QList<Record>{expected});
}

void RecordEditingTest::everyFieldIsStoredAsTyped()
{
    // The base record has only IndexUn and Reference, so every other stored value must come from
    // the page's inputs.
    Program p({{{"IndexUn", 5.0}, {"Reference", "Old"}}});
    p.show("_Modification");
    const Record typed = awkwardRecord(5);
    for (const fields::Slot &s : fields::SlotOrder) {
        // Slot 20 is given "2,5" and Quantity is expected as 2.5, so a comma must be read as the
        // decimal separator.
        const QString value = s.number == 20 ? QStringLiteral("2,5") : typed.value(QLatin1String(s.field)).toString();
        // modifInput names the slot's control on the Modification page. Its type decides which
        // setter fits.
        QWidget *w = p.form().control(QLatin1String(ui::slotControls(s.number).modifInput));
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(value);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(value);
        else
            qobject_cast<ui::NoteEdit *>(w)->setPlainText(value);
    }
    // setText does not emit textEdited, which a user's typing does. A real key press in the note
    // therefore comes before edit mode is checked.
    QTest::keyClick(p.memo("DBMemo2"), Qt::Key_End);
    QVERIFY(inEditMode(p));
    p.click("BitBtn8");
    QCOMPARE(p.prompter.all(), QStringList());
    // Only Quantity differs from the typed record, and it is compared as a number.
    Record expected = typed;
    expected["Quantity"] = 2.5;
    // The note keeps its CR LF as it was given.
    QCOMPARE(p.stored(), QList<Record>{expected});
}

void RecordEditingTest::aCharacterPastTheWidthIsLeftOutWhole_data()
{
    // A box holds at most its field's width of UTF-16 units: a character of
    // two typed or pasted where one unit is left does not fit and is left
    // out whole. The box once kept its first half alone, which the base
    // stores as "?". One that fits is kept.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("how");
    // The rows imply the widths. For Reference, 149 units plus a two-unit character would be 151
    // and it is refused, while 148 plus 2 is kept, so the width is 150. Picture1 is refused at
    // 199, so its width is 200.
    QTest::addColumn<int>("before"); // the units in the box, all "a"
    QTest::addColumn<bool>("kept");
    QTest::newRow("Modification, reference, typed in the last unit") << "_Modification" << "Reference" << "typed" << 149 << false;
    QTest::newRow("Modification, reference, pasted in the last unit") << "_Modification" << "Reference" << "pasted" << 149 << false;
    QTest::newRow("Modification, reference, typed in the last two units") << "_Modification" << "Reference" << "typed" << 148 << true;
    QTest::newRow("Modification, picture, pasted in the last unit") << "_Modification" << "Picture1" << "pasted" << 199 << false;
    QTest::newRow("Modification, list box, typed in the last unit") << "_Modification" << "Alias" << "typed" << 149 << false;
    QTest::newRow("Modification, list box, pasted in the last two units") << "_Modification" << "Alias" << "pasted" << 148 << true;
    QTest::newRow("Création, reference, typed in the last unit") << "_Creation" << "Reference" << "typed" << 149 << false;
    QTest::newRow("Création, list box, pasted in the last unit") << "_Creation" << "Alias" << "pasted" << 149 << false;
}

void RecordEditingTest::aCharacterPastTheWidthIsLeftOutWhole()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(int, before);
    QFETCH(bool, kept);
    // A character that takes two UTF-16 units, so one free unit is not enough for it.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two units
    const bool creation = page == QLatin1String("_Creation");
    const QString start(before, QLatin1Char('a'));
    // On the Création page the existing record leaves the field empty. The text is typed into the
    // creation box instead.
    Program p({{{"IndexUn", 1.0}, {"Reference", "R1"}, {field, creation ? QString() : start}}});
    p.show(qPrintable(page));
    const ui::SlotControls &controls = ui::slotControls(fields::slotByField(field)->number);
    // Each slot has one control per page, chosen here by the row's page.
    QWidget *input = p.form().control(QLatin1String(creation ? controls.createInput : controls.modifInput));
    auto *combo = qobject_cast<QComboBox *>(input);
    // A combo box's text lives in its line edit, which enforces the width.
    QLineEdit *box = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(input);
    QVERIFY(box);
    if (creation) {
        // A record is made only with a reference.
        if (field != QLatin1String("Reference"))
            Program::typeAtEnd(p.edit("Edit17"), QStringLiteral("R2"));
        Program::typeAtEnd(box, start);
    }
    QCOMPARE(box->text(), start);
    // Focuses the box and puts the cursor after the last 'a' without selecting, so the insertion
    // lands at the end.
    box->setFocus();
    box->end(false);
    if (how == QLatin1String("typed")) {
        // A key event carrying only text, as a keyboard or input method delivers a character with
        // no key code.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, grin, Qt::NoModifier);
    } else {
        // The paste path puts the character on the system clipboard and sends Ctrl+V, so the box's
        // own paste handling applies.
        QApplication::clipboard()->setText(grin);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(box->text(), kept ? start + grin : start);
    // BitBtn14 stores on the Création page, which adds a second record. BitBtn8 updates the single
    // one.
    p.click(creation ? "BitBtn14" : "BitBtn8");
    QCOMPARE(p.prompter.all(), QStringList());
    const QList<Record> stored = p.stored();
    QCOMPARE(stored.size(), creation ? 2 : 1);
    QCOMPARE(stored.last().value(field).toString(), kept ? start + grin : start);
}

void RecordEditingTest::hiddenFieldKeepsItsValue()
{
    Program p({{{"IndexUn", 1.0}, {"Reference", "A"}, {"Builder", "Philips"}}});
    // An empty caption for slot 11 leaves that input (ComboBox9) hidden, as the next check shows.
    testenv::showCaption(11, QString()); // Builder not used in this base
    p.show("_Modification");
    QVERIFY(p.combo("ComboBox9")->isHidden());
    QVERIFY(!p.combo("ComboBox3")->isHidden());
    Program::typeAtEnd(p.edit("DBEdit1"), QStringLiteral("B"));
    p.click("BitBtn8");
    // The visible field is saved, and the hidden one keeps its stored value rather than being
    // blanked.
    QCOMPARE(p.stored()[0].value("Reference").toString(), QStringLiteral("AB"));
    QCOMPARE(p.stored()[0].value("Builder").toString(), QStringLiteral("Philips"));
}

void RecordEditingTest::entersEditMode_data()
{
    // Each row is one user action that must switch the page from browsing to editing.
    QTest::addColumn<QString>("action");
    QTest::newRow("tab into the reference") << "tab";
    QTest::newRow("caret key in the note") << "memo";
    QTest::newRow("typing in a combo box") << "combo";
    QTest::newRow("picking from a combo list") << "pick";
    QTest::newRow("paste into a file input") << "paste";
    QTest::newRow("cancelled chooser") << "chooser";
}

void RecordEditingTest::entersEditMode()
{
    QFETCH(QString, action);
    Program p(ThreeRecords);
    p.show("_Modification");
    QVERIFY(inBrowseMode(p));
    if (action == QLatin1String("tab")) {
        // Back-tab from the Alias box: the key goes down there and comes up
        // in the reference, as a real key does.
        p.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.form()));
        p.combo("ComboBox10")->setFocus();
        // Only the press is sent here. Between press and release the focus is already in the
        // reference and the page still browses. The release arriving in the reference is what must
        // start the edit.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p.edit("DBEdit1"));
        QVERIFY(inBrowseMode(p));
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (action == QLatin1String("memo")) {
        // A caret key that changes no text still counts as an edit.
        QTest::keyClick(p.memo("DBMemo2"), Qt::Key_Down);
    } else if (action == QLatin1String("combo")) {
        QTest::keyClicks(p.combo("ComboBox14")->lineEdit(), QStringLiteral("1936"));
    } else if (action == QLatin1String("pick")) {
        releaseOverItem(p.combo("ComboBox3"), QStringLiteral("Belgique"));
        QCOMPARE(p.combo("ComboBox3")->currentText(), QStringLiteral("Belgique"));
    } else if (action == QLatin1String("paste")) {
        // insert is a programmatic change. Emitting textEdited by hand makes it look like the
        // paste a user would make.
        p.edit("Edit15")->insert(QStringLiteral("x.jpg"));
        emit p.edit("Edit15")->textEdited(p.edit("Edit15")->text());
    } else {
        // No file is queued in the prompter, so the chooser behaves as cancelled. The file input
        // stays empty, yet edit mode is still expected.
        p.click("BitBtn6");
        QCOMPARE(p.prompter.fileRequests.size(), 1);
        QCOMPARE(p.prompter.fileRequests[0].title, QStringLiteral("Choix du fichier image"));
        QCOMPARE(p.prompter.fileRequests[0].folder, app().session().picturesFolder());
        QCOMPARE(p.edit("Edit15")->text(), QString());
    }
    QVERIFY(inEditMode(p));
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Modification"));
    // Entering again changes nothing.
    p.form().modificationPage()->BeginRecordEdit();
    QVERIFY(inEditMode(p));
}

void RecordEditingTest::fillingTheEditorsIsNoEdit()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    p.selectRow(2);
    // Refills the editors from row 2 as the program does on a row change. Values that change this
    // way must leave the page in browse mode.
    p.form().modificationPage()->loadModificationEditors(app().base().mainList().currentRecord());
    QCOMPARE(p.combo("ComboBox3")->currentText(), QStringLiteral("Belgique"));
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("Carad"));
    QCOMPARE(p.memo("DBMemo2")->toPlainText(), QStringLiteral("Lampes :\nEL84"));
    QVERIFY(inBrowseMode(p));
}

void RecordEditingTest::openingAPickListIsNoEdit_data()
{
    QTest::addColumn<QString>("released"); // the item under the mouse when it is released
    QTest::addColumn<bool>("edit");
    QTest::newRow("over the box's own value") << "France" << false;
    QTest::newRow("over another value") << "Allemagne" << true;
}

// Qt reports the item under the pointer as chosen when a list opens over it
// and closes: only a pick that changes the value is an edit.
void RecordEditingTest::openingAPickListIsNoEdit()
{
    QFETCH(QString, released);
    QFETCH(bool, edit);
    Program p(ThreeRecords);
    p.show("_Modification");
    // The first record's own country is in the box before the list opens.
    QCOMPARE(p.combo("ComboBox3")->currentText(), QStringLiteral("France"));
    releaseOverItem(p.combo("ComboBox3"), released);
    // Both rows end with the released item shown. Only the row whose value differs is an edit.
    QCOMPARE(p.combo("ComboBox3")->currentText(), released);
    QCOMPARE(inEditMode(p), edit);
    QCOMPARE(inBrowseMode(p), !edit);
}

void RecordEditingTest::cancelWritesNothing()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    const QList<Record> before = p.stored();
    // Starts with a Tab from the reference before typing "zz", then changes the country and the
    // note.
    QTest::keyClick(p.edit("DBEdit1"), Qt::Key_Tab);
    QTest::keyClicks(p.edit("DBEdit1"), QStringLiteral("zz"));
    p.combo("ComboBox3")->setEditText(QStringLiteral("Japon"));
    QTest::keyClicks(p.memo("DBMemo2"), QStringLiteral("note"));
    p.click("BitBtn9");
    // The prompter is expected to record exactly three beeps over this sequence.
    QCOMPARE(p.prompter.beeps, 3);
    QVERIFY(inBrowseMode(p));
    // A cancel stays on the Modification page, whereas a successful save goes to _Fiche.
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Modification"));
    QCOMPARE(p.stored(), before);
    // The editors are reloaded from record 0. Its note is absent, so the memo is empty.
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("Ariane"));
    QCOMPARE(p.combo("ComboBox3")->currentText(), QStringLiteral("France"));
    QCOMPARE(p.memo("DBMemo2")->toPlainText(), QString());
}

void RecordEditingTest::aTypedNoteReachesTheRecordOnlyWhenSaved_data()
{
    QTest::addColumn<bool>("save"); // or cancel
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

// The note on the Modification page starts as the record's own text: what
// is typed there reaches neither the record held for the card nor the base
// before it is saved, and a cancel brings the record's note back whole.
void RecordEditingTest::aTypedNoteReachesTheRecordOnlyWhenSaved()
{
    QFETCH(bool, save);
    const QString note = QStringLiteral("Lampes :\nEL84");
    Program p(ThreeRecords);
    p.show("_Modification");
    p.selectRow(2);
    QCOMPARE(p.memo("DBMemo2")->toPlainText(), note);
    // Ctrl+End moves to the end of the whole note, after its second line.
    QTest::keyClick(p.memo("DBMemo2"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(p.memo("DBMemo2"), QStringLiteral(" ECC83"));
    QVERIFY(inEditMode(p));
    QCOMPARE(p.memo("DBMemo2")->toPlainText(), note + QStringLiteral(" ECC83"));
    // While editing, the current record, the other memo (DBMemo1) and the stored row all still
    // hold the old note.
    QCOMPARE(app().base().mainList().currentRecord().text(QStringLiteral("Note")), note);
    QCOMPARE(p.memo("DBMemo1")->toPlainText(), note);
    QCOMPARE(p.stored().value(2).value("Note").toString(), note);

    p.click(save ? "BitBtn8" : "BitBtn9");
    // After a save all three show the typed note; after a cancel they show the old one.
    const QString kept = save ? note + QStringLiteral(" ECC83") : note;
    QVERIFY(inBrowseMode(p));
    QCOMPARE(p.stored().value(2).value("Note").toString(), kept);
    QCOMPARE(app().base().mainList().currentRecord().text(QStringLiteral("Note")), kept);
    QCOMPARE(p.memo("DBMemo1")->toPlainText(), kept);
}

void RecordEditingTest::quantityIsReadAsANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("refused");
    // On "abc" the save is refused with an error quoting the text, and the stored 4.0 stays. An
    // empty box is stored as a null value.
    QTest::newRow("whole") << "12" << QVariant(12.0) << false;
    QTest::newRow("decimal") << "2.5" << QVariant(2.5) << false;
    QTest::newRow("empty") << "" << QVariant() << false;
    QTest::newRow("word") << "abc" << QVariant(4.0) << true;
}

void RecordEditingTest::quantityIsReadAsANumber()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(bool, refused);
    Program p({{{"IndexUn", 1.0}, {"Reference", "A"}, {"Quantity", 4.0}}});
    p.show("_Modification");
    QCOMPARE(p.edit("DBEdit7")->text(), QStringLiteral("4"));
    // clear is programmatic. For the empty row keyClicks sends nothing, so the End key is the one
    // real key event that starts the edit.
    p.edit("DBEdit7")->clear();
    QTest::keyClicks(p.edit("DBEdit7"), typed);
    QTest::keyClick(p.edit("DBEdit7"), Qt::Key_End);
    p.click("BitBtn8");
    const QVariant value = p.stored()[0].value("Quantity");
    // A null stored value is compared by nullness alone, since it has no meaningful number.
    QCOMPARE(value.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(value.toDouble(), stored.toDouble());
    if (refused) {
        QCOMPARE(p.prompter.errors.size(), 1);
        QVERIFY(p.prompter.errors[0].contains(QStringLiteral("\"abc\"")));
        QVERIFY(inEditMode(p));
    } else {
        QCOMPARE(p.prompter.all(), QStringList());
        QVERIFY(inBrowseMode(p));
    }
}

void RecordEditingTest::failedSaveStaysInEditMode()
{
    Program p(ThreeRecords);
    // A trigger written straight into the base file aborts every update of COLLECT1, so the page's
    // save fails in the database itself.
    QVERIFY(testenv::execOnFile(p.install.baseFile(1),
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON COLLECT1 BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    p.show("_Modification");
    const QList<Record> before = p.stored();
    Program::typeAtEnd(p.edit("DBEdit1"), QStringLiteral("2"));
    p.click("BitBtn8");
    // The failure reaches the user as one message, and the page keeps the typed text in edit mode.
    QCOMPARE(p.prompter.messages, QStringList{QStringLiteral("Erreur Post durant mise à jour reference")});
    QVERIFY(inEditMode(p));
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Modification"));
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("Ariane2"));
    QCOMPARE(p.stored(), before);
    // Once the table accepts it, the same edit is stored.
    QVERIFY(testenv::execOnFile(p.install.baseFile(1), QStringLiteral("DROP TRIGGER refuse")));
    // The second click saves from the same editors. A count of three shows the retry updated the
    // record rather than adding one.
    p.click("BitBtn8");
    QVERIFY(inBrowseMode(p));
    QCOMPARE(p.stored()[0].value("Reference").toString(), QStringLiteral("Ariane2"));
    QCOMPARE(p.stored().size(), 3);
}

void RecordEditingTest::saveIntoABaseAnotherProgramReplacedSaysSo()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    // Another copy of the program imports into the base: a new file takes
    // its name while this copy has the old one open.
    const QString base = p.install.baseFile(1);
    // The copy is made beside the base, then renamed over it while the program has the old file
    // open.
    const QString other = p.install.databaseFolder() + QStringLiteral("other.DB");
    QVERIFY(QFile::copy(base, other));
    // std::rename is used because QFile::rename refuses a target name that already exists.
    QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(base).constData()), 0);
    const QList<Record> before = p.stored();
    Program::typeAtEnd(p.edit("DBEdit1"), QStringLiteral("2"));
    p.click("BitBtn8");
    QCOMPARE(p.prompter.messages.size(), 1);
    const QString message = p.prompter.messages.first();
    // The message may come in French or English. QVERIFY2 prints it on failure.
    QVERIFY2(message.startsWith(QStringLiteral("Erreur Post durant mise à jour reference"))
                 && (message.contains(QStringLiteral("remplacée par un autre programme"))
                     || message.contains(QLatin1String("replaced by another program"))),
             qPrintable(message));
    QVERIFY(inEditMode(p));
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("Ariane2"));
    QCOMPARE(p.stored(), before);
}

void RecordEditingTest::delete__data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("current");
    // The row is the one selected before deleting. After a middle row goes, the next (Carad) is
    // current. After the last goes, the previous one is. After the only one goes, the editors are
    // empty.
    QTest::newRow("middle") << 3 << 1 << QStringList{"Ariane", "Carad"} << "Carad";
    QTest::newRow("last") << 3 << 2 << QStringList{"Ariane", "Blaupunkt"} << "Blaupunkt";
    QTest::newRow("only") << 1 << 0 << QStringList{} << "";
}

void RecordEditingTest::delete_()
{
    QFETCH(int, records);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(QString, current);
    // The first records count of ThreeRecords, so a single record is Ariane alone.
    Program p(ThreeRecords.mid(0, records));
    p.selectRow(row);
    p.show("_Modification");
    // A true queued in the prompter answers the delete confirmation with yes.
    p.prompter.answers << true;
    p.click("BitBtn10");
    QCOMPARE(p.prompter.questions.size(), 1);
    QVERIFY(p.prompter.questions[0].startsWith(QStringLiteral("L'enregistrement selectionné va etre supprimé")));
    QStringList stored;
    for (const Record &r : p.stored())
        stored << r.value("Reference").toString();
    QCOMPARE(stored, left);
    QCOMPARE(app().base().mainList().recordCount(), left.size());
    // The count label uses two spaces before the word.
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("Label103"))->text(),
             QStringLiteral("%1  enregistrements").arg(left.size()));
    QCOMPARE(p.edit("DBEdit1")->text(), current);
    // With no record left the country box must be empty. Otherwise it shows the new current
    // record's country.
    QCOMPARE(p.combo("ComboBox3")->currentText(),
             current.isEmpty() ? QString() : app().base().mainList().currentRecord().text(QStringLiteral("Country")));
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Modification"));
    QVERIFY(inBrowseMode(p));
    QCOMPARE(p.prompter.messages, QStringList());
}

void RecordEditingTest::deleteDeclinedKeepsTheRecord()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    // No answer is queued, and the unchanged counts show the confirmation was taken as declined.
    p.click("BitBtn10");
    QCOMPARE(p.prompter.questions.size(), 1);
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(app().base().mainList().recordCount(), 3);
}

void RecordEditingTest::failedDeleteKeepsTheRecordInTheList()
{
    Program p(ThreeRecords);
    // A trigger on the base file aborts any delete from COLLECT1.
    QVERIFY(testenv::execOnFile(p.install.baseFile(1),
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON COLLECT1 BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    p.selectRow(1);
    p.show("_Modification");
    p.prompter.answers << true;
    p.click("BitBtn10");
    QCOMPARE(p.prompter.messages, QStringList{QStringLiteral("Erreur Post durant suppression reference")});
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    // The selected record stays current and the count label still reads three.
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("Blaupunkt"));
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("Label103"))->text(), QStringLiteral("3  enregistrements"));
    QVERIFY(inBrowseMode(p));
}

void RecordEditingTest::saveWithoutCurrentRecordMakesNoRecord()
{
    Program p(ThreeRecords.mid(0, 1));
    p.show("_Modification");
    p.prompter.answers << true;
    // Deletes the only record, leaving no current record to update.
    p.click("BitBtn10");
    QCOMPARE(p.stored().size(), 0);
    // Typing still enters edit mode although nothing is loaded.
    QTest::keyClicks(p.edit("DBEdit1"), QStringLiteral("Nouveau"));
    QTest::keyClicks(p.combo("ComboBox3")->lineEdit(), QStringLiteral("France"));
    QVERIFY(inEditMode(p));
    // The save is refused with an "empty base" error. The page returns to browse mode with cleared
    // editors and inserts nothing.
    p.click("BitBtn8");
    QCOMPARE(p.stored().size(), 0);
    QCOMPARE(app().base().mainList().recordCount(), 0);
    QCOMPARE(p.prompter.errors, QStringList{QStringLiteral("La base de données est vide.\nIl n'y a rien à modifier")});
    QVERIFY(inBrowseMode(p));
    QCOMPARE(p.edit("DBEdit1")->text(), QString());
}

void RecordEditingTest::emptyBaseOpensTheCreationPage()
{
    // With "E" as the second argument, the expected message is the English one.
    Program p({}, QStringLiteral("E"));
    p.show("_Modification");
    QCOMPARE(p.prompter.errors, QStringList{QStringLiteral("The database is empty. \nNothing can be modified")});
    // Asking for Modification on an empty base ends on the _Creation page.
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Creation"));
}

void RecordEditingTest::choosersStorePaths()
{
    Program p(ThreeRecords);
    const QString pictures = app().session().picturesFolder();
    // Creates the subfolder so the first chosen path names a real folder.
    QDir().mkpath(pictures + QStringLiteral("tsf"));
    p.show("_Modification");
    // The queued files answer the three choosers in click order: BitBtn6, BitBtn7, then BitBtn26.
    p.prompter.files << pictures + QStringLiteral("tsf/poste.jpg") << pictures + QStringLiteral("face.bmp")
                     << p.install.root() + QStringLiteral("/docs/../docs/notice.pdf");
    p.click("BitBtn6");
    p.click("BitBtn7");
    p.click("BitBtn26");
    // The third chooser has a generic title and no starting folder, unlike the picture one.
    QCOMPARE(p.prompter.fileRequests[2].title, QStringLiteral("Choix du fichier"));
    QCOMPARE(p.prompter.fileRequests[2].folder, QString());
    // Pictures under the pictures folder are kept relative to it, for example ".../tsf/poste.jpg"
    // becomes "tsf/poste.jpg".
    QCOMPARE(p.edit("Edit15")->text(), QStringLiteral("tsf/poste.jpg"));
    QCOMPARE(p.edit("Edit16")->text(), QStringLiteral("face.bmp"));
    // A file outside that folder stays absolute, with its "docs/../docs" part resolved.
    QCOMPARE(p.edit("Edit53")->text(), p.install.root() + QStringLiteral("/docs/notice.pdf"));
    p.click("BitBtn8");
    const Record r = p.stored()[0];
    QCOMPARE(r.value("Picture1").toString(), QStringLiteral("tsf/poste.jpg"));
    QCOMPARE(r.value("Picture2").toString(), QStringLiteral("face.bmp"));
    QCOMPARE(r.value("Schema2").toString(), p.install.root() + QStringLiteral("/docs/notice.pdf"));
}

void RecordEditingTest::baseSwitchDuringEditAsks()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    Program::typeAtEnd(p.edit("DBEdit1"), QStringLiteral("X"));
    // With no answer queued the leave question is declined. The typed reference and the COLLECT1
    // table stay.
    p.button("BitBtn34")->click(); // base 2, declined
    QCOMPARE(p.prompter.questions.size(), 1);
    QVERIFY(inEditMode(p));
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("ArianeX"));
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT1"));
    p.prompter.answers << true;
    // Accepting switches to COLLECT2 on _Fiche in browse mode, and the pending edit is dropped
    // unsaved.
    p.button("BitBtn34")->click();
    QCOMPARE(p.prompter.questions.size(), 2);
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT2"));
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Fiche"));
    QVERIFY(inBrowseMode(p));
    QCOMPARE(p.stored()[0].value("Reference").toString(), QStringLiteral("Ariane"));
}

void RecordEditingTest::closingDuringEditAsks()
{
    Program p(ThreeRecords);
    p.show("_Modification");
    QTest::keyClicks(p.edit("DBEdit1"), QStringLiteral("X"));
    // close returns false when the leave question is declined, and the window stays up, still
    // editing.
    QVERIFY(!p.form().close());
    QVERIFY(p.form().isVisible());
    QVERIFY(inEditMode(p));
    p.prompter.answers << true;
    // Accepting lets the window close without storing the typed "X".
    QVERIFY(p.form().close());
    QCOMPARE(p.prompter.questions.size(), 2);
    QCOMPARE(p.stored()[0].value("Reference").toString(), QStringLiteral("Ariane"));
}

void RecordEditingTest::everyInputStartsTheEditTheLeaveQuestionProtects_data()
{
    QTest::addColumn<QString>("input");
    // One row per slot, named after its Modification control.
    for (const fields::Slot &s : fields::SlotOrder)
        QTest::newRow(ui::slotControls(s.number).modifInput) << QString::fromLatin1(ui::slotControls(s.number).modifInput);
}

// The keys go where the desktop sends them: to the widget that took the
// focus from the click, which for a combo box is the box rather than the
// line edit clicked in.
void RecordEditingTest::everyInputStartsTheEditTheLeaveQuestionProtects()
{
    QFETCH(QString, input);
    Program p(ThreeRecords);
    // Activates the window before any click, so the click moves the application's focus as a
    // user's would.
    p.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.form()));
    p.show("_Modification");
    QWidget *w = p.form().control(input);
    QVERIFY(w->isVisible());
    auto *combo = qobject_cast<QComboBox *>(w);
    QWidget *clicked = combo ? combo->lineEdit() : w;
    // Clicks just inside the top-left corner of the input, or of a combo box's line edit.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(QApplication::focusWidget());
    // Whichever widget took the focus gets End and then "7", so the digit is appended to the
    // value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    // card::inputText reads the value of any of the input types.
    const QString typed = card::inputText(p.form().control(input));
    QVERIFY(typed.endsWith(QLatin1Char('7')));
    QVERIFY(inEditMode(p));
    // A real mouse click on the base-2 button. With no answer queued, the question is declined.
    mouseClick(p.form(), "BitBtn34"); // base 2, declined
    QCOMPARE(p.prompter.questions.size(), 1);
    // The typed value survives the declined question, and the base is not switched.
    QCOMPARE(card::inputText(p.form().control(input)), typed);
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT1"));
}

// QTEST_MAIN provides main(). The moc include is needed because a class with Q_OBJECT is declared
// in this .cpp file.
QTEST_MAIN(RecordEditingTest)
#include "tst_recordediting.moc"

void RecordEditingTest::longValuesShowTheirStart_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box");
    // On Création, BitBtn43 copies the current record into the creation boxes, which is the
    // "duplicated" case.
    QTest::newRow("Modification: reference") << "_Modification" << "DBEdit1";
    QTest::newRow("Modification: description") << "_Modification" << "ComboBox25";
    QTest::newRow("Modification: picture") << "_Modification" << "Edit15";
    QTest::newRow("Création duplicated: reference") << "_Creation" << "Edit17";
    QTest::newRow("Création duplicated: description") << "_Creation" << "ComboBox37";
    QTest::newRow("Création duplicated: attached file") << "_Creation" << "Edit27";
}

// A box the program fills shows its value from the start, as the card
// reads; what the user then types goes where the cursor is.
void RecordEditingTest::longValuesShowTheirStart()
{
    QFETCH(QString, page);
    QFETCH(QString, box);
    // Values over 80 characters, too long to show whole in their boxes.
    const QString reference = QStringLiteral("Philips 930A Superinductance, ébénisterie noyer, cadre antiparasite "
                                             "orientable, version export pour l'Afrique du Nord");
    const QString description = QStringLiteral("Superhétérodyne 5 lampes, PO GO OC, cadran en verre, "
                                               "haut-parleur électrodynamique, réglage de tonalité à trois positions");
    const QString file = QStringLiteral("Documents/Schémas et notices/Philips/1930-1939/930A Superinductance/notice de réglage.pdf");
    Program p({{{"IndexUn", 1.0}, {"Reference", reference}, {"Descriptio", description}, {"Picture1", file},
                {"Schema2", file}}});
    // show takes a char pointer, so the page name is converted.
    p.show(page.toLatin1().constData());
    if (page == QLatin1String("_Creation"))
        p.click("BitBtn43");
    QWidget *w = p.form().control(box);
    QLineEdit *line = qobject_cast<QLineEdit *>(w);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        line = combo->lineEdit();
    QVERIFY(line);
    // The box holds one of the long values whole, not a cut copy.
    QVERIFY(line->text().size() > 80);
    QVERIFY(line->text() == reference || line->text() == description || line->text() == file);
    // Cursor position 0 is what makes a filled box show the start of its value.
    QCOMPARE(line->cursorPosition(), 0);
    // typeAtEnd moves the cursor to the end before typing, so the text is appended there.
    Program::typeAtEnd(line, QStringLiteral(" B"));
    QVERIFY(line->text().endsWith(QLatin1String(" B")));
    QCOMPARE(line->cursorPosition(), line->text().size());
}

void RecordEditingTest::inputsStandInTwoColumnsInTheCardsOrder_data()
{
    QTest::addColumn<bool>("modification");
    QTest::addColumn<QStringList>("choosers");
    // Choosers are the file buttons in slot order. Commands are the page's buttons from left to
    // right.
    QTest::addColumn<QStringList>("commands"); // left to right
    QTest::newRow("Modification") << true << QStringList{"BitBtn6", "BitBtn7", "BitBtn26"}
                                  << QStringList{"BitBtn10", "BitBtn9", "BitBtn8"};
    QTest::newRow("Création") << false << QStringList{"BitBtn11", "BitBtn12", "BitBtn31"}
                              << QStringList{"BitBtn13", "BitBtn43", "BitBtn15", "BitBtn14"};
}

// Reference to Supply down the left column, Use to Etat down the right one,
// then the quantity, the files and the commands under the right column; the
// note below both. The tab key goes down each column in turn.
void RecordEditingTest::inputsStandInTwoColumnsInTheCardsOrder()
{
    QFETCH(bool, modification);
    QFETCH(QStringList, choosers);
    QFETCH(QStringList, commands);
    Program p(ThreeRecords);
    p.show(modification ? "_Modification" : "_Creation");
    // Each lambda picks the slot's input or caption for the row's page.
    auto named = [&](const QString &name) { return p.form().control(name); };
    auto inputOf = [&](int slot) {
        const ui::SlotControls &c = ui::slotControls(slot);
        return named(QLatin1String(modification ? c.modifInput : c.createInput));
    };
    auto captionOf = [&](int slot) {
        const ui::SlotControls &c = ui::slotControls(slot);
        return named(QLatin1String(modification ? c.modifLabel : c.createLabel));
    };
    // The right edge of slot 1's input marks where the left column ends. Every right-column input
    // must start past it.
    const int leftColumnEnd = inputOf(1)->geometry().right();
    // Slot 13 opens the right column level with slot 1.
    QCOMPARE(inputOf(13)->y(), inputOf(1)->y());
    // Slots 1 to 12 form the left column. The rest, up to but not including the note, form the
    // right column. Slot 13 has nothing above it in its column, so its vertical check is skipped.
    for (int slot = 2; slot < fields::SlotCount; ++slot) {
        const QRect above = inputOf(slot == 13 ? 12 : slot - 1)->geometry();
        const QRect here = inputOf(slot)->geometry();
        const bool left = slot <= 12;
        QVERIFY2(left ? here.x() == inputOf(1)->x() : here.x() > leftColumnEnd, qPrintable(QString::number(slot)));
        if (slot != 13)
            QVERIFY2(here.top() > above.bottom(), qPrintable(QString::number(slot)));
        // A caption sits just above its input, at most its own height plus 2 pixels higher.
        QVERIFY2(captionOf(slot)->geometry().bottom() < here.top()
                     && captionOf(slot)->geometry().bottom() >= here.top() - captionOf(slot)->height() - 2,
                 qPrintable(QString::number(slot)));
    }
    // Slot 20 is narrower than slot 19 but right-aligned with it.
    QVERIFY(inputOf(20)->width() < inputOf(19)->width());
    QCOMPARE(inputOf(20)->geometry().right(), inputOf(19)->geometry().right());
    // Each command lies below slot 23's input and starts at or after the previous command's right
    // edge, so they read left to right without overlap.
    const QRect lastFile = inputOf(23)->geometry();
    int x = lastFile.x();
    for (const QString &name : commands) {
        const QRect command = named(name)->geometry();
        QVERIFY2(command.top() > lastFile.bottom() && command.x() >= x, qPrintable(name));
        x = command.right();
    }
    // The last command ends within the right column's right edge.
    QVERIFY(x <= inputOf(19)->geometry().right());
    // The note, in the last slot, lies below both columns and the commands, spanning from the left
    // column's left edge to the right column's right edge.
    const QRect note = inputOf(fields::SlotCount)->geometry();
    QVERIFY(note.top() > inputOf(12)->geometry().bottom());
    QVERIFY(note.top() > named(commands.last())->geometry().bottom());
    QCOMPARE(note.left(), inputOf(1)->x());
    QCOMPARE(note.right(), inputOf(19)->geometry().right());

    // Expected tab order: the inputs in slot order, with the chooser for slot 21 onward right
    // after its input (choosers[0] after slot 21), then the commands, then the note.
    QStringList expected;
    for (int slot = 1; slot < fields::SlotCount; ++slot) {
        expected << inputOf(slot)->objectName();
        if (slot >= 21)
            expected << choosers[slot - 21];
    }
    expected << commands << inputOf(fields::SlotCount)->objectName();
    QStringList chain;
    QWidget *w = inputOf(1);
    // Walks the circular focus chain once, starting and ending at slot 1's input. It keeps the
    // first occurrence of each expected name and skips labels and other widgets.
    do {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != inputOf(1));
    QCOMPARE(chain, expected);
}
