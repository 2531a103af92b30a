#pragma once
// Ties the controls of the exchange commands to their handlers.

class TForm1;

namespace exchange {

// The abort buttons BitBtn18 and BitBtn64 (exports), BitBtn23, BitBtn65
// and BitBtn68 (imports).
void wireAbortButtons(TForm1 &form);

// The Excel commands: BitBtn17, BitBtn22, BitBtn55 and, when the query
// page has it, BitBtn60.
void wireExcelCommands(TForm1 &form);

} // namespace exchange
