/*
 * Fills a new base from an Access table. Column names become the captions, and each row passes
 * through recordFromSlots with a running number to add. The stop callback is asked after each row
 * and, through WhileWaiting, while a row is awaited; a childreader::Stopped thrown meanwhile ends
 * the read as an abort.
 */
#include "exchange/accessimport.h"
#include "bases/captions.h"
#include "bases/fields.h"
#include "exchange/readerfailure.h"
#include "platform/accessdb.h"
#include "platform/childreader.h"

namespace exchange {

QStringList captionsFromColumns(const QStringList &columns)
{
    return bases::importedCaptions(columns);
}

QString columnList(const QStringList &columns)
{
    QString list;
    // For columns {"Name", "Price"} the list is "1  Name, 2  Price, ", with the trailing separator
    // kept.
    for (qsizetype i = 0; i < columns.size(); ++i)
        list += QStringLiteral("%1  %2, ").arg(i + 1).arg(columns.at(i));
    return list;
}

AccessImport readAccessTable(accessdb::TableReader &source, const AddRecord &add, const StopAfter &stop)
{
    AccessImport result;
    result.captions = captionsFromColumns(source.columns());
    const qint64 total = source.recordCount();
    // While the next row is awaited, the window goes on and Abort is heard.
    WhileWaiting waiting(source, bool(stop), [&] { return stop(qMax<qint64>(result.records - 1, 0), total); });
    QStringList row;
    try {
        while (source.next(row)) {
            ++result.records;
            add(recordFromSlots(row, result.records, &result.cutValues));
            // Done is counted from 0: after the first row, stop sees 0 of total.
            if (stop && stop(result.records - 1, total)) {
                result.aborted = true;
                break;
            }
        }
    } catch (const childreader::Stopped &) {
        result.aborted = true;
    }
    // Taken even after an abort, so the count covers the rows read so far.
    result.valuesWithoutText = source.valuesWithoutText();
    return result;
}

} // namespace exchange
