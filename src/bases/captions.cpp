// The stored captions and names of the bases.

#include "bases/captions.h"
#include "bases/fields.h"
#include "platform/settingsstore.h"
#include "platform/textcut.h"

namespace {

QString captionValueName(int n, int slot)
{
    return QStringLiteral("%1L%2").arg(n).arg(fields::twoDigits(slot));
}

} // namespace

namespace bases {

QStringList readBaseCaptions(const settings::AppPathsKey &key, int n)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        // A failed read throws out of the loop, so no partial list is ever returned.
        captions << key.readString(captionValueName(n, s));
    }
    return captions;
}

QStringList importedCaptions(const QStringList &source)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const int width = fields::TableOrder[fields::slot(s).tableIndex].width;
        // A missing source entry gives an empty caption. The cut uses the field's width, or
        // CaptionWidth when that width is 0 or less.
        captions << textcut::leftWhole(source.value(s - 1), width > 0 ? width : CaptionWidth);
    }
    return captions;
}

void writeBaseCaptions(settings::AppPathsKey &key, int n, const QStringList &captions, const QString &name)
{
    // One write of the file: the captions never go half old, half new.
    QList<QPair<QString, QString>> values;
    for (int s = 1; s <= fields::SlotCount; ++s)
        values.append({captionValueName(n, s), captions.value(s - 1)});
    // The base name goes into the same single write as the captions.
    values.append({QStringLiteral("NameBase%1").arg(n), name});
    key.writeStrings(values);
}

} // namespace bases
