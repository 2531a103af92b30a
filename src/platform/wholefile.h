#pragma once
// Writing a file so that it is either replaced whole or left as it was.
// QSaveFile is not enough here: it buffers its writes, and its commit can
// report success after a write the disk refused, so a full disk could
// leave an emptied or cut file in the old one's place.

#include <QByteArray>
#include <QString>

namespace wholefile {

// Writes bytes into a new file beside path, checks every write, flushes it
// to the disk and renames it over path. On any failure the new file is
// removed, path is untouched, and false comes back with the system's
// reason in *error. An existing file's permissions are kept.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace wholefile
