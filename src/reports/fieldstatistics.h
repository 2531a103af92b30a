#pragma once
// The field statistics of a base: for every field that has a caption, how
// many different values it holds and how many records fill it, with the
// total of the quantities; and the sum of the whole numbers of one field.
// Each reads the base file through statements of its own, so the main list
// and the card stay where they are.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace reports {

struct StatisticsRow {
    int slot = 0;          // the field slot the row stands for (1..23)
    QString caption;
    qint64 distinct = 0;   // different filled values
    qint64 filled = 0;     // records that fill the field
    bool hasTotal = false; // the quantity row
    QString total;         // the sum of every quantity; empty without records
};

// One row per field slot 1 to 23 whose caption (captions: the 24 master
// captions in slot order) is not empty, in slot order. A value counts as
// filled when it holds more than blanks; a quantity when it is above 0.
// Throws DatabaseError with the engine's message.
QVector<StatisticsRow> fieldStatistics(QSqlDatabase db, const QString &table, const QStringList &captions);

// The grid's column titles.
QStringList statisticsTitles(bool french);
// The text of the grid's last column for a row.
QString filledText(const StatisticsRow &row);

// A text read as a whole number: blanks around it, an optional sign and
// decimal digits, within 64 bits; nothing for any other text ("3.5", "abc",
// an empty text).
std::optional<qint64> wholeNumber(const QString &text);
// The sum of the whole numbers among values, the others counting 0, in
// decimal. The sum is exact: it never wraps around.
QString wholeNumberSum(const QStringList &values);
// The same over one field of every record of a table. Throws DatabaseError.
QString fieldSum(QSqlDatabase db, const QString &table, const QString &field);

// The box that reports a field's sum.
QString sumMessage(const QString &caption, const QString &sum, bool french);

} // namespace reports
