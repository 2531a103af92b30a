// The free text of the SQL page: every statement of a text the user wrote
// run on the open base as one transaction, guarded as it is prepared,
// bounded in the values and memory it may take, stopped when asked, its
// last rows with columns kept as the results.

#include "search/resultquery.h"
#include "platform/reasons.h"

#include "bases/basecount.h"
#include "platform/basestore.h"
#include "platform/enginestop.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "search/likematch.h"
#include "search/resultcolumns.h"
#include "search/watchedtext.h"

#include <QElapsedTimer>
#include <QSet>
#include <atomic>
#include <memory>
#include <sqlite3.h>

using namespace resultcolumns;

namespace {

bool isProgramTable(const char *name)
{
    if (!name)
        return false;
    const QString table = QString::fromUtf8(name);
    for (int base = 1; base <= bases::BaseCount; ++base)
        if (table.compare(basestore::tableName(base), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isMainSchema(const char *database)
{
    return database && qstricmp(database, "main") == 0;
}

bool isSchemaTable(const char *name)
{
    return name && (qstricmp(name, "sqlite_master") == 0 || qstricmp(name, "sqlite_schema") == 0);
}

// The engine's functions that give rows, read as tables.
bool isTableFunction(const char *name)
{
    return name && (qstricmp(name, "json_each") == 0 || qstricmp(name, "json_tree") == 0);
}

// The functions a free text may call: the engine's functions of values
// (texts, numbers, dates, JSON), of groups and of windows, and the
// program's own. Left out are those that reach past the values (the
// full-text tokenizer's, which hands out and replaces the library's
// pointers; the extensions' loader; the library's own settings) and those
// one call of which works for as long as its arguments' lengths multiplied
// together, which no stop could end (GLOB, json_patch): LIKE matches as
// GLOB does, and can be stopped, as can instr, replace and the trims, which
// the program takes over (watchedtext.h).
const char *const FreeTextFunctions[] = {
    // values
    "abs", "changes", "char", "coalesce", "format", "hex", "ifnull", "iif", "instr", "last_insert_rowid", "length",
    "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "printf", "quote", "random",
    "randomblob", "replace", "round", "rtrim", "sign", "soundex", "substr", "substring", "total_changes", "trim",
    "typeof", "unicode", "unlikely", "upper", "zeroblob",
    // dates
    "current_date", "current_time", "current_timestamp", "date", "datetime", "julianday", "strftime", "time",
    "unixepoch",
    // groups and windows
    "avg", "count", "group_concat", "sum", "total", "cume_dist", "dense_rank", "first_value", "lag", "last_value",
    "lead", "nth_value", "ntile", "percent_rank", "rank", "row_number",
    // numbers
    "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh", "degrees", "exp",
    "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians", "sin", "sinh", "sqrt", "tan",
    "tanh", "trunc",
    // JSON
    "json", "json_array", "json_array_length", "json_extract", "json_group_array", "json_group_object",
    "json_insert", "json_object", "json_quote", "json_remove", "json_replace", "json_set", "json_type", "json_valid",
    "->", "->>",
    // the program's
    "vitro_like", "vitro_sortkey"};

bool isFreeTextFunction(const char *name)
{
    if (!name)
        return false;
    for (const char *allowed : FreeTextFunctions)
        if (qstricmp(name, allowed) == 0)
            return true;
    return false;
}

// What a free text may do, told to the engine as each of its statements
// is prepared: read, add, change and remove the rows of the base's table,
// with the functions above and recursive queries. Anything else would
// outlast the text and its transaction, or reach past the base: another
// file attached or made, the schema (a table, an index, a trigger that
// would run on every later edit, the schema table written by hand, which
// leaves a base no start can open), the connection's settings (pragmas),
// an extension loaded, the engine's other tables (its statements, its
// pages, its tokenizers). Such a statement is refused as it is prepared, so
// nothing of the text has run. The text's own transaction statements are
// refused too, and told apart: the text runs whole or not at all inside
// the program's savepoint, which an inner COMMIT or ROLLBACK would end.
struct FreeTextGuard {
    // Every name a table of the text could stand for apart from its own
    // WITH queries: the tables of the base and the engine's modules, the
    // eponymous tables among them. Lower case. (The program makes no
    // temporary table, and the text may make none.)
    QSet<QByteArray> catalogue;
    bool catalogueRead = false;
    bool transactionStatement = false;
    // The first function refused while the statement was prepared.
    QByteArray refusedFunction;

    static bool isReadable(const char *name)
    {
        return isProgramTable(name) || isSchemaTable(name) || isTableFunction(name);
    }
    // A name read without a column (a count of its rows) comes with no
    // schema: it is one of the readable tables, or a WITH query of the text,
    // the only names the engine finds that the catalogue does not hold.
    bool isReadableWithoutColumn(const char *name) const
    {
        if (!name)
            return false;
        if (isReadable(name))
            return true;
        const QByteArray lower = QByteArray(name).toLower();
        return catalogueRead && !lower.startsWith("pragma_") && !lower.startsWith("sqlite_")
               && !catalogue.contains(lower);
    }
};

// Reads the catalogue of the guard, before the text's statements are
// prepared. Unread, it leaves only the readable tables.
void readCatalogue(sqlite3 *db, FreeTextGuard &guard)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "select name from main.sqlite_schema union all select name from pragma_module_list",
                           -1, &raw, nullptr) != SQLITE_OK)
        return;
    Statement stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        guard.catalogue.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))).toLower());
    guard.catalogueRead = rc == SQLITE_DONE;
}

