#include "reports/ui/printing.h"

#include "platform/language.h"
#include "platform/prompts.h"
#include "reports/ui/drawingprogress.h"
#include "reports/ui/reportpreview.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace reports {

namespace {

// The window a report's windows open above: the one the user acted in, or,
// when that has just hidden itself (the print dialog does), its owner.
QWidget *ownerWindow()
{
    QWidget *window = QApplication::activeWindow();
    while (window && !window->isVisible())
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

} // namespace

bool printDocument(const ReportDocument &document, QPrinter &printer, const DrawProgress &progress)
{
    // The job is withdrawn while the painter still holds it: once the
    // painter ends, the pages drawn are on their way.
    return drawDocument(document, printer, [&printer, &progress](int done, int total) {
        if (!progress || progress(done, total))
            return true;
        printer.abort();
        return false;
    });
}

void preview(const ReportDocument &document, const QString &pdfFolder, BaseSession *session)
{
    if (reportHooks().preview) {
        reportHooks().preview(document);
        return;
    }
    {
        ReportPreview window(document, pdfFolder, session, ownerWindow());
        prompts::current().showModal(window);
    }
    // The sheets the window kept drawn go back to the system with it.
    giveBackFreedMemory();
}

void print(const ReportDocument &document, BaseSession *session)
{
    if (reportHooks().print) {
        reportHooks().print(document);
        return;
    }
    if (QPrinterInfo::defaultPrinter().isNull()) {
        prompts::message(language::tr2(QStringLiteral("Aucune imprimante n'est installée."),
                                    QStringLiteral("No printer is installed.")));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(document.title());
    DrawingProgress progress(language::tr2(QStringLiteral("Impression"), QStringLiteral("Printing")), ownerWindow());
    progress.draw(document, session, [&printer](const ReportDocument &drawn, const DrawProgress &step) {
        return printDocument(drawn, printer, step);
    });
}

ReportHooks &reportHooks()
{
    static ReportHooks hooks;
    return hooks;
}

} // namespace reports
