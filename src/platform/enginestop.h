#pragma once
// A stop asked for while one of the program's own SQL functions (the
// pattern test, the sort key, the collation) works inside a single call.
// The engine's progress handler runs only between the steps of a
// statement, so a call that works through a long value would otherwise
// keep the user waiting however soon the stop was asked. The functions
// count their work and look at the request every CheckEvery of it.

#include <atomic>
#include <cstddef>
#include <functional>

struct sqlite3;
struct sqlite3_context;

namespace enginestop {

// Bytes of a value looked through, or steps of a pattern, between two
// looks at the request. A look costs a clock reading (the free text's
// stop request is read a few times a second at most); 64 Ki steps take well
// under a millisecond, and a search through values of ordinary length
// never reaches one.
constexpr std::size_t CheckEvery = std::size_t(64) << 10;

// While it lives, the program's functions running on db in this thread ask
// stop every CheckEvery of their work; once it says true, the call and the
// statement end with the engine's interrupt error, and so does every later
// call until it is gone. The thread is the one that steps the statement
// (the free text's job thread), and stop is asked there.
class Watch
{
public:
    Watch(sqlite3 *db, std::function<bool()> stop);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    sqlite3 *db() const { return m_db; }
    bool stopped() const { return m_stopped; }
    // Asks the request now; true once a stop was asked.
    bool ask();

private:
    sqlite3 *m_db;
    std::function<bool()> m_stop;
    Watch *m_outer;
    bool m_stopped = false;
};

// Thrown by Pace::spend once a stop was asked; the function that counts
// catches it and ends with the engine's interrupt error.
struct Stopped {
};

// The work of one call of a function, counted against the watch of its
// connection. A call on a connection nobody watches counts nothing.
class Pace
{
public:
    explicit Pace(sqlite3_context *ctx);
    // The watch of this thread, for work given no call (a collation).
    Pace();
    // Whether a watch counts the work: without one the caller can take
    // its quickest way, which spends nothing.
    bool watched() const { return m_watch != nullptr; }
    // Counts n units of work; throws Stopped once the stop was asked.
    void spend(std::size_t n)
    {
        if (n < m_left) {
            m_left -= n;
            return;
        }
        look();
    }

private:
    void look();

    Watch *m_watch;
    std::size_t m_left = CheckEvery;
};

// Counts nothing, for the quickest way through work too small to be worth
// a look at the request, or done where no one watches.
struct NoPace {
    void spend(std::size_t) {}
};

namespace detail {
// Whether a watch lives on some thread: while none does, work done outside
// a call counts nothing, at the cost of one load.
extern std::atomic<int> watches;
bool spendOutsideCall(std::size_t n);
} // namespace detail

// Counts work done where no call context is given (a collation compares
// two texts); true once a stop was asked. The statement then ends at its
// next step, its progress handler asking the same watch.
inline bool spendOutsideCall(std::size_t n)
{
    return detail::watches.load(std::memory_order_relaxed) != 0 && detail::spendOutsideCall(n);
}

// For a function each call of which is short, but a row may hold many
// calls (printf): the work of the calls is counted across them, and the
// request looked at before a call once the calls before it did CheckEvery
// of it. True once a stop was asked.
bool stoppedBeforeCall(sqlite3_context *ctx);
// Counts the work of the call that ends.
void spentInCall(std::size_t n);

// Ends the call with the engine's interrupt error.
void resultStopped(sqlite3_context *ctx);

} // namespace enginestop
