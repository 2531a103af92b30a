#pragma once
// Ties the controls of the exchange commands to their handlers.

class TForm1;

namespace exchange {

// The abort buttons BitBtn18 and BitBtn64 (exports), BitBtn23, BitBtn65
// and BitBtn68 (imports).
void wireAbortButtons(TForm1 &form);

// The Excel commands of the exchange page: BitBtn17 and BitBtn22.
void wireExcelCommands(TForm1 &form);

} // namespace exchange
