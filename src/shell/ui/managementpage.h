#pragma once
// The management page: a page of its own tabs, along its foot, that hold
// the settings, exchange, backup and tools pages.
//
// Object names -> members:
//   _Gestion      -> the page itself
//   PageControl3  -> m_tabs

#include "shell/pagekit/framepage.h"

#include <QList>

class BaseSession;
class PageFrame;
class QTabWidget;

class ManagementPage : public FramePage
{
    Q_OBJECT
public:
    ManagementPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // Puts a page on the next of the management tabs.
    void addPage(FramePage *page, const QString &caption);

    // Writes the texts of the page's own tabs; each of its pages writes its own.
    void retranslate(bool french) override;
    // The pages' transient panels come back idle, whichever of them is in
    // front: what they were editing stays as it was left.
    void onShown() override;

private:
    QTabWidget *m_tabs = nullptr;
    QList<FramePage *> m_pages;
};
