#pragma once
// The collection bases' shared state.

#include "bases/fields.h"
#include <QString>
#include <array>

namespace bases {

extern int CurrentBase;                 // 1..7 once a base is open
extern std::array<QString, 8> BaseName; // 1..7 (index 0 unused)
extern QString LabelTextBuffer;
extern std::array<bool, fields::SlotCount + 1> PrivateField; // card order 1..24

void resetState();

} // namespace bases
