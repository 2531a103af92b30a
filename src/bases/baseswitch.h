#pragma once
// The rule by which a routine picks the per-base name of the open base.

namespace bases {

// True when n is a base number (1..BaseCount). Otherwise shows "Base
// inconnue. Erreur <code>" (French in both languages) and returns false,
// so that the caller skips its per-base step and goes on.
bool BaseNumberSwitch(int n, int code);

} // namespace bases
