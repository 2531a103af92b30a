#pragma once
// The language of the messages, and the messages that join a sentence of
// ours to a library's or the database engine's own words. Held here, below
// every subsystem, so that each one speaks the user's language without
// reaching up to the program's state.

#include <QChar>
#include <QString>

class VitroError;

namespace language {

// The language code: 'F' French, any other letter English. 'F' at start.
QChar code();
void setCode(QChar code);

// True when messages are to be French.
bool french();
// Picks the French or the English text by the language code.
QString tr2(const QString &fr, const QString &en);

// A reason given by a library or by the database engine, in its own words
// (English), after a sentence of ours in the interface's language that
// says what failed.
QString withReason(const QString &sentence, const QString &reason);

// The text the error box shows for a failure that ended a command: the
// engine's own words come after a sentence of ours.
QString errorMessage(const VitroError &error);

} // namespace language
