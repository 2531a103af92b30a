// The tooltips of the card's field lines.

#include "card/fieldtooltips.h"

namespace card {

namespace {

// The length past which a line shows its whole value. The picture and
// file lines are as wide as the others but hold paths.
int wholeValueLength(const QString &field)
{
    if (field == QLatin1String("Picture1"))
        return 100;
    if (field == QLatin1String("Picture2") || field == QLatin1String("Schema2"))
        return 38;
    return 52;
}

} // namespace

QString fieldTooltip(const QString &field, const QString &value, bool french)
{
    if (field == QLatin1String("Quantity"))
        return QString();
    if (value.size() > wholeValueLength(field))
        return value;
    if (field == QLatin1String("Picture1"))
        return french ? QStringLiteral("Cliquez sur la flêche 1 pour voir la première photo")
                      : QStringLiteral("Click on arrow 1 to see the first picture");
    if (field == QLatin1String("Picture2"))
        return french ? QStringLiteral("Cliquez sur la flêche 2 pour voir la seconde photo")
                      : QStringLiteral("Click on arrow 2 to see the second picture");
    return QString();
}

} // namespace card
