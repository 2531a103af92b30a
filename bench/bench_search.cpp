// Times the search of one text across all fields, and a search by field
// criteria, over a base of 100,000 records, and reports the peak memory.
// Each search of all fields is also timed as the same statement run by the
// SQLite library alone in the same program (prepared, bound and stepped
// through, each row's two values read as a shell would print them), and
// the program's time is given as a multiple of that.
//
//   bench_search [--records N] [--keep DIR | --use DIR] [RUNS [NAME...]]
//
// The folder kept holds the base, COLLECT1.DB; a run that uses it fills
// nothing. Each figure is the median of RUNS runs (7; 0 only fills the
// base). Names (few, start, most, every, none, fields, rows) time those
// alone, as a profiler wants them. rows reads the rows of a result of
// every record as its grid shows them, block after block as a scroll
// reaches them (RowBlocks blocks of 256 rows a run, none read before);
// callgrind's --toggle-collect=*readBlock* counts their reading alone.

#include "benchsupport.h"

#include "platform/basestore.h"
#include "search/likematch.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int DefaultRuns = 7;

// The searches named on the command line; empty for all of them.
QStringList g_only;

const char *const Words[] = {"Philips", "Radiola", "Telefunken", "Grundig", "Ducretet", "Pathé", "Zenith",
                             "Blaupunkt", "Erres", "Schneider", "Sonora", "Ariane", "lampe", "poste",
                             "secteur", "batterie", "bakélite", "noyer", "ondes", "courtes"};

QString words(QRandomGenerator &rng, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromUtf8(Words[rng.bounded(int(std::size(Words)))]);
    return out.join(QLatin1Char(' '));
}

void fill(int count)
{
    QSqlDatabase db = basestore::Connection::instance().database();
    QRandomGenerator rng(42);
    db.transaction();
    QSqlQuery q(db);
    // Every field filled, as in a well-kept collection.
    q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, "
                             "Picture2, Alias, Type, Quantity, Frequency, Mode, Builder, Supply, Use, Power, Tubes, "
                             "Range, Weight, Doc, QteCollect, Etat, Schema2, NumSerie) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= count; ++i) {
        q.addBindValue(double(i));
        q.addBindValue(QStringLiteral("%1 %2").arg(words(rng, 1)).arg(rng.bounded(10000)));
        q.addBindValue(words(rng, 6));
        q.addBindValue(words(rng, 1));
        q.addBindValue(QString::number(1920 + rng.bounded(60)));
        q.addBindValue(words(rng, 30));
        q.addBindValue(QStringLiteral("photos/%1.jpg").arg(i));
        q.addBindValue(QStringLiteral("photos/%1b.jpg").arg(i));
        q.addBindValue(words(rng, 2));
        q.addBindValue(words(rng, 1));
        q.addBindValue(double(rng.bounded(12)));
        for (int f = 0; f < 12; ++f) // Frequency to Etat
            q.addBindValue(words(rng, 1 + rng.bounded(3)));
        q.addBindValue(QStringLiteral("C:/Schemas/%1.pdf").arg(i));
        q.addBindValue(QStringLiteral("SN%1").arg(i, 6, 10, QLatin1Char('0')));
        if (!q.exec())
            qFatal("insert failed");
    }
    db.commit();
}

// The statement alone, through the library's own calls.
benchsupport::Usage libraryAlone(const search::Statement &st, int runCount, int *rows)
{
    sqlite3 *db = basestore::Connection::instance().handle();
    search::registerLikeFunction(db);
    QList<benchsupport::Usage> runs;
    for (int run = 0; run < runCount; ++run) {
        const benchsupport::Measure m;
        const QByteArray text = st.text().toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
        for (const auto &p : st.params) {
            const int index = sqlite3_bind_parameter_index(stmt, p.first.toUtf8().constData());
            if (p.second.typeId() == QMetaType::Int)
                sqlite3_bind_int64(stmt, index, p.second.toLongLong());
            else
                sqlite3_bind_text(stmt, index, p.second.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        *rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sqlite3_column_int64(stmt, 0);
            sqlite3_column_text(stmt, 1);
            ++*rows;
        }
        sqlite3_finalize(stmt);
        runs << m.done();
    }
    return benchsupport::medianOf(runs);
}

// The medians of runCount searches, named "search <name>"; a search of all
// fields also as "library <name>", the same statement run by the library
// alone.
void timeSearch(const QString &name, const QString &label, search::SavedSearch s, bool global, int runCount)
{
    if (!g_only.isEmpty() && !g_only.contains(name))
        return;
    QList<benchsupport::Usage> runs;
    int rows = 0;
    for (int run = 0; run < runCount; ++run) {
        const benchsupport::Measure m;
        ResultQuery q;
        q.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), s, global, 1));
        q.open();
        rows = q.recordCount();
        runs << m.done();
    }
    const benchsupport::Usage program = benchsupport::medianOf(runs);
    benchsupport::report(QStringLiteral("search-") + name, program, QStringLiteral("%1, %2 rows").arg(label).arg(rows));
    if (global) {
        int libraryRows = 0;
        const benchsupport::Usage alone =
            libraryAlone(search::searchStatement(QStringLiteral("COLLECT1"), s, global, 1), runCount, &libraryRows);
        benchsupport::report(QStringLiteral("library-") + name, alone,
                             QStringLiteral("the same statement, library alone, %1 rows; program / library %2x")
                                 .arg(libraryRows)
                                 .arg(program.wallMs / alone.wallMs, 0, 'f', 2));
    }
}

