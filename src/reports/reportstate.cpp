#include "reports/reportstate.h"

namespace reports {
bool PrintOption1 = false;
bool PrintOption2 = false;
bool PrintOption3 = false;
void resetState() { PrintOption1 = PrintOption2 = PrintOption3 = false; }
} // namespace reports
