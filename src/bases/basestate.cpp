/*
 * Holds the open base's number, the base names, the caption buffer and the private-field flags;
 * resetState returns each one to zero, empty or false.
 */
#include "bases/basestate.h"

namespace bases {

int CurrentBase = 0;
std::array<QString, 8> BaseName;
QString LabelTextBuffer;
std::array<bool, fields::SlotCount + 1> PrivateField{};

void resetState()
{
    CurrentBase = 0;
    for (QString &n : BaseName)
        n.clear();
    LabelTextBuffer.clear();
    PrivateField.fill(false);
}

} // namespace bases
