#pragma once
// A result dataset of the data module: a statement with its bound values
// and, while it is open, every row it found. The statement gives each
// row's row id and IndexUn in the order of the results; the values of a row
// are read from the base when they are first needed, a block of rows at a
// time, so that a result as large as the base opens at once.

#include "platform/basestore.h"
#include "search/resultmodel.h"
#include "search/searchsql.h"

#include <QHash>
#include <QSharedPointer>
#include <atomic>
#include <functional>
#include <mutex>

struct sqlite3;

class ResultSet
{
public:
    // A found row: its row id and its IndexUn as the engine gave it. A
    // number is kept as a number and written out when it is shown: a
    // result as large as the base then makes no text per row.
    struct Key {
        enum Kind : quint8 { Null, Integer, Real, Text };
        qint64 rowid = 0;
        qint64 integer = 0;
        double real = 0;
        QString text;
        Kind kind = Null;
        QString indexUn() const;
    };
    ResultSet(const QString &table, QVector<Key> keys);
    // Rows read whole when the statement ran (a free statement's result,
    // whose rows need not be records of the base), added one at a time.
    ResultSet();
    // Adds a row whose IndexUn and values are all empty.
    void appendHeldRow();
    // Sets a value of the last row added: cell 0 is IndexUn, cells 1 to 24
    // the values of slots 1 to 24; the text is UTF-8.
    void setHeldCell(int cell, const char *utf8, int length);
    // The bytes of text the held rows keep.
    qint64 heldTextBytes() const { return m_text.size(); }

    int size() const { return m_held ? m_heldRows : int(m_keys.size()); }
    QString indexText(int row) const;
    // The row's values; empty values when the record is no longer there or
    // the base is closed.
    ResultRow row(int row) const;
    // The same read through `base`, a connection of the calling thread, and
    // kept nowhere: the rows the window's grids keep are not touched, so a
    // drawing may read them away from the window's thread.
    ResultRow row(int row, sqlite3 *base) const;
    // A value of the row (slot 1 to 24) as a grid shows it
    // (shownvalue::of): a held value is decoded only as far as it shows.
    QString shownValue(int row, int slot) const;
    // The row with each value as a grid shows it (shownvalue::of), for what
    // shows its values on a line and no more (the grids, the printed
    // lists): of a long value only the start that shows is read from the
    // base, and nothing more is kept. Reads a block of rows at a time and
    // keeps it apart from the whole rows.
    ResultRow shownRow(int row) const;
    // Reads rows as shownRow() shows them through `base`, a connection of
    // the calling thread, as row(row, base) does, one row after the other:
    // what it prepares is kept for the next row, and nothing of the base is
    // held between two. For a thread that reads many rows (a printed
    // list); it ends before the connection, and the result set outlives it.
    std::function<ResultRow(int)> shownRowsThrough(sqlite3 *base) const;
    // The row with each value as a tooltip shows it (shownvalue::tipOf),
    // for one record shown on lines of their own (a pop-up, the detail
    // under the grid), whose tooltips show a value the line cuts: a row
    // none of whose values goes on beyond what the grid shows is the one
    // the grid read, another is read alone and kept nowhere.
    ResultRow tipRow(int row) const;

private:
    enum class Values { Whole, Shown, Tip };
    static qsizetype shownLength(Values values);
    ResultRow rowAs(int row, Values values) const;
    ResultRow rowThrough(int row, sqlite3 *base, Values values) const;
    ResultRows readBlock(int block, Values values) const;
    // The values of rows[0..] from the records of keys first.. (left empty
    // when they are no longer there or db is null).
    void readValues(sqlite3 *db, int first, ResultRows &rows, Values values) const;

    QString m_table;
    QVector<Key> m_keys;
    // Held rows: every text one after another in one buffer, which keeps a
    // result as large as the base small in memory.
    struct Span {
        quint32 offset;
        quint32 length;
    };
    static constexpr int HeldCells = 25;
    QString heldText(int row, int cell) const;
    QString heldValue(int row, int cell, Values values) const;
    bool m_held = false;
    int m_heldRows = 0;
    QByteArray m_text;
    QVector<Span> m_spans;
    // The blocks read, whole and as shown, each kept apart.
    struct Blocks {
        QHash<int, ResultRows> rows;
        QList<int> order; // oldest first
    };
    mutable Blocks m_blocks;
    mutable Blocks m_shownBlocks;
};

class ResultQuery
{
public:
    void setStatement(const search::Statement &statement);
    const search::Statement &statement() const { return m_statement; }
    // Forgets the statement: opening again gives nothing.
    void clearStatement();

    // Runs the statement on the open base; throws DatabaseError with the
    // engine's message (the dataset then stays closed).
    void open();
    void close();
    bool isActive() const { return !m_set.isNull(); }

