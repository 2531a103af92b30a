#include "shell/ui/mainwindow.h"
#include "backup/ui/backuppage.h"
#include "bases/basecount.h"
#include "bases/datamodule.h"
#include "bases/ui/captioneditor.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/mainlistview.h"
#include "card/ui/modificationpage.h"
#include "card/ui/picturewindow.h"
#include "card/ui/recordpopup.h"
#include "exchange/ui/exchangepage.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "shell/appstate.h"
#include "shell/basebuttons.h"
#include "reports/ui/toolspage.h"
#include "shell/interface.h"
#include "shell/ui/mainpages.h"
#include "shell/ui/tabroom.h"
#include "shell/ui/managementpage.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/helppage.h"
#include "shell/ui/settingspage.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

int g_commandDepth = 0;

using Page = PageFrame::Page;

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vitrorama  V 2.6"));
    setFont(shell::interfaceFont());
    // The designed client area of the 997 x 728 window.
    setFixedSize(989, 701);
    setMouseTracking(true);
    buildFrame();
    for (const auto &build : m_laterBuilds)
        build();
    m_laterBuilds.clear();
    connectPages();
    followSession();
    prompts::setParentWindow(this);
}

TForm1::~TForm1()
{
    // The grids' event filters go first: a control being destroyed still
    // gets events, and a filter reading its grid then would read a
    // half-destroyed object.
    qDeleteAll(findChildren<QObject *>(QLatin1String(ui::PageEventsName)));
}

QWidget *TForm1::control(const QString &name) const
{
    QWidget *w = name == objectName() ? const_cast<TForm1 *>(this) : findChild<QWidget *>(name);
    if (!w)
        throw VitroError(QStringLiteral("Contrôle inconnu : %1").arg(name));
    return w;
}

bool TForm1::hasControl(const QString &name) const
{
    return name == objectName() || findChild<QWidget *>(name);
}

void TForm1::throwWrongKind(const QString &name)
{
    throw VitroError(QStringLiteral("Contrôle d'un autre type : %1").arg(name));
}

AppState &TForm1::state()
{
    return app();
}

bool TForm1::commandRunning()
{
    return g_commandDepth > 0;
}

bool TForm1::runCommand(const std::function<void()> &command)
{
    if (g_commandDepth > 0) {
        prompts::beep();
        return false;
    }
    ++g_commandDepth;
    bool ok = true;
    try {
        command();
    } catch (const VitroError &e) {
        ok = false;
        prompts::error(errorBoxText(language::errorMessage(e)));
    } catch (const std::exception &e) {
        ok = false;
        prompts::error(errorBoxText(QString::fromLocal8Bit(e.what())));
    }
    --g_commandDepth;
    return ok;
}

void TForm1::buildFrame()
{
    QLabel *count = m_recordCount = ui::label(this, QStringLiteral("Label103"), QRect(4, 14, 113, 13));
    ui::setTextColor(count, Qt::red);
    // The line is as narrow as its design; a condensed face keeps a count of
    // several thousand records and its word inside it.
    QFont countFont = count->font();
    countFont.setStretch(QFont::Condensed);
    countFont.setPixelSize(10);
    count->setFont(countFont);
    m_hintLine = ui::label(this, QStringLiteral("Label117"), QRect(123, 0, 250, 13));
    connect(&app(), &AppState::recordCountChanged, count, &QLabel::setText);

    namespace buttons = shell::basebuttons;
    for (int n = 1; n <= bases::BaseCount; ++n) {
        QPushButton *b = ui::button(this, buttons::objectName(n), buttons::place(n), buttons::caption(n));
        m_baseButtons[n - 1] = b;
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        ui::setTextColor(b, QColor(0x80, 0, 0));
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString());
        b->setProperty("hint", buttons::startHint(n));
        b->installEventFilter(this);
        b->setMouseTracking(true);
        connect(b, &QPushButton::clicked, this, [this, n] { runCommand([this, n] { switchToBase(n); }); });
    }
    new BusyControls(app().session(), this, [this] { return QList<QWidget *>(m_baseButtons.begin(), m_baseButtons.end()); });

    m_mainList = new MainListView(app().session(), *this, this);

    auto *tabs = m_pageTabs = ui::named(new QTabWidget(this), QStringLiteral("PageControl1"));
    tabs->setGeometry(244, 12, 741, 661);
    QFont tabFont = tabs->font();
    tabFont.setBold(true);
    tabs->tabBar()->setFont(tabFont);
    // Each tab's small picture, no taller than the tab's text so that the
    // pages keep their designed height.
    tabs->setIconSize(QSize(12, 12));
    buildPages();
    connect(tabs, &QTabWidget::currentChanged, this, &TForm1::onPageChanged);
    m_lastPage = tabs->currentIndex();

    auto *status = m_statusBar = ui::named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    status->setGeometry(0, 682, 989, 19);
    status->setSizeGripEnabled(false);

    auto *box = ui::edit(this, QStringLiteral("Edit18"), QRect(0, 0, 10, 12));
    box->setFrame(false);
    box->setEchoMode(QLineEdit::Password);
    queryPage()->attachCommandBox(box);
}

