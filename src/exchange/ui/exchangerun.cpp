#include "exchange/ui/exchangerun.h"
#include "shell/pagekit/pageframe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

namespace exchange {

namespace {

// The window is repainted and its events handled this often while a
// command runs: enough for the bar to move and the abort button to answer
// at once, without paying for an event pass per record.
constexpr qint64 PumpIntervalMs = 100;

} // namespace

ExchangeRun::ExchangeRun(PageFrame *frame, AbortFlag flag, const RunControls &controls)
    : m_frame(frame), m_flag(flag), m_controls(controls), m_bar(controls.bar)
{
    abortRequested(m_flag) = false;
    // The widget's own states, not those it takes from a hidden or disabled
    // page, so a control of a page not on screen comes back as it was.
    auto remember = [this](QWidget *w) { m_saved.append({w, !w->testAttribute(Qt::WA_ForceDisabled), !w->isHidden()}); };

    if (m_frame) {
        for (QWidget *w : m_frame->baseCommands()) {
            if (w == m_controls.abortButton)
                continue;
            remember(w);
            w->setEnabled(false);
        }
    }
    for (QWidget *hidden : {m_controls.ownButton, m_controls.otherButton}) {
        if (hidden) {
            remember(hidden);
            hidden->setVisible(false);
        }
    }
    if (QProgressBar *bar = m_bar) {
        remember(bar);
        bar->setRange(0, 100);
        bar->setValue(0);
        if (m_controls.red) {
            QPalette p = bar->palette();
            p.setColor(QPalette::Highlight, Qt::red);
            bar->setPalette(p);
        }
        bar->setVisible(true);
    }
    for (QWidget *w : {static_cast<QWidget *>(m_controls.label), m_controls.abortButton}) {
        if (w) {
            remember(w);
            w->setEnabled(true);
            w->setVisible(true);
        }
    }
    if (m_frame && m_controls.wholeBase)
        m_otherPages = m_frame->keepOnlyPageOf(m_bar);
    pump();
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
    if (m_frame)
        m_frame->restorePages(m_otherPages);
    // Back in the reverse order, so a control remembered twice ends as it
    // was first found.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (!it->widget)
            continue;
        it->widget->setEnabled(it->enabled);
        it->widget->setVisible(it->visible);
    }
    if (m_controls.red && m_bar)
        m_bar->setPalette(QPalette());
    m_saved.clear();
    m_otherPages.clear();
}

bool ExchangeRun::ProgressAbortLoop(qint64 done, qint64 total)
{
    m_position = percentOf(done, total);
    // The first record hands the window its events at once: an Abort
    // clicked as the command opened its source is seen, however short the
    // copy that follows.
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= PumpIntervalMs)
        pump();
    return abortRequested(m_flag);
}

void ExchangeRun::pump()
{
    if (m_bar && !m_finished)
        m_bar->setValue(m_position);
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

} // namespace exchange
