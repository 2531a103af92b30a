// A free SQL text run on a real base file without a window: what it may do
// to the base, how a stop ends a call of a function working through a
// long value, the bounds on the length of a value and on the memory of the
// text as a whole, and the connection refusing others while it is lent.

#include "corekill.h"
#include "coreenv.h"

#include "bases/listreader.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "reports/cardrange.h"
#include "search/resultquery.h"
#include "platform/enginestop.h"
#include "search/watchedtext.h"
#include "bases/fields.h"

#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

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

// A base file with the sample records, for a text run in a child process,
// and the file the child tells its outcome in.
struct ChildBase {
    ChildBase() { insertRecords(install.baseFile(1), 1, sampleRecords()); }
    QString report() const { return install.root() + QStringLiteral("/outcome.txt"); }

    TempInstall install;
};

// A text that works through twenty million bytes in one call of LIKE, each
// place of them tried with a pattern of forty thousand: days of work that
// only a stop ends.
QString longLike(const QString &test)
{
    // The long texts are made of zeros by hex(zeroblob()), which is quick
    // and looks at nothing, so that the stop is seen by the call under test.
    return QStringLiteral("delete from COLLECT1;\n"
                          "select %1 as Reference")
        .arg(test.arg(QStringLiteral("hex(zeroblob(10000000))"), QStringLiteral("'%' || hex(zeroblob(20000))")));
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
    void comparesOfALongNeedleArePaced_data();
    void comparesOfALongNeedleArePaced();
    void noValueLongerThanTheResultsHold();
    void textEndsWithinItsBounds_data();
    void textEndsWithinItsBounds();
    void watchedTextGivesWhatTheEngineGives_data();
    void watchedTextGivesWhatTheEngineGives();
    void printfGivesWhatTheEngineGivesForGeneratedFormats();
    void longestValueOfPrintfIsKept_data();
    void longestValueOfPrintfIsKept();
    void hugeWidthGivesTheEnginesValue_data();
    void hugeWidthGivesTheEnginesValue();
    void longQuotingLooksAtTheStop_data();
    void longQuotingLooksAtTheStop();
    void stopDuringALongQuotingEndsWithTheStop_data();
    void stopDuringALongQuotingEndsWithTheStop();
    void longFormatOfShortPartsLooksAtTheStop_data();
    void longFormatOfShortPartsLooksAtTheStop();
    void lentConnectionRefusesOthers();
    void longScriptRunsInTheTimeOfItsLength();
    void stopBetweenShortStatementsEndsTheText_data();
    void stopBetweenShortStatementsEndsTheText();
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
    // Only the functions and tables a query needs: the full-text
    // tokenizer's function would hand out the library's addresses or put
    // its own in their place, the engine's tables show its statements and
    // pages, GLOB cannot be stopped, and the library's settings are no
    // value of the base.
    QTest::newRow("tokenizer replaced") << "select fts3_tokenizer('simple', x'4141414141414141') as Reference" << error
                                        << QString();
    QTest::newRow("tokenizer's address") << "select hex(fts3_tokenizer('simple')) as Reference" << error << QString();
    QTest::newRow("engine's statements counted") << "select count(*) as Reference from sqlite_stmt" << error
                                                 << QString();
    QTest::newRow("engine's pages counted") << "select count(*) as Reference from dbstat" << error << QString();
    QTest::newRow("glob") << "select Reference from COLLECT1 where Reference glob 'A*'" << error << QString();
    QTest::newRow("library's settings") << "select sqlite_compileoption_get(0) as Reference" << error << QString();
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
    QTest::newRow("count of a WITH query") << "with c(x) as (values (1), (2)) select count(*) as Reference from c"
                                           << "2" << 4;
    QTest::newRow("count of a table function") << "select count(*) as Reference from json_each('[1,2,3]')" << "3"
                                               << 4;
    QTest::newRow("dates, numbers, JSON and texts")
        << "select date('2024-02-28', '+1 day') || '/' || floor(2.5) || '/' || ('{\"a\":5}' ->> 'a') || '/' || "
           "instr('abcé', 'é') || '/' || replace('aXbX', 'X', '-') || '/' || trim('xxtxx', 'x') || '/' || "
           "iif(abs(-2) = 2, 'y', 'n') as Reference"
        << "2024-02-29/2.0/5/4/a-b-/t/y" << 4;
    QTest::newRow("window") << "select Reference from (select Reference, row_number() over (order by IndexUn) as n "
                               "from COLLECT1) where n = 2"
                            << "Zenith" << 4;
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
    // The engine's own would try the long needle at every place: its
    // comparisons are quick, so the needle is longer.
    QTest::newRow("instr") << "instr(%1, hex(zeroblob(500000)) || 'b') + 0 * length(%2)";
    QTest::newRow("replace") << "length(replace(%1, hex(zeroblob(500000)) || 'b', 'x')) + 0 * length(%2)";
    QTest::newRow("trim") << "length(trim(%1, replace(hex(zeroblob(20000)), '0', 'b') || '0')) + 0 * length(%2)";
    // Each call makes a long value in one go, and the row is one step of
    // the statement: without a look before each call the stop would be
    // seen once all of them are made.
    QStringList longValues;
    for (int i = 0; i < 300; ++i)
        longValues << QStringLiteral("length(%1('%.*c', 20000000, 'a'))").arg(i % 2 ? "format" : "printf");
    QTest::newRow("printf and format") << longValues.join(QLatin1String(" + ")) + " + 0 * length(%1) + 0 * length(%2)";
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

void FreeSqlTest::comparesOfALongNeedleArePaced_data()
{
    QTest::addColumn<QString>("call"); // %1 the value, %2 the needle
    QTest::addColumn<QString>("result");
    QTest::newRow("instr") << "instr(%1, %2)" << "0";
    QTest::newRow("replace") << "length(replace(%1, %2, 'x'))" << "100000";
}

// A needle whose first byte stands at every place of the value costs a
// compare of its whole length at each: the stop is looked at after every
// CheckEvery of that work too, not only of the bytes passed by, else a
// longer needle keeps a stop waiting for as long as it likes.
void FreeSqlTest::comparesOfALongNeedleArePaced()
{
    QFETCH(QString, call);
    QFETCH(QString, result);
    constexpr qint64 ValueLength = 100000;
    constexpr qint64 NeedleLength = 20001;
    const QByteArray sql = "select "
                           + call.arg(QStringLiteral("hex(zeroblob(%1))").arg(ValueLength / 2),
                                      QStringLiteral("hex(zeroblob(%1)) || 'b'").arg((NeedleLength - 1) / 2))
                                 .toUtf8();
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    QVERIFY(search::registerWatchedTextFunctions(db));
    qint64 looks = 0;
    {
        const enginestop::Watch watch(db, [&looks] {
            ++looks;
            return false;
        });
        QCOMPARE(rowsOf(db, sql.constData()), result);
    }
    sqlite3_close(db);
    const qint64 compared = (ValueLength - NeedleLength + 1) * NeedleLength;
    QVERIFY2(looks >= compared / qint64(2 * enginestop::CheckEvery), qPrintable(QString::number(looks)));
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

void FreeSqlTest::textEndsWithinItsBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("said"); // in the reason given
    const int error = int(Outcome::EngineError);
    const QString memory = QString::number(ResultQuery::FreeEngineMemory >> 20);
    // Once took the process down, the base's folder locked.
    QTest::newRow("tokenizer replaced, then its table read")
        << "select fts3_tokenizer('simple', x'4141414141414141') as Reference; "
           "select count(*) as Reference from fts3tokenize"
        << error << "fts3_tokenizer";
    // Once never ended, whatever the stop.
    QTest::newRow("NUL between statements") << QStringLiteral("select 1 as Reference;") + QChar(0)
                                                   + QStringLiteral("select 2 as Reference")
                                            << int(Outcome::NulCharacter) << QString();
    QTest::newRow("NUL at the end") << QStringLiteral("delete from COLLECT1;") + QChar(0) << int(Outcome::NulCharacter)
                                    << QString();
    // One row holds every value of its columns at once: each alone was
    // within the bound on a value.
    QStringList sixteen;
    for (int c = 1; c <= 16; ++c)
        sixteen << QStringLiteral("printf('%.*c', 130000000, 'a') as c%1").arg(c);
    QTest::newRow("sixteen long values in one row") << "select " + sixteen.join(", ") << error << memory;
    QTest::newRow("four long groups")
        << "with recursive c(x) as (select 1 union all select x + 1 from c where x < 120000), "
           "k(s) as (select printf('%.*c', 1000, 'a') from c) "
           "select group_concat(s) as a, group_concat(s) as b, group_concat(s) as c, group_concat(s) as d from k"
        << error << memory;
    // A record longer than a value may be, though its values are not.
    QTest::newRow("a change of a long record") << "insert into COLLECT1 (IndexUn, Note, Descriptio) "
                                                  "select 9, zeroblob(70000000), zeroblob(70000000)"
                                               << error << "too big";
}

// Run in a child process, whose end and peak memory are the point: the
// text ends with its box, the process stays up, its memory within the
// engine's bound and the base whole.
void FreeSqlTest::textEndsWithinItsBounds()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(QString, said);
    const ChildBase base;
    const TempInstall &install = base.install;
    const QString report = base.report();
    // Far more than the text takes now, and far less than what it took
    // before its bound.
    constexpr int DeadlineMs = 120000;
    constexpr qint64 MemoryCap = qint64(3) << 30;
    const ChildRun child = runInChild(
        [&] {
            basestore::Connection::instance().open(install.baseFile(1));
            ResultQuery q;
            const ResultQuery::FreeRun run = q.runFree(text);
            writeFile(report, QByteArray::number(int(run.outcome)) + '\n' + run.error.toUtf8());
            basestore::Connection::instance().close();
            return 0;
        },
        DeadlineMs, MemoryCap);
    QVERIFY2(!child.overDeadline, "the text did not end");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    const QList<QByteArray> lines = fileBytes(report).split('\n');
    QCOMPARE(lines.value(0).toInt(), outcome);
    QVERIFY2(QString::fromUtf8(lines.value(1)).contains(said), lines.value(1).constData());
    QVERIFY(!QFileInfo::exists(install.baseFile(1) + QStringLiteral("-journal")));
    basestore::checkBaseFile(install.baseFile(1), 1);
    QCOMPARE(readRecords(install.baseFile(1), 1).size(), sampleRecords().size());
    // The engine's bound and the process besides it.
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    const qint64 processKb = qint64(128) << 10;
    QVERIFY2(child.peakKb < (ResultQuery::FreeEngineMemory >> 10) + processKb, qPrintable(QString::number(child.peakKb)));
}

