// The order of the main list, which the program sorts itself: the same
// order as the engine's "ORDER BY" under the collector's collation with the
// row id last, whatever the values (accents, case, numbers, no value,
// binary values, a table without declared types) and the size of the table
// (a large one is read in parts). The base files stay plain SQLite files
// that the sqlite3 shell reads, checks and updates.

#include "testenv.h"
#include "corekill.h"

#include "shell/appstate.h"
#include "bases/basetable.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "bases/mainlist.h"
#include "card/cardstate.h"
#include "card/recordedits.h"
#include "card/ui/mainlistview.h"
#include "platform/basestore.h"
#include "platform/collation.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <sys/resource.h>

using namespace testenv;

namespace {

// French names with accents, case, ligatures and numbers, as collectors
// type them, and a few values no one types but a base may hold.
const char *const Names[] = {
    "école", "Ecole", "ecole", "ÉCOLE", "écoles", "Édison", "edison", "Emerson", "élan", "Élan", "œuvre", "Oeuvre",
    "oeuvres", "Œil", "Zénith 2", "Zénith 10", "zenith 1", "Zenith Trans-Oceanic", "Ça", "ca", "Cà", "çà", "10", "9",
    "1950", "Ducretet", "ducretet", "Pathé", "Pathe", "PATHÉ", "Télefunken", "Telefunken", "Ariane", "ariane",
    "Ærodyne", "aerodyne", "Straße", "strasse", "Ørsted", "orsted", "", " Philips", "Philips", "Philips ",
    "Radiola R-3", "Radiola R 3", "Radiola",
};
constexpr int NameCount = int(std::size(Names));

// A name, or now and then no value, a number or binary bytes.
QVariant valueFor(int i, bool plainText)
{
    const int pick = i % (NameCount + 5);
    if (pick < NameCount)
        return QString::fromUtf8(Names[pick]);
    if (plainText || pick == NameCount)
        return QVariant(QMetaType::fromType<QString>());
    switch (pick - NameCount) {
    case 1: return 12;
    case 2: return -3.5;
    case 3: return QByteArray("\xff\x00z", 3);
    default: return QByteArray("Ariane");
    }
}

QVariant quantityFor(int i)
{
    switch (i % 7) {
    case 0: return QVariant(QMetaType::fromType<double>());
    case 1: return -2.0;
    case 2: return 0.0;
    case 3: return 12.5;
    case 4: return 3.0;
    case 5: return i % 2 ? QVariant(12.5) : QVariant(QStringLiteral("douze"));
    default: return double(i % 40);
    }
}

// Fills table COLLECT1 of a new file: declared types (as the program makes
// its bases) or none (as another tool may); rows count.
// Every text can start with the same letters (lead), as the references of
// a collection of one maker do.
void makeBase(const QString &file, bool typed, int rows, bool plainText, const QString &lead = QString())
{
    const auto led = [&lead](const QVariant &v) {
        return v.typeId() == QMetaType::QString && !v.isNull() ? QVariant(lead + v.toString()) : v;
    };
    if (typed) {
        QVERIFY(basestore::createBaseFile(file, QStringLiteral("COLLECT1")));
    } else {
        QStringList columns;
        for (const fields::TableField &f : fields::TableOrder)
            columns << basestore::quoteIdentifier(QLatin1String(f.name));
        QVERIFY(execOnFile(file, QStringLiteral("CREATE TABLE COLLECT1 (%1)").arg(columns.join(QStringLiteral(", ")))));
    }
    const QString connection = QStringLiteral("listorder-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        db.transaction();
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country, Alias, Type, Quantity) "
                                         "VALUES (?, ?, ?, ?, ?, ?)")));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(double(rows - i));
            q.addBindValue(led(valueFor(i * 7, plainText)));
            q.addBindValue(led(valueFor(i * 13 + 5, plainText)));
            q.addBindValue(led(valueFor(i * 3 + 1, plainText)));
            q.addBindValue(led(valueFor(i, plainText)));
            q.addBindValue(quantityFor(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Holes in the row ids, as deletions leave them.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM COLLECT1 WHERE rowid % 11 = 3")));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The row ids in the order the engine gives the statement the list had
// before it sorted itself.
QList<qint64> engineOrder(const QList<MainList::SortKey> &order)
{
    QStringList terms;
    for (const MainList::SortKey &k : order)
        terms << basestore::orderTerm(QLatin1String(fields::TableOrder[k.tableIndex].name), k.descending);
    terms << QStringLiteral("rowid");
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(QStringLiteral("SELECT rowid FROM COLLECT1 ORDER BY %1").arg(terms.join(QStringLiteral(", ")))))
        qFatal("%s", qPrintable(q.lastError().text()));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> listOrder(const MainList &list)
{
    QList<qint64> ids;
    for (int r = 0; r < list.recordCount(); ++r)
        ids << list.rowIdAt(r);
    return ids;
}

QStringList listColumn(const MainList &list, int tableIndex)
{
    QStringList texts;
    for (int r = 0; r < list.recordCount(); ++r)
        texts << list.textAt(r, tableIndex);
    return texts;
}

// A base file in a temporary folder with its table open and a main list
// over it, closed again whatever the test's end.
struct OpenList {
    QTemporaryDir dir;
    BaseTable table;
    MainList list{&table};
    QString file() const { return dir.filePath(QStringLiteral("COLLECT1.DB")); }
    void open(const QString &order, const QList<int> &shown)
    {
        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("COLLECT1"));
        list.setStatement(QStringLiteral("COLLECT1"), order);
        list.setLoadedColumns(shown);
        list.open();
    }
    ~OpenList()
    {
        list.close();
        table.close();
    }
};

QByteArray keyOf(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::string key;
    collation::appendSortKey(key, utf8.constData(), int(utf8.size()));
    return QByteArray::fromStdString(key);
}

// Runs the sqlite3 shell on a file; its output, or a failure.
QString runShell(const QString &file, const QString &sql, bool *ok)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file, sql});
    *ok = shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    if (!err.isEmpty())
        *ok = false;
    return QString::fromUtf8(shell.readAllStandardOutput()) + err;
}

} // namespace

class ListOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void sameOrderAsTheEngine_data();
    void sameOrderAsTheEngine();
    void textsStartingAlikeInTheEnginesOrder_data();
    void textsStartingAlikeInTheEnginesOrder();
    void longValuesOfEveryKindInTheEnginesOrder_data();
    void longValuesOfEveryKindInTheEnginesOrder();
    void longValuesKeepTheKeysSmall();
    void shownValuesAsStored();
    void rowsKeepTheirOwnTexts_data();
    void rowsKeepTheirOwnTexts();
    void searchResultsKeepTheirOrder();
    void baseWrittenByTheShellOpensInOrder();
    void shellChecksAndUpdatesEveryBaseWritten();
};

void ListOrderTest::sameOrderAsTheEngine_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("order");
    // 300 rows are read at once, 30,000 in parts: ties (the names repeat)
    // then cross the parts.
    for (int rows : {300, 30000}) {
        for (bool typed : {true, false}) {
            for (const char *order : {"Reference, Country", "Reference DESC, Country", "Country, Reference",
                                      "Country DESC, Reference", "Quantity, Reference", "Quantity DESC, Reference",
                                      "Type DESC, Reference DESC", "IndexUn", ""}) {
                const QByteArray name = QByteArray::number(rows) + (typed ? " typed, " : " untyped, ")
                                        + (*order ? QByteArray(order) : QByteArray("table order"));
                QTest::newRow(name.constData()) << typed << rows << QString::fromLatin1(order);
            }
        }
    }
}

void ListOrderTest::sameOrderAsTheEngine()
{
    QFETCH(bool, typed);
    QFETCH(int, rows);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), typed, rows, false);
    // Shown columns other than the sort fields, and one of them.
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
    o.list.setLoadedColumns({1, 3});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

