#include "shell/ui/tabroom.h"
#include "shell/ui/skin.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace shell {

namespace {

// The narrowest margin either side of a caption.
constexpr int NarrowestMargin = 3;

// The tabs of a bar without the skin's sheet, their side margins cut by
// the same amount.
class NarrowTabs : public QProxyStyle
{
public:
    explicit NarrowTabs(int cut)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_cut(cut)
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int own = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::max(own - 2 * m_cut, 2 * NarrowestMargin) : own;
    }

private:
    int m_cut;
};

// The width the tabs ask for with the bar's style as it is, hidden ones
// too: they come back.
int tabsWidth(QTabBar *bar)
{
    const QFontMetrics fm(bar->font());
    int total = 0;
    for (int i = 0; i < bar->count(); ++i) {
        QStyleOptionTab opt;
        opt.initFrom(bar);
        opt.shape = bar->shape();
        opt.text = bar->tabText(i);
        opt.icon = bar->tabIcon(i);
        opt.iconSize = bar->iconSize();
        const int icon = opt.icon.isNull() ? 0 : opt.iconSize.width() + 4;
        const int margins = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar);
        const QSize contents(fm.size(Qt::TextShowMnemonic, opt.text).width() + icon + margins, fm.height());
        total += bar->style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, bar).width();
    }
    return total;
}

// Cuts each side margin of the bar's tabs by cut pixels (0: the tabs' own).
// The skin draws tabs by its sheet, which takes the margins from the sheet;
// without it the style's margin is cut.
void cutMargins(QTabBar *bar, int cut)
{
    NarrowTabs *narrow = bar->findChild<NarrowTabs *>(QString(), Qt::FindDirectChildrenOnly);
    if (narrow) {
        bar->setStyle(nullptr);
        delete narrow;
    }
    if (!bar->styleSheet().isEmpty())
        bar->setStyleSheet(QString());
    if (cut <= 0)
        return;
    if (skinActive()) {
        bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding-left: %1px; padding-right: %1px; }")
                               .arg(std::max(SkinTabSidePadding - cut, NarrowestMargin)));
    } else {
        narrow = new NarrowTabs(cut);
        narrow->setParent(bar);
        bar->setStyle(narrow);
    }
}

} // namespace

void makeRoomForTabs(QTabWidget *tabs)
{
    QTabBar *bar = tabs->tabBar();
    cutMargins(bar, 0);
    const int shortfall = tabsWidth(bar) - tabs->width();
    if (shortfall <= 0 || bar->count() == 0)
        return;
    // Each tab gives up the same room, half on each side, rounded up.
    const int sides = 2 * bar->count();
    cutMargins(bar, (shortfall + sides - 1) / sides);
}

} // namespace shell
