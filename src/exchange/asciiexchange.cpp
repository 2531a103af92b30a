#include "exchange/asciiexchange.h"
#include "bases/captions.h"
#include "exchange/asciifile.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>

namespace exchange {

namespace {

constexpr qsizetype FlushSize = 1 << 20;

[[noreturn]] void writeFailed(const QString &path, const QString &reason)
{
    throw VitroError(QStringLiteral("%1 : %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

AsciiExport writeAsciiFile(QSqlDatabase db, const QString &table, const QStringList &captions,
                           const QString &path, const StopAfter &stop)
{
    AsciiExport result;
    QStringList columns;
    for (const fields::Slot &s : fields::SlotOrder)
        columns << basestore::quoteIdentifier(QLatin1String(s.field));

    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(basestore::quoteIdentifier(table))) || !count.next())
        throw DatabaseError::fromEngine(count.lastError().text());
    const qint64 total = count.value(0).toLongLong();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Equal references keep the order of the main list: the row id.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, rowid")
                    .arg(columns.join(QStringLiteral(", ")), basestore::quoteIdentifier(table),
                         basestore::orderTerm(QStringLiteral("Reference")))))
        throw DatabaseError::fromEngine(q.lastError().text());

    // Written beside the old file and renamed over it at the end: a full
    // disk or an abort leaves any older export as it was.
    wholefile::Writer file(path);
    if (!file.open())
        writeFailed(path, file.errorString());
    ascii::ValueChanges changes;
    QByteArray pending = ascii::encodeLine(captions, &changes);
    const auto flush = [&] {
        if (!file.append(pending))
            writeFailed(path, file.errorString());
        pending.resize(0); // keeps its room for the next lines
    };

    const int quantity = fields::slotByField(QStringLiteral("Quantity"))->number - 1;
    QStringList values(ascii::ValueCount);
    CollectionRecord number;
    while (q.next()) {
        for (int i = 0; i < ascii::ValueCount; ++i) {
            if (i == quantity) {
                // The number as the card shows it: "3", not "3.0".
                number.setValue(QStringLiteral("Quantity"), q.value(i));
                values[i] = number.text(QStringLiteral("Quantity"));
            } else {
                values[i] = q.value(i).toString();
            }
        }
        ascii::appendLine(pending, values, &changes);
        if (pending.size() >= FlushSize)
            flush();
        ++result.records;
        if (stop && stop(result.records - 1, total)) {
            result.aborted = true;
            result.changedValues = changes.values;
            return result;
        }
    }
    if (q.lastError().isValid())
        throw DatabaseError::fromEngine(q.lastError().text());
    flush();
    if (!file.commit())
        writeFailed(path, file.errorString());
    result.changedValues = changes.values;
    return result;
}

CollectionRecord recordFromSlots(const QStringList &slotTexts, qint64 index)
{
    CollectionRecord r;
    r.values[0] = double(index);
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString text = s.number <= slotTexts.size() ? slotTexts.at(s.number - 1) : QString();
        const fields::TableField &f = fields::TableOrder[s.tableIndex];
        if (f.kind == fields::Kind::Float)
            r.values[s.tableIndex] = ascii::importedQuantity(text);
        else
            r.values[s.tableIndex] = f.width > 0 && text.size() > f.width ? text.left(f.width) : text;
    }
    return r;
}

AsciiImport readAsciiFile(QIODevice &file, const AddRecord &add, const StopAfter &stop)
{
    AsciiImport result;
    const qint64 size = file.size();
    ascii::Reader reader(&file);
    QStringList values;
    if (reader.readLine(values))
        result.captions = bases::importedCaptions(values);
    else
        result.captions = QStringList(ascii::ValueCount);
    while (reader.readLine(values)) {
        ++result.records;
        add(recordFromSlots(values, result.records));
        if (stop && stop(reader.bytesRead(), size)) {
            result.aborted = true;
            break;
        }
    }
    result.overlongLines = reader.overlongLines();
    return result;
}

} // namespace exchange
