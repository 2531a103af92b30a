/*
 * Keeps one abort flag for each kind of command and turns progress counts into a percentage.
 */
#include "exchange/progress.h"

namespace exchange {

namespace {
bool g_exportAbortRequested = false;
bool g_importAbortRequested = false;
} // namespace

bool &abortRequested(AbortFlag flag)
{
    return flag == AbortFlag::Export ? g_exportAbortRequested : g_importAbortRequested;
}

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    // Done 3 of 8 gives 300 / 8 = 37; done beyond total is capped at 100.
    return int(qBound(qint64(0), done * 100 / total, qint64(100)));
}

} // namespace exchange
