#include "card/pictures.h"

#include <QDir>

bool isDisplayable(const QString &value)
{
    QString name = value;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot).toUpper();
    return ext == QLatin1String(".BMP") || ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")
           || ext == QLatin1String(".GIF");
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
    if (base.isEmpty())
        return rel;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return base + rel;
}
