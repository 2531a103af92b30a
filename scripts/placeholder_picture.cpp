// Draws the placeholder picture data/Pas_Image2.bmp that the list reports
// print in place of each photo while "Sans photo" is ticked: a small
// camera, crossed out, 28 x 32 pixels.
// Build and run:  g++ -std=c++17 -fPIC placeholder_picture.cpp $(pkg-config --cflags --libs Qt6Gui) -o placeholder_picture
//                 ./placeholder_picture ../data/Pas_Image2.bmp

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Pas_Image2.bmp");
    QImage img(28, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // A thin grey frame round the picture.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(0.5, 0.5, 27, 31));

    // The camera: body, viewfinder and lens.
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(4.5, 11.5, 19, 12), 2, 2);
    p.drawRect(QRectF(10.5, 8.5, 7, 3));
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(QPointF(14, 17.5), 4, 4);

    // Crossed out in red.
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 27), QPointF(24, 5));
    p.end();
    return img.save(out, "BMP") ? 0 : 1;
}
