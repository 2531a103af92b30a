#include "reports/resultlists.h"

#include "search/resultquery.h"

namespace reports {

ListReport resultListReport(ListKind kind, const ResultQuery &searchResults, const QString &picturesFolder,
                            const QStringList &captions, bool noPictures)
{
    ListSettings settings;
    settings.kind = kind;
    settings.captions = captions;
    settings.picturesPath = picturesFolder;
    settings.noPictures = noPictures;
    settings.printedAt = QDateTime::currentDateTime();
    const QSharedPointer<const ResultSet> results = searchResults.results();
    const int count = results ? results->size() : 0;
    return ListReport(count, [results](int i) { return results->row(i); }, settings);
}

} // namespace reports
