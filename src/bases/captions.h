#pragma once
// The stored captions and names of the bases.

#include <QString>
#include <QStringList>

namespace settings {
class AppPathsKey;
}

namespace bases {

// Reads the 24 captions "<n>L01".."<n>L24" in slot order, each passing
// through LabelTextBuffer as it is read. A failed read throws the store's
// error.
QStringList readBaseCaptions(const settings::AppPathsKey &key, int n);

// Writes the 24 captions "<n>L01".."<n>L24" (slot order) and "NameBase<n>"
// by one write of the settings file. A failed write throws the store's
// error and changes none of them.
void writeBaseCaptions(settings::AppPathsKey &key, int n, const QStringList &captions, const QString &name);

} // namespace bases
