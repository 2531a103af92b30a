#pragma once
// The collection bases' shared state, held by the application state
// (app().bases).

#include "bases/fields.h"
#include <QString>
#include <array>

namespace bases {

struct State {
    int CurrentBase = 0;                 // 1..7 once a base is open
    std::array<QString, 8> BaseName;     // 1..7 (index 0 unused)
    QString LabelTextBuffer;
    std::array<bool, fields::SlotCount + 1> PrivateField{}; // card order 1..24
};

} // namespace bases