void TForm1::buildPages()
{
    namespace pages = shell::pages;
    m_listed = pages::all();
    for (const pages::MainPage &listed : m_listed) {
        FramePage *page = listed.make(app().session(), *this, m_laterBuilds);
        if (page->objectName().isEmpty())
            page->setObjectName(QLatin1String(listed.name));
        if (listed.tabs == pages::Tabs::Main) {
            const int index = m_pageTabs->addTab(page, listed.startCaption());
            if (listed.icon)
                m_pageTabs->setTabIcon(index, listed.icon());
        } else {
            m_managementPage->addPage(page, listed.startCaption());
        }
        if (auto *management = qobject_cast<ManagementPage *>(page))
            m_managementPage = management;
        m_pages << page;
    }
    // The management page opens on its exchange page.
    m_managementPage->tabs()->setCurrentWidget(exchangePage());
}

void TForm1::connectPages()
{
    CardPage *card = cardPage();
    MainListView *list = m_mainList;
    ModificationPage *modification = modificationPage();
    CreationPage *creation = creationPage();
    SettingsPage *settings = settingsPage();
    list->buildColumnButtons(card);

    // The list holds its current record while an edit is open, and only
    // the editing page and the page shown keep their tabs while an edit or
    // a creation is open. The card follows the record the edit stored or
    // restored. A field's pick list read on one editing page leaves the
    // other page's box without one.
    connect(&app(), &AppState::editModeChanged, this, [this, modification, creation](AppState::EditMode mode) {
        m_mainList->grid()->setDisabled(mode == AppState::EditMode::Modification);
        if (mode == AppState::EditMode::Modification)
            SetOtherTabsVisible(modification, false);
        else if (mode == AppState::EditMode::Creation)
            SetOtherTabsVisible(creation, false);
        else
            SetOtherTabsVisible(nullptr, true);
    });
    connect(modification, &ModificationPage::currentRecordChanged, card, &CardPage::showCurrentRecord);
    connect(modification, &EditingPage::pickListRead, creation, &EditingPage::showPickList);
    connect(creation, &EditingPage::pickListRead, modification, &EditingPage::showPickList);
    connect(settings, &SettingsPage::languageSaved, this, &TForm1::ApplyLanguageTexts);
    connect(settings, &SettingsPage::colorsAccepted, this, &TForm1::ApplyColors);
    connect(settings, &SettingsPage::skinToggled, this, &TForm1::fitPageTabs);
    connect(settings, &SettingsPage::picture1AsIconChanged, card, &CardPage::setPicture1AsIcon);

    // The card and the main list: the card follows the list, and the
    // list's buttons follow the captions.
    list->connectList();
    connect(card, &CardPage::captionsShown, list, &MainListView::showColumnButtons);
    connect(list, &MainListView::recordChosen, card, &CardPage::onRecordChosen);
    connect(list, &MainListView::recordStepped, card, &CardPage::onRecordStepped);
    connect(list, &MainListView::browsing, modification, [modification] { modification->setBrowseButtons(false); });
}

HelpPage *TForm1::helpPage() const { return page<HelpPage>(); }
SettingsPage *TForm1::settingsPage() const { return page<SettingsPage>(); }
CardPage *TForm1::cardPage() const { return page<CardPage>(); }
SearchPage *TForm1::searchPage() const { return page<SearchPage>(); }
QueryPage *TForm1::queryPage() const { return page<QueryPage>(); }
ModificationPage *TForm1::modificationPage() const { return page<ModificationPage>(); }
CreationPage *TForm1::creationPage() const { return page<CreationPage>(); }
BackupPage *TForm1::backupPage() const { return page<BackupPage>(); }
ToolsPage *TForm1::toolsPage() const { return page<ToolsPage>(); }
ExchangePage *TForm1::exchangePage() const { return page<ExchangePage>(); }