void ListOrderTest::textsStartingAlikeInTheEnginesOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("order");
    // Texts only, all starting alike, some then ending (the lead alone) or
    // going on with accents, case or digits; read at once and in parts.
    for (int rows : {300, 30000})
        for (const char *lead : {"Philips ", "Radiola R-", "\xc3\x89"})
            for (const char *order : {"Reference, Country", "Reference DESC, Country"}) {
                const QByteArray name = QByteArray::number(rows) + " \"" + lead + "\" " + order;
                QTest::newRow(name.constData()) << rows << QString::fromUtf8(lead) << QString::fromLatin1(order);
            }
    // Leads longer than the start of a value that its key is made of: the
    // texts differ only past it, by letters, accents, case or their end;
    // the cut falls in plain letters, before an accented letter, inside
    // one, or among ligatures (one character, two letters).
    const QList<std::pair<const char *, QString>> longLeads{
        {"plain letters", QString(3000, QLatin1Char('R'))},
        {"an accented letter at the cut", QString(1023, QLatin1Char('a')) + QStringLiteral("é")},
        {"accented letters across the cut", QStringLiteral("é").repeated(1500)},
        {"ligatures across the cut", QStringLiteral("Pæ") + QStringLiteral("œ").repeated(700)},
        {"a character past the basic plane", QString(1021, QLatin1Char('b')) + QStringLiteral("\U0001D11E") + QStringLiteral("x")},
    };
    for (const auto &[what, lead] : longLeads)
        for (const char *order : {"Reference, Country", "Reference DESC, Country", "Country DESC, Reference"}) {
            const QByteArray name = QByteArray("300 long lead, ") + what + ", " + order;
            QTest::newRow(name.constData()) << 300 << lead << QString::fromLatin1(order);
        }
    // The rows that only their whole values order read in parts.
    QTest::newRow("30000 long lead, plain letters") << 30000 << longLeads.first().second
                                                     << QStringLiteral("Reference DESC, Country");
}

void ListOrderTest::textsStartingAlikeInTheEnginesOrder()
{
    QFETCH(int, rows);
    QFETCH(QString, lead);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, rows, true, lead);
    // No row without a value: every key then starts with the lead.
    for (const char *field : {"Reference", "Country"})
        QVERIFY(execOnFile(o.file(), QStringLiteral("UPDATE COLLECT1 SET %1 = '%2' WHERE %1 IS NULL")
                                         .arg(QLatin1String(field), lead)));
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

void ListOrderTest::longValuesOfEveryKindInTheEnginesOrder_data()
{
    QTest::addColumn<QString>("order");
    for (const char *order : {"Reference, Country", "Reference DESC, Country", "Quantity, Reference",
                              "Quantity DESC, Reference"})
        QTest::newRow(order) << QString::fromLatin1(order);
}

// Long values among numbers, no values and binary values, in a text field
// and in a number field (bytes in their order there), equal ones and ones
// that another starts.
void ListOrderTest::longValuesOfEveryKindInTheEnginesOrder()
{
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, 300, false);
    const QString sql = QStringLiteral(
        "UPDATE COLLECT1 SET Reference = CASE rowid % 6 "
        "WHEN 0 THEN printf('%.*c', 2000, 'z') || Reference "
        "WHEN 1 THEN printf('%.*c', 2000, 'z') "
        "WHEN 2 THEN printf('%.*c', 1999, 'z') || 'Z' "
        "WHEN 3 THEN cast(printf('%.*c', 2000, 'z') || rowid % 4 as blob) "
        "ELSE Reference END, "
        "Quantity = CASE rowid % 5 "
        "WHEN 0 THEN printf('%.*c', 1500, 'q') || (rowid % 3) "
        "WHEN 1 THEN cast(printf('%.*c', 1500, 'q') || (rowid % 3) as blob) "
        "WHEN 2 THEN printf('%.*c', 1500, 'q') "
        "ELSE Quantity END");
    QVERIFY(execOnFile(o.file(), sql));
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