void FreeSqlTest::watchedTextGivesWhatTheEngineGives_data()
{
    QTest::addColumn<QString>("expression");
    for (const char *e :
         {"instr('abcabc', 'ca')", "instr('abc', '')", "instr('', 'a')", "instr('abc', 'abcd')", "instr(null, 'a')",
          "instr('a', null)", "instr('été là', 'là')", "instr(x'00410042', x'42')", "instr(x'414243', 'C')",
          "instr(12345, 34)", "instr('abc', x'63')", "instr('aaab', 'ab')", "instr(x'c3', 'x')",
          "replace('aXbXc', 'X', '--')", "replace('aaaa', 'aa', 'b')", "replace('abc', '', 'x')",
          "replace(123, '', 'x')", "replace(12321, 2, 'x')", "replace(null, 'a', 'b')", "replace('a', null, 'b')",
          "replace('a', 'a', null)", "replace('été', 'é', 'e')", "replace(x'410042', x'00', 'z')",
          "replace('abc', 'abcd', 'x')", "replace('ab', 'b', '')",
          // values of many chunks of the work between two looks at the stop:
          // a needle or a character across a chunk's end, a place that is a
          // character of many bytes, needles tried at every place, and
          // needles longer than a chunk
          "instr(printf('%.*c', 65535, 'a') || 'bc', 'bc')", "instr(printf('%.*c', 65536, 'a') || 'b', 'ab')",
          "instr(printf('%.*c', 65537, 'a') || 'b', 'b')", "instr(printf('%.*c', 131072, 'a') || 'b', 'b')",
          "instr(printf('%.*c', 65535, 'a') || 'é😀日b', 'b')", "instr(printf('%.*c', 65534, 'é') || '😀b', 'b')",
          "instr('a' || replace(printf('%.*c', 70000, 'a'), 'a', cast(x'80' as text)) || 'b', 'b')",
          "instr(printf('%.*c', 200000, 'a'), printf('%.*c', 1000, 'a') || 'b')",
          "instr(printf('%.*c', 200000, 'a') || 'b', printf('%.*c', 1000, 'a') || 'b')",
          "instr(printf('%.*c', 200000, 'a') || 'b', printf('%.*c', 70000, 'a') || 'b')",
          "instr(printf('%.*c', 70000, 'a'), printf('%.*c', 70001, 'a'))", "instr(printf('%.*c', 70000, 'a'), '')",
          "instr(zeroblob(200000) || x'01', x'0001')", "instr(zeroblob(200000), x'0001')",
          "instr(printf('%.*c', 100000, 'é'), 'è')",
          "replace(printf('%.*c', 200001, 'a'), 'aaa', 'b')", "replace(hex(zeroblob(100000)) || 'x', '0x', '!')",
          "replace(printf('%.*c', 65535, 'a') || 'éé', 'é', 'e')", "replace(printf('%.*c', 65536, 'a') || 'b', 'ab', '')",
          "replace(printf('%.*c', 150000, 'a'), printf('%.*c', 70000, 'a'), 'é')",
          "replace(printf('%.*c', 100000, 'a'), printf('%.*c', 1000, 'a') || 'b', 'x')",
          "replace(printf('%.*c', 70000, 'a'), printf('%.*c', 70001, 'a'), 'x')", "replace(printf('%.*c', 70000, 'a'), '', 'x')",
          "replace(zeroblob(100000) || x'41', x'41', x'42')", "replace(printf('%.*c', 100000, 'a'), 'a', 'bc')",
          "trim('xxaxx', 'x')", "ltrim('xyxay', 'yx')", "rtrim('ayxy', 'xy')", "trim('ééaé', 'é')",
          "trim('abc', '')", "trim(null, 'a')", "trim('a', null)", "trim(12300, 0)", "trim('aaa', 'a')",
          "ltrim(x'41c3a941', x'41c3')", "trim('  a  ')", "ltrim('  a')", "rtrim('a  ')",
          "printf('%d-%s|%5.2f|%-4s|', 7, 'été', 3.14159, 'a')", "format('%q %Q %w', 'l''a', null, 'b\"c')",
          "printf('%c%c', 'été', x'41')", "printf('%.*c', 3, 'z')", "printf('%d %d', 1)", "printf(null, 1)",
          "printf()", "printf(12)", "format('%!.3g|%,d', 1234.5678, 1234567)", "printf('%z')", "printf('')",
          // flags, widths and precisions, written or given
          "printf('[%-8d|%+d|% d|%#x|%#o|%08.3f|%,d|%-+6d]', 42, 42, 42, 255, 8, 3.14159, -1234567, 5)",
          "printf('[%*d|%-*d|%.*f|%*.*s]', 6, 1, 6, 2, 2, 2.0, 8, 3, 'abcdef')",
          "printf('[%*d|%.*d|%.*s]', -6, 1, -4, 7, -2, 'abcdef')", "printf('%*d', -2147483648, 5)",
          "printf('%.*d', -2147483648, 5)", "printf('%*d', 9223372036854775807, 5)",
          "printf('%.40d|%050.3f|%,40d', 12, -2.5, 123456789)", "printf('%0,12d|%+,d', -1234, 1000)",
          "printf('%!.3s|%!5s|%.2s|%-4.1s|', 'éèàù', 'é', 'éa', 'xyz')",
          "printf('%!10.4f|%!g|%#g|%!e', 2.0, 1e100, 1.0, 3.0)", "printf('%5%|%-5%|%.3%|%%')",
          "printf('%e|%E|%g|%G|%f', 1e-300, 123456789.0, 1e21, 1e-5, 1e100)",
          "printf('%f|%e|%g|%5.1f|%f', 1e308 * 10, -1e308 * 10, 0.0, -0.04, 0.0 / 0)",
          "printf('%x|%X|%o|%u|%d|%i', -1, 3735928559, -8, -1, 9223372036854775807, -9223372036854775808)",
          "printf('%r %r %r %r %r', 1, 2, 3, 11, 112)", "printf('%p|%10p|%-#10p|', 255, 4096, 4096)",
          // the size of a C argument, which SQL values have not
          "printf('%ld|%lld|%lu|%llx|%lf|%l5d|%lls', 5, 6, 7, 255, 1.5, 3, 'x')",
          // %c: the first character of a text, however long its bytes
          "printf('%c|%c|%c|%c|%c|%c', 'été', '日本', '😀x', x'c3', 'ab', 12)",
          "printf('%5c|%-5c|%5.3c|%-5.3c|%.4c', 'é', 'é', 'é', '日', '😀')", "printf('%c|%5c|%.3c|', null, '', null)",
          "printf('%c', x'80c3a9')", "printf('%c', x'c3a9a9a9a9a9')", "printf('%.0c|%.1c|%-.2c|%*c', 'a', 'b', 'c', -3, 'd')",
          // no value: NULL and missing arguments
          "printf('%s|%q|%Q|%w|%d|%f|%c|', null, null, null, null, null, null, null)",
          "printf('%s|%q|%Q|%w|%d|%f|%c|%*d|%.*f|')", "printf('%s-%d')",
          "printf('%5s|%-5Q|%.2Q|%!.2q', null, null, 'a''b''c', 'é''é')",
          "printf('%q|%Q|%w', 'it''s', 'it''s', 'say \"hi\"')", "printf('%Q', printf('%.*c', 40, ''''))",
          "printf('%w|%-60q|', printf('%.*c', 100, '\"'), 'o''k')",
          // %n makes nothing; an unknown conversion, %T or %S end the text
          "printf('a%nb%n')", "printf('%n')", "printf('a%yb%d', 1)", "printf('%y')", "printf('a%Tb%d', 1)",
          "printf('a%Sb', 1)", "printf('%5')", "printf('a%')", "printf('%-')", "printf('%l')", "printf('%.')",
          "printf('%5-d', 1)", "printf('%**d', 1, 2)", "printf('%.*.*d', 1, 2, 3)", "printf('%-05d|%0-5d|', 3, 4)",
          // formats and arguments of other types
          "printf(x'2564', 12)", "printf('%d', 'abc')", "printf('%s', 3.5)", "printf('%d', 3.99)",
          "printf('%s', x'410042')", "format('%s %s %s', 1, 2.5, x'41')", "printf('%.*c', 3000, 'a')",
          "printf('%-3000s|', 'a')"})
        QTest::newRow(e) << QString::fromUtf8(e);
}

