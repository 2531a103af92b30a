#pragma once
// The shell's shared state, held by the application state (app().shell()):
// folders, start-up options, colours, the language setting, the
// record-count text and the hint flag. The language code itself lies in
// platform/language.h, where every subsystem reads it.

#include "bases/fields.h"

#include <QString>
#include <array>

namespace shell {

struct State {
    bool FormReady = false;
    QString InstallDir;      // program folder, with a trailing separator
    int SkinEnabled = 0;
    QString LanguageSetting; // the stored setting, whole
    QString RecordCountText;
    bool HintOverBaseButton = false;
    quint32 WindowColor = 0xC0DCC0;         // 0x00BBGGRR
    std::array<quint32, fields::SlotCount + 1> LabelColors{}; // by slot (index 0 unused)
    // Set at start when the user chose to quit rather than share the bases
    // with another copy: the window is then never shown.
    bool QuitAtStart = false;
};

} // namespace shell
