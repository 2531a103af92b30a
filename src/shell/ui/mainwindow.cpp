#include "shell/ui/mainwindow.h"
#include "backup/ui/backuppage.h"
#include "bases/datamodule.h"
#include "bases/ui/basewindow.h"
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
#include "reports/ui/toolspage.h"
#include "shell/interface.h"
#include "shell/ui/pageicons.h"
#include "shell/ui/pages.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/ui/helppage.h"
#include "shell/ui/settingspage.h"
#include "shell/ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

namespace {
int g_commandDepth = 0;
}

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
    pages::buildAll(*this);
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
    QLabel *count = Label103 = ui::label(this, QStringLiteral("Label103"), QRect(4, 14, 113, 13));
    ui::setTextColor(count, Qt::red);
    // The line is as narrow as its design; a condensed face keeps a count of
    // several thousand records and its word inside it.
    QFont countFont = count->font();
    countFont.setStretch(QFont::Condensed);
    countFont.setPixelSize(10);
    count->setFont(countFont);
    Label117 = ui::label(this, QStringLiteral("Label117"), QRect(123, 0, 250, 13));
    connect(&app(), &AppState::recordCountChanged, count, &QLabel::setText);

    for (int n = 1; n <= 7; ++n) {
        const QString name = QStringLiteral("BitBtn%1").arg(32 + n);
        QPushButton *b = ui::button(this, name, QRect(124 + 16 * (n - 1), 12, 16, 16), QString::number(n));
        m_baseButtons[n - 1] = b;
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        ui::setTextColor(b, QColor(0x80, 0, 0));
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString());
        b->setProperty("hint", QStringLiteral("Base %1").arg(n));
        b->installEventFilter(this);
        b->setMouseTracking(true);
        connect(b, &QPushButton::clicked, this, [this, n] { runCommand([this, n] { switchToBase(n); }); });
    }

    m_mainList = new MainListView(app().session(), *this, this);

    auto *tabs = PageControl1 = ui::named(new QTabWidget(this), QStringLiteral("PageControl1"));
    tabs->setGeometry(244, 12, 741, 661);
    QFont tabFont = tabs->font();
    tabFont.setBold(true);
    tabs->tabBar()->setFont(tabFont);
    m_cardPage = new CardPage(app().session(), *this);
    tabs->addTab(m_cardPage, QStringLiteral("Visualisation"));
    m_mainList->buildColumnButtons(m_cardPage);
    m_modificationPage = new ModificationPage(app().session(), *this);
    tabs->addTab(m_modificationPage, QStringLiteral("Modification"));
    m_creationPage = new CreationPage(app().session(), *this);
    tabs->addTab(m_creationPage, QStringLiteral("Création"));
    // The list holds its current record while an edit is open, and only
    // the editing page and the page shown keep their tabs while an edit or
    // a creation is open. The card follows the record the edit stored or
    // restored. A field's pick list read on one editing page leaves the
    // other page's box without one.
    connect(&app(), &AppState::editModeChanged, this, [this](AppState::EditMode mode) {
        m_mainList->grid()->setDisabled(mode == AppState::EditMode::Modification);
        if (mode == AppState::EditMode::Modification)
            SetOtherTabsVisible(m_modificationPage, false);
        else if (mode == AppState::EditMode::Creation)
            SetOtherTabsVisible(m_creationPage, false);
        else
            SetOtherTabsVisible(nullptr, true);
    });
    connect(m_modificationPage, &ModificationPage::currentRecordChanged, m_cardPage, &CardPage::showCurrentRecord);
    connect(m_modificationPage, &EditingPage::pickListRead, m_creationPage, &EditingPage::showPickList);
    connect(m_creationPage, &EditingPage::pickListRead, m_modificationPage, &EditingPage::showPickList);
    connectCardAndList();
    m_searchPage = new SearchPage(app().session(), *this);
    tabs->addTab(m_searchPage, QStringLiteral("Recherche"));
    m_queryPage = new QueryPage(app().session(), *this);
    tabs->addTab(m_queryPage, QStringLiteral("  SQL"));
    QWidget *gestion = ui::page(tabs, QStringLiteral("_Gestion"), QStringLiteral("Gestion base"));
    m_helpPage = ui::named(new HelpPage(*this), QStringLiteral("_Aide"));
    tabs->addTab(m_helpPage, QStringLiteral("Aide"));
    // Each tab's small picture, by its number, no taller than the tab's text
    // so that the pages keep their designed height.
    tabs->setIconSize(QSize(12, 12));
    // Each tab's small picture, by its number.
    const int icons[] = {0, 1, 2, 3, 6, 4, 5};
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabIcon(i, shell::pageIcon(icons[i]));
    connect(tabs, &QTabWidget::currentChanged, this, &TForm1::onPageChanged);
    m_lastPage = tabs->currentIndex();

    auto *tabs3 = PageControl3 = ui::named(new QTabWidget(gestion), QStringLiteral("PageControl3"));
    tabs3->setTabPosition(QTabWidget::South);
    tabs3->setGeometry(0, 0, 735, 632);
    m_settingsPage = ui::named(new SettingsPage(*this), QStringLiteral("_Parametres"));
    tabs3->addTab(m_settingsPage, QStringLiteral("Parametres"));
    connect(m_settingsPage, &SettingsPage::languageSaved, this, &TForm1::ApplyLanguageTexts);
    connect(m_settingsPage, &SettingsPage::colorsAccepted, this, &TForm1::ApplyColors);
    connect(m_settingsPage, &SettingsPage::picture1AsIconChanged, m_cardPage, &CardPage::setPicture1AsIcon);
    m_exchangePage = ui::named(new ExchangePage(*this), QStringLiteral("_Import_Export"));
    tabs3->addTab(m_exchangePage, QStringLiteral("Import Export"));
    m_backupPage = ui::named(new BackupPage(*this), QStringLiteral("_Sauvegarde"));
    tabs3->addTab(m_backupPage, QStringLiteral("Sauvegarde"));
    m_toolsPage = ui::named(new ToolsPage(*this), QStringLiteral("_Outils"));
    tabs3->addTab(m_toolsPage, QStringLiteral("Outils"));
    tabs3->setCurrentIndex(1);

    auto *status = StatusBar1 = ui::named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    status->setGeometry(0, 682, 989, 19);
    status->setSizeGripEnabled(false);

    // Each page writes the language's texts on its own controls; the frame
    // writes those of the window around them.
    m_pages = {m_cardPage,     m_modificationPage, m_creationPage, m_searchPage, m_queryPage,
               m_helpPage,     m_settingsPage,     m_exchangePage, m_backupPage, m_toolsPage};
    connect(this, &TForm1::languageTextsChanged, m_cardPage, &CardPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_modificationPage, &EditingPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_creationPage, &EditingPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_searchPage, &SearchPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_queryPage, &QueryPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_helpPage, &HelpPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_settingsPage, &SettingsPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_exchangePage, &ExchangePage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_backupPage, &BackupPage::retranslate);
    connect(this, &TForm1::languageTextsChanged, m_toolsPage, &ToolsPage::retranslate);

    auto *box = ui::edit(this, QStringLiteral("Edit18"), QRect(0, 0, 10, 12));
    box->setFrame(false);
    box->setEchoMode(QLineEdit::Password);
    m_queryPage->attachCommandBox(box);
}

