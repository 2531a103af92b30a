// The rules behind the editing pages, without a window.

#include "coreenv.h"

#include "card/editrules.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

using namespace testenv;

namespace {

// Opens base n through the single shared connection and returns its database. Tests close that
// connection before reading the file again with readRecords.
QSqlDatabase openBase(TempInstall &install, int n)
{
    basestore::Connection::instance().open(install.baseFile(n));
    return basestore::Connection::instance().database();
}

} // namespace

class EditRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void quantity_data();
    void quantity();
    void quantityTextReadsBackTheSameNumber_data();
    void quantityTextReadsBackTheSameNumber();
    void picturePath_data();
    void picturePath();
    void nextIndex_data();
    void nextIndex();
    void nextIndexBeyondExactNumbersIsRefused();
    void insertTakesTheNextIndexAndBindsEveryValue();
    void failedInsertLeavesNothing();
    void referenceExistsMatchesTheWholeValue();
    void distinctValuesSkipEmptyAndRepeated();
};

void EditRulesTest::quantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    using Q = editing::ParsedQuantity;
    QTest::newRow("whole") << "12" << int(Q::Number) << 12.0;
    QTest::newRow("decimal point") << "2.5" << int(Q::Number) << 2.5;
    // Both a decimal point and a decimal comma are read, and blanks around the number are ignored.
    QTest::newRow("decimal comma") << "2,5" << int(Q::Number) << 2.5;
    QTest::newRow("blanks around") << " 7 " << int(Q::Number) << 7.0;
    QTest::newRow("negative") << "-3" << int(Q::Number) << -3.0;
    QTest::newRow("word") << "abc" << int(Q::Invalid) << 0.0;
    // Text after the number, a second comma or a value such as inf makes the text Invalid. Empty
    // or blank text is Empty, a kind of its own.
    QTest::newRow("number then word") << "12 tubes" << int(Q::Invalid) << 0.0;
    QTest::newRow("two commas") << "1,2,3" << int(Q::Invalid) << 0.0;
    QTest::newRow("infinity") << "inf" << int(Q::Invalid) << 0.0;
    QTest::newRow("empty") << "" << int(Q::Empty) << 0.0;
    QTest::newRow("blanks") << "   " << int(Q::Empty) << 0.0;
}

void EditRulesTest::quantity()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, value);
    const editing::ParsedQuantity q = editing::parseQuantity(text);
    QCOMPARE(int(q.kind), kind);
    // The value is compared only for numbers.
    if (q.kind == editing::ParsedQuantity::Number)
        QCOMPARE(q.value, value);
}

void EditRulesTest::quantityTextReadsBackTheSameNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("half") << 2.5 << "2.5";
    // 0.1 + 0.2 is not 0.3 as a double; it needs 17 significant digits to read back as the same
    // number.
    QTest::newRow("many digits") << 0.1 + 0.2 << "0.30000000000000004";
}

void EditRulesTest::quantityTextReadsBackTheSameNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(editing::quantityText(value), text);
    QCOMPARE(editing::parseQuantity(text).value, value);
    // A null value gives an empty text.
    QCOMPARE(editing::quantityText(QVariant()), QString());
}

void EditRulesTest::picturePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("stored");
    // Stored paths are relative to the picture folder, with .. for a file beside it. A missing
    // trailing separator or Windows backslashes in the folder make no difference, and with no
    // folder the whole path is stored.
    QTest::newRow("in the folder") << "/data/pics/" << "/data/pics/set.jpg" << "set.jpg";
    QTest::newRow("sub-folder") << "/data/pics/" << "/data/pics/tsf/1930/set.jpg" << "tsf/1930/set.jpg";
    QTest::newRow("beside the folder") << "/data/pics/" << "/data/other/set.jpg" << "../other/set.jpg";
    QTest::newRow("folder without separator") << "/data/pics" << "/data/pics/a b/é.bmp" << "a b/é.bmp";
    QTest::newRow("windows separators") << "C:\\pics\\" << "C:/pics/x/set.jpg" << "x/set.jpg";
    QTest::newRow("no folder") << "" << "/data/pics/set.jpg" << "/data/pics/set.jpg";
}

