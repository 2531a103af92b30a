#include "reports/reportoutput.h"
#include "card/pictures.h"
#include "platform/shownvalue.h"
#include "platform/wholefile.h"

#include <QCache>
#include <QFileInfo>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QThreadPool>
#include <cmath>
#include <deque>
#include <future>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace reports {

namespace {

// More lines than the tallest box holds in the smallest print.
constexpr qreal MaxShownLines = 2000;

} // namespace

// A line of text in report units is at least as high as its font's point
// size and holds no more characters than shownvalue::Length: no box shows
// more than this many characters of its text, a text kept on one line no
// more than shownvalue::Length. The layout is given only that start of a
// long value, so that a box costs what it shows, never the value's length.
qsizetype shownLength(const ReportText &t)
{
    if (!t.wrap)
        return shownvalue::Length;
    const qreal lineHeight = qMax<qreal>(1, t.pointSize * 96.0 / 72.0);
    const qreal lines = qMin<qreal>(1 + std::ceil(qMax<qreal>(0, t.box.height()) / lineHeight), MaxShownLines);
    return qsizetype(lines) * shownvalue::Length;
}

namespace {

// Pictures are decoded at no more than this resolution: enough for print,
// and a PDF of a thousand photos stays small.
constexpr qreal PictureDotsPerInch = 200;
// The resolution the pages are laid out at for the screen: the PDF's.
constexpr qreal ScreenDotsPerInch = 300;
QFont reportFont(const ReportText &t)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(t.pointSize);
    f.setBold(t.bold);
    return f;
}

// A text laid out in its box: the glyphs of the lines that print, placed
// from the box's top-left corner, and whether any of them reaches past the
// box (only then is the text clipped to it).
struct LaidOutText {
    QList<QGlyphRun> glyphs;
    bool spills = false;
    int glyphCount = 0;
};

// The text layout takes only the Unicode line separator as a forced break:
// a line feed reaches it as a glyph-less character and glues the lines of a
// note together. Each line break as a record stores it (CR LF, or LF or CR
// alone) becomes that separator.
QString withLineBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QChar::LineSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

// The start of the box's text that the layout is given.
QString shownText(const ReportText &t)
{
    return textcut::leftWhole(t.text, shownLength(t));
}

LaidOutText layOut(const ReportText &t, const QString &shown, const QSizeF &box, QPaintDevice *device)
{
    // Only a wrapped text may hold several lines; a text kept on one line
    // is cut at its box's edge as it stands.
    QTextLayout layout(t.wrap ? withLineBreaks(shown) : shown, reportFont(t), device);
    QTextOption option;
    option.setWrapMode(t.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    bool spills = false;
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
        spills = spills || line.naturalTextWidth() > box.width();
        ++lines;
    }
    layout.endLayout();
    LaidOutText out;
    out.spills = spills || y > box.height();
    for (int i = 0; i < lines; ++i)
        out.glyphs += layout.lineAt(i).glyphRuns();
    for (const QGlyphRun &run : std::as_const(out.glyphs))
        out.glyphCount += int(run.glyphIndexes().size());
    return out;
}

// The size a picture is decoded to for a box: the box at the device's
// resolution, at most PictureDotsPerInch.
QSize decodedSize(const QRectF &box, qreal scale)
{
    const qreal pictureScale = qMin(scale, PictureDotsPerInch / 96.0);
    return QSize(qMax(1, qRound(box.width() * pictureScale)), qMax(1, qRound(box.height() * pictureScale)));
}

// A picture file decoded for printing; a null image when it cannot be read.
QImage decodePicture(const QString &path, const QSize &wanted)
{
    const QByteArray format = pictureReaderFormat(pictureFormat(path));
    if (format.isEmpty())
        return QImage();
    QImageReader reader(path, format);
    const QSize natural = reader.size();
    // A large photo is decoded straight to the size it prints at.
    if (natural.isValid() && natural.width() > wanted.width() && natural.height() > wanted.height())
        reader.setScaledSize(wanted);
    return reader.read();
}

