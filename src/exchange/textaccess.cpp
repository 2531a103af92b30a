/*
 * Derives a base name from an imported file's path: "Stock.accdb" gives "Stock", and a name no
 * longer than its cut gives empty.
 */
#include "exchange/textaccess.h"

#include <QFileInfo>

namespace exchange {

QString baseNameFromFile(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const int cut = name.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive) ? 6 : 4;
    return name.size() <= cut ? QString() : name.left(name.size() - cut);
}

} // namespace exchange
