/*
 * Loads the closing picture from the install folder and cuts the closing square from it, plain
 * white when nothing loaded.
 */
#include "shell/closingpicture.h"

#include <QPainter>

namespace shell {

QImage loadClosingPicture(const QString &installDir)
{
    // The folder is joined directly, so it must end with a separator.
    return QImage(installDir + QStringLiteral("Vitro_256_XL.bmp"));
}

QImage closingSquare(const QImage &picture)
{
    QImage square(ClosingSquareRect.size(), QImage::Format_RGB32);
    square.fill(Qt::white);
    if (picture.isNull())
        return square;
    QPainter p(&square);
    // Shifted by (-512, -256), the tiling starts at the client origin; both are multiples of 128.
    p.setBrushOrigin(-ClosingSquareRect.topLeft());
    p.fillRect(square.rect(), QBrush(picture));
    return square;
}

} // namespace shell