void EditRulesTest::picturePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, stored);
    QCOMPARE(editing::relativePicturePath(folder, file), stored);
}

void EditRulesTest::nextIndex_data()
{
    QTest::addColumn<QList<double>>("indexes");
    QTest::addColumn<double>("next");
    QTest::newRow("empty base") << QList<double>{} << 1.0;
    // The next index is the largest plus one: 1, 2, 7 gives 8 with the gap left unfilled, 9 and 3
    // give 10 in any order, and 4.5 gives 5.
    QTest::newRow("gap kept") << QList<double>{1, 2, 7} << 8.0;
    QTest::newRow("unordered") << QList<double>{9, 3} << 10.0;
    QTest::newRow("fractional largest") << QList<double>{4.5} << 5.0;
    // Indexes are doubles, so 2147483647 + 1 does not wrap. 2^53 − 1 + 1 = 2^53 is still exact.
    QTest::newRow("beyond 32 bits") << QList<double>{2147483647.0} << 2147483648.0;
    QTest::newRow("last exact index") << QList<double>{9007199254740991.0} << 9007199254740992.0;
}

void EditRulesTest::nextIndex()
{
    QFETCH(QList<double>, indexes);
    QFETCH(double, next);
    TempInstall install;
    QList<Record> records;
    for (double i : indexes)
        records << Record{{"IndexUn", i}, {"Reference", QStringLiteral("R%1").arg(i)}};
    // An empty base gets no rows at all, and its next index is 1.
    if (!records.isEmpty())
        insertRecords(install.baseFile(2), 2, records);
    QSqlDatabase db = openBase(install, 2);
    QCOMPARE(editing::nextIndexUn(db, QStringLiteral("COLLECT2")), next);
}

void EditRulesTest::nextIndexBeyondExactNumbersIsRefused()
{
    // 1e17 + 1 is 1e17 again as a stored number: the new record would share
    // the largest index. Nothing is stored and the message says why.
    for (double largest : {9007199254740992.0, 1e17, 1e300}) {
        // Each largest value gets its own installation, so the cases never see each other's rows.
        TempInstall install;
        insertRecords(install.baseFile(1), 1, {{{"IndexUn", 3.0}}, {{"IndexUn", largest}}});
        QSqlDatabase db = openBase(install, 1);
        CollectionRecord r;
        r.setValue(QStringLiteral("Reference"), QStringLiteral("B"));
        QVERIFY_THROWS_EXCEPTION(editing::IndexRangeError, editing::insertWithNextIndex(db, QStringLiteral("COLLECT1"), r));
        // The handle is cleared before the shared connection closes, then the file is read
        // directly; two rows show that nothing was added.
        db = QSqlDatabase();
        basestore::Connection::instance().close();
        QCOMPARE(readRecords(install.baseFile(1), 1).size(), 2);
    }
}

void EditRulesTest::insertTakesTheNextIndexAndBindsEveryValue()
{
    TempInstall install;
    // With indexes 1, 2 and 7, the new index is expected to be 8.
    insertRecords(install.baseFile(1), 1, {{{"IndexUn", 1.0}}, {{"IndexUn", 2.0}}, {{"IndexUn", 7.0}}});
    QSqlDatabase db = openBase(install, 1);
    CollectionRecord r;
    // Quotes, a semicolon, a comment marker and accents must come back unchanged, as must a
    // fractional quantity and a text with a line break. The table must also still be there to be
    // read.
    const QString tricky = QStringLiteral("L'\"Ondine\"; DROP TABLE COLLECT1; -- é ü");
    r.setValue(QStringLiteral("Reference"), tricky);
    r.setValue(QStringLiteral("Quantity"), 2.5);
    r.setValue(QStringLiteral("Note"), QStringLiteral("ligne 1\nligne 2"));
    r.values[0] = 99.0; // ignored: the index is the table's next one
    QCOMPARE(editing::insertWithNextIndex(db, QStringLiteral("COLLECT1"), r), 8.0);
    db = QSqlDatabase();
    basestore::Connection::instance().close();
    const QList<Record> rows = readRecords(install.baseFile(1), 1);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last().value("IndexUn").toDouble(), 8.0);
    QCOMPARE(rows.last().value("Reference").toString(), tricky);
    QCOMPARE(rows.last().value("Quantity").toDouble(), 2.5);
    QCOMPARE(rows.last().value("Note").toString(), QStringLiteral("ligne 1\nligne 2"));
}

