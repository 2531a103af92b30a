#pragma once
// The busy cursor and the progress window of a long drawing (printing a
// report, writing its PDF) or writing (the card HTML file). The cursor shows from the start; the window,
// with its bar and its cancel button, shows once the drawing has taken
// more than a second, centred over the window the user acted in.
//
// draw() runs the drawing as a job, away from the window's thread, while
// the window's event loop goes on outside it: the window stays drawn and
// the progress window follows the pages. Until the progress window shows
// (it then keeps the rest of the program out of reach), the user's clicks
// and keys wait, so that no command starts while the report is drawn.

#include "reports/reportoutput.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class BaseSession;
class QProgressDialog;
class QSqlDatabase;
class QWidget;

namespace reports {

class DrawingProgress
{
public:
    // `label` says what is being drawn ("Impression", ...). The window
    // counts pages, or with inPages false the percentage done.
    DrawingProgress(const QString &label, QWidget *parent, bool inPages = true);
    ~DrawingProgress();
    DrawingProgress(const DrawingProgress &) = delete;
    DrawingProgress &operator=(const DrawingProgress &) = delete;

    // What draws the report onto its device, given the progress to hand
    // to the drawing; false when the progress stopped it.
    using Drawing = std::function<bool(const ReportDocument &document, const DrawProgress &progress)>;
    // Runs drawing on the job thread over the report as it reads the open
    // base of session through a connection of its own (with no session, a
    // report that reads the base reads nothing). The session is busy
    // meanwhile. Returns what drawing returned, throws again what it threw.
    bool draw(const ReportDocument &document, BaseSession *session, const Drawing &drawing);

    // Runs work on the job thread as draw() runs a drawing, reading the open
    // base of session through a connection of its own (none without a
    // session); its progress counts in any unit. Returns what work returned,
    // throws again what it threw.
    using Work = std::function<bool(const QSqlDatabase &base, const DrawProgress &progress)>;
    bool run(BaseSession *session, const Work &work);

    // The progress as the window's thread shows it.
    DrawProgress callback();
    // Whether the user stopped the drawing.
    bool cancelled() const { return m_cancelled; }

    // How long a drawing runs before the window shows (one second); tests
    // set 0 to see it at once.
    static void setShowDelay(int milliseconds);

private:
    bool step(int done, int total);
    // The same work with a connection only when readsBase.
    bool runJob(BaseSession *session, bool readsBase, const Work &work);

    QString m_label;
    bool m_inPages = true;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
    bool m_cancelled = false;
};

} // namespace reports
