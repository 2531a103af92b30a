#pragma once
// The text and Access exchange: its shared state and the wiring of its
// controls on the page "Import Export".

#include <QString>

class TForm1;

namespace exchange {

// The Access database whose tables the list SG5 shows, and the base that
// was active when it was listed (0 when no list is shown).
extern QString AccessFileName;
extern int AccessListBase;

// The export and import buttons BitBtn52, BitBtn53 and BitBtn67, and the
// mouse release over the table list SG5.
void wireTextAccessCommands(TForm1 &form);

// The base name an imported file gives: its name without the folder, less
// its last four characters (".txt", ".mdb"; ".accdb" whole).
QString baseNameFromFile(const QString &path);

void resetTextAccessState();

} // namespace exchange
