#pragma once
// The abort flags and the percentage of a long exchange command, without
// the controls that show them (ui/exchangerun.h).

#include <QtGlobal>

namespace exchange {

enum class AbortFlag { Export, Import };

// The flag the abort button of that kind of command sets.
bool &abortRequested(AbortFlag flag);

// The percentage of done in total, 0 when total is not above 0.
int percentOf(qint64 done, qint64 total);

} // namespace exchange
