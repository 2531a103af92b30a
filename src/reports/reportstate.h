#pragma once
// The printing subsystem's shared state: the card report's print options
// and the set-up of its captions and fields.

#include "reports/cardreport.h"

namespace reports {
extern bool PrintOption1; // picture 1
extern bool PrintOption2; // picture 2
extern bool PrintOption3; // note
// Made by the print dialog before each preview, print or card file.
extern CardSetup CardReportSetup;
void resetState();
} // namespace reports
