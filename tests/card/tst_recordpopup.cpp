// The record pop-up window and its filling.

#include "testenv.h"

#include "shell/appstate.h"

#include <QTableWidget>
#include <QTest>

using namespace testenv;

// Tests of RecordPopup; each test builds its own Session and takes the popup from a freshly
// created App, so no state is carried from one test to the next.
class RecordPopupTest : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndHeight_data();
    void rowsAndHeight();
    void refillDropsOldRows();
    void doubleClickHides();
    void searchPopupIsAToolWindowNamedAfterTheBase();
    void longValueShowsItsStartAndTooltip();
    void escapeHidesTheFloatingWindows();
};

namespace {

// Builds the 24 values "value 1" to "value 24", so index s-1 holds slot s and a row's value text
// tells which slot it came from.
QStringList values24()
{
    QStringList v;
    for (int s = 1; s <= 24; ++s)
        v << QStringLiteral("value %1").arg(s);
    return v;
}

// Builds 24 captions where only the listed slots get "caption N" and all others are empty; the
// popup is expected to show a row only for a non-empty caption.
QStringList captionsFor(const QList<int> &filled)
{
    QStringList c;
    for (int s = 1; s <= 24; ++s)
        c << (filled.contains(s) ? QStringLiteral("caption %1").arg(s) : QString());
    return c;
}

} // namespace

// Covers a few scattered slots including the last one (24), all 24 slots, only the first slot, and
// no slot at all.
void RecordPopupTest::rowsAndHeight_data()
{
    QTest::addColumn<QList<int>>("filled");
    QTest::newRow("three captions") << QList<int>{1, 7, 24};
    QTest::newRow("every caption") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    QTest::newRow("only Reference") << QList<int>{1};
    QTest::newRow("none") << QList<int>{};
}

void RecordPopupTest::rowsAndHeight()
{
    QFETCH(QList<int>, filled);
    Session env;
    RecordPopup &w = *env.create().recordPopup;
    QVERIFY(w.isHidden());
    w.showRecord(QStringLiteral("Postes radio"), captionsFor(filled), values24(), Qt::cyan, Qt::white, true);
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Postes radio"));
    // The card state's PopupRowCount must agree with the grid's row count, so both are compared
    // against the number of filled captions.
    QCOMPARE(::app().card().PopupRowCount, filled.size());
    QCOMPARE(w.rowGrid()->rowCount(), filled.size());
    // Height is 17 per row plus the grid frame on top and bottom: for "three captions" that is 3 *
    // 17 + 2 * frameWidth, and for "none" it is only the two frame widths.
    QCOMPARE(w.height(), filled.size() * 17 + 2 * w.rowGrid()->frameWidth());
    QCOMPARE(w.width(), 537);
    // Hidden fields leave no gap: each row holds its own slot's pair.
    for (int r = 0; r < filled.size(); ++r) {
        QCOMPARE(w.rowGrid()->item(r, 0)->text(), QStringLiteral("caption %1").arg(filled[r]));
        QCOMPARE(w.rowGrid()->item(r, 1)->text(), QStringLiteral("value %1").arg(filled[r]));
        QCOMPARE(w.rowGrid()->item(r, 0)->background().color(), QColor(Qt::cyan));
        QVERIFY(!(w.rowGrid()->item(r, 1)->flags() & Qt::ItemIsEditable));
    }
}

// A second showRecord must replace the rows rather than append to them: two rows remain, row 1
// holds slot 9 because slot 2 takes row 0, and the caption colour comes from the second call.
void RecordPopupTest::refillDropsOldRows()
{
    Session env;
    RecordPopup &w = *env.create().recordPopup;
    w.showRecord(QStringLiteral("A"), captionsFor({1, 2, 3, 4, 5}), values24(), Qt::cyan, Qt::white, true);
    w.showRecord(QStringLiteral("B"), captionsFor({2, 9}), values24(), Qt::yellow, Qt::yellow, false);
    QCOMPARE(w.rowGrid()->rowCount(), 2);
    QCOMPARE(w.rowGrid()->item(1, 1)->text(), QStringLiteral("value 9"));
    QCOMPARE(w.rowGrid()->item(0, 0)->background().color(), QColor(Qt::yellow));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.isVisible());
}

void RecordPopupTest::doubleClickHides()
{
    Session env;
    RecordPopup &w = *env.create().recordPopup;
    w.showRecord(QStringLiteral("A"), captionsFor({1, 2, 3}), values24(), Qt::cyan, Qt::white, true);
    const QRect cell = w.rowGrid()->visualItemRect(w.rowGrid()->item(1, 1));
    // A double-click on a value cell hides the popup; the cell text stays as it was and no message
    // or beep is raised.
    QTest::mouseDClick(w.rowGrid()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(w.isHidden());
    QCOMPARE(w.rowGrid()->item(1, 1)->text(), QStringLiteral("value 2"));
    QCOMPARE(env.prompter.all(), QStringList());
}

// The search page's filling: a tool window (a title bar, no frameless
// window) whose title is the base's name.
void RecordPopupTest::searchPopupIsAToolWindowNamedAfterTheBase()
{
    Session env;
    RecordPopup &w = *env.create().recordPopup;
    w.showSearchRecord(QStringLiteral("Postes radio"), {{QStringLiteral("Reference"), QStringLiteral("Ariane")}}, Qt::cyan);
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Postes radio"));
    QVERIFY(w.windowFlags() & Qt::Tool);
    QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
}

// A long value is kept whole in the cell and shown in full as its tooltip, while a short value
// gets no tooltip; the grid cuts off long text on the right.
void RecordPopupTest::longValueShowsItsStartAndTooltip()
{
    Session env;
    RecordPopup &w = *env.create().recordPopup;
    QStringList values = values24();
    values[1] = QStringLiteral("Ébénisterie en noyer verni au tampon, façade en loupe d'orme, cadran en verre peint, "
                               "quatre boutons en bakélite");
    w.showRecord(QStringLiteral("A"), captionsFor({1, 2}), values, Qt::cyan, Qt::white, false);
    QCOMPARE(w.rowGrid()->item(1, 1)->text(), values[1]);
    QCOMPARE(w.rowGrid()->item(1, 1)->toolTip(), values[1]);
    QCOMPARE(w.rowGrid()->item(0, 1)->toolTip(), QString());
    QCOMPARE(w.rowGrid()->textElideMode(), Qt::ElideRight);
}

// Escape is sent to the grid inside the popup rather than to the popup window itself, yet it still
// hides the popup; the picture window is then checked the same way.
void RecordPopupTest::escapeHidesTheFloatingWindows()
{
    Session env;
    App &app = env.create();
    app.recordPopup->showRecord(QStringLiteral("A"), captionsFor({1, 2}), values24(), Qt::cyan, Qt::white, true);
    QTest::keyClick(app.recordPopup->rowGrid(), Qt::Key_Escape);
    QVERIFY(app.recordPopup->isHidden());
    app.pictureWindow->show();
    QTest::keyClick(app.pictureWindow, Qt::Key_Escape);
    QVERIFY(app.pictureWindow->isHidden());
}

QTEST_MAIN(RecordPopupTest)
#include "tst_recordpopup.moc"