void EditRulesTest::failedInsertLeavesNothing()
{
    TempInstall install;
    insertRecords(install.baseFile(1), 1, {{{"IndexUn", 1.0}, {"Reference", "A"}}});
    // The trigger aborts every insert into COLLECT1, so insertWithNextIndex must throw
    // DatabaseError.
    QVERIFY(execOnFile(install.baseFile(1),
        QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON COLLECT1 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QSqlDatabase db = openBase(install, 1);
    CollectionRecord r;
    r.setValue(QStringLiteral("Reference"), QStringLiteral("B"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, editing::insertWithNextIndex(db, QStringLiteral("COLLECT1"), r));
    // No transaction is left open: the next insert works and is kept.
    basestore::exec(db, QStringLiteral("DROP TRIGGER refuse"));
    // Once the trigger is gone, the insert succeeds with index 2, so the refused row left no
    // trace, and two rows remain after closing.
    QCOMPARE(editing::insertWithNextIndex(db, QStringLiteral("COLLECT1"), r), 2.0);
    db = QSqlDatabase();
    basestore::Connection::instance().close();
    const QList<Record> rows = readRecords(install.baseFile(1), 1);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().value("Reference").toString(), QStringLiteral("B"));
}

void EditRulesTest::referenceExistsMatchesTheWholeValue()
{
    TempInstall install;
    insertRecords(install.baseFile(1), 1, {{{"IndexUn", 1.0}, {"Reference", "L'Ondine"}}});
    QSqlDatabase db = openBase(install, 1);
    const QString table = QStringLiteral("COLLECT1");
    QVERIFY(editing::referenceExists(db, table, QStringLiteral("L'Ondine")));
    // Only the whole value matches: a shorter start of it is not found, and a value shaped like a
    // condition is compared as plain text.
    QVERIFY(!editing::referenceExists(db, table, QStringLiteral("L'Ondin")));
    QVERIFY(!editing::referenceExists(db, table, QStringLiteral("' OR '1'='1")));
}

void EditRulesTest::distinctValuesSkipEmptyAndRepeated()
{
    TempInstall install;
    insertRecords(install.baseFile(1), 1,
                  {{{"IndexUn", 1.0}, {"Country", "France"}},
                   {{"IndexUn", 2.0}, {"Country", "France"}},
                   {{"IndexUn", 3.0}, {"Country", ""}},
                   {{"IndexUn", 4.0}},
                   {{"IndexUn", 5.0}, {"Country", "Allemagne"}},
                   {{"IndexUn", 6.0}, {"Country", " "}}});
    QSqlDatabase db = openBase(install, 1);
    // Empty and NULL values are skipped, a single blank is kept, France comes once, and the list
    // is sorted.
    QCOMPARE(editing::distinctValues(db, QStringLiteral("COLLECT1"), QStringLiteral("Country")),
             (QStringList{QStringLiteral(" "), QStringLiteral("Allemagne"), QStringLiteral("France")}));
    // A field that no row fills gives an empty list, while a name that is not a field makes
    // distinctValues throw DatabaseError.
    QCOMPARE(editing::distinctValues(db, QStringLiteral("COLLECT1"), QStringLiteral("Builder")), QStringList());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, editing::distinctValues(db, QStringLiteral("COLLECT1"), QStringLiteral("x; drop")));
}

QTEST_MAIN(EditRulesTest)
#include "tst_editrules.moc"
