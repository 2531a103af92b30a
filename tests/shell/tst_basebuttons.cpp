// The base buttons' rule for any number of bases the row holds: the seven
// designed buttons as designed, every name its own and no other control's,
// every button inside the row and clear of its neighbours.

#include "shell/basebuttons.h"

#include <QFile>
#include <QSet>
#include <QTest>

namespace buttons = shell::basebuttons;

namespace {

// The object names of every control of the inventory, the designed base
// buttons left out.
QSet<QString> otherControlNames()
{
    // The path is fixed at build time from the source folder. If the file cannot be opened, the
    // set comes back empty, and everyCountFitsTheRow then fails on its BitBtn40 check rather than
    // passing with nothing to compare.
    QFile file(QStringLiteral(VITRO_SOURCE_DIR "/tests/shell/controlinventory.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The designed buttons' names are collected first, so their own inventory lines are not
    // counted as clashes with the buttons themselves.
    QSet<QString> designedButtons;
    for (int n = 1; n <= buttons::DesignedCount; ++n)
        designedButtons << buttons::objectName(n);
    QSet<QString> names;
    while (!file.atEnd()) {
        // "F made Form1/_Parametres/BitBtn40|QPushButton|..."
        const QString line = QString::fromUtf8(file.readLine());
        // Takes the first '|' field, then its third space-separated word, the control's path. For
        // "F made Form1/_Parametres/BitBtn40|QPushButton|..." that is
        // "Form1/_Parametres/BitBtn40", and the next step keeps its last '/' part, "BitBtn40".
        const QString path = line.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(' '), 2, 2);
        const QString name = path.section(QLatin1Char('/'), -1);
        if (!name.isEmpty() && !designedButtons.contains(name))
            names << name;
    }
    return names;
}

} // namespace

class BaseButtonsTest : public QObject
{
    Q_OBJECT
private slots:
    void designedButtonsKeepTheirNamesAndPlaces();
    void everyCountFitsTheRow_data();
    void everyCountFitsTheRow();
};

void BaseButtonsTest::designedButtonsKeepTheirNamesAndPlaces()
{
    for (int count = 1; count <= buttons::DesignedCount; ++count) {
        for (int n = 1; n <= count; ++n) {
            // Whatever the count, base n keeps its designed name and place: base 1 is BitBtn33 at
            // x 124, and base 7 is BitBtn39 at 124 + 16 × 6 = 220, each 16 by 16 at y 12.
            QCOMPARE(buttons::objectName(n), QStringLiteral("BitBtn%1").arg(32 + n));
            QCOMPARE(buttons::place(n, count), QRect(124 + 16 * (n - 1), 12, 16, 16));
        }
    }
    QCOMPARE(buttons::caption(7), QStringLiteral("7"));
    QCOMPARE(buttons::startHint(7), QStringLiteral("Base 7"));
}

void BaseButtonsTest::everyCountFitsTheRow_data()
{
    QTest::addColumn<int>("count");
    // One row per count up to MaxCount, so counts beyond the designed seven are checked as well.
    for (int count = 1; count <= buttons::MaxCount; ++count)
        QTest::addRow("%d bases", count) << count;
}

void BaseButtonsTest::everyCountFitsTheRow()
{
    QFETCH(int, count);
    // Static, so the inventory is read once and shared by every data row.
    static const QSet<QString> others = otherControlNames();
    QVERIFY2(others.contains(QStringLiteral("BitBtn40")), "the control inventory was not read");

    QSet<QString> names;
    QRect previous;
    for (int n = 1; n <= count; ++n) {
        const QString name = buttons::objectName(n);
        QVERIFY2(!others.contains(name), qPrintable(name));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
        QCOMPARE(buttons::caption(n), QString::number(n));
        QCOMPARE(buttons::startHint(n), QStringLiteral("Base %1").arg(n));

        const QRect r = buttons::place(n, count);
        // Each button must lie inside Row, be at least NarrowestButton wide and fill Row's full
        // height. After the first, each must also start right of its predecessor without
        // overlapping it.
        QVERIFY2(buttons::Row.contains(r), qPrintable(QStringLiteral("base %1 of %2").arg(n).arg(count)));
        QVERIFY(r.width() >= buttons::NarrowestButton);
        QCOMPARE(r.height(), buttons::Row.height());
        if (n > 1) {
            QVERIFY(!r.intersects(previous));
            QVERIFY(r.left() > previous.left());
        }
        previous = r;
    }
}

QTEST_MAIN(BaseButtonsTest)
#include "tst_basebuttons.moc"
