#pragma once
// The labels file that travels in every backup archive: the name and the 24
// captions of each of the seven bases, as seven fixed records of 416 bytes
// in the Windows-1252 code page. A field shorter than its width is padded
// with NUL bytes, one exactly as wide has no NUL, a longer one is cut.

#include "bases/fields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace settings {
class AppPathsKey;
}

namespace backup {

extern const char *const LabelsFileName; // "Labels_1-6.txt"
constexpr int LabelsNameWidth = 32;
constexpr int LabelsCaptionWidth = 16;
constexpr int LabelsRecordSize = LabelsNameWidth + fields::SlotCount * LabelsCaptionWidth; // 416
// The file's format holds seven records, whatever the number of bases: an
// archive names its bases by their place in it.
constexpr int LabelsFileBases = 7;
constexpr int LabelsFileSize = LabelsFileBases * LabelsRecordSize;           // 2912

// One field: the text in Windows-1252, cut to width bytes, NUL-padded.
QByteArray labelsField(const QString &text, int width);
// The text of a field: its bytes up to the first NUL or the field's end.
QString labelsFieldText(const QByteArray &field);

// The record of one base: its name, then its captions in slot order.
QByteArray labelsRecord(const QString &name, const QStringList &captions);

// The whole file from the settings: "NameBase<n>" and "<n>L01".."<n>L24" of
// bases 1 to 7. A value that is missing or cannot be read as a string gives
// an empty field, so the file always holds all seven records.
QByteArray labelsFileFromSettings(const settings::AppPathsKey &key);

struct LabelsRecord {
    QString name;
    QStringList captions; // 24, in slot order
};

// The record of base n (1..7) from the file's bytes; nothing when the file
// is too short to hold that record whole.
std::optional<LabelsRecord> readLabelsRecord(const QByteArray &file, int n);

} // namespace backup
