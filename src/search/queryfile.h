#pragma once
// The query form files (".sql"): the 24 rows of the query form as 24
// records of 256 bytes, 6144 bytes in all, no header. Record r holds row
// r + 1, whatever the base:
//
//   offset   0  4 bytes  operator item index, signed little-endian (-1: none)
//   offset   4 246 bytes value in the Windows code page, NUL-terminated,
//                        NUL-padded (at most 245 characters)
//   offset 250  4 bytes  sort priority as a number, signed little-endian
//                        (0: none)
//   offset 254  2 bytes  CR LF

#include "search/querysql.h"

#include <QByteArray>
#include <optional>

namespace query {

constexpr int RecordSize = 256;
constexpr int FileSize = RowCount * RecordSize;

// The file's bytes for the rows. A value longer than 245 characters is
// cut; a priority that is not a number is stored as 0. A character that
// the Windows code page cannot hold makes the row's number the result's
// unencodableRow (the first such row), and the bytes are then not to be
// written.
struct EncodedFile {
    QByteArray bytes;
    int unencodableRow = 0;
};
EncodedFile encodeFile(const FormRows &rows);

// The smallest file whose 24 rows can all be read: the line end of the
// last record, which the reader never looks at, may be missing.
constexpr int ReadableSize = FileSize - 2;

// The rows of a file's bytes, read record by record at their fixed places;
// nothing when the bytes are too few to hold every row (fewer than
// ReadableSize). Neither the line ends nor anything past the 24th record
// is looked at. An operator index outside the row's list gives no
// operator; a value is the bytes of its field up to the first NUL, the
// whole field when there is none. A priority of 0 gives an empty caption,
// any other number its decimal text.
std::optional<FormRows> decodeFile(const QByteArray &bytes);

} // namespace query
