#include "platform/enginestop.h"

#include <sqlite3.h>

namespace enginestop {

namespace {

// The engine calls a connection's functions on the thread that steps its
// statement, the one that set the watch.
thread_local Watch *t_current = nullptr;

// Work counted across calls (outside any, or by short ones) since the
// last look.
thread_local std::size_t t_spentAcross = 0;

// Whether the watch's request stands, asked once CheckEvery of work was
// counted across calls since the last look.
bool stoppedOnceSpent(Watch &watch)
{
    if (watch.stopped())
        return true;
    if (t_spentAcross < CheckEvery)
        return false;
    t_spentAcross = 0;
    return watch.ask();
}

} // namespace

std::atomic<int> detail::watches{0};

Watch::Watch(sqlite3 *db, std::function<bool()> stop)
    : m_db(db), m_stop(std::move(stop)), m_outer(t_current)
{
    t_current = this;
    detail::watches.fetch_add(1, std::memory_order_relaxed);
}

Watch::~Watch()
{
    detail::watches.fetch_sub(1, std::memory_order_relaxed);
    t_current = m_outer;
}

bool Watch::ask()
{
    if (!m_stopped && m_stop && m_stop())
        m_stopped = true;
    return m_stopped;
}

Pace::Pace(sqlite3_context *ctx)
    : m_watch(t_current && t_current->db() == sqlite3_context_db_handle(ctx) ? t_current : nullptr)
{
    if (m_watch && m_watch->stopped())
        m_left = 0;
}

Pace::Pace()
    : m_watch(t_current)
{
    if (m_watch && m_watch->stopped())
        m_left = 0;
}

void Pace::look()
{
    m_left = CheckEvery;
    if (m_watch && m_watch->ask())
        throw Stopped();
}

bool detail::spendOutsideCall(std::size_t n)
{
    Watch *watch = t_current;
    if (!watch)
        return false;
    t_spentAcross += n;
    return stoppedOnceSpent(*watch);
}

bool stoppedBeforeCall(sqlite3_context *ctx)
{
    if (detail::watches.load(std::memory_order_relaxed) == 0)
        return false;
    Watch *watch = t_current;
    return watch && watch->db() == sqlite3_context_db_handle(ctx) && stoppedOnceSpent(*watch);
}

void spentInCall(std::size_t n)
{
    t_spentAcross += n;
}

void resultStopped(sqlite3_context *ctx)
{
    sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
}

} // namespace enginestop
