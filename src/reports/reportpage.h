#pragma once
// The report layer: a page is a list of texts, pictures and frames placed in
// report units of 1/96 inch from the top-left corner of the printable area
// of an A4 page with 10 mm margins. A report is a set of pages made one at a
// time, so that printing a long report never holds all of its pages.
// Layouts are plain functions tests check without painting; the painter
// (reportoutput.h) only draws what a page holds.

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class QSqlDatabase;

namespace reports {

// The printable area of the page in report units: A4 less 10 mm all round.
constexpr qreal UnitsPerMm = 96.0 / 25.4;
constexpr qreal PageWidth = 190.0 * UnitsPerMm;   // 718.1
constexpr qreal PageHeight = 277.0 * UnitsPerMm;  // 1046.9

struct ReportText {
    QRectF box;
    QString text;
    qreal pointSize = 10;
    bool bold = false;
    QColor color = Qt::black;
    // Wrapped at word breaks; lines that do not fit the box's height are
    // left out (the first line always prints, cut at the box's edges).
    bool wrap = true;
};

struct ReportPicture {
    QRectF box;     // the picture is stretched into it
    QString path;
};

// An area painted in one colour, under the frames and texts.
struct ReportFill {
    QRectF box;
    QColor color;
};

struct ReportPage {
    QVector<ReportFill> fills;       // drawn first
    QVector<QRectF> frames;          // thin black rectangles
    QVector<ReportText> texts;
    QVector<ReportPicture> pictures; // drawn last, over the texts

    const ReportText *findText(const QString &text) const;
    const ReportPicture *findPicture(const QString &path) const;
};

class ReportDocument
{
public:
    virtual ~ReportDocument() = default;
    // The report's name in the interface's language: the preview's title,
    // the name of the PDF it proposes and of the print job.
    virtual QString title() const = 0;
    // At least 1: an empty report prints one page.
    virtual int pageCount() const = 0;
    virtual ReportPage page(int index) const = 0;
    // The same report reading the base through `base`, a connection made in
    // the thread that draws it: a drawing away from the window's thread
    // never uses the window's connection. Null for a report that reads
    // nothing of the base, which is drawn as it is.
    virtual std::unique_ptr<ReportDocument> readingFrom(const QSqlDatabase &base) const;
    // Whether readingFrom gives a report: only then is a connection made
    // for the drawing, so that a report of a grid prints without the base.
    virtual bool readsBase() const { return false; }
};

// The pixel size of a picture file, read from its header without decoding
// it; an empty size when the file is missing, is not a file, has an
// extension the picture reader does not serve or cannot be read.
QSize pictureSize(const QString &path);

// A text box with the given font.
ReportText text(qreal x, qreal y, qreal width, qreal height, const QString &value, qreal pointSize = 10,
                bool bold = false, const QColor &color = Qt::black);

} // namespace reports
