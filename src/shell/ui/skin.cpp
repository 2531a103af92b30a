#include "shell/ui/skin.h"

#include <QApplication>

namespace shell {

namespace {
bool g_skin = false;

// Buttons and tabs only: the window and caption colours stay the user's,
// and the grids keep the colours of their titles. A rule that names no
// colour keeps the button's own text colour from its palette.
const char *const SkinSheet = R"(
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f1e8, stop:1 #d8d1bd);
              border: 1px solid #8a7f63; border-radius: 3px; padding: 1px 1px; }
QPushButton:hover { background: #fff7dc; }
QPushButton:disabled { color: #9a9486; background: #e6e2d8; }
QTabBar::tab { background: #e4ddc8; border: 1px solid #8a7f63; padding: 3px %1px; }
QTabBar::tab:selected { background: #fffaf0; }
)";
} // namespace

void setSkinActive(bool on)
{
    g_skin = on;
    if (qApp)
        qApp->setStyleSheet(on ? QString::fromLatin1(SkinSheet).arg(SkinTabSidePadding) : QString());
}

bool skinActive()
{
    return g_skin;
}

} // namespace shell
