// Export and import of a large base through the workbook layer: the time
// of each, wall and processor, and the peak resident memory. Makes a base
// of N records (default 100000) with every field filled, writes it to an
// .xlsx file as the export does, then reads that file into a new base as
// the import does. The reading of the base alone and of the workbook alone
// (through the program's own reader) are timed too, to show where the time
// of each goes; bench_sheetread reads the same workbook with the bare
// libraries.
//
// Usage: bench_excel [--records N] [--keep DIR | --use DIR]
// The folder kept holds COLLECT1.DB and Vitrorama_1.xlsx; a run that uses
// it makes no base and writes the workbook again.

#include "benchsupport.h"

#include "bases/basereplace.h"
#include "bases/fields.h"
#include "exchange/excelexchange.h"
#include "exchange/slotrows.h"
#include "exchange/workbook.h"
#include "platform/basestore.h"

#include <QCoreApplication>

using benchsupport::measure;

namespace {

void makeBase(const QString &folder, int records)
{
    bases::NewBaseFile fill(folder, 1);
    for (int i = 0; i < records; ++i) {
        CollectionRecord r;
        for (int s = 1; s <= fields::SlotCount; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            if (field == QLatin1String("Quantity"))
                r.setValue(field, double(i % 17));
            else if (field == QLatin1String("Note"))
                r.setValue(field, QStringLiteral("Récepteur %1, ébénisterie noyer, cadran éclairé.\r\n").arg(i).repeated(3));
            else
                r.setValue(field, QStringLiteral("%1 %2 télé").arg(field).arg(i * 7919 % 100003));
        }
        fill.add(r);
    }
    fill.finish();
    QFile::rename(fill.path(), folder + QStringLiteral("COLLECT1.DB"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    const benchsupport::Workplace place(options);
    const QString folder = place.path() + QLatin1Char('/');
    const QString table = QStringLiteral("COLLECT1");
    const QString base = folder + QStringLiteral("COLLECT1.DB");
    const QString path = folder + QStringLiteral("Vitrorama_1.xlsx");

    if (!place.reused() || !QFile::exists(base)) {
        QFile::remove(base);
        measure(QStringLiteral("makebase"), [&] {
            makeBase(folder, options.records);
            return QStringLiteral("%1 records, %2 MiB base").arg(options.records).arg(QFileInfo(base).size() / 1048576.0, 0, 'f', 1);
        });
    }
    const qint64 records = benchsupport::countRows(base, table);
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);

    basestore::Connection::instance().open(base);
    exchange::SheetExport out;
    {
        QSqlDatabase db = basestore::Connection::instance().database();
        measure(QStringLiteral("readbase"), [&] {
            const exchange::RowSource rows = exchange::baseRows(db, table);
            QStringList cells;
            qint64 n = 0;
            while (rows(cells))
                ++n;
            return QStringLiteral("%1 rows read, nothing written").arg(n);
        });
        QFile::remove(path);
        measure(QStringLiteral("export"), [&] {
            out = exchange::writeSheetFile(path, QStringLiteral("Bench"), captions, exchange::baseRecordCount(db, table),
                                           exchange::baseRows(db, table), [](qint64, qint64) { return false; });
            return QStringLiteral("%1 records, %2 MiB file").arg(out.records).arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1);
        });
    }
    basestore::Connection::instance().close();

    measure(QStringLiteral("readbook"), [&] {
        auto sheet = workbook::openSheet(path);
        QStringList cells;
        int row = 0;
        qint64 n = 0;
        while (sheet->nextRow(row, cells))
            ++n;
        return QStringLiteral("%1 rows read, no base written").arg(n);
    });
    exchange::SheetImport imported;
    measure(QStringLiteral("import"), [&] {
        bases::NewBaseFile in(folder, 2);
        bases::BaseIdentity id;
        auto sheet = workbook::openSheet(path);
        imported = exchange::readSheetIntoBase(*sheet, in, id, [](qint64, qint64) { return false; });
        in.finish();
        return QStringLiteral("%1 records into a new base").arg(imported.records);
    });
    return imported.records == records && out.records == records ? 0 : 1;
}
