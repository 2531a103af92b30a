// Peak memory, time and the wait after a stop of the free SQL text, run as
// the query page runs it: on the base's lent connection, on a thread of its
// own, with a stop asked from the window's thread after a while. Each text
// runs in a child process, so a text that ends the process or never ends
// is measured too: the child is killed once the deadline has passed.
//
// Usage: bench_freesql [--stop MS] [--deadline S] [--setup SQL] [case...]
//   cases: tokenizer, nul, printf16, groupconcat4, likerecursive, script10k,
//   script40k, script1m, quotenotes, quotetwice, shortconversions (all by
//   default), or the text given by --text SQL (run after --setup SQL on the
//   base). --stop asks the stop MS after the start (the cases that end by
//   themselves run to their end without it unless it is given).
//
// Prints per case: how the child ended, the outcome of the text, its time,
// the time from the stop to the end, the child's peak resident memory
// (maxrss), and whether the base is whole afterwards.

#include "platform/basestore.h"
#include "search/resultquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Case {
    const char *name;
    // Made only for a case that runs: the longest script is tens of
    // megabytes.
    std::function<QString()> text;
    int stopAfterMs; // -1: not stopped unless --stop says so
    QString setup = {}; // run on the base before the text
};

Case textCase(const char *name, const QString &text, int stopAfterMs, const QString &setup = {})
{
    return {name, [text] { return text; }, stopAfterMs, setup};
}

QString printfColumns(int columns)
{
    QStringList list;
    for (int c = 1; c <= columns; ++c)
        list << QStringLiteral("printf('%.*c', 130000000, 'a') as c%1").arg(c);
    return QStringLiteral("select ") + list.join(QStringLiteral(", "));
}

// A script of INSERTs as another tool writes them, one a line.
QString insertScript(int statements)
{
    QString script;
    for (int i = 1; i <= statements; ++i)
        script += QStringLiteral("insert into COLLECT1 (IndexUn, Reference) values (%1, 'Reference %1');\n").arg(i + 10);
    return script;
}

// Records 11 to 14, their notes of thirty-nine million characters, a
// single and two double quotes in every thirteen.
QString longNotes()
{
    return QStringLiteral("insert into COLLECT1 (IndexUn, Reference, Note) "
                          "with recursive c(x) as (select 11 union all select x + 1 from c where x < 14) "
                          "select x, 'Note ' || x, replace(hex(zeroblob(3000000)), '00', 'it''s \"radio\" ') from c");
}

QList<Case> cases()
{
    const QString kilo = QStringLiteral("printf('%.*c', 1000, 'a')");
    return {
        textCase("tokenizer",
                 QStringLiteral("select fts3_tokenizer('simple', x'4141414141414141') as Reference; "
                                "select count(*) as Reference from fts3tokenize"),
                 -1),
        textCase("nul", QStringLiteral("select 1 as Reference;") + QChar(0) + QStringLiteral("select 2 as Reference"), 1000),
        textCase("printf16", printfColumns(16), -1),
        textCase("groupconcat4",
                 QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 120000) "
                                "select group_concat(%1) as a, group_concat(%1) as b, group_concat(%1) as c, "
                                "group_concat(%1) as d from c")
                     .arg(kilo),
                 -1),
        // A text of two megabytes built a character at a time, each step
        // tested with LIKE: long steps of the engine, each over megabytes.
        textCase("likerecursive",
                 QStringLiteral("with recursive c(n, s) as (select 1, 'a' union all select n + 1, s || 'a' from c "
                                "where n < 2000000) select count(*) as Reference from c where s like '%b%'"),
                 2000),
        // Its time grows with its length.
        {"script10k", [] { return insertScript(10000); }, -1},
        {"script40k", [] { return insertScript(40000); }, -1},
        // Statements each far shorter than the engine's steps between two
        // looks at the stop, stopped long before their end: the time from
        // the stop to the end, and whether any of them stayed in the base.
        {"script1m", [] { return insertScript(1000000); }, 2000},
        // One conversion over a long note is one call of the engine's
        // functions, the stop asked in its middle.
        textCase("quotenotes",
                 QStringLiteral("select length(printf('%q', Note)) as Reference from COLLECT1 "
                                "where IndexUn in (11, 12, 13, 14)"),
                 700, longNotes()),
        textCase("quotetwice",
                 QStringLiteral("select length(printf('%w%w', Note, Note)) as Reference from COLLECT1 "
                                "where IndexUn in (11, 12, 13, 14)"),
                 700, longNotes()),
        // One printf of twenty million short conversions, each quick: the
        // call as a whole takes seconds, the stop asked in its middle.
        textCase("shortconversions",
                 QStringLiteral("select length(printf(replace(hex(zeroblob(20000000)), '00', '%.3f'), 1.5)) "
                                "as Reference"),
                 1500),
    };
}

const char *outcomeName(ResultQuery::FreeRun::Outcome o)
{
    using O = ResultQuery::FreeRun::Outcome;
    switch (o) {
    case O::Done: return "done";
    case O::NoStatement: return "no statement";
    case O::EngineError: return "engine error";
    case O::TransactionStatement: return "transaction statement";
    case O::Stopped: return "stopped";
    case O::NulCharacter: return "NUL character";
    }
    return "?";
}

