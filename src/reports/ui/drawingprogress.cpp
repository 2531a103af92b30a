#include "reports/ui/drawingprogress.h"
#include "platform/language.h"
#include "platform/ui/windowevents.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>

namespace reports {

namespace {

int g_showDelay = 1000;

// How often the window's messages are seen to before the progress window
// shows: often enough for the window to repaint, rarely enough to cost
// nothing.
constexpr qint64 EventsEveryMs = 50;

constexpr int ProgressWidth = 320;

// Where a window of a size opens centred over its owner window (or over the
// screen without one), kept whole on the owner's screen: its title bar is
// never off the screen.
QPoint placeOver(const QWidget *owner, const QSize &size)
{
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QPoint centre = owner ? owner->frameGeometry().center() : available.center();
    QPoint at = centre - QPoint(size.width() / 2, size.height() / 2);
    at.setX(qMax(available.left(), qMin(at.x(), available.right() + 1 - size.width())));
    at.setY(qMax(available.top(), qMin(at.y(), available.bottom() + 1 - size.height())));
    return at;
}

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
    const QString text = m_label + QLatin1Char('\n')
                         + language::tr2(QStringLiteral("Page %1 sur %2"), QStringLiteral("Page %1 of %2")).arg(done).arg(total);
    if (!m_window && done < total && m_clock.elapsed() >= g_showDelay) {
        QWidget *owner = m_parent ? m_parent->window() : nullptr;
        m_window = std::make_unique<QProgressDialog>(owner);
        m_window->setObjectName(QStringLiteral("DrawingProgress"));
        m_window->setWindowTitle(QStringLiteral("Vitrorama"));
        m_window->setCancelButtonText(language::tr2(QStringLiteral("Annuler"), QStringLiteral("Cancel")));
        // Nothing else of the program may be used while it draws: a second
        // drawing would start inside this one.
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        m_window->setRange(0, total);
        m_window->setMinimumWidth(ProgressWidth);
        m_window->setLabelText(text);
        // Its size and place are settled before it first shows: a window
        // left for the window manager to place may open anywhere (in a
        // corner, its title bar off the screen), and one that grows once
        // shown is no longer centred.
        m_window->resize(m_window->sizeHint().expandedTo(QSize(ProgressWidth, 0)));
        m_window->move(placeOver(owner, m_window->size()));
        m_window->show();
    }
    if (m_window) {
        m_window->setLabelText(text);
        // A modal progress window sees to the messages itself here.
        m_window->setValue(done);
        m_cancelled = m_window->wasCanceled();
    } else if (m_clock.elapsed() - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = m_clock.elapsed();
        // The drawing stays here: its painter is the printer's, which
        // belongs to the window's thread. Until the progress window shows,
        // the user's clicks and keys wait: the window repaints but no
        // command runs inside the drawing.
        windowevents::repaintOnly();
    }
    return !m_cancelled;
}

} // namespace reports
