#include "reports/reportpage.h"
#include "card/pictures.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QMutex>

#include <sys/stat.h>

namespace reports {

std::unique_ptr<ReportDocument> ReportDocument::readingFrom(const QSqlDatabase &) const
{
    return nullptr;
}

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

namespace {

// A picture size read from a file, with what the file was like then.
struct KnownSize {
    struct timespec modified;
    off_t bytes;
    QSize size;
};

} // namespace

QSize pictureSize(const QString &path)
{
    if (path.isEmpty())
        return QSize();
    struct stat file;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return QSize();
    const QByteArray format = pictureReaderFormat(pictureFormat(path));
    if (format.isEmpty())
        return QSize();
    // A list or a run of cards asks for the same pictures again and again: a
    // file unchanged since its header was read keeps the size read then.
    static QMutex mutex;
    static QCache<QString, KnownSize> known(4096);
    {
        const QMutexLocker lock(&mutex);
        const KnownSize *k = known.object(path);
        if (k && k->bytes == file.st_size && k->modified.tv_sec == file.st_mtim.tv_sec
            && k->modified.tv_nsec == file.st_mtim.tv_nsec)
            return k->size;
    }
    QImageReader reader(path, format);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        size = QSize();
    const QMutexLocker lock(&mutex);
    known.insert(path, new KnownSize{file.st_mtim, file.st_size, size});
    return size;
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