// The functions the free text takes over against the engine's own, on
// connections of their own.
void FreeSqlTest::watchedTextGivesWhatTheEngineGives()
{
    QFETCH(QString, expression);
    // Every byte of the value, and its type.
    const QByteArray sql = "select typeof(v) || ':' || hex(v) from (select " + expression.toUtf8() + " as v)";
    sqlite3 *engine = nullptr;
    sqlite3 *taken = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &engine), SQLITE_OK);
    QCOMPARE(sqlite3_open(":memory:", &taken), SQLITE_OK);
    QVERIFY(search::registerWatchedTextFunctions(taken));
    const QString expected = rowsOf(engine, sql.constData());
    const QString given = rowsOf(taken, sql.constData());
    QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));
    sqlite3_close(engine);
    sqlite3_close(taken);
    QCOMPARE(given, expected);
}

// Formats made of every flag, width, precision, size and conversion the
// engine reads, mixed at random (the same each run) with arguments of every
// type and too few or too many of them.
void FreeSqlTest::printfGivesWhatTheEngineGivesForGeneratedFormats()
{
    constexpr int Formats = 20000;
    const QStringList widths = {"", "", "3", "12", "*", "0"};
    const QStringList precisions = {"", "", ".", ".0", ".2", ".*", ".15"};
    const QStringList sizes = {"", "", "", "l", "ll"};
    const QString conversions = QStringLiteral("dsgzqQwcouxXfeEGinp%rTSyk");
    const QString flags = QStringLiteral("-+ #!0,");
    const QStringList arguments = {"7", "-7", "0", "3.25", "-1e20", "1e300", "'été'", "'it''s'", "null", "x'c3a9'",
                                   "''", "'日本語'", "2147483648", "-2147483648", "9223372036854775807", "'1e3'",
                                   "'😀'", "x'80'"};
    quint32 seed = 49;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    sqlite3 *engine = nullptr;
    sqlite3 *taken = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &engine), SQLITE_OK);
    QCOMPARE(sqlite3_open(":memory:", &taken), SQLITE_OK);
    QVERIFY(search::registerWatchedTextFunctions(taken));
    int differing = 0;
    QString first;
    for (int i = 0; i < Formats; ++i) {
        QString format;
        for (int piece = next(4); piece >= 0; --piece) {
            format += QStringLiteral("ab é").mid(next(4), next(3));
            format += QLatin1Char('%');
            for (int f = next(4); f > 0; --f)
                format += flags[next(flags.size())];
            format += widths[next(widths.size())] + precisions[next(precisions.size())] + sizes[next(sizes.size())];
            format += conversions[next(conversions.size())];
        }
        QStringList call{QLatin1Char('\'') + format + QLatin1Char('\'')};
        for (int a = next(7); a > 0; --a)
            call << arguments[next(arguments.size())];
        const QByteArray sql = "select typeof(v) || ':' || hex(v) from (select printf(" + call.join(", ").toUtf8()
                               + ") as v)";
        const QString expected = rowsOf(engine, sql.constData());
        if (rowsOf(taken, sql.constData()) != expected && differing++ == 0)
            first = QString::fromUtf8(sql) + QStringLiteral(" gives ") + rowsOf(taken, sql.constData())
                    + QStringLiteral(" instead of ") + expected;
    }
    sqlite3_close(engine);
    sqlite3_close(taken);
    QVERIFY2(differing == 0, qPrintable(QString::number(differing) + QStringLiteral(" differ; first: ") + first));
}

