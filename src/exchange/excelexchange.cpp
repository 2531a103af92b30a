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
#include <QSqlRecord>

#include <cmath>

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

QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return workbook::numberText(d);
    }
    return v.toString();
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
    QStringList columns;
    for (const fields::Slot &s : fields::SlotOrder)
        columns << basestore::quoteIdentifier(QLatin1String(s.field));
    auto q = QSharedPointer<QSqlQuery>::create(db);
    q->setForwardOnly(true);
    if (!q->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, rowid")
                     .arg(columns.join(QStringLiteral(", ")), basestore::quoteIdentifier(table),
                          basestore::orderTerm(QStringLiteral("Reference")))))
        throw DatabaseError(q->lastError().text());
    return [q](QStringList &cells) {
        if (!q->next()) {
            if (q->lastError().isValid())
                throw DatabaseError(q->lastError().text());
            return false;
        }
        cells.clear();
        for (int i = 0; i < fields::SlotCount; ++i)
            cells << cellText(q->value(i));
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
        CollectionRecord r;
        for (int s = 1; s <= fields::SlotCount; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            const QString text = cells.value(s - 1);
            if (field == QLatin1String("Quantity")) {
                r.setValue(field, quantityOf(text));
                continue;
            }
            const int width = fields::fieldWidth(field);
            if (width > 0 && text.size() > width)
                ++result.cutValues;
            r.setValue(field, text);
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
