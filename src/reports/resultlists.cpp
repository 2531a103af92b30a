#include "reports/resultlists.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"

namespace reports {

ListReport resultListReport(ListKind kind, const QStringList &captions, bool noPictures)
{
    ListSettings settings;
    settings.kind = kind;
    settings.captions = captions;
    settings.picturesPath = app().session().picturesFolder();
    settings.noPictures = noPictures;
    settings.printedAt = QDateTime::currentDateTime();
    const QSharedPointer<const ResultSet> results = app().base().searchResults.results();
    const int count = results ? results->size() : 0;
    return ListReport(count, [results](int i) { return results->row(i); }, settings);
}

} // namespace reports
