#pragma once
// How an export of the whole base leaves the main list.

#include <QtGlobal>

class DataModule;

namespace exchange {

// The data module's main list read again in the order of the export, by
// Reference alone (it stays so until a base switch or a title sort orders
// it anew), on its row `row`: the last record written after a complete
// export, the record after the last one written after an abort. Changes the
// list still holds are written first, so that the reading drops none of
// them.
void listByReference(DataModule &data, qint64 row);

} // namespace exchange
