/*
 * Draws each main page's tab picture at run time on a transparent 16 by 16 pixmap. pageIcon picks
 * one drawing routine by number, and each routine paints in the pixmap's pixel coordinates with
 * the shared colours below. drawPencil and drawPlus first call drawCard and then set their own pen
 * and brush to paint over the card.
 */
#include "shell/pageicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xFF, 0xFC, 0xF0);
const QColor Blue(0x1F, 0x5F, 0xB0);
const QColor Green(0x2E, 0x8B, 0x3A);

// A card with text lines: the record card.
void drawCard(QPainter &p)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    // Edges sit on half pixels, such as 1.5 and 2.5, so that with antialiasing a one-pixel outline
    // covers whole pixels instead of blurring over two.
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(3, 4, 4, 4), Blue);
    p.drawLine(QPointF(8.5, 5), QPointF(13, 5));
    p.drawLine(QPointF(8.5, 7.5), QPointF(13, 7.5));
    p.drawLine(QPointF(3, 10.5), QPointF(13, 10.5));
}

// A pencil over a card: editing.
void drawPencil(QPainter &p)
{
    drawCard(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xF2, 0xB4, 0x28));
    QPainterPath pencil;
    // The pencil is a closed outline: the tip at (5,15), a slanted body running up to (14,4) and
    // (16,6), and back down to (8,14).
    pencil.moveTo(5, 15);
    pencil.lineTo(6, 12);
    pencil.lineTo(14, 4);
    pencil.lineTo(16, 6);
    pencil.lineTo(8, 14);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

// A card with a green plus: creation.
void drawPlus(QPainter &p)
{
    drawCard(p);
    // The disc has no outline. The white plus is 1.6 wide and crosses the disc's centre (12,12),
    // reaching 2.5 pixels each way.
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QRectF(8, 8, 8, 8));
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
}

// A magnifying glass: search.
void drawGlass(QPainter &p)
{
    // The handle is drawn first, so the filled lens drawn after it covers the handle's inner end
    // at (10,10).
    p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(0xC8, 0xE4, 0xFF));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
}

// A stack of discs: the base.
void drawBase(QPainter &p)
{
    p.setPen(Ink);
    // Discs are drawn from the bottom up (k = 2, top 10.5; then 6.5; then 2.5), so each upper disc
    // covers the one below. The top disc, k == 0, gets the lighter colour.
    for (int k = 2; k >= 0; --k) {
        const qreal top = 2.5 + k * 4;
        p.setBrush(k == 0 ? QColor(0xE8, 0xC0, 0x60) : QColor(0xD0, 0xA0, 0x40));
        p.drawRect(QRectF(2.5, top + 2, 11, 3));
        p.drawEllipse(QRectF(2.5, top, 11, 4));
    }
}

// A question mark in a blue disc: help.
void drawHelp(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // QFont falls back to another family when this one is not installed.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

// A small grid of rows: the query page.
void drawGrid(QPainter &p)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(2, 3, 12.5, 2.5), QColor(0x9C, 0xC8, 0x9C));
    for (qreal y : {5.5, 8.5, 11.0})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 13.5));
}

} // namespace

QIcon pageIcon(int number)
{
    // A new QPixmap's pixels are undefined, so it is cleared first, and the parts no routine
    // paints stay see-through.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (number) {
    case 0: drawCard(p); break;
    case 1: drawPencil(p); break;
    case 2: drawPlus(p); break;
    case 3: drawGlass(p); break;
    case 4: drawBase(p); break;
    case 5: drawHelp(p); break;
    case 6: drawGrid(p); break;
    // Any other number draws nothing and gives a blank icon.
    default: break;
    }
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace shell
