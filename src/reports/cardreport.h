#pragma once
// The card report: each card of the range on its own page, the captions
// and values of the fields the base shows, the note, and up to two photos
// placed and scaled beside the fields.

#include "bases/fields.h"
#include "bases/record.h"
#include "reports/cardrange.h"
#include "reports/reportpage.h"

#include <QStringList>
#include <array>
#include <functional>

namespace reports {

// What the captions and the on/off state of the fields are for one run,
// by slot (index 1..24; 0 unused).
struct CardSetup {
    std::array<QString, fields::SlotCount + 1> captions;
    std::array<bool, fields::SlotCount + 1> printed{};
};

// captions: the 24 master captions in slot order; privateFlags: by card
// order (1..24). A hidden field (empty caption) prints neither caption nor
// value, a private one neither; the note prints only when asked for.
CardSetup cardSetup(const QStringList &captions, const std::array<bool, fields::SlotCount + 1> &privateFlags,
                    bool printNote);

struct PhotoOptions {
    bool photo1 = false;
    bool photo2 = false;
};

// Where a card's photos go, in report units; an empty box for none.
struct PhotoPlaces {
    QRectF photo1;
    QRectF photo2;
};
// From the photos' pixel sizes (empty when a photo is missing or cannot
// be read) and the options.
PhotoPlaces photoPlaces(const QSize &photo1, const QSize &photo2, const PhotoOptions &options);

// The page of one card.
ReportPage cardPage(const CollectionRecord &record, const CardSetup &setup, const PhotoOptions &options,
                    const QString &picturesPath);

// How much of each field the card's page uses: the start of each printed
// text that its box shows (a line's for the one-line boxes, as many lines
// as fill the note's box), the names of the photos printed whole, numbers
// whole, nothing of the other texts. The page of a record read so is the
// page of the whole record.
FieldLengths cardFieldLengths(const CardSetup &setup, const PhotoOptions &options);

class CardReport : public ReportDocument
{
public:
    using Source = std::function<CollectionRecord(int)>;
    CardReport(int count, Source source, CardSetup setup, PhotoOptions options, QString picturesPath);
    // Over a range of the base: read through the window's connection, or
    // through another one by readingFrom().
    CardReport(const CardRange &range, CardSetup setup, PhotoOptions options, QString picturesPath);

    QString title() const override;
    int pageCount() const override { return qMax(1, m_count); }
    ReportPage page(int index) const override;
    std::unique_ptr<ReportDocument> readingFrom(const QSqlDatabase &base) const override;
    bool readsBase() const override { return m_overRange; }

private:
    int m_count;
    Source m_source;
    CardRange m_range;
    bool m_overRange = false;
    FieldLengths m_lengths{};
    CardSetup m_setup;
    PhotoOptions m_options;
    QString m_picturesPath;
};

} // namespace reports
