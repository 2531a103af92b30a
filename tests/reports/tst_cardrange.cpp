// The print dialog's range of cards, opened from the card page of the real
// main window over a small base.

#include "testenv.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/ui/mainlistview.h"
#include "reports/cardrange.h"
#include "platform/basestore.h"
#include "reports/ui/printdialog.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace testenv;

namespace {

QList<Record> collection()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Alpha"}, {"Country", "France"}, {"Quantity", 0.0}},
            {{"IndexUn", 2.0}, {"Reference", "Bravo"}, {"Country", "France"}, {"Quantity", 2.0}},
            {{"IndexUn", 3.0}, {"Reference", "Charlie"}, {"Country", "france"}, {"Quantity", 5.0}},
            {{"IndexUn", 4.0}, {"Reference", "Delta"}, {"Country", "Allemagne"}, {"Quantity", 1.0}},
            {{"IndexUn", 5.0}, {"Reference", "Echo"}, {"Country", "Belgique"}, {"Quantity", 0.0}},
            {{"IndexUn", 6.0}, {"Reference", "Foxtrot"}, {"Country", "Belgique"}, {"Quantity", 3.0}},
            {{"IndexUn", 7.0}, {"Reference", "Golf"}, {"Country", "USA"}, {"Quantity", 2.0}},
            {{"IndexUn", 8.0}, {"Reference", "Hotel"}, {"Country", "Italie"}},
            {{"IndexUn", 9.0}, {"Reference", "India"}, {"Country", ""}, {"Quantity", 2.5}}};
}

QStringList references(const reports::CardRange &range)
{
    QStringList out;
    for (int i = 0; i < range.size(); ++i)
        out << range.record(i).text(QStringLiteral("Reference"));
    return out;
}

QLineEdit *firstBox() { return qobject_cast<QLineEdit *>(runningApp().printDialog->control(QStringLiteral("Edit_1"))); }
QComboBox *lastBox() { return qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1"))); }

// The main list sorted by the column k, ascending (or descending when
// sorted twice), the record current, the dialog opened.
void openDialog(TForm1 &f, int k, bool descending, double indexUn)
{
    app().setSortDescendingNext(false);
    f.mainList()->mainListTitleSort(k);
    if (descending)
        f.mainList()->mainListTitleSort(k);
    QVERIFY(app().base().mainList().locate(indexUn));
    click(f, "BitBtn46");
}

} // namespace

