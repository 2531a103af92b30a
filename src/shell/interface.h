#pragma once
// The interface's font, Qt's own texts (standard buttons, file dialogs) and
// the reasons of libraries and of the database engine, in the interface's
// language.

#include <QFont>
#include <QString>

class VitroError;

namespace shell {

// Liberation Sans 8 points: metrically close to the face the windows were
// laid out for, so the designed texts fit their designed controls.
QFont interfaceFont();
// Loads Qt's own French translation, or removes it for English.
void useQtTranslation(bool french);

// A reason given by a library or by the database engine, in its own words
// (English), after a sentence of ours in the interface's language that
// says what failed.
QString withReason(const QString &sentence, const QString &reason);

// The text the error box shows for a failure that ended a command: the
// engine's own words come after a sentence of ours.
QString errorMessage(const VitroError &error);

} // namespace shell
