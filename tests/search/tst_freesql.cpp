// A free SQL text run on a real base file without a window: what it may do
// to the base, how a stop ends a call of a function working through a
// long value, and the bound on the length of a value.

#include "coreenv.h"

#include "platform/basestore.h"
#include "search/resultquery.h"
#include "bases/fields.h"

#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

using namespace testenv;

namespace {

using Outcome = ResultQuery::FreeRun::Outcome;

QList<Record> sampleRecords()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Dupont"}, {"Country", "France"}, {"Quantity", 2.0}},
            {{"IndexUn", 2.0}, {"Reference", "Zenith"}, {"Country", "USA"}, {"Quantity", 3.0}},
            {{"IndexUn", 3.0}, {"Reference", "Ampli"}, {"Country", "France"}, {"Quantity", 7.0}, {"Note", "Radio"}},
            {{"IndexUn", 4.0}, {"Reference", "Été"}, {"Country", "Belgique"}}};
}

// The first column of every row a statement gives, joined by commas.
QString rowsOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return rows.join(QLatin1Char(','));
}

// What a text must leave as it was when it is refused: the rows, the
// schema, the files attached, the connection's settings and its bound on
// a value's length.
QStringList stateOf(sqlite3 *db)
{
    QStringList state;
    state << rowsOf(db, "select quote(rowid) || quote(IndexUn) || quote(Reference) || quote(Country) from COLLECT1 "
                        "order by rowid")
          << rowsOf(db, "select type || name || tbl_name || quote(sql) from sqlite_master order by name")
          << rowsOf(db, "select name from pragma_database_list");
    for (const char *pragma : {"journal_mode", "writable_schema", "foreign_keys", "recursive_triggers", "synchronous",
                               "cache_size", "user_version", "query_only", "trusted_schema", "temp_store"})
        state << pragma + QStringLiteral("=") + rowsOf(db, QByteArray("pragma ").append(pragma).constData());
    // LIKE still tells upper from lower case.
    state << rowsOf(db, "select 'A' like 'a'");
    state << QString::number(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
    return state;
}

// The Reference of every row of the results.
QString references(const ResultQuery &q)
{
    const int slot = fields::slotByField(QStringLiteral("Reference"))->number - 1;
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.row(r).values[slot];
    return out.join(QLatin1Char(','));
}

// A base file with the sample records, open on the program's connection.
class OpenBase
{
public:
    OpenBase()
    {
        insertRecords(install.baseFile(1), 1, sampleRecords());
        basestore::Connection::instance().open(install.baseFile(1));
    }
    ~OpenBase() { basestore::Connection::instance().close(); }
    sqlite3 *db() const { return basestore::Connection::instance().handle(); }

    TempInstall install;
};

// A text that works through twenty million bytes in one call of LIKE, each
// place of them tried with a pattern of forty thousand: days of work that
// only a stop ends.
QString longLike(const QString &test)
{
    return QStringLiteral("delete from COLLECT1;\n"
                          "select %1 as Reference")
        .arg(test.arg(QStringLiteral("printf('%.*c', 20000000, 'a')"),
                      QStringLiteral("'%' || printf('%.*c', 40000, 'a')")));
}

} // namespace

class FreeSqlTest : public QObject
{
    Q_OBJECT
private slots:
    void refusedChangesNothing_data();
    void refusedChangesNothing();
    void rowsAndFunctionsStillWork_data();
    void rowsAndFunctionsStillWork();
    void stopEndsALongCall_data();
    void stopEndsALongCall();
    void noValueLongerThanTheResultsHold();
};

