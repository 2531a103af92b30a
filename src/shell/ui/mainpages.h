#pragma once
// The window's pages as data: how each is made, its tab's caption in both
// languages, its picture and the tabs it stands on. The window builds its
// tabs from this list alone, writes the captions in the language of the
// moment and makes room for them in the tab bar; a page that shows base
// data follows the session itself. So a page is its own files and one row
// of the list in mainpages.cpp (or one call of add() before the window is
// built, as a test does with a page of its own).

#include "shell/pagekit/framepage.h"
#include "shell/pagekit/pageframe.h"
#include "shell/languagetexts.h"

#include <QIcon>
#include <QVector>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class BaseSession;

namespace shell::pages {

// The tabs a page stands on: the window's main tabs or the management page's.
enum class Tabs { Main, Management };

// The builds of the pages that build once every page exists.
using LaterBuilds = QVector<std::function<void()>>;

struct MainPage {
    Tabs tabs;
    // The page's object name, for a page that does not name itself.
    const char *name;
    // The tab's caption in each language.
    const char *french;
    const char *english;
    // The tab's small picture; nullptr for none.
    QIcon (*icon)();
    FramePage *(*make)(BaseSession &session, PageFrame &frame, LaterBuilds &laterBuilds);
    // How the program brings the page to the front, when it does.
    std::optional<PageFrame::Page> page = std::nullopt;
    // The tab's text until the language's texts are written, when it is not
    // the French caption.
    const char *designCaption = nullptr;

    QString caption(bool inFrench) const { return QString::fromUtf8(inFrench ? french : english); }
    QString startCaption() const { return QString::fromUtf8(designCaption ? designCaption : french); }
};

namespace detail {
// Until every page builds itself in its constructor: a page with a build()
// builds once every page exists, so that the pages keep their places in
// the focus chain.
template <class P, class = void> struct BuildsLater : std::false_type {};
template <class P> struct BuildsLater<P, std::void_t<decltype(std::declval<P &>().build())>> : std::true_type {};
} // namespace detail

// The maker of a page class P(BaseSession &, PageFrame &, QWidget *parent).
// The page is made without a parent and its tab takes it, so that a page
// not shown yet has the size it has always had.
template <class P> FramePage *make(BaseSession &session, PageFrame &frame, LaterBuilds &laterBuilds)
{
    P *page = new P(session, frame, nullptr);
    if constexpr (detail::BuildsLater<P>::value)
        laterBuilds << [page] { page->build(); };
    return page;
}

// Every page in the order of its tabs: the program's own, then those added,
// each after the page it names.
QVector<MainPage> all();

// Adds a page to every window built from now on: its tab comes after the
// page named after on the same tabs, or last when after is empty or names
// no page there.
void add(const MainPage &page, const QString &after = QString());

// The captions of the pages' tabs as rows of the language texts.
std::vector<langtexts::Row> captionRows();

} // namespace shell::pages