// Keys of long values are made of their starts: the memory of the list's
// reading does not grow with the values' lengths, whose order it keeps.
void ListOrderTest::longValuesKeepTheKeysSmall()
{
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    constexpr int Rows = 24;
    constexpr int Length = 4000000;
    // Far less than the keys of the whole values (a byte a letter), far
    // more than what a few values read at a time take.
    constexpr qint64 MoreKb = qint64(Rows) * Length / 1024 / 3;
    const ChildRun child = runInChild(
        [] {
            OpenList o;
            if (!basestore::createBaseFile(o.file(), QStringLiteral("COLLECT1")))
                return 1;
            for (int i = 0; i < Rows; ++i)
                if (!execOnFile(o.file(), QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference) "
                                                         "VALUES (%1, '%2' || printf('%.*c', %3, 'R'))")
                                              .arg(i + 1)
                                              .arg((i * 7) % Rows, 2, 10, QLatin1Char('0'))
                                              .arg(Length)))
                    return 2;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const qint64 before = usage.ru_maxrss;
            o.open(QStringLiteral("Reference"), {1});
            getrusage(RUSAGE_SELF, &usage);
            if (usage.ru_maxrss - before > MoreKb)
                return 3;
            if (o.list.recordCount() != Rows || listOrder(o.list) != engineOrder(o.list.order()))
                return 4;
            return 0;
        },
        120000);
    QVERIFY2(!child.overDeadline, "the list was not read in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

void ListOrderTest::shownValuesAsStored()
{
    // Texts as stored, numbers as the program writes them, no value empty.
    OpenList o;
    makeBase(o.file(), false, 0, false);
    QVERIFY(execOnFile(o.file(), QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Alias, Quantity) VALUES "
                                            "(1, 'Émeraude', 12, 3.0), (2, 'b', 2.5, 'douze'), (3, 'c', NULL, 1e20), "
                                            "('x', x'41c3a9', 'Œ', NULL)")));
    o.open(QStringLiteral("IndexUn"), {1, 8, 10});
    // IndexUn "x" is a text: after every number.
    QCOMPARE(listColumn(o.list, 1), QStringList({"Émeraude", "b", "c", "Aé"}));
    QCOMPARE(listColumn(o.list, 8), QStringList({"12", "2.5", "", "Œ"}));
    QCOMPARE(listColumn(o.list, 10), QStringList({"3", "douze", "1e+20", ""}));
    QCOMPARE(o.list.indexAt(0), 1.0);
    QCOMPARE(o.list.indexAt(3), 0.0);
}

void ListOrderTest::rowsKeepTheirOwnTexts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("order");
    for (int rows : {300, 30000})
        for (const char *order : {"Reference, Country", "Country DESC, Reference", ""}) {
            const QByteArray name = QByteArray::number(rows) + ", " + (*order ? QByteArray(order) : QByteArray("table order"));
            QTest::newRow(name.constData()) << rows << QString::fromLatin1(order);
        }
}

void ListOrderTest::rowsKeepTheirOwnTexts()
{
    // Wherever the sort takes a row, from whichever part, its IndexUn and
    // its shown texts are those the table holds for its row id.
    QFETCH(int, rows);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, rows, true);
    const QList<int> shown{8, 1, 3};
    o.open(order, shown);
    QHash<qint64, QStringList> stored;
    QSqlQuery q(basestore::Connection::instance().database());
    QVERIFY(q.exec(QStringLiteral("SELECT rowid, IndexUn, ifnull(Alias, ''), ifnull(Reference, ''), "
                                  "ifnull(Country, '') FROM COLLECT1")));
    while (q.next())
        stored.insert(q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                                 q.value(4).toString()});
    QCOMPARE(o.list.recordCount(), int(stored.size()));
    for (int r = 0; r < o.list.recordCount(); ++r) {
        const QStringList listed{QString::number(o.list.indexAt(r)), o.list.textAt(r, 8), o.list.textAt(r, 1),
                                 o.list.textAt(r, 3)};
        QCOMPARE(listed, stored.value(o.list.rowIdAt(r)));
    }
}

