#include "exchange/progress.h"
#include "exchange/exchangestate.h"
#include "shell/mainwindow.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTabWidget>

namespace exchange {

namespace {

// What could move, re-query or replace the base or a result set while a
// command walks it: the main list, the base buttons and every other
// command of the exchange, backup and base management pages. Controls that
// a build does not have are skipped.
const char *const OutOfUse[] = {
    "DBGrid1",  "BitBtn33", "BitBtn34", "BitBtn35", "BitBtn36", "BitBtn37", "BitBtn38", "BitBtn39",
    "BitBtn17", "BitBtn52", "BitBtn47", "BitBtn22", "BitBtn53", "BitBtn67", "SG5",      "BitBtn19",
    "BitBtn66", "BitBtn55", "BitBtn60", "BitBtn44", "BitBtn69", "BitBtn27", "BitBtn28", "BitBtn21",
    "BitBtn42", "BitBtn20", "BitBtn70",
};

// The window is repainted and its events handled this often while a
// command runs: enough for the bar to move and the abort button to answer
// at once, without paying for an event pass per record.
constexpr qint64 PumpIntervalMs = 100;

bool &flagOf(AbortFlag flag)
{
    return flag == AbortFlag::Export ? ExportAbortRequested : ImportAbortRequested;
}

} // namespace

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    return int(qBound(qint64(0), done * 100 / total, qint64(100)));
}

ExchangeRun::ExchangeRun(TForm1 *form, AbortFlag flag, const RunControls &controls)
    : m_form(form), m_flag(flag), m_controls(controls)
{
    flagOf(m_flag) = false;
    m_sincePump.start();
    if (!m_form)
        return;
    TForm1 &f = *m_form;
    // The widget's own states, not those it takes from a hidden or disabled
    // page, so a control of a page not on screen comes back as it was.
    auto remember = [this](QWidget *w) { m_saved.append({w, !w->testAttribute(Qt::WA_ForceDisabled), !w->isHidden()}); };
    auto named = [&f](const QString &name) -> QWidget * { return name.isEmpty() || !f.hasControl(name) ? nullptr : f.control(name); };

    for (const char *name : OutOfUse) {
        QWidget *w = named(QLatin1String(name));
        if (!w || QLatin1String(name) == m_controls.abortButton)
            continue;
        remember(w);
        w->setEnabled(false);
    }
    if (QWidget *own = named(m_controls.ownButton)) {
        remember(own);
        own->setVisible(false);
    }
    if (auto *bar = qobject_cast<QProgressBar *>(named(m_controls.bar))) {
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
    for (const QString &name : {m_controls.label, m_controls.abortButton}) {
        if (QWidget *w = named(name)) {
            remember(w);
            w->setEnabled(true);
            w->setVisible(true);
        }
    }
    if (m_controls.wholeBase) {
        // Only the page holding the command's controls stays reachable, and
        // on the management page only that sub-page.
        QWidget *anchor = named(m_controls.bar);
        for (const QString &tabsName : {QStringLiteral("PageControl1"), QStringLiteral("PageControl3")}) {
            if (!f.hasControl(tabsName))
                continue;
            auto *tabs = f.ctl<QTabWidget>(tabsName);
            int keep = tabs->currentIndex();
            for (int i = 0; anchor && i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(anchor))
                    keep = i;
            tabs->setCurrentIndex(keep);
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == keep || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                // The main pages' tabs are hidden, the sub-pages' disabled.
                if (tabsName == QLatin1String("PageControl1"))
                    tabs->setTabVisible(i, false);
                else
                    tabs->setTabEnabled(i, false);
                m_hiddenTabs.append({tabs, i});
            }
        }
    }
    pump();
}

ExchangeRun::~ExchangeRun()
{
    finish();
}

void ExchangeRun::finish()
{
    if (!m_form)
        return;
    TForm1 &f = *m_form;
    for (const auto &[tabs, i] : m_hiddenTabs) {
        if (!tabs)
            continue;
        if (tabs == f.pageControl1())
            tabs->setTabVisible(i, true);
        else
            tabs->setTabEnabled(i, true);
    }
    // Back in the reverse order, so a control remembered twice ends as it
    // was first found.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (!it->widget)
            continue;
        it->widget->setEnabled(it->enabled);
        it->widget->setVisible(it->visible);
    }
    if (m_controls.red && f.hasControl(m_controls.bar))
        f.control(m_controls.bar)->setPalette(QPalette());
    m_saved.clear();
    m_hiddenTabs.clear();
    m_form = nullptr;
}

bool ExchangeRun::ProgressAbortLoop(qint64 done, qint64 total)
{
    m_position = percentOf(done, total);
    if (m_sincePump.elapsed() >= PumpIntervalMs)
        pump();
    return flagOf(m_flag);
}

void ExchangeRun::pump()
{
    if (m_form && m_form->hasControl(m_controls.bar))
        if (auto *bar = qobject_cast<QProgressBar *>(m_form->control(m_controls.bar)))
            bar->setValue(m_position);
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

} // namespace exchange
