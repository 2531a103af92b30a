#include "shell/ui/tabroom.h"
#include "shell/ui/skin.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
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
    // The width the tabs ask for with their own margins. The captions and
    // the skin change only while every tab is shown.
    const int shortfall = bar->sizeHint().width() - tabs->width();
    if (shortfall <= 0 || bar->count() == 0)
        return;
    // Each tab gives up the same room, half on each side, rounded up.
    const int sides = 2 * bar->count();
    cutMargins(bar, (shortfall + sides - 1) / sides);
}

} // namespace shell