void ListOrderTest::searchResultsKeepTheirOrder()
{
    // The search still sorts through the engine: its Reference order is
    // the list's (texts the collation holds equal, such as "Ariane" and
    // "ariane", may come in either order).
    OpenList o;
    makeBase(o.file(), true, 3000, true);
    o.open(QStringLiteral("Reference, Country"), {1, 3});
    search::SavedSearch s;
    ResultQuery results;
    results.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), s, true, 1));
    results.open();
    QCOMPARE(results.recordCount(), o.list.recordCount());
    QList<QByteArray> found, listed;
    for (int r = 0; r < results.recordCount(); ++r) {
        found << keyOf(results.row(r).values[0]);
        listed << keyOf(o.list.textAt(r, 1));
    }
    QCOMPARE(found, listed);
}

void ListOrderTest::baseWrittenByTheShellOpensInOrder()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 shell (package sqlite3) is needed");
    Session env;
    // The program is closed: the shell writes base 1 anew, without the
    // program's collation and without declared types.
    const QString file = env.install.baseFile(1);
    QVERIFY(QFile::remove(file));
    QStringList columns;
    for (const fields::TableField &f : fields::TableOrder)
        columns << QLatin1String(f.name);
    QString sql = QStringLiteral("CREATE TABLE COLLECT1 (%1);").arg(columns.join(QStringLiteral(", ")));
    const QStringList references = {"Zénith 10", "zenith 1", "école", "Ecole", "Œil", "oeuvre", "Ça", "ca",
                                    "Édison", "10", "9", "Ærodyne", "Ariane", "PATHÉ", "Pathe"};
    for (int i = 0; i < references.size(); ++i)
        sql += QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country) VALUES (%1, '%2', '%3');")
                   .arg(i + 1)
                   .arg(references[i], i % 2 ? QStringLiteral("France") : QStringLiteral("Belgique"));
    bool ok = false;
    const QString output = runShell(file, sql, &ok);
    QVERIFY2(ok, qPrintable(output));
    env.start();
    QCOMPARE(listColumn(app().base().mainList(), 1),
             QStringList({"10", "9", "Ærodyne", "Ariane", "ca", "Ça", "Ecole", "école", "Édison", "Œil", "oeuvre",
                          "Pathe", "PATHÉ", "zenith 1", "Zénith 10"}));
}

void ListOrderTest::shellChecksAndUpdatesEveryBaseWritten()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 shell (package sqlite3) is needed");
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ducretet"}, {"Country", "France"}},
                              {{"IndexUn", 2.0}, {"Reference", "Émeraude"}, {"Country", "Belgique"}}});
    TForm1 &form = env.form();
    // Every base opened, sorted, its second column changed, and written to
    // through the list: a record changed, one added, one deleted.
    for (int base = 1; base <= 7; ++base) {
        if (base != app().session().number())
            form.ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + base))->click();
        QCOMPARE(app().session().number(), base);
        form.runCommand([&form] { form.mainList()->mainListTitleSort(4); });
        form.runCommand([&form] { form.mainList()->chooseSecondColumn(9); });
        DataModule &data = app().base();
        for (const QString &reference : {QStringLiteral("Zénith %1").arg(base), QStringLiteral("Pathé")}) {
            CollectionRecord added;
            added.setValue(QStringLiteral("Reference"), reference);
            QCOMPARE(card::createRecord(data, added).outcome, card::Creation::Stored);
        }
        data.mainList().readAgain();
        QVERIFY(data.mainList().locate(data.table().maxIndex()));
        QVERIFY(data.storeEdit(data.mainList().currentRecord(), {{QStringLiteral("Country"), QStringLiteral("Suisse")}})
                    .outcome
                == DataModule::Outcome::Stored);
        QVERIFY(data.deleteCurrent().outcome == DataModule::Outcome::Stored);
    }
    app().base().closeBaseDatasets();
    for (int base = 1; base <= 7; ++base) {
        bool ok = false;
        const QString output = runShell(env.install.baseFile(base),
                                        QStringLiteral("PRAGMA quick_check; UPDATE COLLECT%1 SET Alias = Alias").arg(base), &ok);
        QVERIFY2(ok, qPrintable(QStringLiteral("base %1: %2").arg(base).arg(output)));
        QCOMPARE(output.trimmed(), QStringLiteral("ok"));
    }
}

QTEST_MAIN(ListOrderTest)
#include "tst_listorder.moc"
