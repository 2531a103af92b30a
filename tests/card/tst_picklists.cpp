// The pick lists of the editing pages' combo boxes.

#include "editingfixture.h"
#include "card/ui/creationpage.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/appstate.h"

using namespace testenv;
using editingfixture::Program;

namespace {

// Returns the item texts in the box's own order.
QStringList entries(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// "France" appears twice. Erres has an empty Country and Fada has none at all. The expected list
// is therefore only "Allemagne" and "France".
const QList<Record> Countries = {
    {{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Country", "France"}},
    {{"IndexUn", 2.0}, {"Reference", "Blaupunkt"}, {"Country", "Allemagne"}},
    {{"IndexUn", 3.0}, {"Reference", "Ducretet"}, {"Country", "France"}},
    {{"IndexUn", 4.0}, {"Reference", "Erres"}, {"Country", ""}},
    {{"IndexUn", 5.0}, {"Reference", "Fada"}},
};

} // namespace

class PickListsTest : public QObject
{
    Q_OBJECT
private slots:
    void listsEachUsedValueOnce_data();
    void listsEachUsedValueOnce();
    void typedTextStaysWhileTheListIsRebuilt();
    void onlyTheShownPageBoxIsFilled();
    void valueSavedAMomentAgoIsListed();
    void enterDoesNotAddTheText();
    void everyBoxHasItsField();
};

void PickListsTest::listsEachUsedValueOnce_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("repeated and empty values") << Countries << QStringList{"Allemagne", "France"};
    QTest::newRow("field empty everywhere") << QList<Record>{{{"IndexUn", 1.0}, {"Reference", "A"}}} << QStringList{};
    // The program's order of text, not the bytes': accents and capitals
    // beside their plain small letters.
    QList<Record> accented;
    // Listed out of order on purpose. The expected order below puts each accented or capital
    // letter next to its plain small letter.
    const QStringList countries{"radio", "École", "Zaïre", "ecole", "Égypte", "allemagne", "Œcuménie"};
    for (int i = 0; i < countries.size(); ++i)
        accented.append({{"IndexUn", double(i + 1)}, {"Reference", "R"}, {"Country", countries[i]}});
    QTest::newRow("accented and capital first letters") << accented
        << QStringList{"allemagne", "ecole", "École", "Égypte", "Œcuménie", "radio", "Zaïre"};
}

void PickListsTest::listsEachUsedValueOnce()
{
    QFETCH(QList<Record>, records);
    QFETCH(QStringList, expected);
    Program p(records);
    p.show("_Modification");
    // The real drop-down of the box rebuilds its list before it shows.
    p.combo("ComboBox3")->showPopup();
    QCOMPARE(entries(p.combo("ComboBox3")), expected);
    p.combo("ComboBox3")->hidePopup();
    QCOMPARE(p.prompter.all(), QStringList());
}

void PickListsTest::typedTextStaysWhileTheListIsRebuilt()
{
    Program p(Countries);
    p.show("_Creation");
    // The typed "Fr" must survive two rebuilds. The count staying at 2 shows that a second fill
    // replaces the items and does not add to them.
    QTest::keyClicks(p.combo("ComboBox2")->lineEdit(), QStringLiteral("Fr"));
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    QCOMPARE(p.combo("ComboBox2")->currentText(), QStringLiteral("Fr"));
    QCOMPARE(entries(p.combo("ComboBox2")), (QStringList{"Allemagne", "France"}));
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    QCOMPARE(p.combo("ComboBox2")->currentText(), QStringLiteral("Fr"));
    QCOMPARE(p.combo("ComboBox2")->count(), 2);
}

void PickListsTest::onlyTheShownPageBoxIsFilled()
{
    Program p(Countries);
    p.show("_Creation");
    p.combo("ComboBox2")->setEditText(QStringLiteral("Italie"));
    // On the Création page the call fills ComboBox2. Once the Modification page is shown, the same
    // call fills ComboBox3 and leaves ComboBox2 with no items, though its edit text "Italie"
    // stays.
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    QCOMPARE(p.combo("ComboBox2")->count(), 2);
    p.show("_Modification");
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    QCOMPARE(entries(p.combo("ComboBox3")), (QStringList{"Allemagne", "France"}));
    QCOMPARE(p.combo("ComboBox2")->count(), 0);
    QCOMPARE(p.combo("ComboBox2")->currentText(), QStringLiteral("Italie"));
    // Filling a list is no edit.
    QVERIFY(!p.button("BitBtn8")->isEnabled());
}

void PickListsTest::valueSavedAMomentAgoIsListed()
{
    Program p(Countries);
    p.show("_Modification");
    p.combo("ComboBox3")->lineEdit()->clear();
    QTest::keyClicks(p.combo("ComboBox3")->lineEdit(), QStringLiteral("Belgique"));
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    // Text that has only been typed is not listed. After BitBtn8 stores it and the page is shown
    // again, "Belgique" appears in sorted order.
    QCOMPARE(entries(p.combo("ComboBox3")), (QStringList{"Allemagne", "France"})); // typed, not stored
    p.click("BitBtn8");
    p.show("_Modification");
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    QCOMPARE(entries(p.combo("ComboBox3")), (QStringList{"Allemagne", "Belgique", "France"}));
}

void PickListsTest::enterDoesNotAddTheText()
{
    Program p(Countries);
    p.show("_Modification");
    p.form().creationPage()->FillPickList(QStringLiteral("Country"));
    p.combo("ComboBox3")->lineEdit()->clear();
    QTest::keyClicks(p.combo("ComboBox3")->lineEdit(), QStringLiteral("Suisse"));
    // Pressing Return keeps "Suisse" as the box's text but does not add it as an item.
    QTest::keyClick(p.combo("ComboBox3"), Qt::Key_Return);
    QCOMPARE(entries(p.combo("ComboBox3")), (QStringList{"Allemagne", "France"}));
    QCOMPARE(p.combo("ComboBox3")->currentText(), QStringLiteral("Suisse"));
}

void PickListsTest::everyBoxHasItsField()
{
    // Each field gets a value that no other field has. A list built for the wrong field would then
    // show another field's value.
    Program p({{{"IndexUn", 1.0}, {"Reference", "A"}, {"Alias", "al"}, {"Year2", "1936"}, {"NumSerie", "ns"},
                {"Tubes", "tu"}, {"Descriptio", "de"}, {"Type", "ty"}, {"Frequency", "fr"}, {"Mode", "mo"},
                {"Builder", "bu"}, {"Supply", "su"}, {"Use", "us"}, {"Power", "po"}, {"Range", "ra"},
                {"Weight", "we"}, {"Doc", "do"}, {"QteCollect", "qc"}, {"Etat", "et"}, {"Country", "co"}}});
    p.show("_Creation");
    for (const fields::Slot &s : fields::SlotOrder) {
        auto *box = qobject_cast<ui::DropDownComboBox *>(p.form().control(QLatin1String(ui::slotControls(s.number).createInput)));
        // Slots whose creation input is not a DropDownComboBox have no pick list and are skipped.
        if (!box)
            continue;
        // Emitting dropDown fills the box just as opening it would, and it must list exactly the
        // current record's value for its field.
        emit box->dropDown();
        QCOMPARE(entries(box), QStringList{app().base().mainList().currentRecord().text(QLatin1String(s.field))});
    }
}

QTEST_MAIN(PickListsTest)
#include "tst_picklists.moc"
