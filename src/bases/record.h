#pragma once
// One row of a base table, its 25 fields in table order.

#include "bases/fields.h"
#include <QString>
#include <QVariant>
#include <array>

struct CollectionRecord {
    std::array<QVariant, fields::TableFieldCount> values;

    QVariant value(const QString &field) const;
    QString text(const QString &field) const;   // empty for NULL
    void setValue(const QString &field, const QVariant &v);
    double indexUn() const { return values[0].toDouble(); }
    bool operator==(const CollectionRecord &o) const { return values == o.values; }
};

// A stored value as the program shows it: empty for NULL, a number by
// numberText, any other value as its text.
QString storedText(const QVariant &v);
// A stored number as text: a whole number with all its digits ("2147483648",
// "100000000000000000"), any other in its shortest general form.
QString numberText(double d);
// Whether a number is whole and within the range of a 64-bit integer, so
// that converting it to one is exact.
bool isWholeInt64(double d);

// A text value cut to its field's width; other fields unchanged.
QVariant fitToField(const QString &field, const QVariant &v);