void TForm1::connectRecordWindows(PictureWindow &pictureWindow, RecordPopup &popup)
{
    // The pop-up is titled with the base's name as its box shows it.
    connect(searchPage(), &SearchPage::recordPopupRequested, &popup,
            [this, &popup](const QVector<search::PopupRow> &rows, int, const QColor &valueCells) {
                popup.showSearchRecord(app().session().name(), rows, valueCells);
            });
    connect(queryPage(), &QueryPage::queryPopupRequested, &popup,
            [this, &popup](const QVector<search::PopupRow> &rows, const QColor &colour) {
                popup.showQueryRecord(app().session().name(), rows, colour);
            });
    connect(searchPage(), &SearchPage::popupHideRequested, &popup, &QWidget::hide);
    connect(queryPage(), &QueryPage::popupHideRequested, &popup, &QWidget::hide);
    connect(searchPage(), &SearchPage::pictureWindowRequested, &pictureWindow, &PictureWindow::showWindow);
}

void TForm1::RefreshRecordView()
{
    cardPage()->RefreshRecordView();
}

void TForm1::refreshRecordView()
{
    cardPage()->bringUpToDate();
}

QTabWidget *TForm1::pageControl1() const
{
    return m_pageTabs;
}

void TForm1::setActivePage(const QString &pageName)
{
    QTabWidget *tabs = pageControl1();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName() != pageName)
            continue;
        if (i != tabs->currentIndex())
            tabs->setCurrentIndex(i); // runs the page handlers at once
        return;
    }
}

void TForm1::showPage(Page page)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_listed[i].page != page)
            continue;
        QTabWidget *tabs = pageControl1();
        if (tabs->currentWidget() != m_pages[i])
            tabs->setCurrentWidget(m_pages[i]); // runs the page handlers at once
        return;
    }
}

bool TForm1::isPageShown(const QWidget *page) const
{
    const QWidget *front = pageControl1()->currentWidget();
    return front && (page == front || front->isAncestorOf(page));
}

QString TForm1::activePageName() const
{
    QWidget *w = pageControl1()->currentWidget();
    return w ? w->objectName() : QString();
}

void TForm1::onPageChanged(int index)
{
    QTabWidget *tabs = pageControl1();
    auto *shown = qobject_cast<FramePage *>(tabs->widget(index));
    auto *left = m_lastPage >= 0 ? qobject_cast<FramePage *>(tabs->widget(m_lastPage)) : nullptr;
    m_lastPage = index;
    if (!m_shown)
        return;
    // The new page is shown before the old one is hidden. A page handler's
    // error is shown and the page is shown all the same.
    auto guarded = [](const std::function<void()> &handler) {
        try {
            handler();
        } catch (const VitroError &e) {
            prompts::error(errorBoxText(language::errorMessage(e)));
        }
    };
    if (shown && shown != m_quietlyShown)
        guarded([shown] { shown->onShown(); });
    if (left)
        guarded([left] { left->onHidden(); });
}

void TForm1::fitPageTabs()
{
    shell::makeRoomForTabs(m_pageTabs);
}

void TForm1::SetOtherTabsVisible(QWidget *page, bool visible)
{
    QTabWidget *tabs = pageControl1();
    QWidget *active = tabs->currentWidget();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *other = tabs->widget(i);
        if (other != page && other != active)
            tabs->setTabVisible(i, visible);
    }
}

bool TForm1::confirmLeaveEditing()
{
    return modificationPage()->confirmLeave() && creationPage()->confirmLeave();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The card page shows first and opens the base; then the window's own
    // show handler runs.
    runCommand([this] { cardPage()->onShown(); });
    runCommand([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // An edit or a creation in progress is not dropped behind the user's back,
    // and a close that arrives while a command runs waits for it to end.
    bool mayClose = false;
    if (!runCommand([this, &mayClose] { mayClose = confirmLeaveEditing(); }) || !mayClose) {
        event->ignore();
        return;
    }
    runCommand([this] { FormCloseQuery(); });
    runCommand([this] { FormClose(); });
    event->accept();
}

void TForm1::mouseMoveEvent(QMouseEvent *event)
{
    // Only a move over the window's own surface counts; a disabled control
    // lets the moves over it through to its parent.
    QWidget *w = childAt(event->position().toPoint());
    while (w && w != this && !w->isEnabled())
        w = w->parentWidget();
    if (!w || w == this)
        onPointerOverWindow();
    QWidget::mouseMoveEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        auto *w = qobject_cast<QPushButton *>(watched);
        if (w && std::find(m_baseButtons.begin(), m_baseButtons.end(), w) != m_baseButtons.end()) {
            // The open base's button is disabled: the moves over it belong to
            // the window's surface (a disabled Qt button swallows them).
            if (!w->isEnabled()) {
                if (event->type() == QEvent::MouseMove)
                    onPointerOverWindow();
                return QWidget::eventFilter(watched, event);
            }
            onPointerOverBaseButton();
            // A button ignores a plain move, which would then reach the
            // window's surface and clear the flag again.
            if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
