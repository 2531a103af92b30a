/*
 * Both functions handle only non-input events; the second blocks between batches, so done must be
 * set by an event handled inside that loop.
 */
#include "platform/ui/windowevents.h"

#include <QCoreApplication>

namespace windowevents {

void repaintOnly()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void untilDoneWhileQuitting(const bool &done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace windowevents
