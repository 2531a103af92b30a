#pragma once
// Where a report goes: the preview window (from which the user may print
// or save a PDF), the default printer, or a PDF file. All three draw the
// same pages the same way, one page at a time.

#include "reports/reportpage.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace reports {

class DrawCache;

// Draws one page; the painter's origin is the printable area's top-left
// corner and the device has `dotsPerInch` dots per inch.
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch);
// The same, reusing the texts and pictures a cache kept over the pages of
// one report has already worked out (drawDocument keeps one per drawing).
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch, DrawCache *cache);
// Told after each page drawn: the pages done so far and the pages in all.
// Returning false stops the drawing there.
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

// The report's preview window, modal, above the active window; it draws
// only the pages in view, and its tool bar prints the report or saves it
// as a PDF file. Returns when the window closes.
void preview(const ReportDocument &document);
// Prints the report on the default printer; a message says so when there
// is no printer. A long print shows its progress and may be stopped.
void print(const ReportDocument &document);

// Tests replace these to catch the reports the commands make.
struct ReportHooks {
    std::function<void(const ReportDocument &)> preview;
    std::function<void(const ReportDocument &)> print;
};
ReportHooks &reportHooks();

} // namespace reports
