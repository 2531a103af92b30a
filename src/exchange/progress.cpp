#include "exchange/progress.h"
#include "shell/appstate.h"

namespace exchange {

bool &abortRequested(AbortFlag flag)
{
    return flag == AbortFlag::Export ? app().exchange.ExportAbortRequested : app().exchange.ImportAbortRequested;
}

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    return int(qBound(qint64(0), done * 100 / total, qint64(100)));
}

} // namespace exchange