void TForm1::connectCardAndList()
{
    // The card follows the list, the Modification page's editors follow
    // the record shown, and the list's buttons follow the captions.
    m_mainList->connectList();
    if (app().session().hasData())
        connect(&app().session().data().mainList, &MainList::currentChanged, m_cardPage, &CardPage::followCurrentRecord);
    connect(m_cardPage, &CardPage::currentRecordShown, m_modificationPage, &ModificationPage::showRecordValues);
    connect(m_cardPage, &CardPage::recordRefreshed, m_modificationPage, &ModificationPage::fillModificationEditors);
    connect(m_cardPage, &CardPage::captionsShown, m_mainList, &MainListView::showColumnButtons);
    connect(m_mainList, &MainListView::recordChosen, m_cardPage, &CardPage::ChooseShownPicture);
    connect(m_mainList, &MainListView::recordStepped, m_cardPage, &CardPage::RefreshRecordView);
    connect(m_mainList, &MainListView::browsing, m_modificationPage, [this] { m_modificationPage->setBrowseButtons(false); });
}

void TForm1::connectRecordWindows(PictureWindow &pictureWindow, RecordPopup &popup)
{
    // The pop-up is titled with the base's name as its box shows it.
    connect(m_searchPage, &SearchPage::recordPopupRequested, &popup,
            [this, &popup](const QVector<search::PopupRow> &rows, int, const QColor &valueCells) {
                popup.showSearchRecord(activeBaseName(), rows, valueCells);
            });
    connect(m_queryPage, &QueryPage::queryPopupRequested, &popup,
            [this, &popup](const QVector<search::PopupRow> &rows, const QColor &colour) {
                popup.showQueryRecord(activeBaseName(), rows, colour);
            });
    connect(m_searchPage, &SearchPage::popupHideRequested, &popup, &QWidget::hide);
    connect(m_queryPage, &QueryPage::popupHideRequested, &popup, &QWidget::hide);
    connect(m_searchPage, &SearchPage::pictureWindowRequested, &pictureWindow, &PictureWindow::showWindow);
}

