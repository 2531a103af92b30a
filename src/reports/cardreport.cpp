#include "reports/cardreport.h"
#include "card/pictures.h"
#include "platform/language.h"
#include "reports/reportoutput.h"

#include <cmath>

namespace reports {

namespace {

// The card's band: the whole printable width.
constexpr qreal BandWidth = 718;

qreal rowTop(int slot)
{
    return slot == 1 ? 8 : 30 + 16 * (slot - 2);
}

// Height over width, held in single precision as the layout has always
// held it, while the sizes made from it are worked out in double precision:
// 3000 x 2000 gives 0.6666667 and so a width of 239, not 240.
float ratioOf(const QSize &size)
{
    return float(size.height()) / float(size.width());
}

// A photo alone: the full width of 250, its height in proportion, at most
// 330 (a taller photo is squeezed to that height).
QRectF alonePlace(const QSize &size)
{
    const int height = qMin(int(250.0 * double(ratioOf(size))), 330);
    return QRectF(440, 16, 250, height);
}

// One of two photos: 160 high (130 for a wide one), its width in
// proportion, kept within the band.
QRectF pairPlace(const QSize &size, qreal top)
{
    const float r = ratioOf(size);
    int height = r > 0.5f ? 160 : 130;
    int width = int(double(height) / double(r));
    const int room = int(BandWidth) - 420;
    if (width > room) {
        width = room;
        height = int(double(room) * double(r));
    }
    return QRectF(420, top, width, height);
}

// The box of a slot's value on the card.
ReportText valueBox(int slot, const QString &value)
{
    if (slot == fields::SlotCount)
        return text(110, rowTop(slot), 601, 623, value);
    return text(110, rowTop(slot), 302, 17, value, 10, slot == 1);
}

} // namespace

CardSetup cardSetup(const QStringList &captions, const std::array<bool, fields::SlotCount + 1> &privateFlags,
                    bool printNote)
{
    CardSetup s;
    for (int slot = 1; slot <= fields::SlotCount; ++slot) {
        const QString caption = captions.value(slot - 1);
        const bool isPrivate = privateFlags[fields::slot(slot).cardPosition];
        const bool note = slot == fields::SlotCount;
        s.captions[slot] = isPrivate || (note && !printNote) ? QString() : caption;
        s.printed[slot] = !caption.isEmpty() && !isPrivate && (!note || printNote);
    }
    return s;
}

PhotoPlaces photoPlaces(const QSize &photo1, const QSize &photo2, const PhotoOptions &options)
{
    PhotoPlaces p;
    if (options.photo1 && options.photo2) {
        // Each photo on its own: one that cannot be read leaves the other
        // in its place.
        if (!photo1.isEmpty())
            p.photo1 = pairPlace(photo1, 5);
        if (!photo2.isEmpty())
            p.photo2 = pairPlace(photo2, 175);
    } else if (options.photo1 && !photo1.isEmpty()) {
        p.photo1 = alonePlace(photo1);
    } else if (options.photo2 && !photo2.isEmpty()) {
        p.photo2 = alonePlace(photo2);
    }
    return p;
}

ReportPage cardPage(const CollectionRecord &record, const CardSetup &setup, const PhotoOptions &options,
                    const QString &picturesPath)
{
    ReportPage page;
    const QColor grey(0x80, 0x80, 0x80);
    for (int slot = 1; slot <= fields::SlotCount; ++slot) {
        const QString field = QLatin1String(fields::slot(slot).field);
        const qreal top = rowTop(slot);
        const bool note = slot == fields::SlotCount;
        if (!setup.captions[slot].isEmpty()) {
            ReportText caption = text(8, top, note ? 700 : 100, 17, setup.captions[slot], 8, false, grey);
            // The note's caption grows to the width of its text.
            caption.wrap = !note;
            page.texts << caption;
        }
        if (!setup.printed[slot])
            continue;
        const QString value = record.text(field);
        // A quantity that rounds to 0 prints its caption alone.
        if (field == QLatin1String("Quantity") && std::nearbyint(record.value(field).toDouble()) == 0)
            continue;
        page.texts << valueBox(slot, value);
    }

    // Each card's photos are placed from its own pictures alone.
    const QString path1 = joinPicturePath(picturesPath, record.text(QStringLiteral("Picture1")));
    const QString path2 = joinPicturePath(picturesPath, record.text(QStringLiteral("Picture2")));
    const QSize size1 = options.photo1 ? pictureSize(path1) : QSize();
    const QSize size2 = options.photo2 ? pictureSize(path2) : QSize();
    const PhotoPlaces places = photoPlaces(size1, size2, options);
    if (!places.photo1.isEmpty())
        page.pictures << ReportPicture{places.photo1, path1};
    if (!places.photo2.isEmpty())
        page.pictures << ReportPicture{places.photo2, path2};
    return page;
}

FieldLengths cardFieldLengths(const CardSetup &setup, const PhotoOptions &options)
{
    FieldLengths lengths{};
    for (int f = 0; f < fields::TableFieldCount; ++f)
        lengths[size_t(f)] = fields::TableOrder[f].kind == fields::Kind::Float ? WholeValue : 0;
    for (int slot = 1; slot <= fields::SlotCount; ++slot) {
        const int f = fields::tableIndexOf(QLatin1String(fields::slot(slot).field));
        if (setup.printed[slot] && lengths[size_t(f)] != WholeValue)
            lengths[size_t(f)] = qMax(lengths[size_t(f)], shownLength(valueBox(slot, QString())));
    }
    // A photo's file is found by its whole name.
    if (options.photo1)
        lengths[size_t(fields::tableIndexOf(QStringLiteral("Picture1")))] = WholeValue;
    if (options.photo2)
        lengths[size_t(fields::tableIndexOf(QStringLiteral("Picture2")))] = WholeValue;
    return lengths;
}

CardReport::CardReport(int count, Source source, CardSetup setup, PhotoOptions options, QString picturesPath)
    : m_count(count), m_source(std::move(source)), m_setup(std::move(setup)), m_options(options),
      m_picturesPath(std::move(picturesPath))
{
}

CardReport::CardReport(const CardRange &range, CardSetup setup, PhotoOptions options, QString picturesPath)
    : CardReport(range.size(), {}, std::move(setup), options, std::move(picturesPath))
{
    m_range = range;
    m_overRange = true;
    m_lengths = cardFieldLengths(m_setup, m_options);
    const auto reading = std::make_shared<CardReading>(range, m_lengths);
    m_source = [reading](int i) { return reading->record(i); };
}

std::unique_ptr<ReportDocument> CardReport::readingFrom(const QSqlDatabase &base) const
{
    if (!m_overRange)
        return nullptr;
    // Made in the thread of that connection, where its cards are read.
    const auto reading = std::make_shared<CardReading>(m_range, base, m_lengths);
    return std::make_unique<CardReport>(m_count, [reading](int i) { return reading->record(i); }, m_setup, m_options,
                                        m_picturesPath);
}

QString CardReport::title() const
{
    return language::tr2(QStringLiteral("Fiches"), QStringLiteral("Cards"));
}

ReportPage CardReport::page(int index) const
{
    if (index < 0 || index >= m_count)
        return ReportPage();
    return cardPage(m_source(index), m_setup, m_options, m_picturesPath);
}

} // namespace reports
