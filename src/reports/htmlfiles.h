#pragma once
// The questions and reports of the two HTML commands (the card file and
// the table of the whole base).

#include <QString>

namespace reports {

// Asks before a file is replaced; false when the user keeps it.
bool mayReplaceHtmlFile(const QString &path);
// The file could not be written, for reason; nothing was created or changed.
void reportHtmlNotWritten(const QString &path, const QString &reason);
// The file was written with count records: the user is told.
void reportHtmlFileWritten(const QString &path, qint64 count);
// The table of the base was written with count records: the writing went
// through the main list from its first record to its last, so the list and
// the card are left there, as after a walk of the list; then the user is
// told. The card file, which reads its own range, leaves the list alone.
void finishHtmlFile(const QString &path, qint64 count);

} // namespace reports