void FreeSqlTest::longestValueOfPrintfIsKept_data()
{
    QTest::addColumn<QString>("text"); // %1: the length
    QTest::addColumn<qint64>("length");
    const qint64 longest = ResultQuery::FreeTextLimit - 1;
    QTest::newRow("from a record") << "select printf('%.*c', %1, Reference) as Note from COLLECT1 where IndexUn = 2"
                                   << longest;
    // The engine keeps a copy of a value made once for every row, and the
    // text given to format is a value of its own.
    QTest::newRow("from a constant") << "select printf('%.*c', %1, 'Z') as Note" << qint64(110000000);
    QTest::newRow("from a text") << "select format('%s|%d', printf('%.*c', %1, 'Z'), 7) as Note" << qint64(80000000);
}

// A value as long as the results keep, made by printf or format, is
// kept whole: the call once held three copies of it within the engine's
// bound, and ended with the memory box from ninety megabytes.
void FreeSqlTest::longestValueOfPrintfIsKept()
{
    QFETCH(QString, text);
    QFETCH(qint64, length);
    const ChildBase base;
    const TempInstall &install = base.install;
    const QString report = base.report();
    constexpr int DeadlineMs = 120000;
    const ChildRun child = runInChild(
        [&] {
            basestore::Connection::instance().open(install.baseFile(1));
            ResultQuery q;
            const ResultQuery::FreeRun run = q.runFree(text.arg(length));
            const QString note = q.recordCount() == 1 ? q.row(0).values[fields::slotByField(QStringLiteral("Note"))->number - 1]
                                                      : QString();
            writeFile(report, QByteArray::number(int(run.outcome)) + '\n' + run.error.toUtf8() + '\n'
                                  + QByteArray::number(note.size()) + '\n' + note.left(1).toUtf8()
                                  + note.right(3).toUtf8());
            basestore::Connection::instance().close();
            return 0;
        },
        DeadlineMs);
    QVERIFY2(!child.overDeadline, "the text did not end");
    QVERIFY(child.returned);
    const QList<QByteArray> lines = fileBytes(report).split('\n');
    QVERIFY2(lines.value(0).toInt() == int(Outcome::Done), lines.value(1).constData());
    QCOMPARE(lines.value(2).toLongLong(), length + (text.contains(QLatin1String("format")) ? 2 : 0));
    QCOMPARE(lines.value(3), text.contains(QLatin1String("format")) ? QByteArray("ZZ|7") : QByteArray("ZZZZ"));
}

