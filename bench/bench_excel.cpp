// Export and import of a large base through the workbook layer: the time
// of each and the peak resident memory (VmHWM of /proc/self/status, its
// peak started afresh before each step). Makes a base of N records
// (default 100000) with every field filled, writes it to an .xlsx file as
// the export does, then reads that file into a new base as the import does.
//
// Usage: bench_excel [records]

#include "bases/basereplace.h"
#include "bases/fields.h"
#include "exchange/excelexchange.h"
#include "exchange/workbook.h"
#include "platform/basestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void report(const char *step, qint64 ms, qint64 startKb)
{
    std::printf("%-8s %6lld ms   peak %6.1f MiB (%.1f MiB before)\n", step, static_cast<long long>(ms),
                statusKb("VmHWM:") / 1024.0, startKb / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');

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
    basestore::Connection::instance().open(folder + QStringLiteral("COLLECT1.DB"));
    QSqlDatabase db = basestore::Connection::instance().database();
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);

    const QString path = folder + QStringLiteral("Vitrorama_1.xlsx");
    resetPeak();
    qint64 before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const exchange::SheetExport out = exchange::writeSheetFile(path, QStringLiteral("Bench"), captions,
                                                               exchange::baseRecordCount(db, QStringLiteral("COLLECT1")),
                                                               exchange::baseRows(db, QStringLiteral("COLLECT1")),
                                                               [](qint64, qint64) { return false; });
    report("export", t.elapsed(), before);
    std::printf("         %lld records, %.1f MiB file\n", static_cast<long long>(out.records), QFileInfo(path).size() / 1048576.0);
    basestore::Connection::instance().close();

    resetPeak();
    before = statusKb("VmRSS:");
    t.restart();
    bases::NewBaseFile in(folder, 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path);
    const exchange::SheetImport imported = exchange::readSheetIntoBase(*sheet, in, id, [](qint64, qint64) { return false; });
    in.finish();
    report("import", t.elapsed(), before);
    std::printf("         %lld records\n", static_cast<long long>(imported.records));
    return imported.records == records && out.records == records ? 0 : 1;
}
