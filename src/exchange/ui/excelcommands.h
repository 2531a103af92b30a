#pragma once
// What the exchange offers the other pages and the window: the workbook
// export of a search's or a query's results, and the window's 24 captions
// that head every exported file.

#include <QStringList>

class QProgressBar;
class ResultQuery;
class PageFrame;

namespace exchange {

// Writes the results as they stand to the workbook stem<base>.xlsx in the
// base folder, the bar showing the progress; code names the error of an
// unknown base.
void exportResults(PageFrame &frame, QProgressBar *bar, const ResultQuery &results, const QString &stem, const QString &code);

} // namespace exchange