int guardFreeText(void *data, int action, const char *arg1, const char *arg2, const char *arg3, const char *)
{
    auto *guard = static_cast<FreeTextGuard *>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (isFreeTextFunction(arg2))
            return SQLITE_OK;
        if (guard->refusedFunction.isEmpty() && arg2)
            guard->refusedFunction = arg2;
        return SQLITE_DENY;
    case SQLITE_READ:
        // A statement that reads no column of a table or of a WITH query
        // (a count of its rows) is told with no column, and no schema
        // unless the text names one. The schema table is read by the engine
        // itself as it prepares a table function; reading it shows the user
        // nothing but the base's own statements.
        if (arg2 && !*arg2)
            return guard->isReadableWithoutColumn(arg1) ? SQLITE_OK : SQLITE_DENY;
        return isMainSchema(arg3) && FreeTextGuard::isReadable(arg1) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return isMainSchema(arg3) && isProgramTable(arg1) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_UPDATE:
        // Preparing a table function asks for the schema table's columns
        // too, without writing them. A statement that would write them is
        // refused by the engine itself, the schema being writable only
        // through a pragma, which is refused here.
        return isMainSchema(arg3) && (isProgramTable(arg1) || isSchemaTable(arg1)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        guard->transactionStatement = true;
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// Guards the statements prepared while it lives.
class GuardedPreparing
{
public:
    GuardedPreparing(sqlite3 *db, FreeTextGuard &guard) : m_db(db) { sqlite3_set_authorizer(db, guardFreeText, &guard); }
    ~GuardedPreparing() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    GuardedPreparing(const GuardedPreparing &) = delete;
    GuardedPreparing &operator=(const GuardedPreparing &) = delete;

private:
    sqlite3 *m_db;
};

// While it lives, the engine as a whole holds no more than FreeEngineMemory
// beyond what it held when it was made: one row of the text is made in one
// step of the engine, its values side by side, and a bound on each value
// alone would let a row of many take the machine's memory. The engine's
// bound is the process's, so it counts what the other connections take
// meanwhile too; while a text runs, the session runs nothing else. The
// bounds that were there before come back after.
class EngineMemoryBound
{
public:
    EngineMemoryBound()
        : m_hardBefore(sqlite3_hard_heap_limit64(-1)), m_softBefore(sqlite3_soft_heap_limit64(-1))
    {
        const sqlite3_int64 bound = sqlite3_memory_used() + ResultQuery::FreeEngineMemory;
        sqlite3_hard_heap_limit64(m_hardBefore > 0 ? qMin(m_hardBefore, bound) : bound);
    }
    ~EngineMemoryBound()
    {
        sqlite3_hard_heap_limit64(m_hardBefore);
        sqlite3_soft_heap_limit64(m_softBefore);
    }
    EngineMemoryBound(const EngineMemoryBound &) = delete;
    EngineMemoryBound &operator=(const EngineMemoryBound &) = delete;

private:
    sqlite3_int64 m_hardBefore;
    sqlite3_int64 m_softBefore;
};

// Why a statement of the text failed: the engine's words, or the bound on
// its memory that it reached.
QString failureOf(sqlite3 *db)
{
    if (sqlite3_errcode(db) == SQLITE_NOMEM)
        return language::tr2(QStringLiteral("le texte demande plus de %1 Mo de mémoire"),
                             QStringLiteral("the text needs more than %1 MB of memory"))
            .arg(ResultQuery::FreeEngineMemory >> 20);
    return reasons::fromEngine(db);
}

// Why a statement was refused for a function the free text may not call,
// in the interface's language (the engine says it in English). GLOB, the
// one a user is likely to write, is answered with what to write instead.
QString refusedFunctionReason(const QByteArray &function)
{
    const QString name = QString::fromUtf8(function);
    QString reason = language::tr2(QStringLiteral("Le texte SQL ne peut pas appeler la fonction %1."),
                                   QStringLiteral("The SQL text may not call the function %1."))
                         .arg(name);
    if (function.compare("glob", Qt::CaseInsensitive) == 0)
        reason += QLatin1Char(' ')
                  + language::tr2(QStringLiteral("LIKE fait la même recherche : % y tient la place de *, et _ celle de ?."),
                                  QStringLiteral("LIKE does the same search: % stands for *, and _ for ?."));
    return reason;
}

bool execQuietly(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Asks the caller's progress of a free text a few times a second: between
// the rows, from inside a statement that works a long time without giving
// one (a recursion without end behind a count), and from inside one call
// of the program's functions that works through a long value (a LIKE over
// megabytes). While it lives the grids read no rows from the base.
class FreeTextPace
{
public:
    // interrupted says true once the window's thread asked the stop
    // (LentConnection::interrupt).
    FreeTextPace(sqlite3 *db, const ResultQuery::FreeProgress &progress, const std::atomic<bool> &interrupted)
        : m_db(db), m_progress(progress), m_interrupted(interrupted)
    {
        m_clock.start();
        if (m_progress) {
            sqlite3_progress_handler(m_db, StepsBetweenChecks, &FreeTextPace::onProgress, this);
            m_watch = std::make_unique<enginestop::Watch>(m_db, [this] { return ask(); });
        }
    }
    ~FreeTextPace()
    {
        m_watch.reset();
        if (m_progress)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    FreeTextPace(const FreeTextPace &) = delete;
    FreeTextPace &operator=(const FreeTextPace &) = delete;

    // True once the caller asked to stop.
    bool ask(qint64 rowsRead)
    {
        m_rows = rowsRead;
        return ask();
    }
    // Asked before each statement and after the last: a text of statements
    // each shorter than the engine's steps between two looks would
    // otherwise never ask. The engine forgets an interrupt that came after
    // the last look of a statement once the next one starts, so the
    // request is read here.
    bool askBetweenStatements()
    {
        if (!m_stopped && m_interrupted.load(std::memory_order_relaxed))
            m_stopped = true;
        return ask(0);
    }
    // Whether a statement that failed with code was stopped: an interrupt
    // comes from a stop asked on the window's thread, which the progress
    // then says at once.
    bool stoppedBy(int code)
    {
        if (!m_stopped && code == SQLITE_INTERRUPT)
            m_stopped = m_interrupted.load(std::memory_order_relaxed) || (m_progress && m_progress(m_rows));
        return m_stopped;
    }

private:
    // Engine steps between two looks at the clock, and the time between
    // two questions: often enough for the window to answer at once.
    static constexpr int StepsBetweenChecks = 10000;
    static constexpr qint64 AskEveryMs = 50;

    bool ask()
    {
        if (!m_stopped && m_progress && m_clock.elapsed() - m_asked >= AskEveryMs) {
            m_stopped = m_progress(m_rows);
            m_asked = m_clock.elapsed();
        }
        return m_stopped;
    }
    // Non-zero interrupts the statement running.
    static int onProgress(void *pace) { return static_cast<FreeTextPace *>(pace)->ask() ? 1 : 0; }

    sqlite3 *m_db;
    const ResultQuery::FreeProgress &m_progress;
    const std::atomic<bool> &m_interrupted;
    std::unique_ptr<enginestop::Watch> m_watch;
    QElapsedTimer m_clock;
    qint64 m_asked = 0;
    qint64 m_rows = 0;
    bool m_stopped = false;
};

using Cut = ResultQuery::FreeRun::Cut;

// The texts of the row a statement stands on, as the result keeps them.
struct RowTexts {
    explicit RowTexts(int columns) : converted(columns), text(columns, nullptr), length(columns, 0) {}
    QVector<QByteArray> converted; // the texts of the values that are not texts
    QVector<const char *> text;
    QVector<int> length;
};

// Keeps the row the statement stands on, unless it would take the rows
// kept beyond one of the bounds: that bound is then returned.
Cut holdRow(sqlite3_stmt *stmt, const QVector<int> &cellOfColumn, RowTexts &texts, ResultSet &rows)
{
    if (rows.size() >= ResultQuery::FreeRowLimit)
        return Cut::Rows;
    const int columns = int(cellOfColumn.size());
    qint64 bytes = 0;
    for (int c = 0; c < columns; ++c) {
        if (cellOfColumn[c] < 0)
            continue;
        // A blob is kept as the bytes of a text, as it is shown: written
        // out through a text of its own it would take three times its
        // length beside the engine's bound.
        const int type = sqlite3_column_type(stmt, c);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            texts.text[c] = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            texts.length[c] = sqlite3_column_bytes(stmt, c);
        } else {
            texts.converted[c] = columnText(stmt, c).toUtf8();
            texts.text[c] = texts.converted[c].constData();
            texts.length[c] = int(texts.converted[c].size());
        }
        bytes += texts.length[c];
    }
    if (rows.heldTextBytes() + bytes > ResultQuery::FreeTextLimit)
        return Cut::Text;
    rows.appendHeldRow();
    for (int c = 0; c < columns; ++c)
        if (cellOfColumn[c] >= 0)
            rows.setHeldCell(cellOfColumn[c], texts.text[c], texts.length[c]);
    return Cut::None;
}

// Runs the statements of a free text one after the other inside the
// transaction the caller opened. Returns false as soon as one fails, is
// refused or is stopped (run tells why); found then holds the rows of the
// last statement that returned columns, and run.cut where they were cut.
bool runFreeStatements(sqlite3 *db, const QString &text, FreeTextPace &pace, ResultQuery::FreeRun &run,
                       QSharedPointer<ResultSet> &found, bool &hasStatement, bool &changedData)
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    FreeTextGuard guard;
    readCatalogue(db, guard);
    GuardedPreparing guarding(db, guard);
    const QByteArray utf8 = text.toUtf8();
    const char *next = utf8.constData();
    const char *end = next + utf8.size();
    for (;;) {
        if (pace.askBetweenStatements()) {
            run.outcome = Outcome::Stopped;
            return false;
        }
        if (next >= end)
            break;
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        // The length counts the terminator the array keeps after the text:
        // given a length whose last byte is not a NUL, the engine copies
        // the whole rest of the text before each statement, and a script
        // of many statements would take the square of its length.
        const int prepared = sqlite3_prepare_v2(db, next, int(end - next) + 1, &raw, &tail);
        if (guard.transactionStatement) {
            sqlite3_finalize(raw);
            run.outcome = Outcome::TransactionStatement;
            return false;
        }
        if (prepared != SQLITE_OK) {
            run.outcome = pace.stoppedBy(prepared) ? Outcome::Stopped : Outcome::EngineError;
            run.error = guard.refusedFunction.isEmpty() ? failureOf(db) : refusedFunctionReason(guard.refusedFunction);
            return false;
        }
        // The engine reads up to a NUL character and no further: the text
        // would stand there for good.
        if (!raw && (!tail || tail <= next)) {
            run.outcome = Outcome::NulCharacter;
            return false;
        }
        next = tail;
        if (!raw) // only blanks or comments left
            continue;
        Statement stmt(raw);
        hasStatement = true;
        const bool query = sqlite3_stmt_readonly(raw) != 0;
        if (!query)
            changedData = true;
        // The cell of each column: 0 for IndexUn, the slot for a field.
        const int columns = sqlite3_column_count(raw);
        QVector<int> cellOfColumn(columns, -1);
        for (int c = 0; c < columns; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(raw, c));
            if (name.compare(QLatin1String("IndexUn"), Qt::CaseInsensitive) == 0)
                cellOfColumn[c] = 0;
            else if (const fields::Slot *s = fields::slotByField(name))
                cellOfColumn[c] = s->number;
        }
        RowTexts texts(columns);
        auto rows = QSharedPointer<ResultSet>::create();
        Cut cut = Cut::None;
        qint64 read = 0;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            ++read;
            if (cut == Cut::None)
                cut = holdRow(raw, cellOfColumn, texts, *rows);
            // A query is read no further; a change runs to its end.
            if (cut != Cut::None && query) {
                rc = SQLITE_DONE;
                break;
            }
            if (pace.ask(read)) {
                run.outcome = Outcome::Stopped;
                return false;
            }
        }
        if (rc != SQLITE_DONE) {
            run.outcome = pace.stoppedBy(rc) ? Outcome::Stopped : Outcome::EngineError;
            run.error = failureOf(db);
            return false;
        }
        if (columns > 0) {
            found = rows;
            run.cut = cut;
        }
    }
    return true;
}

} // namespace

