// What the pages ask of the window while a long command walks the base.

#include "search/ui/searchpage.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/managementpage.h"

#include <QTabWidget>

// Leaves one usable tab in the main tabs and, if the management page exists, in its tabs too. It
// returns each tab it hid or disabled, so restorePages undoes exactly those.
TForm1::ChangedTabs TForm1::keepOnlyPageOf(QWidget *anchor)
{
    ChangedTabs changed;
    QTabWidget *managementTabs = m_managementPage ? m_managementPage->tabs() : nullptr;
    for (QTabWidget *tabs : {m_pageTabs, managementTabs}) {
        if (!tabs)
            continue;
        int keep = tabs->currentIndex();
        // With an anchor, the last tab whose page contains it is kept; without one, the current
        // tab stays.
        for (int i = 0; anchor && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(anchor))
                keep = i;
        tabs->setCurrentIndex(keep);
        for (int i = 0; i < tabs->count(); ++i) {
            // Tabs that are already hidden or disabled are skipped and not recorded, so restoring
            // never brings them back.
            if (i == keep || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            // The main pages' tabs are hidden, the sub-pages' disabled.
            if (tabs == m_pageTabs)
                tabs->setTabVisible(i, false);
            else
                tabs->setTabEnabled(i, false);
            changed.append({tabs, i});
        }
    }
    return changed;
}

void TForm1::restorePages(const ChangedTabs &changed)
{
    for (const auto &[tabs, i] : changed) {
        if (!tabs)
            continue;
        // Mirrors keepOnlyPageOf: visibility for the main tabs, the enabled state for all others.
        if (tabs == pageControl1())
            tabs->setTabVisible(i, true);
        else
            tabs->setTabEnabled(i, true);
    }
}

QProgressBar *TForm1::resultExportBar() const
{
    return searchPage()->exportBar();
}
