#include "reports/ui/drawingprogress.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "exchange/ui/exchangerun.h"
#include "platform/basestore.h"
#include "platform/language.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QWindow>

namespace reports {

namespace {

int g_showDelay = 1000;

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

// Keeps the user's clicks and keys from every window but the progress
// window while it is installed. The window system hands a click or a key
// first to a window (the QWindow under the widgets), which then passes it
// on to its widget, and a key that is a shortcut goes to the shortcut's own
// object: each of them is let through when it belongs to the progress
// window, so that its cancel button and its Escape key stop the drawing.
class InputHold : public QObject
{
public:
    explicit InputHold(const std::unique_ptr<QProgressDialog> &progress) : m_progress(progress)
    {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        return !ofProgressWindow(receiver);
    }

private:
    bool ofProgressWindow(const QObject *receiver) const
    {
        const QProgressDialog *progress = m_progress.get();
        if (!progress)
            return false;
        for (const QObject *o = receiver; o; o = o->parent()) {
            if (o->isWidgetType())
                return static_cast<const QWidget *>(o)->window() == progress;
            if (o->isWindowType())
                return o == progress->windowHandle();
        }
        return false;
    }

    const std::unique_ptr<QProgressDialog> &m_progress;
};

} // namespace

bool DrawingProgress::draw(const ReportDocument &document, BaseSession *session, const Drawing &drawing)
{
    return runJob(session, document.readsBase(), [&](const QSqlDatabase &base, const DrawProgress &progress) {
        // Made and ended here, before the connection it reads through.
        const std::unique_ptr<ReportDocument> own = document.readingFrom(base);
        return drawing(own ? *own : document, progress);
    });
}

bool DrawingProgress::run(BaseSession *session, const Work &work)
{
    return runJob(session, true, work);
}

bool DrawingProgress::runJob(BaseSession *session, bool readsBase, const Work &work)
{
    const QString baseFile = session && readsBase ? session->data().table().filePath() : QString();
    const InputHold hold(m_window);
    // Its step runs in the window's thread, where the progress window lives.
    QObject windowSide;
    // A window left open (the list of missing pictures) may print while
    // another command's job runs: the drawing then waits for it, and the
    // session stays that command's.
    exchange::ExchangeRun run(nullptr, session && !session->isBusy() ? session : nullptr, exchange::RunControls());
    bool done = false;
    run.run([&] {
        std::unique_ptr<basestore::ReadingConnection> reading;
        if (!baseFile.isEmpty())
            reading = std::make_unique<basestore::ReadingConnection>(baseFile);
        // Each step waits for the window to have shown the one before: the
        // progress window says where the work is, and a stop is seen at the
        // next step.
        const DrawProgress progress = [&](int stepDone, int total) {
            bool goOn = true;
            QMetaObject::invokeMethod(&windowSide, [&] { goOn = step(stepDone, total); }, Qt::BlockingQueuedConnection);
            return goOn && !run.stopRequested();
        };
        done = work(reading ? reading->database() : QSqlDatabase(), progress);
    });
    return done;
}

void DrawingProgress::setShowDelay(int milliseconds)
{
    g_showDelay = milliseconds;
}

DrawingProgress::DrawingProgress(const QString &label, QWidget *parent, bool inPages)
    : m_label(label), m_inPages(inPages), m_parent(parent)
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
                         + (m_inPages ? language::tr2(QStringLiteral("Page %1 sur %2"), QStringLiteral("Page %1 of %2")).arg(done).arg(total)
                                      : QStringLiteral("%1 %").arg(qint64(done) * 100 / qMax(1, total)));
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
        m_window->setValue(done);
        m_cancelled = m_window->wasCanceled();
    }
    return !m_cancelled;
}

} // namespace reports
