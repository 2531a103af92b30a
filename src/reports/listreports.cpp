/*
 * Lays out the pages of the two printed lists of search results. recordsPerPage sets how many
 * records fit on a page from the page height and the band heights, and pageCount rounds the record
 * count up to whole pages. page() reads the rows of its slice one at a time through the source
 * function. In one column each row goes on a fixed grid of captions and values. In three columns
 * each row gets eight short lines, and the columns fill top to bottom. listPicture sizes each
 * record's thumbnail relative to its band, and page() shifts it to where the band sits.
 */
#include "reports/listreports.h"
#include "bases/fields.h"
#include "card/pictures.h"
#include "platform/language.h"

#include <QLocale>

namespace reports {

namespace {

const QColor Blue(0, 0, 0xFF);
const QColor Red(0xFF, 0, 0);

// One-column list.
constexpr qreal HeaderHeight = 107;
constexpr qreal DetailHeight = 128;
constexpr qreal FooterHeight = 40;
constexpr qreal DetailWidth = 718;

// Three-column list.
constexpr qreal SmallDetailHeight = 107;
constexpr qreal SmallFooterHeight = 23;

// One field's place in the one-column grid; row counts from 1, column indexes ColumnX and
// ColumnWidth.
struct GridCell {
    const char *field;
    int row;         // 1..6
    int column;      // 0..3
    qreal fieldWidth; // 0: the column's width
};

constexpr qreal ColumnX[] = {8, 180, 312, 472};
constexpr qreal ColumnWidth[] = {165, 125, 150, 145};

// Tubes and Schema2 get a width of 241 and Descriptio 705, so their values run past their own
// column into the next ones.
const GridCell Grid[] = {
    {"Reference", 1, 0, 0}, {"Country", 1, 1, 0},  {"Year2", 1, 2, 0},    {"Alias", 1, 3, 0},
    {"Builder", 2, 0, 0},   {"Type", 2, 1, 0},     {"Power", 2, 2, 0},    {"Range", 2, 3, 0},
    {"Frequency", 3, 0, 0}, {"Mode", 3, 1, 0},     {"Doc", 3, 2, 0},      {"Weight", 3, 3, 0},
    {"Supply", 4, 0, 0},    {"Use", 4, 1, 0},      {"Quantity", 4, 2, 0}, {"Tubes", 4, 3, 241},
    {"QteCollect", 5, 0, 0}, {"Etat", 5, 1, 0},    {"NumSerie", 5, 2, 0}, {"Schema2", 5, 3, 241},
    {"Descriptio", 6, 0, 705},
};

struct SmallField {
    const char *field;
    bool bold;
    bool red;
};
const SmallField SmallFields[] = {
    {"Reference", true, false}, {"Country", false, false}, {"Builder", false, false}, {"Frequency", false, false},
    {"Year2", false, false},    {"Power", false, true},    {"Weight", false, false},  {"Alias", false, false},
};

// Every name passed here must be one that slotByField finds, since its result is used without a
// check.
int slotOf(const char *field)
{
    return fields::slotByField(QLatin1String(field))->number;
}

// Slots are numbered from 1 and values indexed from 0; an index past the end of the row gives an
// empty string.
QString valueOf(const ResultRow &row, const char *field)
{
    return row.values.value(slotOf(field) - 1);
}

QString dateText(const QDateTime &at)
{
    return at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Takes the picture by value and shifts the copy's box, so a band-relative box becomes a page
// position.
ReportPicture moved(ReportPicture p, qreal dx, qreal dy)
{
    p.box.translate(dx, dy);
    return p;
}

} // namespace

ReportPicture listPicture(ListKind kind, const QString &picturesPath, const QString &picture1, bool noPictures)
{
    // The thumbnail starts at (648, 3) at the right of a one-column band, or at (4, 4) at the left
    // of a three-column cell.
    const QPointF at(kind == ListKind::OneColumn ? 648 : 4, kind == ListKind::OneColumn ? 3 : 4);
    const QString photo = joinPicturePath(picturesPath, picture1);
    // A missing photo prints nothing, with or without the placeholder.
    const QSize size = pictureSize(photo);
    if (size.isEmpty())
        return ReportPicture();
    if (noPictures) {
        // The placeholder is used only when the record's own photo exists. It is printed at a
        // fixed 14 by 16.
        const QString placeholder = joinPicturePath(picturesPath, QStringLiteral("Pas_Image2.bmp"));
        if (pictureSize(placeholder).isEmpty())
            return ReportPicture();
        return ReportPicture{QRectF(at, QSizeF(14, 16)), placeholder};
    }
    // The width is fixed at 65 and the height follows the photo's shape. For example, a 400 by 300
    // photo gives a ratio of 0.75 and a height of int(48.75) = 48.
    const float ratio = float(size.height()) / float(size.width());
    int height = int(65.0 * double(ratio));
    // A tall photo is kept within its band.
    const int cap = kind == ListKind::OneColumn ? int(DetailHeight - 2 * at.y()) : 99;
    height = qMin(height, cap);
    return ReportPicture{QRectF(at, QSizeF(65, height)), photo};
}

int recordsPerPage(ListKind kind)
{
    if (kind == ListKind::OneColumn)
        return int((PageHeight - HeaderHeight - FooterHeight) / DetailHeight);
    // A three-column page holds three times the records that fit down one column above the footer.
    return 3 * int((PageHeight - SmallFooterHeight) / SmallDetailHeight);
}

ListReport::ListReport(int count, Source source, ListSettings settings, SourceOver sourceOver)
    : m_count(count), m_source(std::move(source)), m_sourceOver(std::move(sourceOver)), m_settings(std::move(settings))
{
}

std::unique_ptr<ReportDocument> ListReport::readingFrom(const QSqlDatabase &base) const
{
    if (!m_sourceOver)
        return nullptr;
    // The copy gets no SourceOver of its own, so its readsBase() is false.
    return std::make_unique<ListReport>(m_count, m_sourceOver(base), m_settings);
}

QString ListReport::title() const
{
    if (m_settings.kind == ListKind::OneColumn)
        return language::tr2(QStringLiteral("Liste"), QStringLiteral("List"));
    return language::tr2(QStringLiteral("Liste 3 colonnes"), QStringLiteral("List in 3 columns"));
}

int ListReport::pageCount() const
{
    const int per = recordsPerPage(m_settings.kind);
    // Rounds up and never gives fewer than one page. For example, 12 records at 5 a page give (12
    // + 4) / 5 = 3 pages, and 0 records still give one empty page.
    return qMax(1, (m_count + per - 1) / per);
}

ReportPage ListReport::page(int index) const
{
    ReportPage page;
    const ListSettings &s = m_settings;
    const int per = recordsPerPage(s.kind);
    const int first = index * per;
    // The last page stops at m_count. An index past the last page has first >= last and prints no
    // records.
    const int last = qMin(m_count, first + per);
    const QString pageNumber = QString::number(index + 1);

    if (s.kind == ListKind::OneColumn) {
        // Column header, on every page.
        for (const GridCell &c : Grid) {
            const QString caption = s.captions.value(slotOf(c.field) - 1);
            // Captions sit 16 units apart starting at y 8. Only Reference gets the flag that
            // SmallFields calls bold.
            page.texts << text(ColumnX[c.column], 8 + 16 * (c.row - 1), ColumnWidth[c.column], 17, caption, 10,
                               qstrcmp(c.field, "Reference") == 0);
        }
        page.texts << text(624, 12, 94, 17, dateText(s.printedAt), 10, false, Blue)
                   << text(624, 28, 94, 17, s.printedAt.time().toString(QStringLiteral("HH:mm:ss")), 10, false, Blue);
        for (int i = first; i < last; ++i) {
            const ResultRow row = m_source(i);
            const qreal top = HeaderHeight + (i - first) * DetailHeight;
            page.frames << QRectF(0, top, DetailWidth, DetailHeight);
            for (const GridCell &c : Grid) {
                const qreal width = c.fieldWidth > 0 ? c.fieldWidth : ColumnWidth[c.column];
                // Values sit 20 units apart inside the band, so each band is spaced wider than the
                // header.
                page.texts << text(ColumnX[c.column], top + 8 + 20 * (c.row - 1), width, 17, valueOf(row, c.field), 10,
                                   qstrcmp(c.field, "Reference") == 0);
            }
            const ReportPicture p = listPicture(s.kind, s.picturesPath, valueOf(row, "Picture1"), s.noPictures);
            if (!p.path.isEmpty())
                page.pictures << moved(p, 0, top);
        }
        const qreal footer = PageHeight - FooterHeight;
        page.texts << text(288, footer + 12, 60, 17, QStringLiteral("Page"))
                   << text(356, footer + 12, 80, 17, pageNumber);
        return page;
    }

    // Three columns, filled down the first column, then the next.
    const int perColumn = per / 3;
    const qreal columnWidth = PageWidth / 3;
    for (int i = first; i < last; ++i) {
        const ResultRow row = m_source(i);
        const qreal left = ((i - first) / perColumn) * columnWidth;
        const qreal top = ((i - first) % perColumn) * SmallDetailHeight;
        int line = 0;
        for (const SmallField &f : SmallFields)
            page.texts << text(left + 75, top + 4 + 12 * line++, 160, 15, valueOf(row, f.field), 8, f.bold,
                               f.red ? Red : QColor(Qt::black));
        const ReportPicture p = listPicture(s.kind, s.picturesPath, valueOf(row, "Picture1"), s.noPictures);
        if (!p.path.isEmpty())
            page.pictures << moved(p, left, top);
    }
    const qreal footer = PageHeight - SmallFooterHeight;
    page.texts << text(312, footer + 4, 80, 17, pageNumber, 10, true)
               << text(644, footer + 4, 74, 17, dateText(s.printedAt), 10, false, Blue);
    return page;
}

} // namespace reports