// In the child: runs the text and prints what came of it.
int runChild(const QString &folder, const QString &text, int stopAfterMs)
{
    int argc = 1;
    char name[] = "bench_freesql";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString base = folder + QStringLiteral("/COLLECT1.DB");
    basestore::Connection::instance().open(base);
    std::atomic<bool> stop{false};
    std::atomic<bool> over{false};
    ResultQuery::FreeResult result;
    QElapsedTimer clock;
    clock.start();
    qint64 endedAt = -1;
    {
        const ResultQuery::LentConnection lent;
        std::thread job([&] {
            result = ResultQuery::executeFree(lent, text, [&](qint64) { return stop.load(); });
            endedAt = clock.elapsed();
            over.store(true);
        });
        qint64 stoppedAt = -1;
        while (!over.load()) {
            if (stopAfterMs >= 0 && stoppedAt < 0 && clock.elapsed() >= stopAfterMs) {
                // As the stop button does.
                stop.store(true);
                lent.interrupt();
                stoppedAt = clock.elapsed();
                std::printf("  stop asked at %lld ms\n", stoppedAt);
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        job.join();
        std::printf("  outcome %s%s%s; %lld ms", outcomeName(result.run.outcome),
                    result.run.error.isEmpty() ? "" : ": ", qPrintable(result.run.error), endedAt);
        if (stoppedAt >= 0)
            std::printf(", %lld ms from the stop to the end", endedAt - stoppedAt);
        std::printf("\n");
    }
    basestore::Connection::instance().close();
    std::fflush(stdout);
    return 0;
}

// Whether the base opens, passes its integrity check and still holds its
// rows, and no journal is left beside it.
QString baseState(const QString &folder)
{
    const QString path = folder + QStringLiteral("/COLLECT1.DB");
    const bool journal = QFileInfo::exists(path + QStringLiteral("-journal"));
    sqlite3 *db = nullptr;
    QString state;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state = QStringLiteral("does not open");
    } else {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "select (select group_concat(integrity_check) from pragma_integrity_check), "
                               "(select count(*) from COLLECT1)", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW)
            state = QStringLiteral("integrity %1, %2 rows")
                        .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))))
                        .arg(sqlite3_column_int(s, 1));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return state + (journal ? QStringLiteral(", journal was left beside it") : QString());
}

} // namespace

int main(int argc, char **argv)
{
    int stopMs = -1;
    int deadlineS = 30;
    QStringList wanted;
    QString ownText;
    QString ownSetup;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--stop" && i + 1 < argc)
            stopMs = std::atoi(argv[++i]);
        else if (a == "--text" && i + 1 < argc)
            ownText = QString::fromUtf8(argv[++i]);
        else if (a == "--setup" && i + 1 < argc)
            ownSetup = QString::fromUtf8(argv[++i]);
        else if (a == "--deadline" && i + 1 < argc)
            deadlineS = std::atoi(argv[++i]);
        else
            wanted << QString::fromLocal8Bit(a);
    }
    QList<Case> all = cases();
    if (!ownText.isEmpty()) {
        all = {textCase("text", ownText, -1, ownSetup)};
        wanted.clear();
    }
    for (const Case &c : all) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(c.name)))
            continue;
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/COLLECT1.DB");
        if (!basestore::createBaseFile(base, QStringLiteral("COLLECT1")))
            qFatal("cannot create %s", qPrintable(base));
        {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(base).constData(), &db);
            sqlite3_exec(db, "insert into COLLECT1 (IndexUn, Reference) values (1, 'Dupont'), (2, 'Zenith')", nullptr,
                         nullptr, nullptr);
            if (!c.setup.isEmpty() && sqlite3_exec(db, c.setup.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                qFatal("%s: %s", qPrintable(c.setup), sqlite3_errmsg(db));
            sqlite3_close(db);
        }
        const int stopAfter = stopMs >= 0 ? stopMs : c.stopAfterMs;
        const QString text = c.text();
        std::printf("%s\n", c.name);
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(runChild(dir.path(), text, stopAfter));
        int status = 0;
        rusage usage{};
        bool killed = false;
        while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (clock.elapsed() > qint64(deadlineS) * 1000) {
                ::kill(pid, SIGKILL);
                ::wait4(pid, &status, 0, &usage);
                killed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QString end;
        if (killed)
            end = QStringLiteral("did not end: killed after %1 s").arg(deadlineS);
        else if (WIFSIGNALED(status))
            end = QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
        else
            end = QStringLiteral("exited %1").arg(WEXITSTATUS(status));
        std::printf("result %s: wall %.1f ms, peak %.1f MiB; %s; base: %s\n", c.name, clock.nsecsElapsed() / 1e6,
                    usage.ru_maxrss / 1024.0, qPrintable(end), qPrintable(baseState(dir.path())));
        std::fflush(stdout);
    }
    return 0;
}
