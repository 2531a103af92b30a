#pragma once
// The shell's shared state: language, folders, start-up options, colours,
// the record-count text, the hint flag and the question form's cancel flags.

#include <QString>
#include <array>

namespace shell {

extern bool FormReady;
extern QString InstallDir;      // program folder, with a trailing separator
extern QString DatabasePath;    // folder of the base files, trailing separator
extern QString PicturesPath;    // picture folder of the open base, trailing separator
extern int BackupOnExit;
extern int Picture1AsIcon;
extern int SkinEnabled;
extern QChar LanguageCode;      // 'F' French, any other letter English
extern QString LanguageSetting; // the stored setting, whole
extern QString RecordCountText;
extern bool HintOverBaseButton;
extern quint32 WindowColor;     // 0x00BBGGRR
extern std::array<quint32, 25> LabelColors; // slots 1..24 (index 0 unused)
extern bool SqlOverwriteCancelled;
extern bool ZipOverwriteCancelled;

// Back to the values the program starts with (tests).
void resetState();

// True when messages are to be French.
inline bool french() { return LanguageCode == QLatin1Char('F'); }
// Picks the French or the English text by LanguageCode.
inline QString tr2(const QString &fr, const QString &en) { return french() ? fr : en; }

} // namespace shell
