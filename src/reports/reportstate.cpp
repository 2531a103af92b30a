/*
 * Holds the card report's three print options and set-up, and resets both to their defaults.
 */
#include "reports/reportstate.h"

namespace reports {
bool PrintOption1 = false;
bool PrintOption2 = false;
bool PrintOption3 = false;
CardSetup CardReportSetup;
void resetState()
{
    PrintOption1 = PrintOption2 = PrintOption3 = false;
    CardReportSetup = CardSetup();
}
} // namespace reports
