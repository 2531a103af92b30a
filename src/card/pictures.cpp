/*
 * Decides which of a record's file fields the card shows, turns that field into a path, and sizes
 * the picture for the card and its window. Extensions come from the last path element, with either
 * separator accepted, and are compared in capitals, so pictureFormat, isDisplayable and
 * choosePicture agree on what a picture is. joinPicturePath changes separators before joining. The
 * sizing functions work only on the sizes they are given and share no state.
 */
#include "card/pictures.h"
#include "bases/record.h"
#include "card/cardstate.h"

#include <QDir>

namespace {

// The extension of the last element of a stored path, dot included, in
// capitals; stored paths may come from Windows with "\".
QString extensionOf(const QString &value)
{
    // Backslashes become slashes before the last element is taken, so "C:\Pics\a.b\photo.jpeg"
    // gives "photo.jpeg" and then ".JPEG"; a dot in a folder name, as in "a.b/photo", gives no
    // extension.
    QString name = value;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

// The window frame around the picture: borders and caption bar.
constexpr int FrameWidth = 9;
constexpr int FrameHeight = 27;

} // namespace

bool isDisplayable(const QString &value)
{
    return pictureFormat(value) != PictureFormat::None;
}

PictureFormat pictureFormat(const QString &path)
{
    const QString ext = extensionOf(path);
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
        return PictureFormat::Jpeg;
    if (ext == QLatin1String(".BMP"))
        return PictureFormat::Bitmap;
    if (ext == QLatin1String(".GIF"))
        return PictureFormat::Gif;
    return PictureFormat::None;
}

QByteArray pictureReaderFormat(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg: return QByteArrayLiteral("jpeg");
    case PictureFormat::Bitmap: return QByteArrayLiteral("bmp");
    case PictureFormat::Gif: return QByteArrayLiteral("gif");
    case PictureFormat::None: break;
    }
    return QByteArray();
}

PictureChoice choosePicture(const QString &picture1, const QString &picture2, const QString &schema)
{
    if (isDisplayable(picture1))
        return PictureChoice::Picture1;
    if (isDisplayable(picture2))
        return PictureChoice::Picture2;
    if (isDisplayable(schema))
        return PictureChoice::Schema;
    return PictureChoice::None;
}

QString joinPicturePath(const QString &folder, const QString &stored)
{
    QString rel = stored;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = folder;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With no folder the stored value comes back alone, leading slashes kept; otherwise exactly
    // one slash joins them, so "C:\Pics" and "\cards\a.jpg" give "C:/Pics/cards/a.jpg".
    if (base.isEmpty())
        return rel;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return base + rel;
}

QSize fittedPictureSize(const QSize &picture, const QSize &box, bool stretch)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    // Unstretched, 300x200 in a 400x400 box stays 300x200 and 800x600 shrinks to 400x300;
    // stretched, 100x50 grows to 400x200.
    if (!stretch && picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio);
}

QRect pictureWindowGeometry(const QSize &picture, const QRect &screen, const QPoint &topLeft)
{
    // A 640x480 picture asks for 649x507, cut to 600 wide on a 600-pixel screen; only the left
    // edge is moved, the top is kept as given.
    int width = picture.width() + FrameWidth;
    int height = picture.height() + FrameHeight;
    if (screen.width() < width)
        width = screen.width();
    if (screen.height() < height)
        height = screen.height();
    QPoint at = topLeft;
    if (at.x() < screen.left())
        at.setX(screen.left());
    return QRect(at, QSize(width, height));
}

ShownPicture shownPicture(const CollectionRecord &r, const card::State &flags, const QString &picturesFolder,
                          bool picture1AsIcon)
{
    ShownPicture shown;
    // Each set flag overwrites the earlier choice; the Schema2 value is used as stored, without
    // the picture folder.
    if (flags.ShowPicture1)
        shown = {joinPicturePath(picturesFolder, r.text(QStringLiteral("Picture1"))), !picture1AsIcon};
    if (flags.ShowPicture2)
        shown = {joinPicturePath(picturesFolder, r.text(QStringLiteral("Picture2"))), true};
    if (flags.ShowSchema)
        shown = {r.text(QStringLiteral("Schema2")), true};
    return shown;
}
