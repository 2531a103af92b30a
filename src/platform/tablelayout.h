#pragma once
// The columns of a base table as the file stores them. The store creates and
// reads tables by this layout; bases/fields.h builds the user's slots and the
// card order on top of it.

#include <QString>
#include <array>

namespace fields {

enum class Kind { Float, Text, Memo };

struct TableField {
    const char *name;
    Kind kind;
    int width;      // characters for text fields, 0 otherwise
};

// The 25 columns of a base table, in table order (index 0 to 24).
constexpr int TableFieldCount = 25;
extern const std::array<TableField, TableFieldCount> TableOrder;

int tableIndexOf(const QString &field);       // case-insensitive; -1 if none

} // namespace fields