void TForm1::resetSearchPages()
{
    m_searchPage->reset(true);
    m_queryPage->detachResults();
}

void TForm1::ClearSearchResults()
{
    m_searchPage->clearResults();
    m_queryPage->clearQueryResults();
}

void TForm1::RefreshRecordView()
{
    m_cardPage->RefreshRecordView();
}

QTabWidget *TForm1::pageControl1() const
{
    return PageControl1;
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
    QTabWidget *tabs = pageControl1();
    const int index = int(page);
    if (index != tabs->currentIndex())
        tabs->setCurrentIndex(index); // runs the page handlers at once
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
    const QString shown = tabs->widget(index) ? tabs->widget(index)->objectName() : QString();
    const QString left = m_lastPage >= 0 && tabs->widget(m_lastPage) ? tabs->widget(m_lastPage)->objectName() : QString();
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
    if (shown == QLatin1String("_Gestion"))
        guarded([this] { showManagementIdle(); });
    if (shown == QLatin1String("_Fiche"))
        guarded([this] { m_cardPage->onShown(); });
    if (shown == QLatin1String("_Recherche"))
        guarded([this] { m_searchPage->onShown(); });
    if (shown == QLatin1String("_SQL"))
        guarded([this] { m_queryPage->onShown(); });
    if (shown == QLatin1String("_Aide"))
        guarded([this] { m_helpPage->_AideShow(); });
    if (shown == QLatin1String("_Modification"))
        guarded([this] { m_modificationPage->onShown(); });
    if (shown == QLatin1String("_Creation"))
        guarded([this] { m_creationPage->onShown(); });
    if (left == QLatin1String("_Recherche"))
        guarded([this] { m_searchPage->onHidden(); });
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
    return m_modificationPage->confirmLeave() && m_creationPage->confirmLeave();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The card page shows first and opens the base; then the window's own
    // show handler runs.
    runCommand([this] { m_cardPage->onShown(); });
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
        FormMouseMove();
    QWidget::mouseMoveEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        auto *w = qobject_cast<QWidget *>(watched);
        const QString name = watched->objectName();
        if (w && name.startsWith(QLatin1String("BitBtn3")) && name.size() == 8) {
            // The open base's button is disabled: the moves over it belong to
            // the window's surface (a disabled Qt button swallows them).
            if (!w->isEnabled()) {
                if (event->type() == QEvent::MouseMove)
                    FormMouseMove();
                return QWidget::eventFilter(watched, event);
            }
            BitBtn33_39MouseMove();
            // A button ignores a plain move, which would then reach the
            // window's surface and clear the flag again.
            if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