void FreeSqlTest::refusedChangesNothing_data()
{
    QTest::addColumn<QString>("text"); // %1: the installation's folder
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("file"); // a file the text must not make
    const int error = int(Outcome::EngineError);
    QTest::newRow("attach and create") << "attach database '%1/autre.db' as e; create table e.t(x)" << error
                                       << "autre.db";
    QTest::newRow("vacuum into a file") << "vacuum into '%1/copie.db'" << error << "copie.db";
    QTest::newRow("schema written by hand")
        << "pragma writable_schema = on; update sqlite_master set sql = 'CREATE TABLE COLLECT1 (x)' where name = "
           "'COLLECT1'"
        << error << QString();
    QTest::newRow("schema table updated") << "update sqlite_master set sql = 'CREATE TABLE COLLECT1 (x)'" << error
                                          << QString();
    QTest::newRow("schema table added to") << "insert into sqlite_master values ('table', 't', 't', 0, '')" << error
                                           << QString();
    QTest::newRow("trigger") << "create trigger t after insert on COLLECT1 begin delete from COLLECT1; end" << error
                             << QString();
    QTest::newRow("journal off") << "pragma journal_mode = off" << error << QString();
    QTest::newRow("case of LIKE") << "pragma case_sensitive_like = off" << error << QString();
    QTest::newRow("pragma read as a table") << "select name as Reference from pragma_table_info('COLLECT1')" << error
                                            << QString();
    QTest::newRow("change, then a table") << "delete from COLLECT1 where IndexUn = 1; create table Mine (a)" << error
                                          << QString();
    QTest::newRow("temporary table") << "create temp table t (x)" << error << QString();
    QTest::newRow("index") << "create index i on COLLECT1 (Reference)" << error << QString();
    QTest::newRow("view") << "create view v as select * from COLLECT1" << error << QString();
    QTest::newRow("drop the table") << "drop table COLLECT1" << error << QString();
    QTest::newRow("drop its index") << "drop index COLLECT1_IndexUn" << error << QString();
    QTest::newRow("alter") << "alter table COLLECT1 add column Extra text" << error << QString();
    QTest::newRow("analyze") << "analyze" << error << QString();
    QTest::newRow("reindex") << "reindex" << error << QString();
    QTest::newRow("extension") << "select load_extension('%1/nothing.so') as Reference" << error << QString();
    QTest::newRow("savepoint of its own") << "savepoint a; delete from COLLECT1; release a"
                                          << int(Outcome::TransactionStatement) << QString();
    QTest::newRow("commit of its own") << "delete from COLLECT1; commit" << int(Outcome::TransactionStatement)
                                       << QString();
}

void FreeSqlTest::refusedChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(QString, file);
    OpenBase base;
    const QString folder = base.install.root();
    const QStringList before = stateOf(base.db());
    ResultQuery q;
    const ResultQuery::FreeRun run = q.runFree(QString(text).replace(QLatin1String("%1"), folder));
    QCOMPARE(int(run.outcome), outcome);
    QCOMPARE(stateOf(base.db()), before);
    QCOMPARE(sqlite3_get_autocommit(base.db()), 1);
    if (!file.isEmpty())
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + file));
    // The base opens again as a base, its schema as the program made it.
    basestore::Connection::instance().close();
    basestore::checkBaseFile(base.install.baseFile(1), 1);
    QVERIFY(basestore::isPlainBaseFile(base.install.baseFile(1), 1));
}

void FreeSqlTest::rowsAndFunctionsStillWork_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // the References of the results
    QTest::addColumn<int>("records");   // left in the base
    QTest::newRow("join of the table with itself")
        << "select a.Reference from COLLECT1 a join COLLECT1 b on a.IndexUn = b.IndexUn + 2 order by a.Reference"
        << "Ampli,Été" << 4;
    QTest::newRow("count of all") << "select count(*) as Reference from COLLECT1" << "4" << 4;
    QTest::newRow("count") << "select count(*) as Reference from COLLECT1 where Country = 'France'" << "2" << 4;
    QTest::newRow("insert") << "insert into COLLECT1 (IndexUn, Reference) values (9, 'Neuf');\n"
                               "select Reference from COLLECT1 where IndexUn = 9"
                            << "Neuf" << 5;
    QTest::newRow("update returning") << "update COLLECT1 set Country = 'Italie' where IndexUn = 3 returning "
                                         "Country as Reference"
                                      << "Italie" << 4;
    QTest::newRow("delete") << "delete from COLLECT1 where Country = 'France'" << "" << 2;
    QTest::newRow("functions") << "select upper(Reference) || printf('-%d', length(Reference)) || "
                                  "coalesce(Note, '') as Reference from COLLECT1 where IndexUn in (1, 3) order by 1"
                               << "AMPLI-5Radio,DUPONT-6" << 4;
    QTest::newRow("recursive") << "with recursive c(x) as (select 1 union all select x + 1 from c where x < 3) "
                                  "select sum(x) as Reference from c"
                               << "6" << 4;
    QTest::newRow("table function") << "select group_concat(value) as Reference from json_each('[1,2]')" << "1,2"
                                    << 4;
    QTest::newRow("schema read") << "select name as Reference from sqlite_master where type = 'table'" << "COLLECT1"
                                 << 4;
    QTest::newRow("sort key and collation")
        << "select Reference from COLLECT1 order by vitro_sortkey(Reference) desc, Reference collate VITRO_FR"
        << "Zenith,Été,Dupont,Ampli" << 4;
    // The engine's LIKE, stoppable now, says what it said before: case
    // told apart, "_" one character, ESCAPE.
    QTest::newRow("LIKE") << "select Reference from COLLECT1 where Reference like 'A%' or Reference like 'z%' "
                             "or Reference like '_t_'"
                          << "Ampli,Été" << 4;
    QTest::newRow("NOT LIKE and null") << "select Reference from COLLECT1 where Reference not like '%i%' "
                                          "or Reference like null"
                                       << "Dupont,Été" << 4;
    QTest::newRow("LIKE ESCAPE") << "select ('a_b' like 'a!_b' escape '!') || ('axb' like 'a!_b' escape '!') || "
                                    "('a%' like 'a!%' escape '!') || ('ab' like 'a!' escape '!') || "
                                    "('5%' like '5\\%' escape '\\') as Reference"
                                 << "10101" << 4;
}

