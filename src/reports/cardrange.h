#pragma once
// The range of cards the print dialog prints: in the main list's sort
// order, from the card that was current when the dialog opened to the last
// card with the chosen last value of the sort field.
//
// Every value reaches the engine bound; the table and field names come from
// the program's own lists. Text compares and sorts in the collector's order
// as in the main list; Quantity compares as a number.

#include "bases/record.h"

#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace reports {

// The field of a main list column number (the field's table position,
// IndexUn counting 1). A number outside the list's sort columns gives
// Reference.
QString sortFieldOf(int mainListSortColumn);

// A first or last value as it is bound: Quantity takes the number written
// (0 when the text is not a number), every other field the text unchanged.
QVariant boundValue(const QString &field, const QString &text);

// The values the last-value list offers: the distinct non-empty values of
// the sort field from the first value on, in order, as text.
QStringList lastValues(const QString &table, const QString &field, const QString &first);

// What the range is chosen by.
struct RangeRequest {
    QString table;
    QString field;          // the sort field
    QString first;          // as typed
    QString last;           // as typed
    QString startReference; // among the cards whose field equals the first
                            // value, those from this Reference on
};
// A null text among them is the empty text.

// The statement of the range (with its parameters :first, :last, :start).
QString rangeStatement(const QString &table, const QString &field);

// The cards of a range, in order. Only their row ids are held; each card
// is read from the base when it is asked for.
class CardRange
{
public:
    CardRange() = default;
    CardRange(const QString &table, QVector<qint64> rowids);
    int size() const { return int(m_rowids.size()); }
    bool isEmpty() const { return m_rowids.isEmpty(); }
    // The card's record, read through the window's connection; an empty
    // record when it is no longer in the base.
    CollectionRecord record(int i) const;
    // The same through `base` (an empty record when it is not open).
    CollectionRecord record(int i, const QSqlDatabase &base) const;
    QString table() const { return m_table; }

private:
    QString m_table;
    QVector<qint64> m_rowids;
};

// Runs the range on the open base; throws DatabaseError with the engine's
// message.
CardRange selectCardRange(const RangeRequest &request);

// The Reference of the record with this IndexUn, or `fallback` when no
// record has it.
QString referenceOf(const QString &table, double indexUn, const QString &fallback);

} // namespace reports