namespace {

// A text of copies of the SQL text piece joined, made by the engine's
// functions alone, which look at nothing.
QString joinedCopies(const QString &piece, qint64 copies)
{
    return QStringLiteral("(with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                          "select group_concat(%2, '') from c)")
        .arg(copies)
        .arg(piece);
}

// The rows a statement gives on a connection of its own: the engine's
// functions, or the program's text functions over them, watched by a stop
// request that says true from its stopAt-th look on (never for 0). Also
// how often the request was looked at, and the engine's last code.
struct WatchedRows {
    QString rows;
    qint64 looks = 0;
    int code = SQLITE_OK;
};

WatchedRows rowsOnOwnConnection(const QByteArray &sql, bool programs, qint64 stopAt = 0)
{
    WatchedRows out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || (programs && !search::registerWatchedTextFunctions(db))) {
        out.rows = QStringLiteral("error: no connection");
        sqlite3_close(db);
        return out;
    }
    {
        const enginestop::Watch watch(db, [&out, stopAt] { return ++out.looks >= stopAt && stopAt > 0; });
        out.rows = rowsOf(db, sql.constData());
        out.code = sqlite3_errcode(db);
    }
    sqlite3_close(db);
    return out;
}

// A text run as the query page runs it, in a child process as it is in a
// program that has just started, and what came of it: the outcome, the
// reason given, how often the stop was asked and the References of the
// results, one a line. stop says what the stop request answers.
struct FreshRun {
    ChildRun child;
    QList<QByteArray> lines;
};