class CardRangeTest : public QObject
{
    Q_OBJECT
private slots:
    void range_data()
    {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("first");  // null: as the dialog proposes
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("expected");
        const int country = 4, reference = 2, quantity = 11;
        // Country: the cards of the current country from its reference on;
        // case does not split a country, as in the main list.
        QTest::newRow("proposed values") << country << false << 2.0 << QString() << QString()
                                         << QStringList{"Bravo", "Charlie"};
        QTest::newRow("later last value adds whole countries")
            << country << false << 2.0 << QString() << "Italie" << QStringList{"Bravo", "Charlie", "Hotel"};
        QTest::newRow("last value below the first") << country << false << 2.0 << QString() << "Belgique"
                                                    << QStringList();
        QTest::newRow("descending list, ascending range")
            << country << true << 5.0 << QString() << "France" << QStringList{"Echo", "Foxtrot", "Alpha", "Bravo", "Charlie"};
        QTest::newRow("reference: first below the current one")
            << reference << false << 3.0 << "Alpha" << "Echo" << QStringList{"Charlie", "Delta", "Echo"};
        QTest::newRow("reference: proposed") << reference << false << 4.0 << QString() << QString()
                                             << QStringList{"Delta"};
        QTest::newRow("quantity: letters start at 0")
            << quantity << false << 1.0 << "abc" << "2" << QStringList{"Alpha", "Echo", "Delta", "Bravo", "Golf"};
        QTest::newRow("quantity: a decimal value is a number")
            << quantity << false << 9.0 << QString() << "3" << QStringList{"India", "Foxtrot"};
    }
    void range()
    {
        QFETCH(int, sortColumn);
        QFETCH(bool, descending);
        QFETCH(double, current);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, expected);
        Session s(collection());
        openDialog(s.form(), sortColumn, descending, current);
        if (!first.isNull())
            firstBox()->setText(first);
        if (!last.isNull())
            lastBox()->setEditText(last);
        runningApp().printDialog->PrepareCardQuery();
        QVERIFY(!runningApp().printDialog->isVisible());
        QCOMPARE(references(app().cardRange()), expected);
    }

    void dialogOpensOnTheCurrentCard()
    {
        Session s(collection());
        openDialog(s.form(), 4, false, 2.0);
        QVERIFY(runningApp().printDialog->isVisible());
        QVERIFY(!runningApp().printDialog->isModal());
        QVERIFY(runningApp().printDialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(runningApp().printDialog->windowTitle(), QStringLiteral("Bravo"));
        QCOMPARE(qobject_cast<QLabel *>(runningApp().printDialog->control(QStringLiteral("Label4")))->text(),
                 app().base().mainList().title(3));
        QCOMPARE(firstBox()->text(), QStringLiteral("France"));
        QCOMPARE(lastBox()->currentText(), QStringLiteral("France"));
        // The marks stay as the user left them from one opening to the next.
        auto *photo2 = qobject_cast<QCheckBox *>(runningApp().printDialog->control(QStringLiteral("CheckBox4")));
        QVERIFY(!photo2->isChecked());
        QVERIFY(!runningApp().printDialog->photoOptions().photo2);
        photo2->click();
        QVERIFY(runningApp().printDialog->photoOptions().photo2);
        runningApp().printDialog->hide();
        click(s.form(), "BitBtn46");
        QVERIFY(photo2->isChecked());
    }

    void lastValueList_data()
    {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("country from F") << 4 << "F" << QStringList{"France", "france", "Italie", "USA"};
        QTest::newRow("empty first: every non-empty value")
            << 4 << "" << QStringList{"Allemagne", "Belgique", "France", "france", "Italie", "USA"};
        QTest::newRow("quantity, letters: from 0") << 11 << "abc" << QStringList{"0", "1", "2", "2.5", "3", "5"};
    }
    void lastValueList()
    {
        QFETCH(int, sortColumn);
        QFETCH(QString, first);
        QFETCH(QStringList, offered);
        Session s(collection());
        openDialog(s.form(), sortColumn, false, 1.0);
        firstBox()->setText(first);
        lastBox()->setEditText(QStringLiteral("typed"));
        runningApp().printDialog->onLastValueDropDown();
        QStringList items;
        for (int i = 0; i < lastBox()->count(); ++i)
            items << lastBox()->itemText(i);
        QCOMPARE(items, offered);
        QCOMPARE(lastBox()->currentText(), QStringLiteral("typed"));
    }

    // A long value of the sort field is read from its start in both boxes.
    void longValueShowsItsStart()
    {
        const QString description = QStringLiteral("Superhétérodyne 5 lampes, PO GO OC, cadran en verre, "
                                                   "haut-parleur électrodynamique, réglage de tonalité");
        Session s({{{"IndexUn", 1.0}, {"Reference", "Alpha"}, {"Descriptio", description}}});
        const int descriptionColumn = 3;
        openDialog(s.form(), descriptionColumn, false, 1.0);
        QCOMPARE(firstBox()->text(), description);
        QCOMPARE(firstBox()->cursorPosition(), 0);
        QCOMPARE(lastBox()->currentText(), description);
        QCOMPARE(lastBox()->lineEdit()->cursorPosition(), 0);
    }

    // The range starts at the record the dialog was opened on, as the base
    // holds it when the range is made, whatever the window's caption says.
    void rangeFollowsTheOpeningRecord()
    {
        Session s(collection());
        openDialog(s.form(), 4, false, 2.0);
        runningApp().printDialog->setWindowTitle(QStringLiteral("Zulu"));
        QVERIFY(execOnFile(s.install.baseFile(1), "UPDATE COLLECT1 SET Reference = 'Cz' WHERE IndexUn = 2"));
        runningApp().printDialog->PrepareCardQuery();
        QCOMPARE(references(app().cardRange()), QStringList{"Cz"});
    }

    // A re-sort while the dialog is open: the range uses the new sort field
    // with the values in the boxes.
    void resortWhileOpen()
    {
        Session s(collection());
        openDialog(s.form(), 4, false, 2.0);
        app().setSortDescendingNext(false);
        s.form().mainList()->mainListTitleSort(2);
        firstBox()->setText(QStringLiteral("A"));
        lastBox()->setEditText(QStringLiteral("D"));
        runningApp().printDialog->PrepareCardQuery();
        QCOMPARE(references(app().cardRange()), (QStringList{"Bravo", "Charlie"}));
    }

    // Texts left null by a caller are the empty texts they stand for: the
    // range and the list start from the beginning instead of coming out
    // empty, and no card of the first value is dropped.
    void nullTextsAreEmpty_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("null start: every card of the first value")
            << "Country" << "France" << "France" << QStringList{"Alpha", "Bravo", "Charlie"};
        QTest::newRow("null first and start: from the first reference")
            << "Reference" << QString() << "Bravo" << QStringList{"Alpha", "Bravo"};
        QTest::newRow("null first: the card without a country first")
            << "Country" << QString() << "Allemagne" << QStringList{"India", "Delta"};
    }
    void nullTextsAreEmpty()
    {
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, expected);
        Session s(collection());
        const reports::RangeRequest r{QStringLiteral("COLLECT1"), field, first, last, QString()};
        QCOMPARE(references(reports::selectCardRange(r)), expected);
        if (first.isNull()) {
            const QStringList offered = reports::lastValues(QStringLiteral("COLLECT1"), field, first);
            QVERIFY(!offered.isEmpty());
            QCOMPARE(offered, reports::lastValues(QStringLiteral("COLLECT1"), field, QStringLiteral("")));
        }
    }

    // A base made by another tool may keep its texts as UTF-16: the range's
    // texts are compared as that base reads them.
    void rangeInEveryEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("start");
        QTest::addColumn<double>("startIndexUn"); // 0: none
        QTest::addColumn<QStringList>("expected");
        for (const char *encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
            const QString e = QLatin1String(encoding);
            QTest::addRow("%s: a country", encoding)
                << e << "Country" << "France" << "France" << QString() << 0.0 << QStringList{"Alpha", "Bravo", "Charlie"};
            QTest::addRow("%s: references from a typed start", encoding)
                << e << "Reference" << "Bravo" << "Delta" << "Charlie" << 0.0 << QStringList{"Charlie", "Delta"};
            QTest::addRow("%s: references from the opening record", encoding)
                << e << "Reference" << "Alpha" << "Echo" << QString() << 4.0 << QStringList{"Delta", "Echo"};
        }
    }
    void rangeInEveryEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, start);
        QFETCH(double, startIndexUn);
        QFETCH(QStringList, expected);
        Session s;
        const QString file = s.install.baseFile(1);
        QVERIFY(makeBaseKeptIn(file, 1, encoding));
        s.insert(1, collection());
        s.start();
        reports::RangeRequest r{QStringLiteral("COLLECT1"), field, first, last, start};
        if (startIndexUn > 0)
            r.startIndexUn = startIndexUn;
        QCOMPARE(references(reports::selectCardRange(r)), expected);
    }

    // The cards of a range read one after another through one statement:
    // each card is its own record, in any order and again, its texts cut as
    // asked; a card gone from the base is empty and the next ones read on;
    // between two cards another connection may write the base (no reading
    // is left open), and the cards read it as it is then. The window's
    // base closed and opened again, or a connection of its own, are read
    // through a statement of their own.
    void cardsReadOneAfterAnother()
    {
        Session s(collection());
        const QString file = s.install.baseFile(1);
        const reports::CardRange range = reports::selectCardRange(
            {QStringLiteral("COLLECT1"), QStringLiteral("Reference"), QStringLiteral("Alpha"), QStringLiteral("Echo"), QString()});
        QCOMPARE(range.size(), 5);
        reports::FieldLengths lengths;
        lengths.fill(reports::WholeValue);
        lengths[size_t(fields::tableIndexOf(QStringLiteral("Country")))] = 3;
        reports::CardReading window(range, lengths);
        const auto cards = [](reports::CardReading &reading, std::initializer_list<int> order) {
            QStringList read;
            for (int i : order) {
                const CollectionRecord card = reading.record(i);
                read << card.text(QStringLiteral("Reference")) + QLatin1Char('/') + card.text(QStringLiteral("Country"))
                            + QLatin1Char('/') + card.text(QStringLiteral("Quantity"));
            }
            return read;
        };
        QCOMPARE(cards(window, {0, 1, 2, 4, 3, 0, 0}),
                 (QStringList{"Alpha/Fra/0", "Bravo/Fra/2", "Charlie/fra/5", "Echo/Bel/0", "Delta/All/1", "Alpha/Fra/0", "Alpha/Fra/0"}));
        QVERIFY(execOnFile(file, QStringLiteral("UPDATE COLLECT1 SET Country = 'Suisse', Quantity = 7 WHERE IndexUn = 2")));
        QVERIFY(execOnFile(file, QStringLiteral("DELETE FROM COLLECT1 WHERE IndexUn = 3")));
        QCOMPARE(cards(window, {1, 2, 3, 5, -1}), (QStringList{"Bravo/Sui/7", "//", "Delta/All/1", "//", "//"}));
        s.form().switchToBase(2);
        s.form().switchToBase(1);
        QCOMPARE(basestore::Connection::instance().path(), file);
        QCOMPARE(cards(window, {4, 0}), (QStringList{"Echo/Bel/0", "Alpha/Fra/0"}));
        const basestore::ReadingConnection own(file);
        reports::CardReading through(range, own.database(), lengths);
        QCOMPARE(cards(through, {3, 1}), (QStringList{"Delta/All/1", "Bravo/Sui/7"}));
    }

    void statementBindsEveryValue()
    {
        const QString sql = reports::rangeStatement(QStringLiteral("COLLECT1"), QStringLiteral("Country"));
        QVERIFY(sql.contains(QLatin1String(":first")));
        QVERIFY(sql.contains(QLatin1String(":last")));
        QVERIFY(sql.contains(QLatin1String(":start")));
        Session s(collection());
        reports::RangeRequest r{QStringLiteral("COLLECT1"), QStringLiteral("Country"), QStringLiteral("' or 1=1 --"),
                                QStringLiteral("zzz"), QString()};
        // Taken as a text that sorts before every letter: each record with a
        // country, none of those without.
        QCOMPARE(reports::selectCardRange(r).size(), 8);
    }
};

QTEST_MAIN(CardRangeTest)
#include "tst_cardrange.moc"
