#pragma once
// The export of a search or query result to a workbook named after the
// base (stem + base number + ".xlsx") in the bases' folder. The rows are
// those of the result as it stands when the export starts.

#include <QString>

class ResultQuery;
class TForm1;

namespace exchange {

// code names the failure when no base is open ("Base inconnue. Erreur
// <code>"); a result not yet run is reported and nothing is written.
void exportResults(TForm1 &form, const ResultQuery &results, const QString &stem, const QString &code);

} // namespace exchange
