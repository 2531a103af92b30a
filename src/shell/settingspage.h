#pragma once
// The settings page's rules, kept apart from its controls so that tests
// reach them without a window: the options, the colours and the folders.

#include <QColor>
#include <QString>

namespace settings {
class AppPathsKey;
}

namespace shell {

// The language chosen in the options box: "F" when its text begins with an
// upper-case F, "E" for any other first character. An empty box is refused
// with an error and changes nothing.
QString languageFromBoxText(const QString &text);

struct Options {
    bool backup = false;
    bool picture1AsIcon = false;
    bool skin = false;
    QString language;
};
// Writes the options in their fixed order: Backup, Ima1_icone, Skin, then
// Language. A failed write ends the save there.
void writeOptions(settings::AppPathsKey &key, const Options &options);

// Writes WindowColor and the 24 label colours (Color, L01Color..L24Color).
void writeColors(settings::AppPathsKey &key);
// Reads them back in the same order; a failed read leaves the colours read
// before it taken back and the others as they were.
void readColors(settings::AppPathsKey &key);

// The first of the base files that a database folder lacks, in base order;
// empty when the folder holds all seven bases. Names compare without regard
// to case.
QString missingBaseFile(const QString &folder);

// A folder as the program keeps it, with its trailing separator; no folder
// (empty) stays empty.
QString withTrailingSeparator(const QString &folder);

} // namespace shell
