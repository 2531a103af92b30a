#pragma once
// The builders of the main window's pages; each subsystem builds its own.

class TForm1;

namespace pages {
void buildAll(TForm1 &form);
void buildGestionPages(TForm1 &form);  // _Parametres, _Import_Export, _Sauvegarde, _Outils
} // namespace pages
