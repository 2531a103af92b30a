#pragma once
// Opening a record's files (its two pictures and its attached file) with the
// desktop's program for their kind.

#include <QString>

namespace card {

// The file a stored Picture1, Picture2 or Schema2 value names. Stored values
// may come from Windows with "\". An absolute path (a Windows one with its
// drive included) stays where it points; any other value is relative to the
// given folder, its sub-folders kept.
QString recordFilePath(const QString &stored, const QString &folder);

// True when the desktop could run the file rather than show it: a program
// (by its content or its name), a script, a desktop entry, or a file marked
// executable whose content is no known document.
bool isRunnable(const QString &path);

// What came of an open request, numbered as the Windows shell numbers its
// results where one of them fits; Opened is above 32 as there.
enum OpenResult {
    OutOfMemory = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NoAssociation = 31,
    Opened = 42,
    Refused = -1, // a program or a script, never run
};

// Checks the file and, when it may be opened, hands it to the desktop opener.
OpenResult openFile(const QString &path);

// The message of a failed open request, the stored value inserted whole
// where the message names the file; French whatever the language. Refused
// has a message of its own in both languages.
QString openFailureMessage(int result, const QString &stored, bool french);

} // namespace card
