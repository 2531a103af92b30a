/*
 * Names and places the base buttons: the first seven take the designed BitBtn names, later bases
 * the BaseButton scheme.
 */
#include "shell/basebuttons.h"

#include <algorithm>

namespace shell::basebuttons {

namespace {
// BitBtn33 is base 1's button.
constexpr int FirstDesignedNumber = 33;
} // namespace

QString objectName(int n)
{
    // n = 1 gives BitBtn33, n = 7 BitBtn39, n = 8 BaseButton8.
    if (n <= DesignedCount)
        return QStringLiteral("BitBtn%1").arg(FirstDesignedNumber - 1 + n);
    return QStringLiteral("BaseButton%1").arg(n);
}

QRect place(int n, int count)
{
    // Seven buttons keep the pitch of 16; ten get 120 / 10 = 12; a count of 0 is taken as 1.
    const int pitch = std::min(DesignedPitch, Row.width() / std::max(count, 1));
    return QRect(Row.x() + pitch * (n - 1), Row.y(), pitch, Row.height());
}

QString caption(int n)
{
    return QString::number(n);
}

QString startHint(int n)
{
    return QStringLiteral("Base %1").arg(n);
}

} // namespace shell::basebuttons
