#include "platform/desktop.h"

#include <QDesktopServices>

namespace desktop {

namespace {

class DesktopOpener : public Opener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

DesktopOpener g_desktop;
Opener *g_current = nullptr;

} // namespace

Opener &current() { return g_current ? *g_current : g_desktop; }
void install(Opener *opener) { g_current = opener; }

} // namespace desktop
