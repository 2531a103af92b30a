#pragma once
// The questions and reports that the exchange commands share, in the
// interface language. Plain functions over the prompter: tests answer them.

#include <QString>

class BaseSession;
namespace accessdb { class AccessError; }
namespace childreader { class ChildFailure; }

namespace exchange {

// Asks before an existing file is replaced; true to go on (also when there
// is no such file).
bool mayReplaceFile(const QString &path);

// The warning before an import replaces the active base, named as the
// window shows it, by a base built from fileKind ("fichier Excel" / "Excel
// file"); true when the user goes on.
bool confirmBaseReplace(const QString &baseName, const QString &fileKindFr, const QString &fileKindEn);

// The data file of the session's active base must exist before it is
// replaced; when it does not, says so with the error code and returns false.
bool activeBaseFileExists(const BaseSession &session, const QString &code);

// Why an Access database or one of its tables could not be read.
QString accessFailure(const accessdb::AccessError &e);
// The reader gave no answer on file: a damaged file that the reading could
// not get through.
QString accessFailure(const childreader::ChildFailure &e, const QString &file);

// The line added to a failure that left the base as it was.
QString baseUnchanged();

} // namespace exchange
