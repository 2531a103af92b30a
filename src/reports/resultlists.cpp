#include "reports/resultlists.h"

#include "platform/basestore.h"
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
    // Each value prints on one line of its box: a record is read only as far
    // as its values show.
    return ListReport(count, [results](int i) { return results->shownRow(i); }, settings,
                      [results](const QSqlDatabase &base) -> ListReport::Source {
                          sqlite3 *handle = basestore::rawHandle(base);
                          return [results, handle](int i) { return results->shownRow(i, handle); };
                      });
}

} // namespace reports