FreshRun runInFreshChild(const ChildBase &base, const QString &text, bool stop)
{
    constexpr int DeadlineMs = 120000;
    constexpr qint64 MemoryCap = qint64(3) << 30;
    const QString report = base.report();
    FreshRun fresh;
    fresh.child = runInChild(
        [&] {
            // No work counted across calls by the tests before, which
            // would have the first call look at the stop before it starts.
            {
                const enginestop::Watch none(nullptr, [] { return false; });
                enginestop::spendOutsideCall(enginestop::CheckEvery);
            }
            basestore::Connection::instance().open(base.install.baseFile(1));
            ResultQuery q;
            int asked = 0;
            const ResultQuery::FreeRun run = q.runFree(text, [&](qint64) {
                ++asked;
                return stop;
            });
            writeFile(report, QByteArray::number(int(run.outcome)) + '\n' + run.error.toUtf8() + '\n'
                                  + QByteArray::number(asked) + '\n' + references(q).toUtf8());
            basestore::Connection::instance().close();
            return 0;
        },
        DeadlineMs, MemoryCap);
    fresh.lines = fileBytes(report).split('\n');
    return fresh;
}

} // namespace

void FreeSqlTest::hugeWidthGivesTheEnginesValue_data()
{
    QTest::addColumn<QString>("expression");
    // Widths and precisions as large as the engine reads them, written or
    // given, for each kind of conversion: what they make is longer than a
    // value may be.
    for (const char *e :
         {"quote(printf('%2147483647%'))", "quote(printf('%4294967295%'))", "quote(format('%*%', -2147483647))",
          "quote(printf('%*%', 2147483647))", "quote(printf('%-2147483647.2147483647%'))",
          "quote(printf('%2147483647c', 'é'))", "quote(printf('%.2147483647c', 'é'))",
          "quote(printf('%!2147483647q', 'é'))", "quote(printf('%.*Q|%-*w', 2147483647, 'a', 2147483647, 'b'))",
          "quote(printf('%2147483647s', 'a'))", "quote(printf('%.2147483647d', 1))",
          "quote(printf('%2147483647.2147483647f', 1.5))",
          // Up to a value's longest length it is made, one byte further not.
          "length(printf('%*%', 134217727))", "quote(printf('%*%', 134217728))"})
        QTest::newRow(e) << QString::fromUtf8(e);
}

// The first printf of a run, as the query page runs it, given a width
// whose length and terminator do not fit in an int: the value is the
// engine's, no value when it is too long. It once ended the program.
void FreeSqlTest::hugeWidthGivesTheEnginesValue()
{
    QFETCH(QString, expression);
    const QString text = QStringLiteral("select %1 as Reference").arg(expression);
    sqlite3 *engine = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &engine), SQLITE_OK);
    sqlite3_limit(engine, SQLITE_LIMIT_LENGTH, int(ResultQuery::FreeTextLimit));
    const QString expected = rowsOf(engine, text.toUtf8().constData());
    sqlite3_close(engine);
    QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));

    const ChildBase base;
    const FreshRun run = runInFreshChild(base, text, false);
    QVERIFY2(!run.child.overDeadline, "the text did not end");
    QCOMPARE(run.child.signal, 0);
    QVERIFY(run.child.returned);
    QVERIFY2(run.lines.value(0).toInt() == int(Outcome::Done), run.lines.value(1).constData());
    QCOMPARE(QString::fromUtf8(run.lines.value(3)), expected);
}

void FreeSqlTest::longQuotingLooksAtTheStop_data()
{
    QTest::addColumn<QString>("call"); // %1: the text
    QTest::addColumn<QString>("piece"); // the text is 200000 of them
    const QString mixed = QStringLiteral("'it''s é\"'");
    QTest::newRow("%q") << "printf('%q', %1)" << mixed;
    QTest::newRow("%Q") << "printf('%Q', %1)" << mixed;
    QTest::newRow("%w") << "format('%w', %1)" << mixed;
    QTest::newRow("bytes of a precision") << "printf('%.1100000q', %1)" << mixed;
    QTest::newRow("characters of a precision") << "printf('%!.1100000Q', %1)" << mixed;
    QTest::newRow("width in characters") << "printf('%!3000000w|', %1)" << mixed;
    QTest::newRow("left in its width") << "printf('%-3000000q|', %1)" << mixed;
    QTest::newRow("up to a NUL") << "printf('%q', %1 || char(0) || 'after')" << mixed;
    QTest::newRow("quotes only") << "printf('%q', %1)" << "''''''''''''''''''";
}

