#pragma once
// Where a report goes: the preview window (from which the user may print
// or save a PDF), the default printer, or a PDF file. All three draw the
// same pages the same way, one page at a time.

#include "reports/reportpage.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace reports {

// Draws one page; the painter's origin is the printable area's top-left
// corner and the device has `dotsPerInch` dots per inch.
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch);
// The same, reusing the texts and pictures a cache kept over the pages of
// one report has already worked out (drawDocument keeps one per drawing).
class DrawCache;
void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch, DrawCache *cache);
// Draws every page of a report onto a paged device that is set up for A4
// with 10 mm margins (see setUpPage).
void drawDocument(const ReportDocument &document, QPagedPaintDevice &device);
// A4 portrait, 10 mm margins.
void setUpPage(QPagedPaintDevice &device);

// Writes a report as a PDF file, replacing the file only once the whole
// report is written. False, with the reason, when it cannot be written.
bool writePdf(const ReportDocument &document, const QString &path, QString *error = nullptr);

// The report's preview window, modal; its tool bar also saves the report
// as a PDF file. Returns when the window closes.
void preview(const ReportDocument &document);
// Prints the report on the default printer; a message says so when there
// is no printer.
void print(const ReportDocument &document);

// Tests replace these to catch the reports the commands make.
struct ReportHooks {
    std::function<void(const ReportDocument &)> preview;
    std::function<void(const ReportDocument &)> print;
};
ReportHooks &reportHooks();

} // namespace reports
