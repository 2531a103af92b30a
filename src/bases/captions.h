#pragma once
// The stored captions and names of the bases.

#include <QString>
#include <QStringList>

namespace settings {
class AppPathsKey;
}

namespace bases {

// Reads the 24 captions "<n>L01".."<n>L24" in slot order. A failed read
// throws the store's error.
QStringList readBaseCaptions(const settings::AppPathsKey &key, int n);

// The 24 captions (slot order) that a base takes from an outside source:
// the first row of a sheet, the first line of a text file, the columns of
// a table. Missing ones are empty; each is cut to its field's width
// (CaptionWidth for the number and the memo), since a caption of megabytes
// would cost every later start its time and memory.
constexpr int CaptionWidth = 150;
QStringList importedCaptions(const QStringList &source);

// Writes the 24 captions "<n>L01".."<n>L24" (slot order) and "NameBase<n>"
// by one write of the settings file. A failed write throws the store's
// error and changes none of them.
void writeBaseCaptions(settings::AppPathsKey &key, int n, const QStringList &captions, const QString &name);

} // namespace bases
