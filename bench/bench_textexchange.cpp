// Text export and import of a large base. A bare SQLite insert of the rows
// in one transaction fills the base (timed too, beside them); the export
// writes that base into the pipe-delimited text file; the import reads the
// file back into a new base file as the program's import does (the
// progress step included, without a window).
//
// Usage: bench_textexchange [--records N] [--keep DIR | --use DIR]
// The folder kept holds COLLECT1.DB and the text file Vitrorama_1.txt; a
// run that uses it fills nothing and writes the text file again.

#include "benchsupport.h"

#include "bases/basereplace.h"
#include "bases/fields.h"
#include "exchange/asciiexchange.h"
#include "exchange/ui/exchangerun.h"
#include "platform/basestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>

namespace {

const char *const Countries[] = {"France", "Allemagne", "Pays-Bas", "États-Unis", "Royaume-Uni", "Belgique"};

// The value of a field in row i: texts of the lengths a collector types.
QByteArray valueOf(const fields::TableField &f, int i)
{
    const QByteArray name(f.name);
    if (name == "IndexUn")
        return QByteArray::number(i + 1);
    if (name == "Quantity")
        return QByteArray::number(i % 12);
    if (name == "Reference")
        return "REF-" + QByteArray::number((i * 7919) % 1000003).rightJustified(7, '0');
    if (name == "Country")
        return Countries[i % 6];
    if (name == "Year2")
        return QByteArray::number(1920 + i % 60);
    if (name == "Note")
        return "Poste restauré en " + QByteArray::number(2000 + i % 25)
               + ", condensateurs changés.\r\nAlignement fait, cadran nettoyé, ébénisterie cirée. "
                 "Fonctionne sur PO et GO.";
    if (name == "Picture1")
        return "photos/poste" + QByteArray::number(i) + ".jpg";
    if (name == "Descriptio")
        return "Récepteur superhétérodyne à " + QByteArray::number(4 + i % 4) + " lampes, cadre incorporé";
    return name + " " + QByteArray::number(i % 97);
}

void bareInsert(const QString &file, int records)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    QByteArray names, marks;
    for (const fields::TableField &f : fields::TableOrder) {
        names += QByteArray(names.isEmpty() ? "" : ", ") + '"' + f.name + '"';
        marks += QByteArray(marks.isEmpty() ? "?" : ", ?");
    }
    const QByteArray sql = "INSERT INTO COLLECT1 (" + names + ") VALUES (" + marks + ")";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    for (int i = 0; i < records; ++i) {
        for (int c = 0; c < fields::TableFieldCount; ++c) {
            const fields::TableField &f = fields::TableOrder[c];
            const QByteArray v = valueOf(f, i);
            if (f.kind == fields::Kind::Float)
                sqlite3_bind_double(insert, c + 1, v.toDouble());
            else
                sqlite3_bind_text(insert, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("insert failed: %s", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("commit failed");
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    const benchsupport::Workplace place(options);
    bool fresh = false;
    const QString base = place.baseOne(&fresh);
    if (fresh) {
        benchsupport::measure(QStringLiteral("insert"), [&] {
            bareInsert(base, options.records);
            return QStringLiteral("%1 records by one prepared statement of SQLite's own").arg(options.records);
        });
    }
    const qint64 records = benchsupport::countRows(base, QStringLiteral("COLLECT1"));

    QStringList captions;
    for (const fields::Slot &s : fields::SlotOrder)
        captions << QLatin1String(s.field);
    const QString text = place.filePath(QStringLiteral("Vitrorama_1.txt"));
    basestore::Connection::instance().open(base);
    exchange::AsciiExport written;
    benchsupport::measure(QStringLiteral("textexport"), [&] {
        exchange::ExchangeRun run(nullptr, nullptr, {});
        written = exchange::writeAsciiFile(basestore::Connection::instance().database(), QStringLiteral("COLLECT1"), captions,
                                           text, [&run](qint64 d, qint64 n) { return run.ProgressAbortLoop(d, n); });
        return QStringLiteral("%1 records, %2 MB file").arg(written.records).arg(QFileInfo(text).size() / 1e6, 0, 'f', 1);
    });
    basestore::Connection::instance().close();

    qint64 imported = 0;
    benchsupport::measure(QStringLiteral("textimport"), [&] {
        bases::NewBaseFile out(place.path(), 2);
        QFile file(text);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the text file");
        exchange::ExchangeRun run(nullptr, nullptr, {});
        exchange::readAsciiFile(
            file, [&out](const bases::StoredRecord &r) { out.add(r); },
            [&run](qint64 d, qint64 n) { return run.ProgressAbortLoop(d, n); });
        out.finish();
        imported = out.count();
        return QStringLiteral("%1 records into a new base").arg(imported);
    });
    return written.records == records && imported == records ? 0 : 1;
}
