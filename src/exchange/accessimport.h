#pragma once
// A table of an Access database as the new content of a base: its first 24
// columns feed the 24 field slots in order, their names becoming the
// captions, and every row becomes a record numbered from 1.

#include "exchange/asciiexchange.h"

#include <QStringList>

namespace accessdb {
class TableReader;
}

namespace exchange {

// The 24 captions (slot order) a table's columns give: the first 24
// column names, empty for the slots beyond the last column.
QStringList captionsFromColumns(const QStringList &columns);

// The columns as the question before the import lists them: "1  Name, "
// for each, numbered from 1.
QString columnList(const QStringList &columns);

struct AccessImport {
    QStringList captions;
    qint64 records = 0;
    int valuesWithoutText = 0; // an OLE object, binary data: stored empty
    int cutValues = 0;         // texts longer than their field, cut to its width
    bool aborted = false;
};

// Reads every row of the source (opened on at least its first 24 columns).
// stop is also asked while a row is awaited. Throws accessdb::AccessError
// or childreader::ChildFailure when the table cannot be read to its end.
AccessImport readAccessTable(accessdb::TableReader &source, const AddRecord &add, const StopAfter &stop);

} // namespace exchange
