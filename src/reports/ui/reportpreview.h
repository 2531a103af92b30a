#pragma once
// The preview window of a report. Its view lays the pages out one under
// the other and draws a page only when it comes into view, keeping the few
// last drawn: the first page shows at once and the memory stays bounded
// however many pages the report has. The tool bar moves between pages,
// zooms, prints the report and saves it as a PDF file, each long drawing
// with its progress and a way to stop it.

#include "reports/reportoutput.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>

class BaseSession;
class QLabel;
class QSpinBox;

namespace reports {

// Where the sheets of a preview lie, in pixels: one column, a gap above,
// below and between them. Plain arithmetic the view and the tests share.
struct SheetColumn {
    static constexpr int Gap = 12;
    int count = 1;       // pages
    int sheetWidth = 1;  // pixels
    int sheetHeight = 1;

    qint64 height() const { return Gap + qint64(count) * (sheetHeight + Gap); }
    qint64 top(int page) const { return Gap + qint64(page) * (sheetHeight + Gap); }
    // The page at a height (a gap counts with the page below it), within
    // the report's pages.
    int pageAt(qint64 y) const;
    // The first and last page that a band of the column shows in part.
    int firstIn(qint64 top) const;
    int lastIn(qint64 top, int bandHeight) const;
};

// The zoom at which a sheet is drawn its real size on the screen.
constexpr qreal ActualSize = 1.0;
constexpr qreal SmallestZoom = 0.1;
constexpr qreal LargestZoom = 4.0;

class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    PageView(const ReportDocument &document, QWidget *parent = nullptr);

    int pageCount() const { return m_column.count; }
    // The page in the middle of the view.
    int currentPage() const;
    qreal zoom() const { return m_zoom; }
    Fit fit() const { return m_fit; }
    SheetColumn column() const { return m_column; }
    // How many sheets have been drawn since the view opened, and how many
    // it keeps drawn now.
    int sheetsDrawn() const { return m_sheetsDrawn; }
    int sheetsKept() const { return m_sheets.count(); }

public slots:
    void showPage(int index);
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();

signals:
    void currentPageChanged(int index);
    void zoomChanged(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Changes the zoom keeping the page in the middle of the view in place.
    void applyZoom(qreal zoom, Fit fit);
    void layOutSheets();
    qreal fittingZoom(Fit fit) const;
    QImage sheet(int index);
    void followCurrentPage();

    const ReportDocument &m_document;
    ScreenPages m_pages;
    SheetColumn m_column;
    qreal m_zoom = ActualSize;
    Fit m_fit = Fit::Width;
    QCache<int, QImage> m_sheets; // cost in KiB
    int m_sheetsDrawn = 0;
    int m_current = -1;
};

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // The PDF's file dialog opens in pdfFolder. Printing and saving read
    // the report from the open base of session (none without one).
    ReportPreview(const ReportDocument &document, const QString &pdfFolder, BaseSession *session,
                  QWidget *parent = nullptr);
    PageView *view() const { return m_view; }

    // The tool bar's two output commands.
    void printReport();
    void savePdf();

private:
    const ReportDocument &m_document;
    const QString m_pdfFolder;
    BaseSession *m_session;
    PageView *m_view;
    QSpinBox *m_pageNumber;
    QLabel *m_zoomLevel;
};

} // namespace reports
