#include "reports/reportpage.h"
#include "card/pictures.h"

#include <QFileInfo>
#include <QImageReader>

namespace reports {

const ReportText *ReportPage::findText(const QString &value) const
{
    for (const ReportText &t : texts)
        if (t.text == value)
            return &t;
    return nullptr;
}

const ReportPicture *ReportPage::findPicture(const QString &path) const
{
    for (const ReportPicture &p : pictures)
        if (p.path == path)
            return &p;
    return nullptr;
}

QSize pictureSize(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QSize();
    const QByteArray format = pictureReaderFormat(pictureFormat(path));
    if (format.isEmpty())
        return QSize();
    QImageReader reader(path, format);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

ReportText text(qreal x, qreal y, qreal width, qreal height, const QString &value, qreal pointSize, bool bold,
                const QColor &color)
{
    ReportText t;
    t.box = QRectF(x, y, width, height);
    t.text = value;
    t.pointSize = pointSize;
    t.bold = bold;
    t.color = color;
    return t;
}

} // namespace reports
