/*
 * Disables a page's controls while its session is busy, through follow connected to busyChanged,
 * and afterwards gives each control back the enabled state it had.
 */
#include "shell/pagekit/busycontrols.h"

#include "bases/basesession.h"

#include <QWidget>

BusyControls::BusyControls(BaseSession &session, QObject *owner, std::function<QList<QWidget *>()> controls)
    : QObject(owner), m_controls(std::move(controls))
{
    connect(&session, &BaseSession::busyChanged, this, &BusyControls::follow);
}

void BusyControls::follow(bool busy)
{
    if (busy) {
        // WA_ForceDisabled is set only by an explicit disable, not by a disabled parent, so the
        // control's own state is what gets saved.
        m_saved.clear();
        for (QWidget *w : m_controls()) {
            if (!w)
                continue;
            m_saved.append({w, !w->testAttribute(Qt::WA_ForceDisabled)});
            w->setEnabled(false);
        }
        return;
    }
    // A control destroyed meanwhile has a null QPointer and is skipped.
    for (const auto &[widget, enabled] : m_saved)
        if (widget)
            widget->setEnabled(enabled);
    m_saved.clear();
}
