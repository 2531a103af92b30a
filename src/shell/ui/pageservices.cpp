// What the pages ask of the window while a long command walks the base.

#include "backup/ui/backuppage.h"
#include "exchange/ui/exchangepage.h"
#include "reports/ui/toolspage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/mainwindow.h"

#include <QTabWidget>

QList<QWidget *> TForm1::baseCommands() const
{
    QList<QWidget *> controls{control(QStringLiteral("DBGrid1"))};
    for (int n = 1; n <= 7; ++n)
        controls << control(QStringLiteral("BitBtn%1").arg(32 + n));
    controls << m_exchangePage->baseCommands() << m_backupPage->baseCommands() << m_toolsPage->baseCommands();
    // The search, query and settings pages' commands. Controls that a
    // build does not have are skipped.
    static const char *const others[] = {"BitBtn55", "BitBtn60", "BitBtn27", "BitBtn28",
                                         "BitBtn21", "BitBtn42", "BitBtn20", "BitBtn70"};
    for (const char *name : others)
        if (hasControl(QLatin1String(name)))
            controls << control(QLatin1String(name));
    return controls;
}

TForm1::ChangedTabs TForm1::keepOnlyPageOf(QWidget *anchor)
{
    ChangedTabs changed;
    for (const QString &tabsName : {QStringLiteral("PageControl1"), QStringLiteral("PageControl3")}) {
        if (!hasControl(tabsName))
            continue;
        auto *tabs = ctl<QTabWidget>(tabsName);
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
        if (tabs == pageControl1())
            tabs->setTabVisible(i, true);
        else
            tabs->setTabEnabled(i, true);
    }
}

QProgressBar *TForm1::resultExportBar() const
{
    return m_searchPage->exportBar();
}
