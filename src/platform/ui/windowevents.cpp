#include "platform/ui/windowevents.h"

#include <QCoreApplication>

namespace windowevents {

void repaintOnly()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace windowevents
