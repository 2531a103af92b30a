/*
 * Groups the management sub-pages on tabs along its bottom edge; addPage also keeps each sub-page
 * in m_pages, through which retranslate and onShown reach them.
 */
#include "shell/ui/managementpage.h"

#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/widgets.h"

#include <QTabWidget>

ManagementPage::ManagementPage(BaseSession &, PageFrame &, QWidget *parent)
    : FramePage(parent)
{
    setObjectName(QStringLiteral("_Gestion"));
    m_tabs = ui::named(new QTabWidget(this), QStringLiteral("PageControl3"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setGeometry(0, 0, 735, 632);
}

void ManagementPage::addPage(FramePage *page, const QString &caption)
{
    m_tabs->addTab(page, caption);
    m_pages << page;
}

void ManagementPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french,
                           QList<QWidget *>(m_pages.begin(), m_pages.end()));
}

void ManagementPage::onShown()
{
    // Every sub-page hears the show, not only the one in front of its tabs.
    for (FramePage *page : m_pages)
        page->onShown();
}
