#pragma once
// Why a file or a base could not be read or written, as the user is told:
// the common causes (a missing file, a name too long, a full disk, no right
// to the file) in the interface's language, any other in the words of the
// system or of the library that failed, which are English whatever the
// interface's language.

#include <QString>

class QFileDevice;
class QSqlError;
struct sqlite3;
struct zip_error;

namespace reasons {

// From a system error number (errno) and the system's text for it (the
// system's own when none is given).
QString fromErrno(int code, const QString &systemText = QString());
// Whether a system error number is one of the common causes.
bool isCommon(int code);

// From the text Qt gives for a failure of the system (QFile::errorString(),
// QTemporaryDir::errorString()): Qt words each common cause one way.
QString fromSystemText(const QString &text);
QString fromFile(const QFileDevice &file);

// From libzip's error: its own code, and the system's number beside it.
QString fromZip(const zip_error *error);

// From the database engine: its result code (primary or extended), the
// system's error number of its last failure, and its text.
QString fromEngine(int code, int systemCode, const QString &engineText);
// The same for the last failure on a connection, or on a statement of
// Qt's driver (which keeps no system error number).
QString fromEngine(sqlite3 *db);
QString fromEngine(const QSqlError &error);

} // namespace reasons
