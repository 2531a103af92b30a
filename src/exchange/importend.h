#pragma once
// How an import that replaced the active base ends: the box that closes it.

#include <QString>

namespace bases {
struct ReplaceResult;
}

namespace exchange {

// The closing box's text of an import that replaced base `base` of the
// folder of the bases by the file `path`, of the kind the box names
// ("EXCEL", "Ascii", "Access"): the file, the number of records, the
// import's own notes (lines that each start with a line break), then where
// the old base went, on a line of its own.
QString importEndText(const QString &kind, const QString &path, const QString &databaseFolder, int base,
                      const bases::ReplaceResult &result, const QString &notes = QString());

// Shows that box.
void reportImport(const QString &kind, const QString &path, const QString &databaseFolder, int base,
                  const bases::ReplaceResult &result, const QString &notes = QString());

} // namespace exchange
