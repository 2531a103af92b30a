#pragma once
// The picture shown while the main window closes.

#include <QImage>
#include <QRect>
#include <QString>

namespace shell {

// Where the picture goes, in the window's client coordinates.
constexpr QRect ClosingSquareRect(512, 256, 128, 128);

// The file beside the program; a null image when it is missing or not a
// readable picture.
QImage loadClosingPicture(const QString &installDir);

// The square's content: the picture repeated from the client area's
// top-left corner, so a 128 x 128 picture fills it exactly once and a
// larger one shows its top-left part.
QImage closingSquare(const QImage &picture);

} // namespace shell
