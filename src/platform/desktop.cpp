#include "platform/desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace desktop {

namespace {

// Whether the desktop names a program for the kind of a local file. Where
// xdg-open is the launcher it starts, and Qt reports success, even when it
// then finds no program and nothing opens: the desktop's own list of
// associations is asked first. Without that list (no xdg-mime), or when it
// cannot answer, Qt's own result stands.
bool hasProgramFor(const QUrl &url)
{
    if (!url.isLocalFile())
        return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

class DesktopOpener : public Opener
{
public:
    bool openUrl(const QUrl &url) override { return hasProgramFor(url) && QDesktopServices::openUrl(url); }
};

DesktopOpener g_desktop;
Opener *g_current = nullptr;

} // namespace

Opener &current() { return g_current ? *g_current : g_desktop; }
void install(Opener *opener) { g_current = opener; }

} // namespace desktop