// One quoting conversion over a long text, which the engine's printf would
// make in one go: the stop is looked at as it goes, and what it makes is
// the engine's, byte for byte.
void FreeSqlTest::longQuotingLooksAtTheStop()
{
    QFETCH(QString, call);
    QFETCH(QString, piece);
    constexpr qint64 Read = 1000000; // at least, by each call
    const QByteArray sql =
        "select typeof(v) || ':' || hex(v) from (select " + call.arg(joinedCopies(piece, 200000)).toUtf8() + " as v)";
    const QString expected = rowsOnOwnConnection(sql, false).rows;
    const WatchedRows given = rowsOnOwnConnection(sql, true);
    QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));
    QVERIFY(given.rows == expected);
    QVERIFY2(given.looks >= Read / qint64(enginestop::CheckEvery), qPrintable(QString::number(given.looks)));
}

void FreeSqlTest::stopDuringALongQuotingEndsWithTheStop_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("stop");
    QTest::newRow("%w%w, stopped") << "%w%w" << true;
    QTest::newRow("%q%Q, stopped") << "%q%Q" << true;
    QTest::newRow("%w%w") << "%w%w" << false;
}

// Two quoting conversions of a note of fifty megabytes in one call, as
// the query page runs them, stopped from the start: the text ends with the
// stop. Made by the engine's printf they held the value twice over, and
// the text ended with the memory box, stopped or not; unstopped, the value
// is made.
void FreeSqlTest::stopDuringALongQuotingEndsWithTheStop()
{
    QFETCH(QString, format);
    QFETCH(bool, stop);
    const ChildBase base;
    const QByteArray call = "length(printf('" + format.toUtf8() + "', Note, Note))";
    QString expected;
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(base.install.baseFile(1)).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "update COLLECT1 set Note = replace(hex(zeroblob(4000000)), '00', 'it''s \"radio\" ') "
                              "where IndexUn = 3",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        expected = rowsOf(db, "select " + call + " from COLLECT1 where IndexUn = 3");
        sqlite3_close(db);
    }
    QVERIFY(expected.toLongLong() > 100000000);
    const FreshRun run = runInFreshChild(
        base, QStringLiteral("select %1 as Reference from COLLECT1 where IndexUn = 3").arg(QLatin1String(call)), stop);
    QVERIFY2(!run.child.overDeadline, "the text did not end");
    QCOMPARE(run.child.signal, 0);
    QVERIFY(run.child.returned);
    QVERIFY2(run.lines.value(0).toInt() == int(stop ? Outcome::Stopped : Outcome::Done), run.lines.value(1).constData());
    if (stop)
        QCOMPARE(run.lines.value(2).toInt(), 1);
    else
        QCOMPARE(QString::fromUtf8(run.lines.value(3)), expected);
}

void FreeSqlTest::longFormatOfShortPartsLooksAtTheStop_data()
{
    QTest::addColumn<QString>("call"); // %1: the format
    QTest::addColumn<QString>("piece"); // the format is made of copies of it
    QTest::newRow("%.3f") << "printf(%1, 1.5)" << "%.3f";
    QTest::newRow("%d") << "printf(%1, 7, -8, 9)" << "%d";
    QTest::newRow("%s") << "format(%1, 'ab', 'été')" << "%s";
    QTest::newRow("%c") << "printf(%1, 'é')" << "%c";
    QTest::newRow("%%") << "format(%1)" << "%%";
    QTest::newRow("%n, which makes nothing") << "printf(%1)" << "%n";
    QTest::newRow("mixed") << "printf(%1, -5, 2.25, 255, 'xyz')" << "%-3d|%5.1f|%x|%.1s;";
    QTest::newRow("plain text") << "printf(%1)" << "plain é;";
    QTest::newRow("plain text, then a conversion") << "format(%1 || '%d', 7)" << "plain é;";
}

// One call of printf or format whose format holds a million bytes of
// short conversions or plain text: each part is quick, but the call as a
// whole is as long as a long quoting. The stop is looked at as the value
// grows, the value is the engine's byte for byte, and a stop asked during
// the call ends it at that look with the interrupt, which the free text
// tells as its stop.
void FreeSqlTest::longFormatOfShortPartsLooksAtTheStop()
{
    QFETCH(QString, call);
    QFETCH(QString, piece);
    constexpr qint64 Read = 1000000; // bytes of the format, at least
    const qint64 copies = (Read + piece.toUtf8().size() - 1) / piece.toUtf8().size();
    const QString format = joinedCopies(QLatin1Char('\'') + piece + QLatin1Char('\''), copies);
    const QByteArray sql = "select typeof(v) || ':' || hex(v) from (select " + call.arg(format).toUtf8() + " as v)";
    const QString expected = rowsOnOwnConnection(sql, false).rows;
    const WatchedRows given = rowsOnOwnConnection(sql, true);
    constexpr qint64 StopAt = 3;
    const WatchedRows stopped = rowsOnOwnConnection(sql, true, StopAt);
    QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));
    QVERIFY(given.rows == expected);
    QVERIFY2(given.looks >= Read / qint64(2 * enginestop::CheckEvery), qPrintable(QString::number(given.looks)));
    QCOMPARE(stopped.rows, QString());
    QCOMPARE(stopped.code, SQLITE_INTERRUPT);
    QCOMPARE(stopped.looks, StopAt);
}

