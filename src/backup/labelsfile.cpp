/*
 * Builds and parses the fixed-width labels file. labelsField and labelsFieldText turn a text into
 * a NUL-padded Windows-1252 field and back. labelsRecord lays a name and the slot captions end to
 * end, and labelsFileFromSettings joins one record per base, read from the settings.
 * readLabelsRecord cuts record n out of a file's bytes by its offset. Writing and reading share
 * only the width constants, so the two sides agree only while both use them.
 */
#include "backup/labelsfile.h"

#include "bases/basecount.h"
#include "bases/fields.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace backup {

const char *const LabelsFileName = "Labels_1-6.txt";

namespace {

// A StoreError on one value blanks only that field instead of failing the whole file.
QString readOrEmpty(const settings::AppPathsKey &key, const QString &name)
{
    try {
        return key.readString(name);
    } catch (const StoreError &) {
        return QString();
    }
}

} // namespace

QByteArray labelsField(const QString &text, int width)
{
    QStringEncoder cp1252("windows-1252", QStringEncoder::Flag::Stateless);
    QByteArray field = cp1252(text);
    field.truncate(width);
    // Example: "Ab" at width 4 gives 'A', 'b', 0, 0, and a five-byte text at width 4 keeps its
    // first four bytes.
    field.append(width - field.size(), '\0');
    return field;
}

QString labelsFieldText(const QByteArray &field)
{
    QStringDecoder cp1252("windows-1252", QStringDecoder::Flag::Stateless);
    const int end = field.indexOf('\0');
    return cp1252(end < 0 ? field : field.left(end));
}

QByteArray labelsRecord(const QString &name, const QStringList &captions)
{
    QByteArray record = labelsField(name, LabelsNameWidth);
    for (int s = 1; s <= fields::SlotCount; ++s)
        record += labelsField(captions.value(s - 1), LabelsCaptionWidth);
    return record;
}

QByteArray labelsFileFromSettings(const settings::AppPathsKey &key)
{
    QByteArray file;
    static_assert(bases::BaseCount <= LabelsFileBases, "the labels file holds a record for each base");
    for (int n = 1; n <= LabelsFileBases; ++n) {
        QStringList captions;
        for (int s = 1; s <= fields::SlotCount; ++s)
            captions << readOrEmpty(key, QStringLiteral("%1L%2").arg(n).arg(fields::twoDigits(s)));
        file += labelsRecord(readOrEmpty(key, QStringLiteral("NameBase%1").arg(n)), captions);
    }
    return file;
}

std::optional<LabelsRecord> readLabelsRecord(const QByteArray &file, int n)
{
    // Record n starts at (n - 1) * 416, so base 2 needs at least 832 bytes and reads bytes 416 to
    // 831.
    if (n < 1 || n > LabelsFileBases || file.size() < n * LabelsRecordSize)
        return std::nullopt;
    const QByteArray record = file.mid((n - 1) * LabelsRecordSize, LabelsRecordSize);
    LabelsRecord r;
    r.name = labelsFieldText(record.left(LabelsNameWidth));
    for (int s = 0; s < fields::SlotCount; ++s)
        r.captions << labelsFieldText(record.mid(LabelsNameWidth + s * LabelsCaptionWidth, LabelsCaptionWidth));
    return r;
}

} // namespace backup
