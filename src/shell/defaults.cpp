/*
 * Looks up the installer's integer for a setting, matching its name without regard to case, and
 * gives each base number its display name.
 */
#include "shell/defaults.h"

#include <QRegularExpression>

namespace defaults {

bool integerValue(const QString &name, int *value)
{
    // Matches L01Color through L24Color in any case: a zero before 1 to 9, then 10 to 19, then 20
    // to 24; so L00Color, L1Color and L25Color fall through to false.
    static const QRegularExpression labelColor(QStringLiteral("^L(0[1-9]|1[0-9]|2[0-4])Color$"),
                                               QRegularExpression::CaseInsensitiveOption);
    int v = 0;
    if (name.compare(QLatin1String("Backup"), Qt::CaseInsensitive) == 0)
        v = Backup;
    else if (name.compare(QLatin1String("Ima1_icone"), Qt::CaseInsensitive) == 0)
        v = Ima1Icone;
    else if (name.compare(QLatin1String("LastUsed"), Qt::CaseInsensitive) == 0)
        v = LastUsed;
    else if (name.compare(QLatin1String("Skin"), Qt::CaseInsensitive) == 0)
        v = Skin;
    else if (name.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0)
        v = int(WindowColor);
    else if (labelColor.match(name).hasMatch())
        v = int(LabelColor);
    else
        return false;
    *value = v;
    // The value is written only when the name is known; on false the caller's int is left as it
    // was.
    return true;
}

QString baseName(int base)
{
    switch (base) {
    case 1: return QStringLiteral("Postes radio");
    case 2: return QStringLiteral("Lampes");
    // Any other number, zero or negative included, is shown as its own number, so 3 gives "Base
    // 3".
    default: return QStringLiteral("Base %1").arg(base);
    }
}

} // namespace defaults
