#pragma once
// The printout of the tools page's grids (the field statistics and the list
// of missing pictures): a yellow band holding the three column titles, one
// framed row per line of the grid, then the base's name in red below the
// last row. It is laid out in a fixed space of dots, 2380 across the
// printable width, whatever the printer's resolution: a row is 60 dots
// high, the columns start at 50, 350 and 1350. A row that would not fit
// on the page goes to the top of the next one; the band is printed once.

#include "reports/reportpage.h"

#include <QStringList>
#include <functional>

namespace reports {

constexpr int GridDotsAcross = 2380;
constexpr qreal GridDot = PageWidth / GridDotsAcross; // report units
constexpr int GridRowHeight = 60;                     // dots
constexpr int GridFirstRowTop = 70;                   // below the band, on every page

// The page height in dots.
int gridPageDots();
// How many rows a page holds.
int gridRowsPerPage();

class GridPrintout : public ReportDocument
{
public:
    // The three cells of row i (0 for the first row under the titles).
    using Source = std::function<QStringList(int)>;
    GridPrintout(QString title, QStringList titles, int rowCount, Source source, QString baseName);

    QString title() const override { return m_title; }
    int pageCount() const override;
    ReportPage page(int index) const override;

    // Where a row, and the base's name, are printed: the page and the top
    // edge in dots.
    struct Place {
        int page;
        int top;
    };
    Place rowPlace(int row) const;
    Place namePlace() const;

private:
    QString m_title;
    QStringList m_titles;
    int m_rowCount;
    Source m_source;
    QString m_baseName;
};

} // namespace reports
