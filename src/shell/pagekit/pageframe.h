#pragma once
// What a page asks of the window around it. A page is given this and the
// open base's session, never the window itself, so that it can be built
// and tested on its own.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <utility>

class AppState;
class QProgressBar;
class QTabWidget;
class QWidget;

class PageFrame
{
public:
    // The window's main pages, in the order of their tabs.
    enum class Page { Card, Modification, Creation, Search, Query, Management, Help };

    virtual ~PageFrame() = default;

    // The program's state the pages share: the edit mode, the settings read
    // at start, the card's picture choice, the search and query results.
    virtual AppState &state() = 0;

    // Runs a command: an error that escapes it is shown in the error box and
    // the program goes on. A command started while another runs (from a
    // nested event loop) is refused with a beep. True when it ran through.
    virtual bool runCommand(const std::function<void()> &command) = 0;
    // Whether a command is running now: a reaction to the user's input
    // that a command caused runs inside it rather than as a command.
    virtual bool isCommandRunning() const = 0;

    // Brings a main page to the front (its show handler runs at once).
    virtual void showPage(Page page) = 0;
    // Whether the page holding widget is the main page in front.
    virtual bool isPageShown(const QWidget *page) const = 0;

    // While a long command walks the base or a result set, only the page
    // holding anchor (and on the management page only its sub-page) stays
    // reachable: the other pages' tabs are hidden, the other sub-pages'
    // disabled. Returns what changed, for restorePages.
    using ChangedTabs = QVector<std::pair<QPointer<QTabWidget>, int>>;
    virtual ChangedTabs keepOnlyPageOf(QWidget *anchor) = 0;
    virtual void restorePages(const ChangedTabs &changed) = 0;
    // The controls such a command puts out of use follow the session's
    // busyChanged: each page disables its own (shell/pagekit/busycontrols.h).

    // The bar under the search results, which shows the progress of the
    // search's and the query's result exports.
    virtual QProgressBar *resultExportBar() const = 0;

    // Opens base n as its button does and shows it from its first record;
    // an edit in progress is dropped only when the user agrees. listJustRead
    // says that base n is open and its list was read a moment ago (the
    // restore reopens the base it installs), so it is not read again.
    virtual void switchToBase(int n, bool listJustRead = false) = 0;

    // Brings the card up to date with the main list's current record: its
    // picture and buttons, and its values when it does not show them yet
    // (a change of the record reaches the card by the main list's and the
    // data module's signals, so a step is written once).
    virtual void refreshRecordView() = 0;
    // Recounts the records for the line above the base buttons.
    virtual void updateRecordCountLine() = 0;
    // Before the base or the window is left: an open edit or creation is
    // dropped only when the user agrees. True when the caller may go on.
    virtual bool confirmLeaveEditing() = 0;
};