// While the free text holds the connection, the main list's reads and the
// card range's are refused, as are a close and an open, and none reaches
// the engine; once it is given back they run.
void FreeSqlTest::lentConnectionRefusesOthers()
{
    OpenBase base;
    basestore::Connection &connection = basestore::Connection::instance();
    const reports::CardRange range(QStringLiteral("COLLECT1"), {1, 2});
    const auto listRead = [] {
        return listreader::read(QStringLiteral("COLLECT1"), {1}, {{1, false}}).rows.size();
    };
    {
        const ResultQuery::LentConnection lent;
        QVERIFY(lent.handle());
        QVERIFY(!connection.handle());
        QVERIFY(!connection.database().isValid());
        try {
            listRead();
            QFAIL("the main list read the lent connection");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), basestore::Connection::lentError().message());
        }
        // The card shows no record, as for a base that is not open.
        QVERIFY(range.record(0) == CollectionRecord());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.close());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.open(base.install.baseFile(1)));
        QVERIFY(connection.isOpen());
        // A second holder gets nothing.
        const ResultQuery::LentConnection second;
        QVERIFY(!second.handle());
    }
    QCOMPARE(listRead(), qsizetype(4));
    QCOMPARE(range.record(0).text(QStringLiteral("Reference")), QStringLiteral("Dupont"));
}

// A script of two hundred thousand INSERTs (five megabytes), as another
// tool writes them, runs in a few seconds, and every row lands: each
// statement once made the engine copy the rest of the text, which took
// the square of its length (a minute).
void FreeSqlTest::longScriptRunsInTheTimeOfItsLength()
{
    constexpr int Statements = 200000;
    constexpr int DeadlineMs = 20000;
    QString script;
    for (int i = 1; i <= Statements; ++i)
        script += QStringLiteral("insert into COLLECT1 (IndexUn, Reference) values (%1, 'Reference %1');\n").arg(i + 10);
    QVERIFY(script.size() > 5000000);
    const ChildBase base;
    const TempInstall &install = base.install;
    const ChildRun child = runInChild(
        [&] {
            basestore::Connection::instance().open(install.baseFile(1));
            ResultQuery q;
            const ResultQuery::FreeRun run = q.runFree(script);
            basestore::Connection::instance().close();
            return run.outcome == Outcome::Done ? 0 : 1;
        },
        DeadlineMs);
    QVERIFY2(!child.overDeadline, "the script did not end in time");
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
    QCOMPARE(queryOnFile(install.baseFile(1), QStringLiteral("SELECT count(*) FROM COLLECT1")).toLongLong(),
             qint64(sampleRecords().size() + Statements));
}

void FreeSqlTest::stopBetweenShortStatementsEndsTheText_data()
{
    QTest::addColumn<int>("at");         // the statement in which the stop is asked
    QTest::addColumn<bool>("window");    // asked by LentConnection::interrupt, else only by the progress
    QTest::addColumn<bool>("progress");  // the run is given a progress
    QTest::newRow("progress says stop") << 1000 << false << true;
    QTest::newRow("progress says stop in the first statement") << 1 << false << true;
    QTest::newRow("window's interrupt") << 1000 << true << true;
    QTest::newRow("window's interrupt, no progress") << 1000 << true << false;
    QTest::newRow("window's interrupt in the last statement") << 2000 << true << true;
}

// Two thousand INSERTs, each far shorter than the engine's steps between
// two looks at the stop and giving no row: a stop asked inside one of them,
// after its last look, ends the text before the next starts, and nothing of
// it stays. The progress is asked however short the statements: the
// statement in which the stop is asked lasts longer than the time between
// two questions, and the progress says stop from then on. The engine's own
// interrupt is forgotten as the next statement starts: the window's request
// is kept apart, and says stop even with no progress given.
void FreeSqlTest::stopBetweenShortStatementsEndsTheText()
{
    QFETCH(int, at);
    QFETCH(bool, window);
    QFETCH(bool, progress);
    constexpr int Statements = 2000;
    constexpr int First = 11;
    OpenBase base;
    const QStringList before = stateOf(base.db());
    std::atomic<bool> asked{false};
    ResultQuery::FreeResult result;
    {
        const ResultQuery::LentConnection lent;
        const AbsStandIn standIn(lent.handle(), First + at - 1, [&] {
            if (window) {
                asked = true;
                std::thread([&lent] { lent.interrupt(); }).join();
            } else {
                // Longer than the time between two questions, however the
                // machine is loaded.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                asked = true;
            }
        });
        const QString script = shortInsertScript(First, Statements);
        if (progress)
            result = ResultQuery::executeFree(lent, script, [&](qint64) { return !window && asked.load(); });
        else
            result = ResultQuery::executeFree(lent, script);
        // No statement ran after the one the stop was asked in.
        QCOMPARE(standIn.calls(), at);
    }
    QVERIFY(asked);
    QVERIFY2(result.run.outcome == Outcome::Stopped, qPrintable(result.run.error));
    QCOMPARE(stateOf(base.db()), before);
    QCOMPARE(sqlite3_get_autocommit(base.db()), 1);
    // Nothing stays asked: the next text runs.
    ResultQuery q;
    const ResultQuery::FreeRun next = q.runFree(shortInsertScript(First, 2) + "select count(*) as Reference from COLLECT1");
    QVERIFY2(next.outcome == Outcome::Done, qPrintable(next.error));
    QCOMPARE(references(q), QStringLiteral("6"));
}

QTEST_GUILESS_MAIN(FreeSqlTest)
#include "tst_freesql.moc"