constexpr int RowBlocks = 16;
constexpr int RowsABlock = 256;

// The median of runCount runs, each reading RowBlocks blocks of shown rows
// of a result of every record that no run read before.
void timeRows(int runCount)
{
    if (!g_only.isEmpty() && !g_only.contains(QLatin1String("rows")))
        return;
    search::SavedSearch every;
    every.quantityMin = 0;
    every.quantityMax = 99999999;
    ResultQuery q;
    q.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), every, true, 1));
    q.open();
    const QSharedPointer<const ResultSet> rows = q.results();
    if (rows->size() / RowsABlock <= runCount * RowBlocks)
        qFatal("rows: %d records are too few for %d runs", rows->size(), runCount);
    QList<benchsupport::Usage> runs;
    qsizetype shown = 0;
    for (int run = 0; run < runCount; ++run) {
        const benchsupport::Measure m;
        // The first block was read with the search.
        for (int b = 1 + run * RowBlocks; b <= (run + 1) * RowBlocks; ++b)
            shown += rows->shownRow(b * RowsABlock).values.value(0).size();
        runs << m.done();
    }
    benchsupport::report(QStringLiteral("search-rows"), benchsupport::medianOf(runs),
                         QStringLiteral("%1 blocks of %2 shown rows of a result of %3 records (%4 characters in first cells)")
                             .arg(RowBlocks)
                             .arg(RowsABlock)
                             .arg(rows->size())
                             .arg(shown));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    const benchsupport::Workplace place(options);
    bool fresh = false;
    const QString file = place.baseOne(&fresh);
    basestore::Connection::instance().open(file);
    if (fresh)
        benchsupport::measure(QStringLiteral("fill"), [&] {
            fill(options.records);
            return QStringLiteral("%1 records written").arg(options.records);
        });

    const int runCount = options.number(0, DefaultRuns);
    g_only = options.args.mid(1);
    if (runCount <= 0) {
        basestore::Connection::instance().close();
        return 0;
    }
    // The program has read the base for its list before anyone searches
    // it: one search, not timed, does the same here, so that the first one
    // timed does not pay alone for the first reading of the file.
    {
        search::SavedSearch warm;
        warm.texts[0] = QStringLiteral("%");
        ResultQuery q;
        q.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), warm, true, 1));
        q.open();
    }
    search::SavedSearch s;
    s.quantityMin = 0;
    s.quantityMax = 99999999;
    s.texts[0] = QStringLiteral("%zenith 12%");
    timeSearch(QStringLiteral("few"), QStringLiteral("global, \"%zenith 12%\""), s, true, runCount);
    s.texts[0] = QStringLiteral("ducretet%");
    timeSearch(QStringLiteral("start"), QStringLiteral("global, \"ducretet%\""), s, true, runCount);
    s.texts[0] = QStringLiteral("%noyer%");
    timeSearch(QStringLiteral("most"), QStringLiteral("global, \"%noyer%\" (most records)"), s, true, runCount);
    s.texts[0].clear();
    timeSearch(QStringLiteral("every"), QStringLiteral("global, empty text (every record)"), s, true, runCount);
    s.texts[0] = QStringLiteral("nothing like it");
    timeSearch(QStringLiteral("none"), QStringLiteral("global, no match"), s, true, runCount);
    s.texts = {};
    s.texts[2] = QStringLiteral("grundig");
    s.texts[16] = QStringLiteral("lampe");
    timeSearch(QStringLiteral("fields"), QStringLiteral("fields: country, note word, quantity"), s, false, runCount);
    timeRows(runCount);
    basestore::Connection::instance().close();
    return 0;
}
