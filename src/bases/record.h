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

// A text value cut to its field's width; other fields unchanged.
QVariant fitToField(const QString &field, const QVariant &v);
