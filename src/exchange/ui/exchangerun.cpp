#include "exchange/ui/exchangerun.h"

#include "bases/basesession.h"
#include "platform/ui/windowevents.h"
#include "shell/pagekit/pageframe.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

namespace exchange {

ExchangeRun::ExchangeRun(PageFrame *frame, BaseSession *session, const RunControls &controls)
    : m_frame(frame), m_session(session), m_controls(controls), m_bar(controls.bar)
{
    if (m_session)
        m_session->beginJob(m_job);
    // The widget's own states, not those it takes from a hidden or disabled
    // page, so a control of a page not on screen comes back as it was.
    auto remember = [this](QWidget *w, bool enabledChanged) {
        m_saved.append({w, !w->testAttribute(Qt::WA_ForceDisabled), !w->isHidden(), enabledChanged});
    };
    for (QWidget *hidden : {m_controls.ownButton, m_controls.otherButton}) {
        if (hidden) {
            remember(hidden, false);
            hidden->setVisible(false);
        }
    }
    if (QProgressBar *bar = m_bar) {
        remember(bar, false);
        bar->setRange(0, 100);
        bar->setValue(0);
        if (m_controls.red) {
            QPalette p = bar->palette();
            p.setColor(QPalette::Highlight, Qt::red);
            bar->setPalette(p);
        }
        bar->setVisible(true);
        QObject::connect(&m_job, &Job::progress, bar, [bar](int value, int maximum) {
            bar->setRange(0, maximum);
            bar->setValue(value);
        });
    }
    for (QWidget *w : {static_cast<QWidget *>(m_controls.label), m_controls.abortButton}) {
        if (w) {
            remember(w, true);
            w->setEnabled(true);
            w->setVisible(true);
        }
    }
    if (auto *abort = qobject_cast<QAbstractButton *>(m_controls.abortButton))
        m_abort = QObject::connect(abort, &QAbstractButton::clicked, &m_job, &Job::requestStop);
    if (m_frame && m_controls.wholeBase)
        m_otherPages = m_frame->keepOnlyPageOf(m_bar);
}

ExchangeRun::~ExchangeRun()
{
    finish();
}

void ExchangeRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    QObject::disconnect(m_abort);
    // The bar keeps what it shows once the command is over.
    m_job.disconnect();
    if (m_session)
        m_session->endJob(m_job);
    if (m_frame)
        m_frame->restorePages(m_otherPages);
    // Back in the reverse order, so a control remembered twice ends as it
    // was first found.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (!it->widget)
            continue;
        if (it->enabledChanged)
            it->widget->setEnabled(it->enabled);
        it->widget->setVisible(it->visible);
    }
    if (m_controls.red && m_bar)
        m_bar->setPalette(QPalette());
    m_saved.clear();
    m_otherPages.clear();
}

void ExchangeRun::run(const std::function<void()> &work)
{
    QEventLoop loop;
    bool started = false;
    bool done = false;
    QObject::connect(&m_job, &Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    const auto begin = [&] {
        started = true;
        m_job.start(work);
    };
    // A timer rather than a posted call: the window's own due timers and
    // pending events come first.
    QTimer beginning;
    beginning.setSingleShot(true);
    QObject::connect(&beginning, &QTimer::timeout, &loop, begin);
    beginning.start(0);
    while (!done) {
        loop.exec();
        if (done)
            break;
        // The application is quitting, which ends every event loop: the
        // work is asked to stop and waited for, never left running behind
        // the objects it uses.
        m_job.requestStop();
        if (!started)
            begin();
        windowevents::untilDoneWhileQuitting(done);
    }
    m_job.rethrow();
}

} // namespace exchange
