#pragma once
// The main tabs share the window's top line with the base buttons and
// cannot grow. When the captions of the language of the moment need more
// than the bar's width, every tab's side margins narrow by the same amount,
// never below a few pixels, so that each caption still shows whole and no
// scroll arrows appear; when they fit, the tabs keep their own margins.

class QTabWidget;

namespace shell {

// Fits the tabs of tabs to its width; run again after the captions or the
// skin change.
void makeRoomForTabs(QTabWidget *tabs);

} // namespace shell
