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

// The rows of a file's bytes; nothing when the bytes are not a query form
// file (not 6144 bytes, a record not ending in CR LF). Within a readable
// file, an operator index outside the row's list gives no operator, and a
// value that fills its 246 bytes without its closing NUL is not taken: the
// row's value stays empty. A priority of 0 gives an empty caption, any
// other number its decimal text.
std::optional<FormRows> decodeFile(const QByteArray &bytes);

} // namespace query
