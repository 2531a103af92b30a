#pragma once
// The skin: one style sheet over the whole program, switched on and off.

namespace shell {
// The skin's room either side of a tab's caption.
inline constexpr int SkinTabSidePadding = 10;
void setSkinActive(bool on);
bool skinActive();
} // namespace shell
