/*
 * Reads and writes a record's fields by name, and turns stored values into the text the program
 * shows. A name maps to its table index: an unknown name reads as NULL and is ignored on write,
 * and a text wider than its field is cut when it is set.
 */
#include "bases/record.h"
#include "platform/textcut.h"

#include <cmath>

QVariant CollectionRecord::value(const QString &field) const
{
    const int i = fields::tableIndexOf(field);
    return i < 0 ? QVariant() : values[i];
}

QString CollectionRecord::text(const QString &field) const
{
    return storedText(value(field));
}

QString storedText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Only a Double goes through numberText; an integer QVariant uses its own toString.
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

bool isWholeInt64(double d)
{
    // 2^63 itself is out of range; every double below it in magnitude fits.
    return d == std::trunc(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0;
}

QString numberText(double d)
{
    if (isWholeInt64(d))
        return QString::number(qint64(d));
    // A fractional value keeps 15 significant digits, so 2.5 gives "2.5".
    return QString::number(d, 'g', 15);
}

void CollectionRecord::setValue(const QString &field, const QVariant &v)
{
    const int i = fields::tableIndexOf(field);
    if (i >= 0)
        values[i] = fitToField(field, v);
}

QVariant fitToField(const QString &field, const QVariant &v)
{
    const int width = fields::fieldWidth(field);
    // A NULL stays NULL rather than turning into an empty text.
    if (width > 0 && !v.isNull()) {
        const QString s = v.toString();
        if (s.size() > width)
            return textcut::leftWhole(s, width);
    }
    return v;
}
