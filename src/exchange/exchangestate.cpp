/*
 * Holds the two abort flags; resetState clears both at once.
 */
#include "exchange/exchangestate.h"

namespace exchange {

bool ExportAbortRequested = false;
bool ImportAbortRequested = false;

void resetState()
{
    ExportAbortRequested = false;
    ImportAbortRequested = false;
}

} // namespace exchange