// How much one drawing keeps for texts and pictures that come back: a few
// thousand distinct texts, some hundreds of list thumbnails or a few dozen
// card photos.
constexpr int CachedGlyphs = 200000;
constexpr qint64 CachedPictureBytes = 48 * 1024 * 1024;
// How many pages are made before they are drawn, their pictures decoded
// meanwhile.
constexpr int PagesAhead = 4;

} // namespace

// What one drawing of a report keeps from page to page, so that what comes
// back is worked out once: a list repeats its column captions on every page
// and a collection its countries, makers and kinds, each shaped once; a
// photo or the placeholder shown on many cards or rows is decoded once, and
// the PDF engine, which knows an image it has already written, embeds it
// once. Both are bounded; what was used least recently makes room.
class DrawCache
{
public:
    LaidOutText text(const ReportText &t, const QString &shown, const QSizeF &box, QPaintDevice *device)
    {
        const QString key = QString::number(t.pointSize) + QLatin1Char(t.bold ? 'b' : 'r')
                            + QLatin1Char(t.wrap ? 'w' : 'n') + QString::number(box.width()) + QLatin1Char('x')
                            + QString::number(box.height()) + QLatin1Char('\n') + shown;
        if (const LaidOutText *found = m_texts.object(key))
            return *found;
        LaidOutText laid = layOut(t, shown, box, device);
        m_texts.insert(key, new LaidOutText(laid), qMax(1, laid.glyphCount));
        return laid;
    }

    // Starts decoding the pictures of a page that is drawn soon, on other
    // threads, so that many photos are read at once.
    void prefetch(const ReportPage &page, qreal scale)
    {
        for (const ReportPicture &p : page.pictures) {
            const QSize size = decodedSize(p.box, scale);
            const QString key = pictureKey(p.path, size);
            if (p.box.isEmpty() || m_pictures.contains(key) || m_decoding.contains(key))
                continue;
            auto promise = std::make_shared<std::promise<QImage>>();
            m_decoding.insert(key, promise->get_future().share());
            const QString path = p.path;
            m_threads.start([promise, path, size] { promise->set_value(decodePicture(path, size)); });
        }
    }

    QImage picture(const QString &path, const QSize &size)
    {
        const QString key = pictureKey(path, size);
        if (const QImage *found = m_pictures.object(key))
            return *found;
        const auto decoding = m_decoding.constFind(key);
        QImage image = decoding != m_decoding.constEnd() ? decoding->get() : decodePicture(path, size);
        m_decoding.remove(key);
        // A picture that cannot be read is remembered too, at a token cost.
        m_pictures.insert(key, new QImage(image), qMax<qint64>(1, image.sizeInBytes() / 1024));
        return image;
    }

    ~DrawCache() { m_threads.waitForDone(); }

private:
    static QString pictureKey(const QString &path, const QSize &size)
    {
        return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('\n')
               + path;
    }

    QCache<QString, LaidOutText> m_texts{CachedGlyphs};            // cost in glyphs
    QCache<QString, QImage> m_pictures{CachedPictureBytes / 1024}; // cost in KiB
    QHash<QString, std::shared_future<QImage>> m_decoding;
    QThreadPool m_threads;
};

namespace {

void drawText(QPainter &painter, const ReportText &t, qreal scale, DrawCache *cache)
{
    if (t.text.isEmpty())
        return;
    const QRectF box(t.box.topLeft() * scale, t.box.size() * scale);
    const QString shown = shownText(t);
    const LaidOutText laid = cache ? cache->text(t, shown, box.size(), painter.device())
                                   : layOut(t, shown, box.size(), painter.device());
    if (painter.pen().color() != t.color)
        painter.setPen(t.color);
    if (laid.spills) {
        painter.save();
        painter.setClipRect(box);
    }
    for (const QGlyphRun &run : laid.glyphs)
        painter.drawGlyphRun(box.topLeft(), run);
    if (laid.spills)
        painter.restore();
}

void drawPicture(QPainter &painter, const ReportPicture &p, qreal scale, DrawCache *cache)
{
    const QRectF box(p.box.topLeft() * scale, p.box.size() * scale);
    if (box.isEmpty())
        return;
    const QSize wanted = decodedSize(p.box, scale);
    const QImage image = cache ? cache->picture(p.path, wanted) : decodePicture(p.path, wanted);
    // A picture that cannot be read prints nothing; the rest of the page
    // prints on.
    if (image.isNull())
        return;
    painter.drawImage(box, image);
}

} // namespace

