// Draws the closing picture data/Vitro_256_XL.bmp: a valve radio set in a
// wooden cabinet, 128 x 128 pixels.
// Build and run:  g++ -std=c++17 -fPIC closing_picture.cpp $(pkg-config --cflags --libs Qt6Gui) -o closing_picture
//                 ./closing_picture ../data/Vitro_256_XL.bmp

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Vitro_256_XL.bmp");
    QImage img(128, 128, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xDC, 0xC0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Cabinet with a rounded top.
    QPainterPath cabinet;
    cabinet.moveTo(14, 118);
    cabinet.lineTo(14, 52);
    cabinet.cubicTo(14, 14, 114, 14, 114, 52);
    cabinet.lineTo(114, 118);
    cabinet.closeSubpath();
    QLinearGradient wood(0, 20, 128, 110);
    wood.setColorAt(0, QColor(150, 88, 40));
    wood.setColorAt(0.5, QColor(118, 62, 26));
    wood.setColorAt(1, QColor(84, 42, 16));
    p.setPen(QPen(QColor(50, 24, 8), 2));
    p.setBrush(wood);
    p.drawPath(cabinet);

    // Speaker cloth behind a gothic opening, with three wooden bars.
    QPainterPath grille;
    grille.moveTo(30, 78);
    grille.lineTo(30, 52);
    grille.cubicTo(30, 28, 98, 28, 98, 52);
    grille.lineTo(98, 78);
    grille.closeSubpath();
    p.setPen(QPen(QColor(60, 30, 10), 1.5));
    p.setBrush(QColor(214, 190, 140));
    p.drawPath(grille);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 50, 20));
    for (int x : {46, 62, 78})
        p.drawRoundedRect(QRectF(x, 34, 4, 44), 2, 2);

    // Dial window with its glow and needle.
    QRadialGradient glow(64, 92, 26);
    glow.setColorAt(0, QColor(255, 236, 160));
    glow.setColorAt(1, QColor(230, 170, 70));
    p.setPen(QPen(QColor(60, 30, 10), 1.5));
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(30, 84, 68, 14), 4, 4);
    p.setPen(QPen(QColor(90, 40, 10), 1));
    for (int x = 36; x <= 92; x += 7)
        p.drawLine(QPointF(x, 86), QPointF(x, x % 2 ? 89 : 91));
    p.setPen(QPen(QColor(180, 20, 20), 1.5));
    p.drawLine(QPointF(58, 85), QPointF(58, 97));

    // Two knobs.
    for (int x : {36, 92}) {
        QRadialGradient knob(x - 2, 106, 8);
        knob.setColorAt(0, QColor(90, 90, 90));
        knob.setColorAt(1, QColor(20, 20, 20));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(knob);
        p.drawEllipse(QPointF(x, 108), 6.5, 6.5);
    }

    // Feet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 20, 6));
    p.drawRect(QRectF(20, 118, 14, 5));
    p.drawRect(QRectF(94, 118, 14, 5));
    p.end();
    return img.save(out, "BMP") ? 0 : 1;
}
