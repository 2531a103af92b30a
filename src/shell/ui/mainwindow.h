#pragma once
// The main window: its frame (record-count line, base buttons, main list,
// pages, status bar) and the handlers of its controls. The handlers of each
// subsystem are defined in that subsystem's folder; they stay short and call
// plain functions that tests reach without a window.
//
// Object names -> members:
//   Form1                   -> the window itself
//   Label103                -> m_recordCount (the record-count line)
//   Label117                -> m_hintLine (the hint line above the base buttons)
//   BitBtn33 .. BitBtn39    -> m_baseButtons (bases 1 .. BaseCount: shell/basebuttons.h)
//   PageControl1            -> m_pageTabs (the pages of the page list: shell/ui/mainpages.h)
//   StatusBar1              -> m_statusBar
//   DBGrid1 and its buttons -> m_mainList
//   Edit18                  -> the query page's hidden command box

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>

#include "bases/basesession.h"
#include "bases/basecount.h"
#include "shell/pagekit/framepage.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/mainpages.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QStatusBar;
class DataModule;
class PictureWindow;
class RecordPopup;
class BackupPage;
class CardPage;
class HelpPage;
class ManagementPage;
class MainListView;
class QueryPage;
class SearchPage;
class SettingsPage;
class ExchangePage;
class ModificationPage;
class CreationPage;
class ToolsPage;
struct CollectionRecord;

class TForm1 : public QWidget, public PageFrame
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // A control of the window by its object name (the tests' way in);
    // throws when there is none, so a misspelt name fails loudly.
    QWidget *control(const QString &name) const;
    template <class T> T *ctl(const QString &name) const
    {
        T *w = qobject_cast<T *>(control(name));
        if (!w)
            throwWrongKind(name);
        return w;
    }
    bool hasControl(const QString &name) const;

    // ---- What the pages ask of the window
    AppState &state() override;
    bool runCommand(const std::function<void()> &command) override;
    static bool commandRunning();
    bool isCommandRunning() const override { return commandRunning(); }
    void showPage(Page page) override;
    bool isPageShown(const QWidget *page) const override;
    ChangedTabs keepOnlyPageOf(QWidget *anchor) override;
    void restorePages(const ChangedTabs &changed) override;
    QProgressBar *resultExportBar() const override;
    void refreshRecordView() override;
    void updateRecordCountLine() override { UpdateRecordCountLine(); }
    bool confirmLeaveEditing() override;

    QTabWidget *pageControl1() const;
    // The main page whose object name is pageName, brought to the front
    // (the tests' way to a page); the object name of the one in front.
    void setActivePage(const QString &pageName);
    QString activePageName() const;

    // The pages that own their controls and handlers; a page of the page
    // list by its class.
    template <class P> P *page() const
    {
        for (FramePage *p : m_pages)
            if (auto *found = qobject_cast<P *>(p))
                return found;
        return nullptr;
    }
    HelpPage *helpPage() const;
    SettingsPage *settingsPage() const;
    CardPage *cardPage() const;
    MainListView *mainList() const { return m_mainList; }
    SearchPage *searchPage() const;
    QueryPage *queryPage() const;
    ModificationPage *modificationPage() const;
    CreationPage *creationPage() const;
    BackupPage *backupPage() const;
    ToolsPage *toolsPage() const;
    ExchangePage *exchangePage() const;

    // Ties the pages' requests to the record pop-up and the picture window.
    void connectRecordWindows(PictureWindow &pictureWindow, RecordPopup &popup);

    // ---- Application shell
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void FormClose();
    // The pointer moved over the window's own surface, or over the button
    // of a base other than the open one: the hint line above the base
    // buttons shows hints only while the pointer is over such a button.
    void onPointerOverWindow();
    void onPointerOverBaseButton();
    void ShowApplicationHint(const QString &hint);
    void UpdateRecordCountLine();
    void ApplyColors();
    void ApplyLanguageTexts();
    // ---- Collection bases
    // The base switch, shared by the base buttons and the restore.
    void switchToBase(int n, bool listJustRead = false) override;
    // The hint of base n's button: the base's name.
    void setBaseButtonHint(int n, const QString &name);

    // ---- Record card
    // Rewrites the whole card from the current record (the first showing;
    // pages ask the frame's refreshRecordView, which writes only what is out
    // of date).
    void RefreshRecordView();

signals:
    // The interface language's fixed texts are being written: each page
    // writes its own.
    void languageTextsChanged(bool french);
    // The first show has the pages ready: the windows the main window opens
    // take their starting state, and the language is asked for when
    // askLanguage (none was chosen yet).
    void firstShowing(bool askLanguage);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[noreturn]] static void throwWrongKind(const QString &name);
    void buildFrame();
    // The frame follows the open base's changes.
    void followSession();
    // Makes the pages of the page list and puts each on its tab.
    void buildPages();
    // The signals by which the pages follow one another.
    void connectPages();
    void onPageChanged(int index);
    // The main tabs make room for their captions in the language and skin
    // of the moment.
    void fitPageTabs();
    // Hides or shows the main tabs other than the page and the shown one,
    // as an edit or a creation opens or ends.
    void SetOtherTabsVisible(QWidget *page, bool visible);
    QPushButton *baseButton(int n) const { return m_baseButtons[n - 1]; }

    QLabel *m_recordCount = nullptr;
    QLabel *m_hintLine = nullptr;
    std::array<QPushButton *, bases::BaseCount> m_baseButtons{};
    QTabWidget *m_pageTabs = nullptr;
    QStatusBar *m_statusBar = nullptr;
    MainListView *m_mainList = nullptr;
    // The pages of the page list, in its order, and their rows of the list.
    QList<FramePage *> m_pages;
    QVector<shell::pages::MainPage> m_listed;
    ManagementPage *m_managementPage = nullptr;
    // The builds of the pages that build once every page exists.
    QVector<std::function<void()>> m_laterBuilds;
    bool m_shown = false;
    // A page brought to the front without its show handler.
    QWidget *m_quietlyShown = nullptr;
    int m_lastPage = -1;
    QString m_currentHint;
};
