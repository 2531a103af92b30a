/*
 * Shows a report's pages as a scrolling column of sheets in a modal window and prints it or saves
 * it as a PDF from the window's tool bar. SheetColumn maps scroll positions to pages. PageView
 * lays the column out for the zoom and draws only the sheets in view, keeping drawn images in a
 * cache whose cost is in KiB. The view announces page and zoom changes by signal, and
 * ReportPreview's tool bar follows them. Printing and saving both go through DrawingProgress::draw
 * with the session the window was given.
 */
#include "reports/ui/reportpreview.h"
#include "exchange/exchangeprompts.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "reports/ui/drawingprogress.h"
#include "reports/ui/printing.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>

namespace reports {

namespace {

// An A4 sheet at its real size on a screen of 96 dots per inch.
constexpr qreal SheetWidthAtActualSize = 210.0 / 25.4 * 96.0;
// About 793.7 by 1122.5 pixels, so a zoom of 1 shows the sheet at 100 %.
constexpr qreal SheetHeightAtActualSize = 297.0 / 25.4 * 96.0;
constexpr qreal ZoomStep = 1.25;
// The sheets kept drawn: a few dozen at the usual sizes; at a large zoom,
// at least those in view.
constexpr int KeptSheetsKiB = 64 * 1024;

// The grey around the sheets; a darker shade of it draws their shadows.
const QColor Desk(0x80, 0x80, 0x80);

// Bounds a page number, computed in 64 bits so that large scroll positions cannot overflow, into
// 0..count-1; a count of 0 gives 0.
int clampPage(qint64 page, int count)
{
    return int(qBound<qint64>(0, page, qMax<qint64>(0, count - 1)));
}

// Qt's own pictures for a preview's tool bar, or the desktop theme's.
QIcon toolIcon(const char *name)
{
    // The fallback is used when the desktop theme has no icon of that name.
    const QString fallback = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png")
                                 .arg(QLatin1String(name));
    return QIcon::fromTheme(QLatin1String(name), QIcon(fallback));
}

} // namespace

// Floor division by one sheet plus its gap. For example, with sheets 1000 high and a gap of 10, y
// = 1015 gives 1005 / 1010 = 0, and y = 1025 gives page 1. A y in a gap counts as the sheet above
// it.
int SheetColumn::pageAt(qint64 y) const
{
    return clampPage((y - Gap) / (sheetHeight + Gap), count);
}

// The first sheet whose rows reach into a band starting at bandTop. A band whose top lies inside a
// sheet begins with that sheet.
int SheetColumn::firstIn(qint64 bandTop) const
{
    qint64 page = (bandTop - Gap) / (sheetHeight + Gap);
    // A band that starts in the gap under a sheet begins with the next one.
    if (bandTop >= top(int(qMax<qint64>(0, page))) + sheetHeight)
        ++page;
    return clampPage(page, count);
}

// The last sheet a band touches, capped at the last page. The result is -1 when the whole band
// lies above the first gap, so paintEvent draws nothing.
int SheetColumn::lastIn(qint64 bandTop, int bandHeight) const
{
    const qint64 bottom = bandTop + bandHeight - 1;
    if (bottom < Gap)
        return -1;
    return int(qMin<qint64>((bottom - Gap) / (sheetHeight + Gap), count - 1));
}

// The cache is sized in KiB, matching the costs that sheet() gives.
PageView::PageView(const ReportDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent), m_document(document), m_sheets(KeptSheetsKiB)
{
    setObjectName(QStringLiteral("PreviewPages"));
    // Always there, so that fitting the width never makes it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Even an empty document lays out one sheet, which keeps the divisions in applyZoom and
    // clampPage meaningful.
    m_column.count = qMax(1, document.pageCount());
    layOutSheets();
}

int PageView::currentPage() const
{
    // The current page is the one under the middle row of the viewport.
    return m_column.pageAt(qint64(verticalScrollBar()->value()) + viewport()->height() / 2);
}

void PageView::showPage(int index)
{
    // Scrolls so the sheet's top gap sits at the top of the view. Near the end this is limited by
    // the scroll bar's maximum, so the last pages may not reach the top.
    verticalScrollBar()->setValue(int(qMin<qint64>(m_column.top(clampPage(index, m_column.count)) - SheetColumn::Gap,
                                                   verticalScrollBar()->maximum())));
    // Called directly because setValue emits nothing when the position is already there.
    followCurrentPage();
}

void PageView::setZoom(qreal zoom)
{
    // An explicit zoom leaves any fit mode, so a later resize keeps the zoom.
    applyZoom(zoom, Fit::None);
}

void PageView::zoomIn()
{
    // Each step multiplies the zoom by 1.25, for example 100 % → 125 % → 156 %.
    setZoom(m_zoom * ZoomStep);
}

void PageView::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void PageView::fitWidth()
{
    applyZoom(fittingZoom(Fit::Width), Fit::Width);
}

void PageView::fitPage()
{
    applyZoom(fittingZoom(Fit::Page), Fit::Page);
}

qreal PageView::fittingZoom(Fit fit) const
{
    // The zoom at which one sheet plus a gap on each side fills the width. For example, if the
    // viewport less two gaps is 794 wide, the zoom is about 1.0.
    const qreal across = (viewport()->width() - 2.0 * SheetColumn::Gap) / SheetWidthAtActualSize;
    if (fit == Fit::Width)
        return across;
    // Fitting the page also needs the height to fit, so the smaller of the two zooms wins.
    const qreal down = (viewport()->height() - 2.0 * SheetColumn::Gap) / SheetHeightAtActualSize;
    return qMin(across, down);
}

void PageView::applyZoom(qreal zoom, Fit fit)
{
    // The column's height must stay within what a scroll bar counts.
    const qreal tallest = (qreal(INT_MAX) / m_column.count - SheetColumn::Gap) / SheetHeightAtActualSize;
    zoom = qBound(SmallestZoom, zoom, qMin(LargestZoom, tallest));
    // The point in the middle of the view stays there.
    const qint64 middle = qint64(verticalScrollBar()->value()) + viewport()->height() / 2;
    const int page = m_column.pageAt(middle);
    // The fraction of the sheet at which the middle row lies, so the same spot can be put back
    // under the middle after the relayout.
    const qreal within = qreal(middle - m_column.top(page)) / m_column.sheetHeight;
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    m_fit = fit;
    layOutSheets();
    verticalScrollBar()->setValue(
        int(qBound<qint64>(0, m_column.top(page) + qint64(within * m_column.sheetHeight) - viewport()->height() / 2,
                           qint64(verticalScrollBar()->maximum()))));
    viewport()->update();
    // Only a real change is signalled. A fit button that leaves the zoom unchanged updates the
    // tool bar through its own connection in ReportPreview instead.
    if (changed)
        emit zoomChanged(m_zoom);
    followCurrentPage();
}

void PageView::layOutSheets()
{
    // At least one pixel wide, so a tiny zoom never gives an empty sheet.
    const int width = qMax(1, qRound(SheetWidthAtActualSize * m_zoom));
    if (width != m_column.sheetWidth) {
        // Sheets of another size are of no more use.
        m_sheets.clear();
        m_column.sheetWidth = width;
        m_column.sheetHeight = ScreenPages::sheetHeight(width);
    }
    const QSize view = viewport()->size();
    // The range runs to the column's bottom, so the last sheet can scroll fully into view.
    verticalScrollBar()->setRange(0, int(qMax<qint64>(0, m_column.height() - view.height())));
    verticalScrollBar()->setPageStep(view.height());
    // A wheel or arrow step is a twentieth of a sheet, but never less than 20 pixels.
    verticalScrollBar()->setSingleStep(qMax(20, m_column.sheetHeight / 20));
    // The range covers the sheet plus both gaps. It is 0 whenever that fits, and then paintEvent
    // centres the sheet.
    horizontalScrollBar()->setRange(0, qMax(0, m_column.sheetWidth + 2 * SheetColumn::Gap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
}

QImage PageView::sheet(int index)
{
    if (const QImage *kept = m_sheets.object(index))
        return *kept;
    const qreal ratio = devicePixelRatioF();
    // Drawn in device pixels: at ratio 2 a 794-wide sheet becomes a 1588-pixel image, painted back
    // at 794 logical pixels.
    QImage drawn = m_pages.sheet(m_document.page(index), qRound(m_column.sheetWidth * ratio));
    drawn.setDevicePixelRatio(ratio);
    ++m_sheetsDrawn;
    // The cache owns the copy and may delete it at once when its cost exceeds the limit. That is
    // why the local image is returned and not the cached one.
    m_sheets.insert(index, new QImage(drawn), qMax<qint64>(1, drawn.sizeInBytes() / 1024));
    return drawn;
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Desk);
    const qint64 top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int first = m_column.firstIn(top);
    const int last = m_column.lastIn(top, height);
    if (last < first)
        return;
    // However large the zoom, the sheets in view stay drawn while they are.
    const qint64 sheetKiB = qint64(m_column.sheetWidth) * m_column.sheetHeight * 4 * devicePixelRatioF()
                            * devicePixelRatioF() / 1024;
    // The limit grows to hold the visible sheets plus one more, so sheets in view are not evicted
    // while the loop draws them.
    m_sheets.setMaxCost(int(qMax<qint64>(KeptSheetsKiB, (last - first + 2) * sheetKiB)));
    const int contentWidth = m_column.sheetWidth + 2 * SheetColumn::Gap;
    // A column narrower than the view is centred; a wider one scrolls horizontally, keeping its
    // left gap.
    const int left = contentWidth <= viewport()->width() ? (viewport()->width() - m_column.sheetWidth) / 2
                                                         : SheetColumn::Gap - horizontalScrollBar()->value();
    for (int page = first; page <= last; ++page) {
        const int y = int(m_column.top(page) - top);
        const QRect place(left, y, m_column.sheetWidth, m_column.sheetHeight);
        // The shadow is a darker desk colour offset by 3 pixels down and to the right, under the
        // sheet.
        painter.fillRect(place.translated(3, 3), Desk.darker(150));
        painter.drawImage(place.topLeft(), sheet(page));
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In a fit mode the zoom is recomputed for the new size; otherwise only the scroll ranges
    // change.
    if (m_fit != Fit::None)
        applyZoom(fittingZoom(m_fit), m_fit);
    else
        layOutSheets();
}

void PageView::scrollContentsBy(int, int)
{
    // Sheet positions come from the scroll values in paintEvent, so the whole viewport is
    // repainted rather than scrolled.
    viewport()->update();
    followCurrentPage();
}

void PageView::followCurrentPage()
{
    const int page = currentPage();
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per wheel event, whatever the size of its delta.
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        // Accepted, so Ctrl with the wheel never also scrolls the view.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Home) {
        showPage(0);
        return;
    }
    if (event->key() == Qt::Key_End) {
        showPage(m_column.count - 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

ReportPreview::ReportPreview(const ReportDocument &document, const QString &pdfFolder, BaseSession *session,
                             QWidget *parent)
    : QDialog(parent), m_document(document), m_pdfFolder(pdfFolder), m_session(session)
{
    using language::tr2;
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewTools"));
    layout->addWidget(bar);
    m_view = new PageView(document, this);
    layout->addWidget(m_view, 1);

    const auto action = [this, bar](const char *name, const char *icon, const QString &text) {
        QAction *a = bar->addAction(toolIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        return a;
    };
    QAction *first = action("FirstPage", "go-first", tr2(QStringLiteral("Première page"), QStringLiteral("First page")));
    QAction *previous =
        action("PreviousPage", "go-previous", tr2(QStringLiteral("Page précédente"), QStringLiteral("Previous page")));
    m_pageNumber = new QSpinBox(bar);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    // Pages are numbered from 1 here and from 0 in the view.
    m_pageNumber->setRange(1, m_view->pageCount());
    // The page changes only when the number is committed, not at each digit typed.
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setAlignment(Qt::AlignRight);
    bar->addWidget(m_pageNumber);
    auto *pageCount = new QLabel(QStringLiteral(" / %1 ").arg(m_view->pageCount()), bar);
    pageCount->setObjectName(QStringLiteral("PageCount"));
    bar->addWidget(pageCount);
    QAction *next = action("NextPage", "go-next", tr2(QStringLiteral("Page suivante"), QStringLiteral("Next page")));
    QAction *last = action("LastPage", "go-last", tr2(QStringLiteral("Dernière page"), QStringLiteral("Last page")));
    bar->addSeparator();
    QAction *zoomOut = action("ZoomOut", "zoom-out", tr2(QStringLiteral("Zoom arrière"), QStringLiteral("Zoom out")));
    m_zoomLevel = new QLabel(bar);
    m_zoomLevel->setObjectName(QStringLiteral("ZoomLevel"));
    m_zoomLevel->setAlignment(Qt::AlignCenter);
    // Wide enough for the widest zoom text, so the tool bar does not shift as the zoom changes.
    m_zoomLevel->setMinimumWidth(m_zoomLevel->fontMetrics().horizontalAdvance(QStringLiteral(" 400 % ")));
    bar->addWidget(m_zoomLevel);
    QAction *zoomIn = action("ZoomIn", "zoom-in", tr2(QStringLiteral("Zoom avant"), QStringLiteral("Zoom in")));
    QAction *fitWidth =
        action("FitWidth", "zoom-fit-width", tr2(QStringLiteral("Pleine largeur"), QStringLiteral("Fit width")));
    QAction *fitPage = action("FitPage", "zoom-fit-page", tr2(QStringLiteral("Page entière"), QStringLiteral("Fit page")));
    fitWidth->setCheckable(true);
    fitPage->setCheckable(true);
    bar->addSeparator();
    QAction *print = action("PrintReport", "printer", tr2(QStringLiteral("Imprimer"), QStringLiteral("Print")));
    // A text, as it has always been: no picture of Qt's says "PDF".
    QAction *save = bar->addAction(tr2(QStringLiteral("Enregistrer en PDF"), QStringLiteral("Save as PDF")));
    save->setObjectName(QStringLiteral("SavePdf"));

    connect(first, &QAction::triggered, m_view, [this] { m_view->showPage(0); });
    connect(previous, &QAction::triggered, m_view, [this] { m_view->showPage(m_view->currentPage() - 1); });
    connect(next, &QAction::triggered, m_view, [this] { m_view->showPage(m_view->currentPage() + 1); });
    connect(last, &QAction::triggered, m_view, [this] { m_view->showPage(m_view->pageCount() - 1); });
    connect(m_pageNumber, qOverload<int>(&QSpinBox::valueChanged), m_view, [this](int number) {
        // Skips moves to the page already current, so showing a page does not snap the view back
        // to that page's top.
        if (number - 1 != m_view->currentPage())
            m_view->showPage(number - 1);
    });
    const auto followPage = [=](int page) {
        // Blocks the spin box's signal, so setting its value does not call showPage and scroll
        // back.
        const QSignalBlocker quiet(m_pageNumber);
        m_pageNumber->setValue(page + 1);
        first->setEnabled(page > 0);
        previous->setEnabled(page > 0);
        next->setEnabled(page + 1 < m_view->pageCount());
        last->setEnabled(page + 1 < m_view->pageCount());
    };
    connect(m_view, &PageView::currentPageChanged, this, followPage);
    connect(zoomIn, &QAction::triggered, m_view, &PageView::zoomIn);
    connect(zoomOut, &QAction::triggered, m_view, &PageView::zoomOut);
    connect(fitWidth, &QAction::triggered, m_view, &PageView::fitWidth);
    connect(fitPage, &QAction::triggered, m_view, &PageView::fitPage);
    const auto followZoom = [=] {
        m_zoomLevel->setText(QStringLiteral("%1 %").arg(qRound(m_view->zoom() * 100)));
        fitWidth->setChecked(m_view->fit() == PageView::Fit::Width);
        fitPage->setChecked(m_view->fit() == PageView::Fit::Page);
        zoomIn->setEnabled(m_view->zoom() < LargestZoom);
        zoomOut->setEnabled(m_view->zoom() > SmallestZoom);
    };
    connect(m_view, &PageView::zoomChanged, this, followZoom);
    // A fit button may change only the fit mode and not the zoom, and zoomChanged is not emitted
    // then, so the check marks are refreshed here too.
    connect(fitWidth, &QAction::triggered, this, followZoom);
    connect(fitPage, &QAction::triggered, this, followZoom);
    connect(print, &QAction::triggered, this, &ReportPreview::printReport);
    connect(save, &QAction::triggered, this, &ReportPreview::savePdf);

    // At most 95 % of the available screen area, on the parent's screen when there is a parent.
    QSize size(900, 1000);
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    // Signals fire only on change, so the tool bar is set up once for the first page and the
    // starting zoom.
    followPage(0);
    followZoom();
    m_view->setFocus();
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(m_document.title());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintSetup"));
    // Cancelling the printer setup prints nothing.
    if (prompts::current().showModal(dialog) != QDialog::Accepted)
        return;
    DrawingProgress progress(language::tr2(QStringLiteral("Impression"), QStringLiteral("Printing")), this);
    progress.draw(m_document, m_session, [&printer](const ReportDocument &drawn, const DrawProgress &step) {
        return printDocument(drawn, printer, step);
    });
}

void ReportPreview::savePdf()
{
    prompts::FileDialogRequest request;
    request.title = language::tr2(QStringLiteral("Enregistrer en PDF"), QStringLiteral("Save as PDF"));
    request.folder = m_pdfFolder;
    // The file name is the report's title with ".pdf" added.
    request.fileName = m_document.title() + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF|*.pdf");
    request.defaultExtension = QStringLiteral("pdf");
    const QString path = prompts::current().saveFile(request);
    // The dialog does not ask before replacing a file: the question is the
    // same as for every other file the program saves.
    if (path.isEmpty() || !exchange::mayReplaceFile(path))
        return;
    QString why;
    DrawingProgress progress(language::tr2(QStringLiteral("Enregistrement du PDF"), QStringLiteral("Saving the PDF")),
                             this);
    const bool written = progress.draw(m_document, m_session, [&](const ReportDocument &drawn, const DrawProgress &step) {
        return writePdf(drawn, path, &why, step);
    });
    // A stop by the user is not reported; only a failed write shows the reason writePdf gave.
    if (!written && !progress.cancelled())
        prompts::error(language::tr2(QStringLiteral("Impossible d'écrire le fichier %1 : %2"),
                                  QStringLiteral("Cannot write file %1: %2"))
                           .arg(QFileInfo(path).fileName(), why));
}

} // namespace reports
