#pragma once
// The slots the card and the editing pages treat apart from the others, and
// how each slot is typed on the editing pages.

#include "bases/fields.h"

namespace card {

// The quantity, typed as a number.
constexpr int QuantitySlot = 20;
// The three file slots (the two pictures, then the schema or attached
// file), each with a button beside its line.
constexpr int FirstFileSlot = 21;
constexpr int FileSlotCount = 3;
constexpr bool isFileSlot(int slot)
{
    return slot >= FirstFileSlot && slot < FirstFileSlot + FileSlotCount;
}

// How an editing page's slot is typed: a free line (the name, the quantity
// and the files), a box that offers the values the field already holds, or
// the note's text.
enum class InputKind { Line, PickList, Note };
constexpr InputKind inputKind(int slot)
{
    if (slot == fields::SlotCount)
        return InputKind::Note;
    if (slot == 1 || slot == QuantitySlot || isFileSlot(slot))
        return InputKind::Line;
    return InputKind::PickList;
}

} // namespace card
