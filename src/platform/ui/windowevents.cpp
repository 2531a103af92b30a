#include "platform/ui/windowevents.h"

#include <QCoreApplication>

namespace windowevents {

void repaintOnly()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void withModalInput()
{
    QCoreApplication::processEvents();
}

} // namespace windowevents
