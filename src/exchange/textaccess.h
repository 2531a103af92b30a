#pragma once
// What the text and Access imports share.

#include <QString>

namespace exchange {

// The base name an imported file gives: its name without the folder, less
// its last four characters (".txt", ".mdb"; ".accdb" whole).
QString baseNameFromFile(const QString &path);

} // namespace exchange