void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch, DrawCache *cache)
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
        drawText(painter, t, scale, cache);
    for (const ReportPicture &p : page.pictures)
        drawPicture(painter, p, scale, cache);
    painter.restore();
}

void drawPage(QPainter &painter, const ReportPage &page, qreal dotsPerInch)
{
    drawPage(painter, page, dotsPerInch, nullptr);
}

void setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

// The PDF engine takes two buffers of ten megabytes for each page it
// compresses. With the allocator's own thresholds these go back to the
// system after every page and come back for the next, and the page-table
// work of that costs more than the drawing itself. From the first report
// on, the allocator keeps up to 64 MB of freed memory instead of handing it
// back at once; what is free at the end of each report is handed back.
class KeepFreedMemory
{
public:
    KeepFreedMemory()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~KeepFreedMemory() { giveBackFreedMemory(); }
    KeepFreedMemory(const KeepFreedMemory &) = delete;
    KeepFreedMemory &operator=(const KeepFreedMemory &) = delete;
};

} // namespace

bool drawDocument(const ReportDocument &document, QPagedPaintDevice &device, const DrawProgress &progress)
{
    const KeepFreedMemory keep;
    QPainter painter(&device);
    const qreal dpi = device.logicalDpiY();
    const int pages = document.pageCount();
    DrawCache cache;
    // Pages are made a few ahead of the one drawn, so their pictures are
    // being decoded meanwhile; each is dropped once drawn.
    std::deque<ReportPage> ahead;
    int made = 0;
    for (int i = 0; i < pages; ++i) {
        while (made < pages && made <= i + PagesAhead) {
            ahead.push_back(document.page(made++));
            cache.prefetch(ahead.back(), dpi / 96.0);
        }
        if (i > 0)
            device.newPage();
        drawPage(painter, ahead.front(), dpi, &cache);
        ahead.pop_front();
        if (progress && !progress(i + 1, pages))
            return false;
    }
    painter.end();
    return true;
}

bool writePdf(const ReportDocument &document, const QString &path, QString *error, const DrawProgress &progress)
{
    wholefile::removeStoppedWrites(path);
    wholefile::WriterDevice file(path);
    if (!file.open()) {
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
        if (!drawDocument(document, writer, progress)) {
            // The older file, if any, stays; the part written goes.
            if (error)
                error->clear();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ScreenPages::ScreenPages() : m_cache(std::make_unique<DrawCache>()) {}

ScreenPages::~ScreenPages() = default;

int ScreenPages::sheetHeight(int pixelWidth)
{
    return qMax(1, qRound(pixelWidth * 297.0 / 210.0));
}

QImage ScreenPages::sheet(const ReportPage &page, int pixelWidth)
{
    QImage image(qMax(1, pixelWidth), sheetHeight(pixelWidth), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The page is laid out at the PDF's resolution and scaled to the sheet,
    // so that its lines break where they break on paper whatever the zoom.
    const int dotsPerMeter = qRound(ScreenDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const qreal pixelsPerMm = image.width() / 210.0;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(10 * pixelsPerMm, 10 * pixelsPerMm);
    painter.scale(pixelsPerMm * 25.4 / ScreenDotsPerInch, pixelsPerMm * 25.4 / ScreenDotsPerInch);
    drawPage(painter, page, ScreenDotsPerInch, m_cache.get());
    return image;
}

} // namespace reports
