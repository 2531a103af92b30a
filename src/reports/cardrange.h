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

#include <array>
#include <memory>
#include <optional>

class QSqlQuery;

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
    // The record whose Reference the range starts from, as the base holds
    // it now; startReference when no record has this IndexUn. The engine
    // compares with that Reference where it lies, so it is never read out.
    std::optional<double> startIndexUn;
};
// A null text among them is the empty text.

// The statement of the range (with its parameters :first, :last, :start,
// :startIndex).
QString rangeStatement(const QString &table, const QString &field);

// How much of each field (by table index) a reading of a card takes, in
// characters: WholeValue, or the value's start of that many characters
// (none for 0). A number is always read whole.
constexpr qsizetype WholeValue = -1;
using FieldLengths = std::array<qsizetype, fields::TableFieldCount>;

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
    // The card's record with each text cut as lengths says: the engine
    // hands over only those starts. Through the window's connection, or
    // through `base`. Cards read one after the other go through a
    // CardReading.
    CollectionRecord record(int i, const FieldLengths &lengths) const;
    CollectionRecord record(int i, const QSqlDatabase &base, const FieldLengths &lengths) const;
    // The row id of card i.
    qint64 rowid(int i) const { return m_rowids.value(i, -1); }
    QString table() const { return m_table; }

private:
    QString m_table;
    QVector<qint64> m_rowids;
};

// The cards of a range read one after the other, each text cut as lengths
// says, through one statement: it is prepared at the first card read and
// kept while the reading lives (a card costs its reading, not the making of
// a statement of every field), made again only when the connection is
// another. A reading made with a base reads through it; one made without,
// through the window's connection. It is used in the thread of the
// connection it reads through.
class CardReading
{
public:
    CardReading(const CardRange &range, const FieldLengths &lengths);
    CardReading(const CardRange &range, const QSqlDatabase &base, const FieldLengths &lengths);
    ~CardReading();
    CardReading(const CardReading &) = delete;
    CardReading &operator=(const CardReading &) = delete;
    // The card's record; an empty record when it is no longer in the base,
    // or when the connection is not open.
    CollectionRecord record(int i);

private:
    QSqlQuery &statementOn(const QSqlDatabase &base);

    CardRange m_range;
    FieldLengths m_lengths;
    bool m_throughWindow;
    QSqlDatabase m_base;
    std::unique_ptr<QSqlQuery> m_statement;
};

// Runs the range on the open base; throws DatabaseError with the engine's
// message.
CardRange selectCardRange(const RangeRequest &request);

// The characters of text the readings of cards have taken from the base
// so far, whole or cut: what tells a reading of a value's start from one of
// the whole value.
qint64 cardCharactersRead();

} // namespace reports
