#pragma once
// Which of a record's three file fields the card shows, and where the file is.

#include <QString>

struct CollectionRecord;

enum class PictureChoice { None, Picture1, Picture2, Schema };

// True when the value's extension is one the card can show.
bool isDisplayable(const QString &value);
// The first of the three values with a displayable extension.
PictureChoice choosePicture(const QString &picture1, const QString &picture2, const QString &schema);
// A stored picture path joined to the picture folder; stored values may use
// "\" from Windows data.
QString joinPicturePath(const QString &folder, const QString &stored);
