// Export and import of a large base through the workbook layer: the time
// of each, wall and processor (the processor time tells the work done when
// the machine is busy with other things), and the peak resident memory
// (VmHWM, its peak started afresh before each step). Makes a base of N
// records (default 100000) with every field filled, writes it to an .xlsx
// file as the export does, then reads that file into a new base as the
// import does. The reading of the base alone and of the workbook alone are
// timed too, to show where the time of each goes.
//
// Usage: bench_excel [records [folder]]
// A folder given keeps the base and the workbook there for a look afterwards.

#include "benchsupport.h"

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
#include <sys/resource.h>

namespace {

qint64 processorMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (qint64(use.ru_utime.tv_sec) + use.ru_stime.tv_sec) * 1000 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

// One step's clocks and, when asked, its memory.
class Step
{
public:
    explicit Step(bool memory)
        : m_memory(memory)
    {
        if (memory) {
            benchsupport::resetPeak();
            m_before = benchsupport::statusKb("VmRSS:");
        }
        m_cpu = processorMs();
        m_wall.start();
    }
    void report(const char *name, const QString &what) const
    {
        std::printf("%-9s %6lld ms (processor %6lld ms)", name, static_cast<long long>(m_wall.elapsed()),
                    static_cast<long long>(processorMs() - m_cpu));
        if (m_memory)
            std::printf("   peak %6.1f MiB (%.1f MiB before)", benchsupport::statusKb("VmHWM:") / 1024.0, m_before / 1024.0);
        std::printf("   %s\n", qPrintable(what));
    }

private:
    bool m_memory;
    qint64 m_before = 0;
    qint64 m_cpu = 0;
    QElapsedTimer m_wall;
};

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
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString folder = (argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.path()) + QLatin1Char('/');
    const QString table = QStringLiteral("COLLECT1");
    const QString path = folder + QStringLiteral("Vitrorama_1.xlsx");
    QFile::remove(folder + QStringLiteral("COLLECT1.DB"));
    QFile::remove(path);

    {
        const Step step(false);
        makeBase(folder, records);
        step.report("makebase", QStringLiteral("%1 records, %2 MiB base")
                                    .arg(records)
                                    .arg(QFileInfo(folder + QStringLiteral("COLLECT1.DB")).size() / 1048576.0, 0, 'f', 1));
    }
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);

    basestore::Connection::instance().open(folder + QStringLiteral("COLLECT1.DB"));
    exchange::SheetExport out;
    {
        QSqlDatabase db = basestore::Connection::instance().database();
        {
            const Step step(false);
            const exchange::RowSource rows = exchange::baseRows(db, table);
            QStringList cells;
            qint64 n = 0;
            while (rows(cells))
                ++n;
            step.report("readbase", QStringLiteral("%1 rows read, nothing written").arg(n));
        }
        const Step step(true);
        out = exchange::writeSheetFile(path, QStringLiteral("Bench"), captions, exchange::baseRecordCount(db, table),
                                       exchange::baseRows(db, table), [](qint64, qint64) { return false; });
        step.report("export", QStringLiteral("%1 records, %2 MiB file").arg(out.records).arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1));
    }
    basestore::Connection::instance().close();

    {
        const Step step(false);
        auto sheet = workbook::openSheet(path);
        QStringList cells;
        int row = 0;
        qint64 n = 0;
        while (sheet->nextRow(row, cells))
            ++n;
        step.report("readbook", QStringLiteral("%1 rows read, no base written").arg(n));
    }
    exchange::SheetImport imported;
    {
        const Step step(true);
        bases::NewBaseFile in(folder, 2);
        bases::BaseIdentity id;
        auto sheet = workbook::openSheet(path);
        imported = exchange::readSheetIntoBase(*sheet, in, id, [](qint64, qint64) { return false; });
        in.finish();
        step.report("import", QStringLiteral("%1 records").arg(imported.records));
    }
    return imported.records == records && out.records == records ? 0 : 1;
}
