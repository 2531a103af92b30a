/*
 * Paints the program's small tab and button pictures with QPainter instead of loading them from
 * files. Each draw function paints one picture in a 16-unit square, and some build on another: the
 * pencil and the plus both start from the card. drawnIcon runs any of these functions on a fresh
 * transparent 16 x 16 pixmap and wraps the result in a QIcon. The named icon functions and
 * buttonIcon only choose which draw function to run, so every call paints a new pixmap.
 */
#include "shell/ui/pageicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

// Colours shared by several pictures; a colour that only one picture uses is written inline there
// instead.
const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xFF, 0xFC, 0xF0);
const QColor Blue(0x1F, 0x5F, 0xB0);
const QColor Green(0x2E, 0x8B, 0x3A);

// A card with text lines: the record card.
void drawCard(QPainter &p)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    // Half-unit coordinates put a 1-pixel pen on pixel centres, so the card's outline stays sharp
    // under antialiasing.
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(3, 4, 4, 4), Blue);
    p.drawLine(QPointF(8.5, 5), QPointF(13, 5));
    p.drawLine(QPointF(8.5, 7.5), QPointF(13, 7.5));
    p.drawLine(QPointF(3, 10.5), QPointF(13, 10.5));
}

// A pencil over a card: editing.
void drawPencil(QPainter &p)
{
    // The card is drawn first so the pencil path lands on top of it. The path runs from the tip at
    // (5, 15) up to the far end between (14, 4) and (16, 6).
    drawCard(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xF2, 0xB4, 0x28));
    QPainterPath pencil;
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
    // The handle is drawn before the lens, so the filled lens covers the handle's inner end at
    // (10, 10).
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
    // Discs are drawn from the bottom (k = 2, top 10.5) to the top (k = 0, top 2.5), so each
    // higher disc covers the one below. Each disc is a 3-unit body at top + 2 under a 4-unit
    // elliptic face, and only the top disc takes the other brush.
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
    // Row lines at 5.5, 8.5 and 11 divide the body under the filled header band; a single column
    // line at 6.5 follows.
    for (qreal y : {5.5, 8.5, 11.0})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 13.5));
}

// An eraser over a rubbed-out line: clearing the criteria.
void drawEraser(QPainter &p)
{
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1.2, Qt::DashLine));
    // The dashed line goes first so that the eraser's body is painted over it.
    p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
    p.setPen(QPen(Ink, 1));
    QPainterPath body;
    body.moveTo(2, 10);
    body.lineTo(9, 3);
    body.lineTo(14, 8);
    body.lineTo(7, 15);
    body.closeSubpath();
    p.setBrush(QColor(0xF2, 0x9C, 0xB4));
    p.drawPath(body);
    // The tip shares the body's corners (2, 10) and (7, 15), so its white fill covers the body's
    // lower end.
    QPainterPath tip;
    tip.moveTo(2, 10);
    tip.lineTo(5, 7);
    tip.lineTo(10, 12);
    tip.lineTo(7, 15);
    tip.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(tip);
}

// A printer with its sheet: printing.
void drawPrinter(QPainter &p)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0x90, 0x98, 0xA8));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(Paper);
    // The output sheet is drawn after the printer body so it sits in front of it.
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
    p.fillRect(QRectF(12, 8, 1.5, 1.5), Green);
}

} // namespace

QIcon drawnIcon(void (*draw)(QPainter &))
{
    QPixmap pixmap(16, 16);
    // A new QPixmap's content is undefined, so it is cleared to transparent before any painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

QIcon buttonIcon(ButtonPicture picture)
{
    switch (picture) {
    case ButtonPicture::Search: return drawnIcon(drawGlass);
    case ButtonPicture::Erase: return drawnIcon(drawEraser);
    case ButtonPicture::Print: return drawnIcon(drawPrinter);
    }
    // Reached only for a value outside the three enumerators, and gives an empty icon.
    return QIcon();
}

QIcon cardIcon() { return drawnIcon(drawCard); }
QIcon editingIcon() { return drawnIcon(drawPencil); }
QIcon creationIcon() { return drawnIcon(drawPlus); }
QIcon searchIcon() { return drawnIcon(drawGlass); }
QIcon baseIcon() { return drawnIcon(drawBase); }
QIcon helpIcon() { return drawnIcon(drawHelp); }
QIcon queryIcon() { return drawnIcon(drawGrid); }

} // namespace shell
