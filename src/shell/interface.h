#pragma once
// The interface's font and Qt's own texts (standard buttons, file
// dialogs) in the interface's language.

#include <QFont>
#include <QString>

namespace shell {

// Liberation Sans 8 points: metrically close to the face the windows were
// laid out for, so the designed texts fit their designed controls.
QFont interfaceFont();
// Loads Qt's own French translation, or removes it for English.
void useQtTranslation(bool french);

} // namespace shell
