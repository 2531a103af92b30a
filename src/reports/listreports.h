#pragma once
// The two printed lists of the search results: one record per line under
// the field captions, or a compact list in three columns. Each record has a
// small picture of its first photo, or the placeholder "Pas_Image2.bmp" of
// the picture folder when "Sans photo" is ticked.

#include "reports/reportpage.h"
#include "search/resultmodel.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace reports {

enum class ListKind { OneColumn, ThreeColumns };

// The picture of a record in a list: its box (x, y and size in report
// units, relative to the record's band) and the file; no picture when the
// record's photo file is missing or cannot be read, or when the placeholder
// is asked for and is missing.
ReportPicture listPicture(ListKind kind, const QString &picturesPath, const QString &picture1, bool noPictures);

// Records per page.
int recordsPerPage(ListKind kind);

struct ListSettings {
    ListKind kind = ListKind::OneColumn;
    QStringList captions;   // the 24 master captions in slot order
    QString picturesPath;
    bool noPictures = false; // "Sans photo"
    QDateTime printedAt;
};

class ListReport : public ReportDocument
{
public:
    using Source = std::function<ResultRow(int)>;
    // The source of the rows read through a given connection of the base.
    using SourceOver = std::function<Source(const QSqlDatabase &base)>;
    // sourceOver, when the rows come from the base, lets readingFrom()
    // read them through another connection.
    ListReport(int count, Source source, ListSettings settings, SourceOver sourceOver = {});

    QString title() const override;
    int pageCount() const override;
    ReportPage page(int index) const override;
    std::unique_ptr<ReportDocument> readingFrom(const QSqlDatabase &base) const override;
    bool readsBase() const override { return bool(m_sourceOver); }

private:
    int m_count;
    Source m_source;
    SourceOver m_sourceOver;
    ListSettings m_settings;
};

} // namespace reports
