// Times the HTML table of a whole base (100,000 records unless told), in
// the main list's first order (Reference, then Country), and reports the
// file's size and the peak memory.
//
//   bench_html [records] [file to keep]

#include "benchsupport.h"

#include "bases/mainlist.h"
#include "platform/basestore.h"
#include "reports/htmltable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("COLLECT1.DB"));
    if (!basestore::createBaseFile(base, QStringLiteral("COLLECT1")))
        qFatal("cannot create the base");
    benchsupport::fillBase(base, 1, records);
    basestore::Connection::instance().open(base);

    QStringList captions;
    for (const fields::Slot &s : fields::SlotOrder)
        captions << QString::fromUtf8(s.designCaption);
    reports::HtmlTableSetup setup;
    setup.baseName = QStringLiteral("Postes de radio");
    setup.titles = reports::htmlTableTitles(captions);
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("table.htm"));
    const QList<MainList::SortKey> order = MainList::parseOrder(QStringLiteral("Reference, Country"));

    benchsupport::resetPeak();
    const qint64 before = benchsupport::statusKb("VmHWM:");
    QElapsedTimer t;
    t.start();
    const qint64 written = reports::writeHtmlTable(path, QStringLiteral("COLLECT1"), order, setup);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("HTML table of %lld records: %.0f ms, %.1f MB written; peak memory %lld kB (%lld kB before)\n",
                qlonglong(written), ms, QFileInfo(path).size() / 1e6,
                qlonglong(benchsupport::statusKb("VmHWM:")), qlonglong(before));
    basestore::Connection::instance().close();
    return 0;
}
