#include "reports/ui/drawingprogress.h"
#include "shell/shellstate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

namespace reports {

namespace {

int g_showDelay = 1000;

// How often the window's messages are seen to before the progress window
// shows: often enough for the window to repaint, rarely enough to cost
// nothing.
constexpr qint64 EventsEveryMs = 50;

} // namespace

void DrawingProgress::setShowDelay(int milliseconds)
{
    g_showDelay = milliseconds;
}

DrawingProgress::DrawingProgress(const QString &label, QWidget *parent) : m_label(label), m_parent(parent)
{
    // The arrow stays with the busy sign, so the cancel button can be
    // pointed at.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_clock.start();
}

DrawingProgress::~DrawingProgress()
{
    m_window.reset();
    QApplication::restoreOverrideCursor();
}

DrawProgress DrawingProgress::callback()
{
    return [this](int done, int total) { return step(done, total); };
}

bool DrawingProgress::step(int done, int total)
{
    if (m_cancelled)
        return false;
    if (!m_window && done < total && m_clock.elapsed() >= g_showDelay) {
        m_window = std::make_unique<QProgressDialog>(m_parent);
        m_window->setObjectName(QStringLiteral("DrawingProgress"));
        m_window->setWindowTitle(QStringLiteral("Vitrorama"));
        m_window->setCancelButtonText(shell::tr2(QStringLiteral("Annuler"), QStringLiteral("Cancel")));
        // Nothing else of the program may be used while it draws: a second
        // drawing would start inside this one.
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        m_window->setRange(0, total);
        m_window->setMinimumWidth(320);
        m_window->show();
    }
    if (m_window) {
        m_window->setLabelText(m_label + QLatin1Char('\n')
                               + shell::tr2(QStringLiteral("Page %1 sur %2"), QStringLiteral("Page %1 of %2"))
                                     .arg(done)
                                     .arg(total));
        // A modal progress window sees to the messages itself here.
        m_window->setValue(done);
        m_cancelled = m_window->wasCanceled();
    } else if (m_clock.elapsed() - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = m_clock.elapsed();
        // Until the progress window shows, the user's clicks and keys wait:
        // the window repaints but no command runs inside the drawing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !m_cancelled;
}

} // namespace reports
