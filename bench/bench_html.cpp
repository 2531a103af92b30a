// Times the HTML table of a whole base (100,000 records unless told), in
// the main list's first order (Reference, then Country), and reports the
// file's size and the peak memory.
//
//   bench_html [--records N] [--keep DIR | --use DIR]
//
// The folder kept holds COLLECT1.DB and the table written, table.htm; a run
// that uses a folder takes the COLLECT1.DB there (any base 1, such as an
// installation's bases folder) and writes the table beside it.

#include "benchsupport.h"

#include "bases/mainlist.h"
#include "platform/basestore.h"
#include "reports/htmltable.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    const benchsupport::Workplace place(options);
    bool fresh = false;
    const QString base = place.baseOne(&fresh);
    if (fresh)
        benchsupport::fillBase(base, 1, options.records);
    basestore::Connection::instance().open(base);

    QStringList captions;
    for (const fields::Slot &s : fields::SlotOrder)
        captions << QString::fromUtf8(s.designCaption);
    reports::HtmlTableSetup setup;
    setup.baseName = QStringLiteral("Postes de radio");
    setup.titles = reports::htmlTableTitles(captions);
    const QString path = place.filePath(QStringLiteral("table.htm"));
    const QList<MainList::SortKey> order = MainList::parseOrder(QStringLiteral("Reference, Country"));

    benchsupport::measure(QStringLiteral("html"), [&] {
        const qint64 written = reports::writeHtmlTable(basestore::Connection::instance().database(), path, QStringLiteral("COLLECT1"), order, setup);
        return QStringLiteral("%1 records, %2 MB written").arg(written).arg(QFileInfo(path).size() / 1e6, 0, 'f', 1);
    });
    basestore::Connection::instance().close();
    return 0;
}
