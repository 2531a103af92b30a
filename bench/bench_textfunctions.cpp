// The free SQL text's own printf, format, replace and instr against the
// engine's: the same statement over every record of a base, once on a plain
// connection (the engine's functions) and once on a connection that has the
// program's, watched for a stop as the free text watches it.
//
// Usage: bench_textfunctions [--records N] [--runs R] [engine|program] [case...]
//   cases: printf, format, replace, instr, quote (%q, %Q and %w of each
//   record), quotelong (%q of every note joined in one text), and long and
//   longrow, one value of a hundred million characters made by printf from a
//   constant or from a record (all by default). engine or program
//   runs only that side (to count its instructions under
//   valgrind --tool=callgrind --toggle-collect=*runStatement*).
//
// Prints per case and side the median of R runs, and the ratio of the
// program's time to the engine's.

#include "benchsupport.h"

#include "platform/enginestop.h"
#include "search/watchedtext.h"

#include <QCoreApplication>

using namespace benchsupport;

namespace {

struct Case {
    const char *name;
    const char *sql;
};

const Case Cases[] = {
    {"printf", "select printf('%s-%d', Reference, Quantity) from COLLECT1"},
    {"format", "select format('%s-%d', Reference, Quantity) from COLLECT1"},
    {"replace", "select replace(Note, 'e', 'E') from COLLECT1"},
    {"instr", "select instr(Note, 'époque') from COLLECT1"},
    {"quote", "select printf('%q|%Q|%w', Note, Reference, Note) from COLLECT1"},
    {"quotelong", "select length(printf('%q', group_concat(Note))) from COLLECT1"},
    {"long", "select printf('%.*c', 100000000, 'a')"},
    {"longrow", "select printf('%.*c', 100000000, Reference) from COLLECT1 where rowid = 1"},
};

// Steps the statement to its end, reading each value as the results would.
// Not inlined, so that callgrind can count it alone (--toggle-collect).
__attribute__((noinline)) QString runStatement(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    qint64 rows = 0;
    qint64 bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        sqlite3_column_text(stmt, 0);
        bytes += sqlite3_column_bytes(stmt, 0);
    }
    const QString detail = rc == SQLITE_DONE ? QStringLiteral("%1 rows, %2 bytes").arg(rows).arg(bytes)
                                             : QStringLiteral("error: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
    return detail;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(argc, argv, 100000);
    int runs = 5;
    QStringList wanted;
    bool engineSide = true;
    bool programSide = true;
    for (int i = 0; i < options.args.size(); ++i) {
        const QString &a = options.args[i];
        if (a == QLatin1String("--runs") && i + 1 < options.args.size())
            runs = options.args[++i].toInt();
        else if (a == QLatin1String("engine"))
            programSide = false;
        else if (a == QLatin1String("program"))
            engineSide = false;
        else
            wanted << a;
    }
    const Workplace place(options);
    bool fresh = false;
    const QString base = place.baseOne(&fresh);
    if (fresh)
        fillBase(base, 1, options.records);
    std::printf("%lld records\n", countRows(base, QStringLiteral("COLLECT1")));

    sqlite3 *engine = nullptr;
    sqlite3 *program = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &engine, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(QFile::encodeName(base).constData(), &program, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || !search::registerWatchedTextFunctions(program))
        qFatal("cannot open %s", qPrintable(base));
    // A value as long as the free text lets one be.
    sqlite3_limit(engine, SQLITE_LIMIT_LENGTH, int(qint64(128) << 20));
    sqlite3_limit(program, SQLITE_LIMIT_LENGTH, int(qint64(128) << 20));
    // The free text's watch: a stop asked from another thread, read a few
    // times a second at most.
    QElapsedTimer clock;
    clock.start();
    qint64 asked = 0;
    const enginestop::Watch watch(program, [&] {
        if (clock.elapsed() - asked >= 50)
            asked = clock.elapsed();
        return false;
    });

    for (const Case &c : Cases) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(c.name)))
            continue;
        double engineMs = 0;
        double programMs = 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0 && !engineSide) || (side == 1 && !programSide))
                continue;
            sqlite3 *db = side == 0 ? engine : program;
            QList<Usage> usages;
            QString detail;
            for (int r = 0; r < runs; ++r) {
                const Measure m;
                detail = runStatement(db, c.sql);
                usages << m.done();
            }
            const Usage u = medianOf(usages);
            report(QStringLiteral("%1 %2").arg(QLatin1String(c.name), side == 0 ? "engine's" : "program's"), u,
                   detail);
            (side == 0 ? engineMs : programMs) = u.cpuMs;
        }
        if (engineMs > 0 && programMs > 0)
            std::printf("%s: the program's takes %.2fx the engine's time\n", c.name, programMs / engineMs);
    }
    sqlite3_close(engine);
    sqlite3_close(program);
    return 0;
}
