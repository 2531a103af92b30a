#pragma once
// Which of a record's three file fields the card shows, where the file is,
// and how a picture is fitted into the card's box and the picture window.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

struct CollectionRecord;
namespace card {
struct State;
}

enum class PictureChoice { None, Picture1, Picture2, Schema };

// True when the value's extension is one the card can show.
bool isDisplayable(const QString &value);
// The first of the three values with a displayable extension.
PictureChoice choosePicture(const QString &picture1, const QString &picture2, const QString &schema);
// A stored picture path joined to the picture folder; stored values may use
// "\" from Windows data.
QString joinPicturePath(const QString &folder, const QString &stored);

// The file the card shows for a record under the card's picture flags (of two
// flags set, the later of Picture1, Picture2, Schema2 wins; none set, no
// file) and whether it is stretched to the card's box: the first picture
// keeps its own size when the settings show it as an icon.
struct ShownPicture {
    QString path;
    bool stretch = false;
};
ShownPicture shownPicture(const CollectionRecord &record, const card::State &flags, const QString &picturesFolder,
                          bool picture1AsIcon);

// How a picture file is read, by the extension of its name.
enum class PictureFormat { None, Jpeg, Bitmap, Gif };
PictureFormat pictureFormat(const QString &path);
// The picture reader's format name for a kind of file; empty for None.
QByteArray pictureReaderFormat(PictureFormat format);

// The size a picture takes in a box, keeping its proportions: stretched, it
// fills the box as far as its proportions allow; otherwise a picture that
// fits keeps its natural size and only a larger one is reduced.
QSize fittedPictureSize(const QSize &picture, const QSize &box, bool stretch);

// The outer geometry (frame included) of the full-size picture window for a
// picture: the picture plus the window's frame, no larger than the screen,
// its left edge brought back onto the screen.
QRect pictureWindowGeometry(const QSize &picture, const QRect &screen, const QPoint &topLeft);
