#include "reports/reportoutput.h"
#include "card/pictures.h"
#include "platform/prompts.h"
#include "shell/shellstate.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>
#include <QToolBar>

namespace reports {

namespace {

// Pictures are decoded at no more than this resolution: enough for print,
// and a PDF of a thousand photos stays small.
constexpr qreal PictureDotsPerInch = 200;

QFont reportFont(const ReportText &t)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(t.pointSize);
    f.setBold(t.bold);
    return f;
}

void drawText(QPainter &painter, const ReportText &t, qreal scale)
{
    if (t.text.isEmpty())
        return;
    const QRectF box(t.box.topLeft() * scale, t.box.size() * scale);
    QTextLayout layout(t.text, reportFont(t), painter.device());
    QTextOption option;
    option.setWrapMode(t.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // A line that would not fit whole is left out, so no sliver of it
        // shows under the box; the first line always prints.
        if (lines > 0 && y + line.height() > box.height() + 0.5) {
            line.setLineWidth(0);
            line.setPosition(QPointF(0, 1e9));
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    painter.save();
    painter.setClipRect(box);
    painter.setPen(t.color);
    for (int i = 0; i < lines; ++i)
        layout.lineAt(i).draw(&painter, box.topLeft());
    painter.restore();
}

void drawPicture(QPainter &painter, const ReportPicture &p, qreal scale)
{
    const QRectF box(p.box.topLeft() * scale, p.box.size() * scale);
    if (box.isEmpty())
        return;
    const QByteArray format = pictureReaderFormat(pictureFormat(p.path));
    if (format.isEmpty())
        return;
    QImageReader reader(p.path, format);
    const qreal pictureScale = qMin(scale, PictureDotsPerInch / 96.0);
    const QSize wanted(qMax(1, qRound(p.box.width() * pictureScale)), qMax(1, qRound(p.box.height() * pictureScale)));
    const QSize natural = reader.size();
    // A large photo is decoded straight to the size it prints at.
    if (natural.isValid() && natural.width() > wanted.width() && natural.height() > wanted.height())
        reader.setScaledSize(wanted);
    const QImage image = reader.read();
    // A picture that cannot be read prints nothing; the rest of the page
    // prints on.
    if (image.isNull())
        return;
    painter.drawImage(box, image);
}

} // namespace

void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch)
{
    const qreal scale = dotsPerInch / 96.0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPen pen(Qt::black);
    pen.setWidthF(scale);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const ReportFill &fill : page.fills)
        painter.fillRect(QRectF(fill.box.topLeft() * scale, fill.box.size() * scale), fill.color);
    for (const QRectF &frame : page.frames)
        painter.drawRect(QRectF(frame.topLeft() * scale, frame.size() * scale));
    for (const ReportText &t : page.texts)
        drawText(painter, t, scale);
    for (const ReportPicture &p : page.pictures)
        drawPicture(painter, p, scale);
    painter.restore();
}

void setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

void drawDocument(const ReportDocument &document, QPagedPaintDevice &device)
{
    QPainter painter(&device);
    const qreal dpi = device.logicalDpiY();
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        // Each page is made when it is drawn and dropped after it.
        drawPage(painter, document.page(i), dpi);
    }
    painter.end();
}

bool writePdf(const ReportDocument &document, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("Vitrorama"));
        setUpPage(writer);
        drawDocument(document, writer);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void preview(const ReportDocument &document)
{
    if (reportHooks().preview) {
        reportHooks().preview(document);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(document.title());
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(document.title());
    dialog.resize(900, 1000);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *p) { drawDocument(document, *p); });
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *save = bar->addAction(shell::tr2(QStringLiteral("Enregistrer en PDF"), QStringLiteral("Save as PDF")));
        save->setObjectName(QStringLiteral("SavePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&document] {
            prompts::FileDialogRequest request;
            request.title = shell::tr2(QStringLiteral("Enregistrer en PDF"), QStringLiteral("Save as PDF"));
            request.folder = shell::DatabasePath;
            request.fileName = document.title() + QStringLiteral(".pdf");
            request.filter = QStringLiteral("PDF|*.pdf");
            request.defaultExtension = QStringLiteral("pdf");
            const QString path = prompts::current().saveFile(request);
            if (path.isEmpty())
                return;
            QString why;
            if (!writePdf(document, path, &why))
                prompts::error(shell::tr2(QStringLiteral("Impossible d'écrire le fichier %1 : %2"),
                                          QStringLiteral("Cannot write file %1: %2"))
                                   .arg(QFileInfo(path).fileName(), why));
        });
    }
    prompts::current().showModal(dialog);
}

void print(const ReportDocument &document)
{
    if (reportHooks().print) {
        reportHooks().print(document);
        return;
    }
    if (QPrinterInfo::defaultPrinter().isNull()) {
        prompts::message(shell::tr2(QStringLiteral("Aucune imprimante n'est installée."),
                                    QStringLiteral("No printer is installed.")));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(document.title());
    drawDocument(document, printer);
}

ReportHooks &reportHooks()
{
    static ReportHooks hooks;
    return hooks;
}

} // namespace reports
