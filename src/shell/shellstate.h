#pragma once
// The shell's shared state, held by the application state (app().shell):
// language, folders, start-up options, colours, the record-count text, the
// hint flag and the question form's cancel flags.

#include <QString>
#include <array>

namespace shell {

struct State {
    bool FormReady = false;
    QString InstallDir;      // program folder, with a trailing separator
    QString DatabasePath;    // folder of the base files, trailing separator
    QString PicturesPath;    // picture folder of the open base, trailing separator
    int BackupOnExit = 0;
    int Picture1AsIcon = 0;
    int SkinEnabled = 0;
    QChar LanguageCode = QLatin1Char('F'); // 'F' French, any other letter English
    QString LanguageSetting; // the stored setting, whole
    QString RecordCountText;
    bool HintOverBaseButton = false;
    quint32 WindowColor = 0xC0DCC0;         // 0x00BBGGRR
    std::array<quint32, 25> LabelColors{};  // slots 1..24 (index 0 unused)
    bool SqlOverwriteCancelled = false;
    bool ZipOverwriteCancelled = false;
    // Set at start when the user chose to quit rather than share the bases
    // with another copy: the window is then never shown.
    bool QuitAtStart = false;
};

// True when messages are to be French.
bool french();
// Picks the French or the English text by the language code.
QString tr2(const QString &fr, const QString &en);

} // namespace shell
