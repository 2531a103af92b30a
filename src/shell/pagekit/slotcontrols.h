#pragma once
// The controls that show each user field slot on the window's pages, by
// their object names: the pages name their per-field controls from here.

#include "bases/fields.h"

namespace ui {

struct SlotControls {
    const char *masterLabel; // the field's caption: on the card, Label90 on the search page for the Note
    const char *modifLabel;  // Modification page label, empty for the Note
    const char *createLabel; // Création page label, empty for the Note
    const char *searchLabel; // search page criteria label, empty for the Note
    const char *cardValue;   // card page control showing the value
    const char *modifInput;  // Modification page input
    const char *createInput; // Création page input
    const char *searchBox;   // search page criteria box (the first one of a range)
    const char *swatch;      // colour swatch on the settings page
};

// The controls of slot 1..24.
const SlotControls &slotControls(int slot);

} // namespace ui
