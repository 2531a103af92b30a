/*
 * Wraps the editing rules' table operations for a DataModule, passing each the table's database
 * and SQL name. createRecord turns exceptions into a Creation outcome: an IndexRangeError becomes
 * NoIndexLeft, and any other VitroError leaves the default Failed, each keeping its message.
 */
#include "card/recordedits.h"

#include "bases/record.h"
#include "card/editrules.h"
#include "platform/errors.h"

namespace card {

Creation createRecord(DataModule &data, const CollectionRecord &record)
{
    Creation c;
    try {
        c.indexUn = qint64(editing::insertWithNextIndex(data.table().database(), data.table().sqlName(), record));
        c.outcome = Creation::Stored;
    } catch (const editing::IndexRangeError &e) {
        c.outcome = Creation::NoIndexLeft;
        c.message = e.message();
    } catch (const VitroError &e) {
        c.message = e.message();
    }
    return c;
}

bool referenceExists(DataModule &data, const QString &reference)
{
    return editing::referenceExists(data.table().database(), data.table().sqlName(), reference);
}

QStringList fieldValues(DataModule &data, const QString &field)
{
    return editing::distinctValues(data.table().database(), data.table().sqlName(), field);
}

} // namespace card
