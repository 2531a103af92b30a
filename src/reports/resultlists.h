#pragma once
// The search results as a printed list: one column or three, the rows as
// the last search left them, in their order.

#include "reports/listreports.h"

#include <QStringList>

class ResultQuery;

namespace reports {

// picturesFolder: where relative picture names are found; captions: the 24
// master captions in slot order; noPictures leaves the records' pictures
// out.
ListReport resultListReport(ListKind kind, const ResultQuery &searchResults, const QString &picturesFolder,
                            const QStringList &captions, bool noPictures);

} // namespace reports
