#pragma once
// The busy cursor and the progress window of a long drawing (printing a
// report, writing its PDF). The cursor shows from the start; the window,
// with its bar and its cancel button, shows once the drawing has taken
// more than a second, centred over the window the user acted in. The window's
// messages are processed between pages, so the program stays responsive.

#include "reports/reportoutput.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace reports {

class DrawingProgress
{
public:
    // `label` says what is being drawn ("Impression", ...).
    DrawingProgress(const QString &label, QWidget *parent);
    ~DrawingProgress();
    DrawingProgress(const DrawingProgress &) = delete;
    DrawingProgress &operator=(const DrawingProgress &) = delete;

    // The progress to hand to the drawing.
    DrawProgress callback();
    // Whether the user stopped the drawing.
    bool cancelled() const { return m_cancelled; }

    // How long a drawing runs before the window shows (one second); tests
    // set 0 to see it at once.
    static void setShowDelay(int milliseconds);

private:
    bool step(int done, int total);

    QString m_label;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::unique_ptr<QProgressDialog> m_window;
    bool m_cancelled = false;
};

} // namespace reports
