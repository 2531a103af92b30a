/*
 * Lays out a grid printout in dots, turned into report units by dotsRect(). rowPlace() and
 * namePlace() work out, from gridRowsPerPage(), the page and top of each row and of the base's
 * name. pageCount() takes the name's page as the last one. page() draws the title band on page 0
 * only, then the frames and cells of that page's rows, then the name if it falls there; rows are
 * asked of the source only as their page is drawn.
 */
#include "reports/gridprintout.h"

namespace reports {

namespace {

constexpr int Left = 10;
constexpr int Right = 2370;
constexpr int BandTop = 10;
// Each column's text runs from its ColumnX to its ColumnEnd, leaving a 10-dot gap before the next
// column starts.
constexpr int ColumnX[] = {50, 350, 1350};
constexpr int ColumnEnd[] = {340, 1340, 2365};
constexpr int TextDrop = 10;    // from the row's top to its text
constexpr int TextHeight = 48;
constexpr int NameDrop = 130;   // from the last row's bottom to the name
constexpr qreal PointSize = 9;

QRectF dotsRect(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x * GridDot, y * GridDot, w * GridDot, h * GridDot);
}

void addCells(ReportPage &page, int top, const QStringList &cells, bool bold = false)
{
    for (int c = 0; c < 3; ++c) {
        ReportText t;
        t.box = dotsRect(ColumnX[c], top + TextDrop, ColumnEnd[c] - ColumnX[c], TextHeight);
        t.text = cells.value(c);
        t.pointSize = PointSize;
        t.bold = bold;
        // A long value is cut at its column's edge rather than wrapped.
        t.wrap = false;
        page.texts << t;
    }
}

} // namespace

int gridPageDots()
{
    // Rounds down, so a part of a dot at the page's foot is never used.
    return int(PageHeight / GridDot);
}

int gridRowsPerPage()
{
    // GridFirstRowTop is kept free on every page, not only the one with the band, so every page
    // holds the same number of rows and rowPlace can divide by it.
    return (gridPageDots() - GridFirstRowTop) / GridRowHeight;
}

GridPrintout::GridPrintout(QString title, QStringList titles, int rowCount, Source source, QString baseName)
    : m_title(std::move(title)), m_titles(std::move(titles)), m_rowCount(qMax(0, rowCount)),
      m_source(std::move(source)), m_baseName(std::move(baseName))
{
}

GridPrintout::Place GridPrintout::rowPlace(int row) const
{
    const int per = gridRowsPerPage();
    // With 50 rows per page, row 53 goes on page 1 at 70 + 3 * 60 = 250.
    return Place{row / per, GridFirstRowTop + (row % per) * GridRowHeight};
}

GridPrintout::Place GridPrintout::namePlace() const
{
    const int per = gridRowsPerPage();
    // Under the rows of the last page, or at the top of a page of its own
    // when they leave no room for it.
    Place at{m_rowCount / per, GridFirstRowTop + (m_rowCount % per) * GridRowHeight + NameDrop};
    // Only the name's text height must fit, not a whole row's.
    if (at.top + TextHeight > gridPageDots())
        at = Place{at.page + 1, GridFirstRowTop + NameDrop};
    return at;
}

int GridPrintout::pageCount() const
{
    // With no rows the name still falls on page 0, so there is always at least one page.
    return namePlace().page + 1;
}

ReportPage GridPrintout::page(int index) const
{
    ReportPage page;
    if (index == 0) {
        const QRectF band = dotsRect(Left, BandTop, Right - Left, GridFirstRowTop - BandTop);
        page.fills << ReportFill{band, QColor(Qt::yellow)};
        page.frames << band;
        addCells(page, BandTop, m_titles);
    }
    const int per = gridRowsPerPage();
    const int first = index * per;
    // The last page stops at m_rowCount, so the source is never asked for a row past the end.
    const int last = qMin(m_rowCount, first + per);
    for (int i = first; i < last; ++i) {
        const int top = rowPlace(i).top;
        page.frames << dotsRect(Left, top, Right - Left, GridRowHeight);
        addCells(page, top, m_source(i));
    }
    const Place name = namePlace();
    if (name.page == index) {
        ReportText t = text(ColumnX[0] * GridDot, name.top * GridDot, (Right - ColumnX[0]) * GridDot,
                            TextHeight * GridDot, m_baseName, PointSize, true, QColor(Qt::red));
        t.wrap = false;
        page.texts << t;
    }
    return page;
}

} // namespace reports
