#pragma once
// The first contents of the settings, written by the installer and used by
// start-up for an integer value that is missing from the settings file.

#include <QString>

namespace defaults {

constexpr int Backup = 1;
constexpr int Ima1Icone = 0;
constexpr int LastUsed = 1;
constexpr int Skin = 0;
constexpr quint32 WindowColor = 0xC0DCC0;  // 0x00BBGGRR
constexpr quint32 LabelColor = 0x800000;   // navy

// The installer's value of an integer setting; false when it has none.
bool integerValue(const QString &name, int *value);

QString baseName(int base);

} // namespace defaults
