#pragma once
// The window's side of a long exchange command (the exports, the imports).
// An ExchangeRun lives for the length of the command: it holds the
// command's job, tells the session it is busy with it (each page then puts
// out of use its own commands that could move or replace the base or the
// result set the command walks), shows the progress bar, the abort button
// and the label, and for a command over the whole base leaves only its own
// page in reach. run() hands the work to the job thread while the window's
// event loop goes on here, outside the work: the bar follows the job's
// progress and the abort button asks the job to stop. Its destruction puts
// every control back as it found it, so every way out (the end, an abort,
// an error) restores the window.

#include "platform/job.h"

#include <QMetaObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <utility>

class QLabel;
class QProgressBar;
class QTabWidget;
class QWidget;
class BaseSession;
class PageFrame;

namespace exchange {

// The command's own controls; any of them may be missing.
struct RunControls {
    QProgressBar *bar = nullptr;
    QWidget *abortButton = nullptr;
    QLabel *label = nullptr;
    QWidget *ownButton = nullptr; // hidden while the command runs
    bool red = false;             // the exports' red bar
    bool wholeBase = false;       // the other pages are out of reach meanwhile
    // Hidden as well: the export of the whole base that is not running,
    // so that only the abort button stands where the exports stood.
    QWidget *otherButton = nullptr;
};

class ExchangeRun
{
public:
    // frame may be null: the window's pages are then left alone; session
    // may be null: no page is told, and only the run's own controls are used.
    ExchangeRun(PageFrame *frame, BaseSession *session, const RunControls &controls);
    ~ExchangeRun();
    // Puts the window back now (the destructor then does nothing). A command
    // calls it before its own last steps, so that what they set (a button
    // disabled by the search page's reset) is not undone afterwards.
    void finish();
    ExchangeRun(const ExchangeRun &) = delete;
    ExchangeRun &operator=(const ExchangeRun &) = delete;

    // Runs work on the job thread and returns once it has returned,
    // throwing again what it threw. Meanwhile the window handles its events
    // (repaints, the abort button); the work begins once the window has
    // shown the bar and handled what was already pending, so an abort
    // clicked as the command began is seen at the first record.
    void run(const std::function<void()> &work);

    // The step after each record, from the work: done of total (any unit:
    // records, rows, bytes). The bar shows done * 100 / total. True when the
    // user asked to stop.
    bool ProgressAbortLoop(qint64 done, qint64 total) { return m_job.step(done, total); }
    // The step while a helper opens a file and there is no count: the bar
    // only says that the work goes on. True when the user asked to stop.
    bool working() { return m_job.working(); }
    bool stopRequested() const { return m_job.stopRequested(); }

    // The position shown (0..100), for tests.
    int position() const { return m_job.value(); }

private:
    struct Saved {
        QPointer<QWidget> widget;
        bool enabled;
        bool visible;
        bool enabledChanged; // else only its visibility was changed
    };

    Job m_job;
    PageFrame *m_frame;
    QPointer<BaseSession> m_session;
    RunControls m_controls;
    QPointer<QProgressBar> m_bar;
    bool m_finished = false;
    QVector<Saved> m_saved;
    QVector<std::pair<QPointer<QTabWidget>, int>> m_otherPages;
    QMetaObject::Connection m_abort;
};

} // namespace exchange
