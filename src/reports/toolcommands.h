#pragma once
// The tools page's field statistics and missing-picture check.

class TForm1;

namespace reports {

// Ties the statistics button, its grid and print button, and the
// missing-picture check to their handlers.
void wireToolCommands(TForm1 &form);

} // namespace reports
