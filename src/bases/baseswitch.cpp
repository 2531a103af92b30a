/*
 * Checks a base number and shows the caller's error code when the number is unknown.
 */
#include "bases/baseswitch.h"
#include "bases/basecount.h"
#include "platform/prompts.h"

namespace bases {

bool BaseNumberSwitch(int n, int code)
{
    if (isBaseNumber(n))
        return true;
    prompts::message(QStringLiteral("Base inconnue.  Erreur %1").arg(code));
    return false;
}

} // namespace bases
