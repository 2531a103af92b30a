#pragma once
// The record layout and the three field orders every part of the program
// relies on: the table's column order (laid down with the store), the 24
// user slots and the card order.

#include "platform/tablelayout.h"

#include <QString>
#include <QStringList>
#include <array>

namespace fields {

// One user field slot (1 to 24).
struct Slot {
    int number;                // 1..24
    const char *field;         // table field name
    int tableIndex;            // column of the main list
    int cardPosition;          // 1..24 in card order
    const char *cardTag;       // the card template's tag for the field's line
    const char *lengthFr;      // length text of the caption editor, French
    const char *lengthEn;      // and English
    const char *designCaption; // the field's caption before the user names it
};

constexpr int SlotCount = 24;
extern const std::array<Slot, SlotCount> SlotOrder;
// The slots of the record's reference and of its first picture.
constexpr int ReferenceSlot = 1;
constexpr int Picture1Slot = 21;

// Field names in card order (1..24 stored at 0..23).
extern const std::array<const char *, SlotCount> CardOrder;

const Slot &slot(int number);                 // 1..24
const Slot *slotByField(const QString &field);  // case-insensitive; nullptr if none
bool isTextField(const QString &field);
int fieldWidth(const QString &field);         // 0 for Float/Memo

// "01".."24"
QString twoDigits(int n);

// The field names of the table, in table order.
QStringList tableFieldNames();

} // namespace fields
