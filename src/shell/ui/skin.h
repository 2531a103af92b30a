#pragma once
// The skin: one style sheet over the whole program, switched on and off.

namespace shell {
void setSkinActive(bool on);
bool skinActive();
} // namespace shell
