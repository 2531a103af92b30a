#include "exchange/asciiexchange.h"
#include "bases/captions.h"
#include "exchange/asciifile.h"
#include "exchange/slotrows.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/textcut.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QIODevice>

#include <sqlite3.h>

namespace exchange {

namespace {

constexpr qsizetype FlushSize = 1 << 20;

[[noreturn]] void writeFailed(const QString &path, const QString &reason)
{
    throw VitroError(QStringLiteral("%1 : %2").arg(QDir::toNativeSeparators(path), reason));
}

// Appends a stored value as the file holds it; true when it had to change.
// A text's UTF-8 is encoded as it is. Anything else, and a text that is not
// valid UTF-8, takes the way through a string it has always taken (the
// engine's own decoding, numbers as the card shows them), so the file's
// bytes stay what they were.
bool appendStored(QByteArray &out, sqlite3_stmt *row, int column, bool quantity, bool note)
{
    QVariant value;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        const ascii::Encoded e = ascii::appendUtf8Value(out, text, sqlite3_column_bytes(row, column), note);
        if (e != ascii::Encoded::NotUtf8)
            return e == ascii::Encoded::Changed;
        const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(row, column));
        return ascii::appendValue(out, QString(utf16, sqlite3_column_bytes16(row, column) / 2), note);
    }
    case SQLITE_INTEGER:
        value = qint64(sqlite3_column_int64(row, column));
        break;
    case SQLITE_FLOAT:
        value = sqlite3_column_double(row, column);
        break;
    default: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(row, column));
        value = QByteArray(bytes, sqlite3_column_bytes(row, column));
        break;
    }
    }
    // The quantity as the card shows it: "3", not "3.0".
    return ascii::appendValue(out, quantity ? storedText(value) : value.toString(), note);
}

} // namespace

AsciiExport writeAsciiFile(QSqlDatabase db, const QString &table, const QStringList &captions,
                           const QString &path, const StopAfter &stop)
{
    AsciiExport result;
    const qint64 total = baseRecordCount(db, table);
    SlotRows rows(db, table);

    // Written beside the old file and renamed over it at the end: a full
    // disk or an abort leaves any older export as it was.
    wholefile::removeStoppedWrites(path);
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
    while (rows.next()) {
        for (int i = 0; i < ascii::ValueCount; ++i) {
            if (i > 0)
                pending += '|';
            if (appendStored(pending, rows.row(), i, i == quantity, i == ascii::ValueCount - 1))
                ++changes.values;
        }
        pending += "\r\n";
        if (pending.size() >= FlushSize)
            flush();
        ++result.records;
        if (stop && stop(result.records - 1, total)) {
            result.aborted = true;
            result.changedValues = changes.values;
            return result;
        }
    }
    flush();
    if (!file.commit())
        writeFailed(path, file.errorString());
    result.changedValues = changes.values;
    return result;
}

CollectionRecord recordFromSlots(const QStringList &slotTexts, qint64 index, int *cut)
{
    CollectionRecord r;
    r.values[0] = double(index);
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString text = s.number <= slotTexts.size() ? slotTexts.at(s.number - 1) : QString();
        const fields::TableField &f = fields::TableOrder[s.tableIndex];
        if (f.kind == fields::Kind::Float)
            r.values[s.tableIndex] = ascii::importedQuantity(text);
        else if (f.width > 0 && text.size() > f.width) {
            r.values[s.tableIndex] = textcut::leftWhole(text, f.width);
            if (cut)
                ++*cut;
        } else
            r.values[s.tableIndex] = text;
    }
    return r;
}

AsciiImport readAsciiFile(QIODevice &file, const AddStored &add, const StopAfter &stop)
{
    AsciiImport result;
    const qint64 size = file.size();
    const qint64 total = 2 * size;
    const ascii::FileKind kind = ascii::classify(&file, [&](qint64 done) { return stop && stop(done, total); });
    result.kind = kind.kind;
    if (kind.stopped) {
        result.aborted = true;
        return result;
    }
    if (kind.kind != ascii::Kind::Text)
        return result;
    ascii::Reader reader(&file, kind.utf8);
    reader.setStop([&](qint64 done) { return stop && stop(size + done, total); });
    QStringList captions;
    if (reader.readLine(captions))
        result.captions = bases::importedCaptions(captions);
    else
        result.captions = QStringList(ascii::ValueCount);
    // The record is stored as recordFromSlots and NewBaseFile::add(const
    // CollectionRecord &) store it, straight from the line's bytes; the
    // note is kept up to its bound.
    ascii::Reader::RawValues values;
    bases::StoredRecord record;
    std::array<QByteArray, fields::TableFieldCount> room;
    while (reader.readLine(values)) {
        ++result.records;
        record.numbers[0] = double(result.records);
        for (const fields::Slot &s : fields::SlotOrder) {
            const QByteArrayView raw = values[s.number - 1];
            const fields::TableField &f = fields::TableOrder[s.tableIndex];
            if (f.kind == fields::Kind::Float) {
                record.numbers[s.tableIndex] = ascii::importedQuantity(textcut::leftWhole(reader.decode(raw), ascii::QuantityChars));
            } else {
                const bool note = f.kind == fields::Kind::Memo;
                bool cut = false;
                record.texts[s.tableIndex] = reader.storedUtf8(raw, note ? ascii::NoteChars : f.width, room[s.tableIndex], &cut);
                if (cut && note)
                    ++result.cutNotes;
            }
        }
        add(record);
        if (stop && stop(size + reader.bytesRead(), total)) {
            result.aborted = true;
            break;
        }
    }
    result.aborted = result.aborted || reader.stopped();
    result.overlongLines = reader.overlongLines();
    return result;
}

} // namespace exchange
