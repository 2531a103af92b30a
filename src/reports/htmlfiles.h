#pragma once
// The questions and reports of the two HTML commands (the card file and
// the table of the whole base).

#include <QString>

namespace reports {

// Asks before a file is replaced; false when the user keeps it.
bool mayReplaceHtmlFile(const QString &path);
// The file could not be written, for reason; nothing was created or changed.
void reportHtmlNotWritten(const QString &path, const QString &reason);
// The user stopped the writing: the file was neither created nor changed.
void reportHtmlStopped(const QString &path);
// The file was written with count records: the user is told.
void reportHtmlFileWritten(const QString &path, qint64 count);

} // namespace reports
