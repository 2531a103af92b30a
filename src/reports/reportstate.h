#pragma once
// The printing subsystem's shared state, held by the application state
// (app().reports): the card report's print options and the set-up of its
// captions and fields.

#include "reports/cardreport.h"

namespace reports {

struct State {
    bool PrintOption1 = false; // picture 1
    bool PrintOption2 = false; // picture 2
    bool PrintOption3 = false; // note
    // Made by the print dialog before each preview, print or card file.
    CardSetup CardReportSetup;
};

} // namespace reports
