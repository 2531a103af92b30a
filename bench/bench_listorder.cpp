// Times the reading of the main list (its rows read and sorted, as the
// program opens a base), with each step's time and peak memory:
//
//   bench_listorder [alike|ordinary] [--records N] [--length L] [--runs R]
//                   [--keep DIR | --use DIR]
//
// alike: N records (100 by default) whose References are alike for their
// first L letters (2,000,000 by default) and part one after another:
// record i holds L letters 'R', then i - 1 letters 'b', then 'a'. Only
// their whole values order them.
// ordinary: N records (100,000 by default) of short values, as a
// collection holds them.
// Both are sorted by Reference then Country, the Reference shown; the
// reading is timed R times (1 by default), the median printed.

#include "benchsupport.h"

#include "bases/listreader.h"
#include "platform/basestore.h"

#include <QCoreApplication>

namespace {

using benchsupport::exec;
using benchsupport::onBase;

void fillAlike(const QString &file, int records, int length)
{
    onBase(file, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("BEGIN"));
        for (int i = 1; i <= records; ++i)
            // Each row's Reference goes on alike with the next one's one
            // letter further: the rows part one at a time.
            exec(q, QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country) "
                                   "VALUES (%1, printf('%.*c', %2, 'R') || printf('%.*c', %3, 'b') || 'a', 'France')")
                        .arg(i)
                        .arg(length)
                        .arg(i - 1));
        exec(q, QStringLiteral("COMMIT"));
    });
}

void run(const QString &name, const QString &file, int runs, const QString &what)
{
    basestore::Connection::instance().open(file);
    QList<benchsupport::Usage> usages;
    qsizetype rows = 0;
    for (int i = 0; i < runs; ++i) {
        const benchsupport::Measure m;
        const listreader::List list = listreader::read(QStringLiteral("COLLECT1"), {1}, {{1, false}, {2, false}});
        usages << m.done();
        rows = list.rows.size();
    }
    basestore::Connection::instance().close();
    benchsupport::report(name, benchsupport::medianOf(usages),
                         QStringLiteral("%1, %2 rows read and sorted by Reference, Country").arg(what).arg(rows));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 0);
    int length = 0;
    int runs = 1;
    QString which;
    for (int i = 0; i < options.args.size(); ++i) {
        if (options.args[i] == QLatin1String("--length"))
            length = options.number(++i, 0);
        else if (options.args[i] == QLatin1String("--runs"))
            runs = options.number(++i, 1);
        else
            which = options.args[i];
    }
    const benchsupport::Workplace place(options);
    bool fresh = false;
    const QString file = place.baseOne(&fresh);
    if (which == QLatin1String("ordinary")) {
        const int records = options.records > 0 ? options.records : 100000;
        if (fresh)
            benchsupport::fillBase(file, 1, records);
        run(QStringLiteral("list-ordinary"), file, runs, QStringLiteral("short values"));
    } else {
        const int records = options.records > 0 ? options.records : 100;
        if (length <= 0)
            length = 2000000;
        if (fresh)
            fillAlike(file, records, length);
        run(QStringLiteral("list-alike"), file, runs,
            QStringLiteral("References alike for %1 letters, parting one after another").arg(length));
    }
    return 0;
}