void FreeSqlTest::rowsAndFunctionsStillWork()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(int, records);
    OpenBase base;
    ResultQuery q;
    const ResultQuery::FreeRun run = q.runFree(text);
    QVERIFY2(run.outcome == Outcome::Done, qPrintable(run.error));
    QCOMPARE(references(q), found);
    QCOMPARE(rowsOf(base.db(), "select count(*) from COLLECT1"), QString::number(records));
    QCOMPARE(sqlite3_get_autocommit(base.db()), 1);
}

void FreeSqlTest::stopEndsALongCall_data()
{
    QTest::addColumn<QString>("test"); // %1 the value, %2 the start of a pattern
    QTest::newRow("LIKE") << "%1 like (%2 || '_b')";
    QTest::newRow("LIKE ESCAPE") << "%1 like (%2 || '!_b') escape '!'";
    QTest::newRow("search's pattern test") << "vitro_like(%1, %2 || '_B', 1)";
    QTest::newRow("plain pieces") << "%1 like (%2 || 'b%')";
    // Linear in the value, yet as long as a value may be.
    QTest::newRow("sort key") << "length(vitro_sortkey(%1)) + 0 * length(%2)";
    QTest::newRow("collation") << "(%1 collate VITRO_FR) = %1 || substr(%2, 1, 0)";
}

// Asked to stop from the start, as the stop button does, the text ends at
// the first look at the request inside the call: without one it would
// outlast the test's time.
void FreeSqlTest::stopEndsALongCall()
{
    QFETCH(QString, test);
    OpenBase base;
    const QStringList before = stateOf(base.db());
    ResultQuery q;
    int asked = 0;
    const ResultQuery::FreeRun run = q.runFree(longLike(test), [&asked](qint64) {
        ++asked;
        return true;
    });
    QVERIFY2(run.outcome == Outcome::Stopped, qPrintable(run.error));
    QCOMPARE(asked, 1);
    QCOMPARE(stateOf(base.db()), before);
    QCOMPARE(sqlite3_get_autocommit(base.db()), 1);
    // Nothing stays asked: the next text runs.
    const ResultQuery::FreeRun next = q.runFree(QStringLiteral("select count(*) as Reference from COLLECT1"));
    QVERIFY2(next.outcome == Outcome::Done, qPrintable(next.error));
    QCOMPARE(references(q), QStringLiteral("4"));
}

// A value longer than the text the results may hold is refused as it is
// made, whatever asks for it; up to that length it is made.
void FreeSqlTest::noValueLongerThanTheResultsHold()
{
    OpenBase base;
    const int before = sqlite3_limit(base.db(), SQLITE_LIMIT_LENGTH, -1);
    QVERIFY(before > ResultQuery::FreeTextLimit);
    ResultQuery q;
    const QString bound = QString::number(ResultQuery::FreeTextLimit);
    for (const QString &text : {QStringLiteral("select zeroblob(900000000) as Reference"),
                                QStringLiteral("select length(zeroblob(%1 + 1)) as Reference").arg(bound),
                                QStringLiteral("select length(zeroblob(%1) || 'b') as Reference").arg(bound),
                                QStringLiteral("insert into COLLECT1 (IndexUn, Note) values (9, zeroblob(%1 + 1))").arg(bound)}) {
        const ResultQuery::FreeRun run = q.runFree(text);
        QVERIFY2(run.outcome == Outcome::EngineError, qPrintable(text));
        QVERIFY2(run.error.contains(QLatin1String("too big")), qPrintable(run.error));
    }
    QVERIFY(q.runFree(QStringLiteral("select length(zeroblob(%1)) as Reference").arg(bound)).outcome == Outcome::Done);
    QCOMPARE(references(q), bound);
    QCOMPARE(rowsOf(base.db(), "select count(*) from COLLECT1"), QStringLiteral("4"));
    // The program's own statements are bound as before.
    QCOMPARE(sqlite3_limit(base.db(), SQLITE_LIMIT_LENGTH, -1), before);
}

QTEST_GUILESS_MAIN(FreeSqlTest)
#include "tst_freesql.moc"
