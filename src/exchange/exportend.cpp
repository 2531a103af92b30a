/*
 * Reopens the main list ordered by Reference and moves its cursor to a given row.
 */
#include "exchange/exportend.h"
#include "bases/datamodule.h"

namespace exchange {

void listByReference(DataModule &data, qint64 row)
{
    MainList &list = data.mainList();
    const QString table = list.table();
    list.close();
    list.setStatement(table, QStringLiteral("Reference"));
    list.open();
    // An empty list gets no row; otherwise row 5 in a 3-record list is clamped to index 2.
    if (list.recordCount() > 0)
        list.setCurrentRow(int(qBound<qint64>(0, row, qint64(list.recordCount()) - 1)));
}

} // namespace exchange
