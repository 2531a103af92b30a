#include "shell/ui/hints.h"

#include "shell/pagekit/widgets.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace shell {

QString currentHintFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!ui::hint(w).isEmpty())
            return ui::statusHint(w);
    }
    return QString();
}

namespace {

// Watches the pointer over every window of the program. The hint is taken
// after the move has been handled, so that the base buttons' flag is
// already up to date when the handler runs.
class HintTracker : public QObject
{
public:
    HintTracker(QWidget &window, const std::function<void(const QString &)> &show)
        : QObject(&window), m_window(window), m_show(show)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box opening over the main window takes the pointer: the hint of
        // the control last pointed at no longer belongs on the screen.
        if (event->type() == QEvent::WindowBlocked && (watched == &m_window || watched == m_window.windowHandle())) {
            clear();
            return QObject::eventFilter(watched, event);
        }
        if (watched->isWindowType()) {
            if (event->type() == QEvent::MouseMove)
                pointerAt(static_cast<QWindow *>(watched), static_cast<QMouseEvent *>(event)->globalPosition());
            else if (event->type() == QEvent::Enter)
                pointerAt(static_cast<QWindow *>(watched), static_cast<QEnterEvent *>(event)->globalPosition());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void pointerAt(QWindow *window, const QPointF &global)
    {
        m_pointerWindow = window;
        m_global = global.toPoint();
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    }

    void clear()
    {
        m_pointerWindow = nullptr;
        if (m_current.isEmpty())
            return;
        m_current.clear();
        m_show(m_current);
    }

    void update()
    {
        m_pending = false;
        if (!m_pointerWindow)
            return;
        QWidget *top = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == m_pointerWindow) {
                top = w;
                break;
            }
        if (!top)
            return;
        QWidget *under = top->childAt(top->mapFromGlobal(m_global));
        // The line above the base buttons keeps the hint it shows while the
        // pointer rests on it, so that its tooltip can show a cut hint whole.
        if (under && under->objectName() == QLatin1String("Label117") && !static_cast<QLabel *>(under)->text().isEmpty())
            return;
        const QString hint = currentHintFor(under ? under : top);
        if (hint == m_current)
            return;
        m_current = hint;
        m_show(hint);
    }

    QWidget &m_window;
    std::function<void(const QString &)> m_show;
    QPointer<QWindow> m_pointerWindow;
    QPoint m_global;
    QString m_current;
    bool m_pending = false;
};

} // namespace

void installHintHandler(QWidget &window, const std::function<void(const QString &)> &show)
{
    new HintTracker(window, show);
}

} // namespace shell