    int recordCount() const { return m_set ? m_set->size() : 0; }
    ResultRow row(int row) const { return m_set ? m_set->row(row) : ResultRow(); }
    // The row as its tooltips show it (ResultSet::tipRow), for one record
    // shown on lines of their own (a pop-up, the detail under the grid).
    ResultRow tipRow(int row) const { return m_set ? m_set->tipRow(row) : ResultRow(); }
    QSharedPointer<const ResultSet> results() const { return m_set; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Runs every statement of a text the user wrote, one after the other, on
    // the open base, as one transaction: either the whole text takes effect
    // or none of it does. When it all succeeds, the rows of the last
    // statement that returns columns become the results (each column named
    // after a field fills that field; no rows when none returns columns).
    // Otherwise everything is rolled back and the previous results stay.
    //
    // The text may read, add, change and remove the rows of the base's
    // table, and nothing else: a statement that would change the schema,
    // the connection's settings or another file, or that would end or
    // split the transaction (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE),
    // is refused before anything of the text runs, and so is a call of a
    // function or a read of a table not on the lists the guard keeps
    // (FreeTextFunctions and the tables it names in freetextrun.cpp). No
    // value longer than FreeTextLimit can be made while it runs, and the
    // engine holds no more than FreeEngineMemory beyond what it held before
    // for the text as a whole: a statement that would need more ends with
    // the engine's error. A text holding a NUL character is refused whole.
    //
    // A text can ask for rows without end: the rows kept stop at
    // FreeRowLimit rows or FreeTextLimit bytes of text, whichever comes
    // first, and the run says where its results were cut. A query is read
    // no further than that; a statement that changes the base still runs
    // to its end, its rows beyond the bound read and dropped.
    //
    // progress, when given, is asked a few times a second while the text
    // runs, between statements however short they are, also inside a
    // statement that returns no row for a long time and inside a long call
    // of the program's functions (enginestop), with the rows read so far of
    // the statement running; true stops the run and rolls everything back.
    // It is asked on the thread the text runs on and must not use the
    // connection itself: the results of the grids are read empty until the
    // run ends.
    using FreeProgress = std::function<bool(qint64 rowsRead)>;
    static constexpr int FreeRowLimit = 100000;
    static constexpr qint64 FreeTextLimit = qint64(128) << 20;
    static constexpr qint64 FreeEngineMemory = qint64(256) << 20;
    struct FreeRun {
        enum class Outcome { Done, NoStatement, EngineError, TransactionStatement, Stopped, NulCharacter };
        enum class Cut { None, Rows, Text };
        Outcome outcome = Outcome::Done;
        bool changedData = false;  // a statement other than a query ran and was kept
        QString error;             // the engine's message for EngineError
        Cut cut = Cut::None;       // the results hold only the rows up to that bound
    };
    FreeRun runFree(const QString &text, const FreeProgress &progress = {});

    // While one lives, the base's connection is the text's, and refuses
    // every other caller (basestore::Connection::Loan): the grids ask for no
    // rows from the base (they show the rows not yet read empty, and read
    // them once it is gone). Made on the window's thread, which owns the
    // connection, and kept until the text is over.
    class LentConnection
    {
    public:
        LentConnection() = default;
        LentConnection(const LentConnection &) = delete;
        LentConnection &operator=(const LentConnection &) = delete;
        sqlite3 *handle() const { return m_loan.handle(); }
        // For a stop asked on another thread than the text's (the window's
        // stop button), beside the progress that says true from then on:
        // the statement running ends at the engine's next look, however
        // long its row takes to make, and no statement of the text starts
        // after it; the run ends Stopped, and so does any later run on this
        // loan. Nothing happens outside the text's own statements, so the
        // end that takes the text back is never cut.
        void interrupt() const;

    private:
        friend class ResultQuery;
        basestore::Connection::Loan m_loan;
        mutable std::mutex m_statementsMutex;
        mutable bool m_statementsRunning = false;
        mutable std::atomic<bool> m_interrupted{false};
    };

    // runFree in two halves, for a text that runs on another thread than
    // the window's: executeFree runs the text on the lent connection and
    // touches no result query, takeFree then makes its rows this query's
    // results (nothing when it did not end Done). The connection is used by
    // one thread at a time: nothing of the window uses it while it is lent.
    struct FreeResult {
        FreeRun run;
        QSharedPointer<ResultSet> rows; // those of the last statement with columns
    };
    static FreeResult executeFree(const LentConnection &connection, const QString &text,
                                  const FreeProgress &progress = {});
    void takeFree(const QString &text, const FreeResult &result);

private:
    search::Statement m_statement;
    QSharedPointer<const ResultSet> m_set;
    int m_current = -1;
};

Q_DECLARE_TYPEINFO(ResultSet::Key, Q_RELOCATABLE_TYPE);
