/*
 * Turns the last search's results into a printed list report with the caller's kind, captions,
 * pictures folder and picture choice, stamped with the time it is made. Each row source holds the
 * shared result set's pointer, which keeps it alive.
 */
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
    // With no result set the list counts zero rows.
    const int count = results ? results->size() : 0;
    // Each value prints on one line of its box: a record is read only as far
    // as its values show.
    return ListReport(count, [results](int i) { return results->shownRow(i); }, settings,
                      [results](const QSqlDatabase &base) -> ListReport::Source {
                          if (!results)
                              return [](int) { return ResultRow(); };
                          // For a drawing on another connection, the row reader is made once from
                          // that connection's raw handle, and each row is read through it.
                          return [results, read = results->shownRowsThrough(basestore::rawHandle(base))](int i) {
                              return read(i);
                          };
                      });
}

} // namespace reports
