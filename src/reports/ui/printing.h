#pragma once
// Where a report goes from a command: the preview window (from which the
// user may print or save a PDF) or the default printer. Both draw the
// pages through reports/reportoutput.h, as the PDF file does. A report is
// printed or saved as a job that reads the base of the session given (see
// DrawingProgress::draw); the preview draws what it shows itself.

#include "reports/reportoutput.h"

#include <functional>

class BaseSession;
class QPrinter;

namespace reports {

// The report's preview window, modal, above the active window; it draws
// only the pages in view, and its tool bar prints the report or saves it
// as a PDF file, whose dialog opens in pdfFolder (without one, where the
// desktop chooses). Returns when the window closes.
void preview(const ReportDocument &document, const QString &pdfFolder = QString(), BaseSession *session = nullptr);
// Prints the report on the default printer; a message says so when there
// is no printer. A long print shows its progress and may be stopped.
void print(const ReportDocument &document, BaseSession *session = nullptr);

// Draws the report onto a printer set up for it; when the progress stops
// the drawing, the job is withdrawn where the printing system can (Qt's
// printing on Linux cannot, and sends the pages drawn so far).
bool printDocument(const ReportDocument &document, QPrinter &printer, const DrawProgress &progress);

// Tests replace these to catch the reports the commands make.
struct ReportHooks {
    std::function<void(const ReportDocument &)> preview;
    std::function<void(const ReportDocument &)> print;
};
ReportHooks &reportHooks();

} // namespace reports
