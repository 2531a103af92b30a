#pragma once
// The statements of the criteria search and of the re-sort of its results,
// built from the criteria alone so that they can be checked without a
// window. Every typed text reaches the engine as a bound value.
//
// Matching: the typed text is the pattern itself ("%" any run, "_" any one
// character), tested by vitro_like (search/likematch.h): text fields with
// a to z taken as A to Z on both sides, the note as stored.
//
// A statement selects each found record's row id and IndexUn in the order
// of the results; the values of a row are read when they are shown.

#include "bases/fields.h"

#include <QPair>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

namespace search {

// The slots the search page treats apart: the quantity's range and the
// note's words; a search sorts by any field but the note.
constexpr int QuantitySlot = 20;
constexpr int NoteSlot = fields::SlotCount;

// One criteria box and the clause it adds, in the order the clauses enter
// the statement. The parameter numbers are not in that order.
struct Criterion {
    enum Kind { Text, Note, Quantity };
    const char *field;
    const char *box;      // the minimum's box for the quantity range
    int param;            // parameter number (the quantity uses it and the next)
    Kind kind;
};
constexpr int CriterionCount = 29;
extern const std::array<Criterion, CriterionCount> SearchClauseOrder;

// Parameter numbers run from 0 to 29; 8 and 9 are the quantity range.
constexpr int ParamCount = 30;
constexpr int QuantityMinParam = 8;
constexpr int QuantityMaxParam = 9;

// What one run read from the page.
struct SavedSearch {
    std::array<QString, ParamCount> texts;  // by parameter number; 8 and 9 unused
    qint32 quantityMin = 0;
    qint32 quantityMax = 0;
    QString where;                          // the WHERE text of the run
};

using Parameters = QVector<QPair<QString, QVariant>>;

struct Statement {
    QString table;         // the table the rows come from
    QStringList lines;     // select line, WHERE line (possibly empty), order line
    Parameters params;     // name (":param0") and value, for every parameter the WHERE text names
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// A whole number as typed; anything else (or a number outside 32 bits) is 0.
qint32 readWholeNumber(const QString &text);
// Upper-cases the letters a to z only; accented letters stay as typed
// (the query page's statement, which the user sees).
QString upperAZ(const QString &text);
// Upper-cases every letter, one character for one (the search's texts).
QString upperLetters(const QString &text);

// The WHERE text of a per-field search: one clause per non-empty box and
// the quantity clause by its rule, all to hold together.
QString fieldWhere(const SavedSearch &s);
// The WHERE text of a search of one text across the fields; empty for an
// empty text.
QString globalWhere(const QString &text);

// "order by <field>[ DESC], Reference" (Reference alone for Reference);
// slot 1..NoteSlot - 1, anything else gives an empty line.
QString orderLine(int slot, bool descending);

// The value of every parameter the WHERE text names, computed from the
// saved criteria (a text box upper-cased, a note word between two "%",
// the quantity range as whole numbers).
Parameters parametersFor(const QString &where, const SavedSearch &s);

// The run's statement. orderSlot is the slot whose field orders the rows
// (0 for no order); a global search always orders by Reference. Fills
// s.where.
Statement searchStatement(const QString &table, SavedSearch &s, bool global, int orderSlot);
// The re-sort of the last run's rows by a slot's field.
Statement resortStatement(const QString &table, const SavedSearch &s, int slot, bool descending);

// The rows of the record pop-up: the caption and value of every slot whose
// caption is not empty, in slot order; a quantity of exactly "0" shows empty.
// whole is the result grid's cell a value comes from: its
// shownvalue::WholeRole gives for a copy a value that is given here only as
// far as a tooltip shows it. wholeRow is that grid's row (any of its
// cells), or none.
struct PopupRow {
    QString caption;
    QString value;
    QPersistentModelIndex whole;
    bool operator==(const PopupRow &o) const { return caption == o.caption && value == o.value; }
};
QVector<PopupRow> popupRows(const std::array<QString, fields::SlotCount> &captions,
                            const std::array<QString, fields::SlotCount> &values,
                            const QModelIndex &wholeRow = QModelIndex());
// 17 pixels a row plus the window's frame.
inline int popupHeight(int rows) { return rows * 17 + 37; }

} // namespace search
