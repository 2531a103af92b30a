#include "exchange/excelexchange.h"
#include "bases/basereplace.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "search/resultquery.h"
#include "shell/questionform.h"
#include "shell/shellstate.h"

#include <QFile>
#include <QSharedPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace exchange {

SheetExport writeSheetFile(const QString &path, const QString &sheetName, const QStringList &captions,
                           qint64 total, const RowSource &rows, const Step &step)
{
    SheetExport result;
    const QString written = shell::newFileBeside(path);
    {
        workbook::SheetWriter writer(written, workbook::sheetName(sheetName));
        writer.writeRow(0, captions);
        QStringList cells;
        while (rows(cells)) {
            if (result.records + 1 >= 1048576)
                throw VitroError(shell::tr2(QStringLiteral("Trop d'enregistrements pour une feuille de calcul (%1 au plus)."),
                                            QStringLiteral("Too many records for one worksheet (%1 at most)."))
                                     .arg(1048575));
            writer.writeRow(int(result.records + 1), cells);
            ++result.records;
            if (step && step(result.records, total)) {
                result.aborted = true;
                return result; // the writer's destruction drops the file
            }
        }
        writer.close();
        result.cutCells = writer.cutCells();
    }
    try {
        shell::replaceFile(written, path);
    } catch (...) {
        QFile::remove(written);
        throw;
    }
    return result;
}

namespace {

// A stored value as the cell's text: a whole number with its digits, any
// other number in its shortest form.
QString cellText(sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(row, column);
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return workbook::numberText(d);
    }
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
    }
    }
}

} // namespace

qint64 baseRecordCount(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(basestore::quoteIdentifier(table))) || !q.next())
        throw DatabaseError(q.lastError().text());
    return q.value(0).toLongLong();
}

RowSource baseRows(QSqlDatabase db, const QString &table)
{
    // Read straight through SQLite: a whole base goes through here.
    sqlite3 *raw = basestore::rawHandle(db);
    if (!raw || !db.isOpen())
        throw DatabaseError(QStringLiteral("Base fermée"));
    QStringList columns;
    for (const fields::Slot &s : fields::SlotOrder)
        columns << basestore::quoteIdentifier(QLatin1String(s.field));
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, rowid")
                               .arg(columns.join(QStringLiteral(", ")), basestore::quoteIdentifier(table),
                                    basestore::orderTerm(QStringLiteral("Reference")))
                               .toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
    }
    const std::shared_ptr<sqlite3_stmt> rows(statement, &sqlite3_finalize);
    return [rows, raw](QStringList &cells) {
        const int rc = sqlite3_step(rows.get());
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
        cells.clear();
        for (int i = 0; i < fields::SlotCount; ++i)
            cells << cellText(rows.get(), i);
        return true;
    };
}

RowSource resultRows(const ResultSet &results)
{
    auto next = QSharedPointer<int>::create(0);
    return [&results, next](QStringList &cells) {
        if (*next >= results.size())
            return false;
        const ResultRow row = results.row((*next)++);
        cells.clear();
        for (int i = 0; i < fields::SlotCount; ++i)
            cells << row.values.value(i);
        return true;
    };
}

double quantityOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

SheetImport readSheetIntoBase(workbook::SheetReader &sheet, bases::NewBaseFile &out, bases::BaseIdentity &identity,
                              const Step &step)
{
    SheetImport result;
    int row = 0;
    QStringList cells;
    if (!sheet.nextRow(row, cells) || row != 1 || cells.mid(0, fields::SlotCount).join(QString()).isEmpty())
        throw workbook::WorkbookError(shell::tr2(
            QStringLiteral("La première ligne de la première feuille est vide : elle doit porter les libellés des champs.\nLa base n'a pas été modifiée."),
            QStringLiteral("The first row of the first sheet is empty: it must hold the field captions.\nThe database has not been changed.")));
    identity.captions = cells.mid(0, fields::SlotCount);
    while (identity.captions.size() < fields::SlotCount)
        identity.captions << QString();
    identity.name = sheet.sheetName();
    // With column A empty in row 1 no row is a record.
    bool go = !cells.value(0).isEmpty();
    int expected = 2;
    while (go && sheet.nextRow(row, cells)) {
        if (row != expected || cells.value(0).isEmpty())
            break;
        // The new base cuts each text to its field's width.
        CollectionRecord r;
        for (const fields::Slot &s : fields::SlotOrder) {
            const fields::TableField &f = fields::TableOrder[s.tableIndex];
            const QString text = s.number <= cells.size() ? cells.at(s.number - 1) : QString();
            if (f.kind == fields::Kind::Float) {
                r.values[s.tableIndex] = quantityOf(text);
                continue;
            }
            if (f.width > 0 && text.size() > f.width)
                ++result.cutValues;
            r.values[s.tableIndex] = text;
        }
        out.add(r);
        ++result.records;
        ++expected;
        if (step && step(sheet.progressDone(), sheet.progressTotal())) {
            result.aborted = true;
            return result;
        }
    }
    return result;
}

} // namespace exchange
