#pragma once
// How a report's pages are drawn: onto any paged device (a printer, a PDF
// file) and onto sheets for the screen, all the same way, one page at a
// time. The windows that show and print a report are in reports/ui.

#include "reports/reportpage.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace reports {

class DrawCache;

// How many UTF-16 units of a box's text are laid out: no box shows more.
// A page's maker may give a box only this start of a long value; the page
// prints the same.
qsizetype shownLength(const ReportText &t);

// Draws one page; the painter's origin is the printable area's top-left
// corner and the device has `dotsPerInch` dots per inch.
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch);
// The same, reusing the texts and pictures a cache kept over the pages of
// one report has already worked out (drawDocument keeps one per drawing).
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch, DrawCache *cache);
// Told after each page drawn: the pages done so far and the pages in all.
// Returning false stops the drawing there (a printer's caller withdraws
// the job from within it, while the page drawn so far is still open).
using DrawProgress = std::function<bool(int done, int total)>;

// Draws every page of a report onto a paged device that is set up for A4
// with 10 mm margins (see setUpPage). False when the progress stopped it.
bool drawDocument(const ReportDocument &document, QPagedPaintDevice &device, const DrawProgress &progress = {});
// A4 portrait, 10 mm margins.
void setUpPage(QPagedPaintDevice &device);

// Writes a report as a PDF file, replacing the file only once the whole
// report is written. False, with the reason, when it cannot be written;
// false with no reason when the progress stopped it (any older file then
// stays as it was).
bool writePdf(const ReportDocument &document, const QString &path, QString *error = nullptr,
              const DrawProgress &progress = {});

// Hands the memory freed since the last report back to the system; the
// drawings do so themselves, a window that kept sheets drawn once it goes.
void giveBackFreedMemory();

// Draws single pages for the screen: the whole A4 sheet, white, with the
// page drawn in its margins as the PDF draws it. Texts and pictures that
// come back from page to page are worked out once, within bounds.
class ScreenPages
{
public:
    ScreenPages();
    ~ScreenPages();
    ScreenPages(const ScreenPages &) = delete;
    ScreenPages &operator=(const ScreenPages &) = delete;
    // The sheet `pixelWidth` pixels wide (its height in A4 proportion).
    QImage sheet(const ReportPage &page, int pixelWidth);
    // The sheet's height for a width, in A4 proportion.
    static int sheetHeight(int pixelWidth);

private:
    std::unique_ptr<DrawCache> m_cache;
};

} // namespace reports