ResultQuery::FreeResult ResultQuery::executeFree(const LentConnection &connection, const QString &text,
                                                 const FreeProgress &progress)
{
    FreeResult result;
    FreeRun &run = result.run;
    sqlite3 *db = connection.handle();
    if (!db) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = QStringLiteral("Base non ouverte");
        return result;
    }
    // A NUL character, from a paste or a loaded file, ends the text for the
    // engine: nothing of it runs.
    if (text.contains(QChar(0))) {
        run.outcome = FreeRun::Outcome::NulCharacter;
        return result;
    }
    // The engine's LIKE, instr, replace and trims, taken over by ones a
    // stop can end.
    if (!search::registerLikeFunction(db) || !search::registerWatchedTextFunctions(db)) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        return result;
    }
    // A savepoint is a transaction of its own when none is open, and nests
    // in one the program has open.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (!execQuietly(db, "SAVEPOINT vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        return result;
    }
    QSharedPointer<ResultSet> found;
    bool hasStatement = false;
    bool changedData = false;
    bool ok;
    {
        // No value longer than the text a result may keep can be made: a
        // value the result could not hold anyway would only take the
        // machine's memory (a blob of a gigabyte asked for in one call).
        const LengthBound bounded(db, int(FreeTextLimit));
        EngineMemoryBound memory;
        FreeTextPace pace(db, progress, connection.m_interrupted);
        {
            const std::lock_guard<std::mutex> lock(connection.m_statementsMutex);
            connection.m_statementsRunning = true;
        }
        ok = runFreeStatements(db, text, pace, run, found, hasStatement, changedData);
        const std::lock_guard<std::mutex> lock(connection.m_statementsMutex);
        connection.m_statementsRunning = false;
    }
    if (ok && !hasStatement) {
        run.outcome = FreeRun::Outcome::NoStatement;
        ok = false;
    }
    if (ok && !execQuietly(db, "RELEASE vitrorama_free_text")) {
        run.outcome = FreeRun::Outcome::EngineError;
        run.error = reasons::fromEngine(db);
        ok = false;
    }
    if (!ok) {
        run.cut = FreeRun::Cut::None;
        // A stopped change may have taken its transaction with it already.
        execQuietly(db, "ROLLBACK TO vitrorama_free_text");
        execQuietly(db, "RELEASE vitrorama_free_text");
        // A commit that failed leaves the transaction open: it goes too.
        if (outermost && !sqlite3_get_autocommit(db))
            execQuietly(db, "ROLLBACK");
        return result;
    }
    run.changedData = changedData;
    result.rows = found;
    return result;
}

void ResultQuery::takeFree(const QString &text, const FreeResult &result)
{
    if (result.run.outcome != FreeRun::Outcome::Done)
        return;
    m_statement = search::Statement();
    m_statement.lines << text;
    m_set = result.rows ? result.rows : QSharedPointer<ResultSet>::create();
    m_current = m_set->size() > 0 ? 0 : -1;
}

ResultQuery::FreeRun ResultQuery::runFree(const QString &text, const FreeProgress &progress)
{
    const LentConnection connection;
    const FreeResult result = executeFree(connection, text, progress);
    takeFree(text, result);
    return result.run;
}

void ResultQuery::LentConnection::interrupt() const
{
    m_interrupted.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(m_statementsMutex);
    if (m_statementsRunning)
        sqlite3_interrupt(m_loan.handle());
}
