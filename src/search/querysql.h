#pragma once
// The query form of the SQL page as plain data, and the statement built
// from it, so that both can be checked without a window.
//
// The form has 24 rows, one per field slot: an operator picked from the
// row's list, a value and a sort priority ("", "1", "2" or "3"). A row with
// both an operator and a value adds one condition; the rows whose priority
// is "1", "2" and "3" give the sort keys.
//
// The statement is the text the user sees in the free-SQL editor: values
// stand in it between single quotes, every quote of a value doubled, so a
// value is always one string literal. What runs is the same selection
// keyed for the result grid: each record's row id and IndexUn, text fields
// sorted in the collector's order.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace query {

constexpr int RowCount = 24;
constexpr int QuantityRow = 20;
constexpr int NoteRow = 24;
// The longest value a row takes, in characters of the Windows code page.
constexpr int ValueLength = 245;

struct FormRow {
    int op = -1;        // item index in the row's operator list; -1 none chosen
    QString value;
    QString priority;   // the sort button's caption
    bool operator==(const FormRow &o) const { return op == o.op && value == o.value && priority == o.priority; }
};
using FormRows = std::array<FormRow, RowCount>; // row 1 at index 0

// The items of row r's operator list (r = 1..24), the blank item first.
const QStringList &operators(int row);
// The text of item index of row r's list; empty for -1 or an index outside it.
QString operatorText(int row, int index);

// The caption a sort button takes on a click: "" -> "1" -> "2" -> "3" -> "".
// A caption that is not a number counts as ""; any other number stays.
QString nextPriority(const QString &caption);

struct Statement {
    QString text;     // as shown in the editor
    QString runText;  // what runs for the result grid
    // The row whose value cannot stand in the statement (a quantity that
    // is not a number), 0 when every value can.
    int refusedRow = 0;
};

// The statement over table for the rows of the form.
Statement buildStatement(const QString &table, const FormRows &rows);

// The statistics of the Quantity field of a table: sum1, avg1, min1, max1.
QString statisticsStatement(const QString &table);

// One figure of the statistics in its general form, with as many decimals
// as it needs up to the 15 significant digits a double keeps, as the
// interface's language writes numbers (a decimal comma in French), without
// trailing zeros or group separators; a whole number stored as one is
// written whole; empty for a null value.
QString statisticsFigure(const QVariant &value, bool french);

// The statistics message, in French or English.
QString statisticsMessage(bool french, const QString &caption, const QString &sum, const QString &avg,
                          const QString &min, const QString &max);

// The two words of the hidden command box.
constexpr const char *ShowEditorWord = "vekdorn";
constexpr const char *HideEditorWord = "pamtric";

} // namespace query
