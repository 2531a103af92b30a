/*
 * Writes the whole base as one HTML table: htmlTableHead() gives the heading text and the title
 * row, one row per record follows, and htmlTableFoot() closes the table with the record count.
 * appendRow() makes every row's 24 cells, the second one white, whether values come from a
 * CollectionRecord or straight from a statement. writeHtmlTable() runs one SELECT in the main
 * list's order through the SQLite interface, hands the rows to the file writer in chunks of about
 * a megabyte, and commits the file only after the foot.
 */
#include "reports/htmltable.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/wholefile.h"
#include "reports/htmltext.h"

#include <QSqlDatabase>
#include <memory>
#include <sqlite3.h>

namespace reports {

namespace {

constexpr int Columns = 24;

// The fields of the columns: IndexUn, then slots 1 to 23.
const std::array<int, Columns> &columnFields()
{
    // Built on the first call and shared by every row after it.
    static const std::array<int, Columns> columns = [] {
        std::array<int, Columns> c{};
        // Column 0 is table field 0, the one the titles call Index.
        c[0] = 0;
        for (int s = 1; s < Columns; ++s)
            c[size_t(s)] = fields::tableIndexOf(QLatin1String(fields::slot(s).field));
        return c;
    }();
    return columns;
}

// The title row and every record row start the same way.
const char RowStart[] = "<TR BgColor=\"Yellow\">";

// One record's row; cell(out, c) appends the value of column c.
template <class Cell> void appendRow(QByteArray &out, const Cell &cell)
{
    out += RowStart;
    for (int c = 0; c < Columns; ++c) {
        // Column 1 holds the reference, the one cell set apart in white.
        out += c == 1 ? "<TD BgColor=\"White\">" : "<TD>";
        cell(out, c);
        out += "</TD>";
    }
    out += "</TR>\r\n";
}

// A column of the statement's current row, as the table shows it.
void appendColumn(QByteArray &out, sqlite3_stmt *stmt, int c)
{
    // Integers print as the engine holds them, floats through numberText, text and blobs through
    // appendHtmlUtf8; NULL leaves the cell empty.
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        out += QByteArray::number(sqlite3_column_int64(stmt, c));
        break;
    case SQLITE_FLOAT:
        out += numberText(sqlite3_column_double(stmt, c)).toLatin1();
        break;
    default: {
        // The text before its size, which is that of the UTF-8 the engine
        // makes for it in a base kept in UTF-16.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        appendHtmlUtf8(out, text, sqlite3_column_bytes(stmt, c));
    }
    }
}

struct Finalize {
    // Lets the unique_ptr finalize the statement on every way out of writeHtmlTable, thrown errors
    // included.
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

sqlite3 *connectionHandle(const QSqlDatabase &db)
{
    // A closed connection counts as no base, and so does one without a raw handle.
    sqlite3 *raw = db.isOpen() ? basestore::rawHandle(db) : nullptr;
    if (!raw)
        throw DatabaseError(language::tr2(QStringLiteral("Aucune base n'est ouverte."), QStringLiteral("No database is open.")));
    return raw;
}

} // namespace

QString htmlTableFileName(int base) { return QStringLiteral("Vitrorama_ManualSave%1.htm").arg(base); }

QStringList htmlTableTitles(const QStringList &captions)
{
    // There are always 24 titles: Index, then one per slot; a blank caption at a slot other than 1
    // becomes that slot's twoDigits text between dashes.
    QStringList titles{QStringLiteral("Index")};
    for (int s = 1; s < Columns; ++s) {
        const QString caption = captions.value(s - 1);
        if (!caption.isEmpty())
            titles << caption;
        else if (s == 1)
            titles << QStringLiteral("Reference");
        else
            titles << QLatin1Char('-') + fields::twoDigits(s) + QLatin1Char('-');
    }
    return titles;
}

QByteArray htmlTableHead(const HtmlTableSetup &setup)
{
    QByteArray out;
    // The heading text goes through htmlBytes, as it holds accented letters.
    out += htmlBytes(setup.french ? QStringLiteral("<B>Ce fichier a été créé en utilisant Vitrorama</B><br>")
                                  : QStringLiteral("<B>This file has been created by Vitrorama</B><br>"));
    out += "\r\n";
    out += htmlBytes(setup.french ? QStringLiteral("Il liste le contenu de la base de données \"")
                                  : QStringLiteral("It shows the contents of database \""));
    // The base's name is escaped through appendHtmlText, as every cell's text is.
    appendHtmlText(out, setup.baseName);
    out += "\"<P>\r\n";
    out += "<Table Width=\"100%\" BgColor=\"Maroon\">\r\n";
    out += RowStart;
    for (int c = 0; c < Columns; ++c) {
        out += c == 1 ? "<TH BgColor=\"White\">" : "<TH>";
        appendHtmlText(out, setup.titles.value(c));
        out += "</TH>";
    }
    out += "</TR>\r\n";
    return out;
}

void appendHtmlTableRow(QByteArray &out, const CollectionRecord &record)
{
    appendRow(out, [&record](QByteArray &o, int c) {
        // Each cell is the stored text of the record's value at that column's field.
        appendHtmlText(o, storedText(record.values[size_t(columnFields()[size_t(c)])]));
    });
}

QByteArray htmlTableFoot(const HtmlTableSetup &setup, qint64 records)
{
    QByteArray out = "</Table>";
    out += htmlBytes(setup.french ? QStringLiteral("La base de données \"") : QStringLiteral("The database \""));
    appendHtmlText(out, setup.baseName);
    out += setup.french ? "\" contient " : "\" has ";
    out += QByteArray::number(records);
    out += setup.french ? " fiches.<P>\r\n" : " records.<P>\r\n";
    return out;
}

qint64 writeHtmlTable(const QSqlDatabase &base, const QString &path, const QString &table,
                      const QList<MainList::SortKey> &order, const HtmlTableSetup &setup)
{
    using basestore::quoteIdentifier;
    QStringList columns;
    // The SELECT lists the columns in columnFields order, so appendColumn's index c is the row's
    // cell number.
    for (int c : columnFields())
        columns << quoteIdentifier(QLatin1String(fields::TableOrder[size_t(c)].name));
    // The main list's order, from the program's own field names; the row
    // id last, as the list breaks its ties.
    QStringList terms;
    for (const MainList::SortKey &k : order)
        terms << basestore::orderTerm(QLatin1String(fields::TableOrder[size_t(k.tableIndex)].name), k.descending);
    terms << QStringLiteral("rowid");
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table),
                                    terms.join(QStringLiteral(", ")))
                               .toUtf8();
    // Read through the engine's own interface: the values come as the UTF-8
    // they are stored in, and most are written without being decoded.
    sqlite3 *db = connectionHandle(base);
    // Declared before stmt, so it is destroyed after the statement has been finalized.
    const basestore::SortHelpers sortHelpers(db);
    sqlite3_stmt *raw = nullptr;
    // A statement that cannot be prepared throws before the file is touched.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    const std::unique_ptr<sqlite3_stmt, Finalize> stmt(raw);

    wholefile::removeStoppedWrites(path);
    wholefile::Writer file(path);
    if (!file.open())
        throw VitroError(file.errorString());
    // The extra 64 KiB reserved leaves room for a row that takes the buffer past a chunk before it
    // is written out.
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray out = htmlTableHead(setup);
    out.reserve(Chunk + 64 * 1024);
    qint64 records = 0;
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        appendRow(out, [&stmt](QByteArray &o, int c) { appendColumn(o, stmt.get(), c); });
        ++records;
        // Once the buffer reaches a chunk it is appended to the file and emptied, so memory stays
        // near one chunk however large the base.
        if (out.size() >= Chunk) {
            if (!file.append(out))
                throw VitroError(file.errorString());
            out.truncate(0);
        }
    }
    // A damaged page met half-way is an error, not a shorter table.
    if (step != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
    out += htmlTableFoot(setup, records);
    // The file is committed only after the last row and the foot; any failed append or commit
    // throws, so the count is returned only for a committed file.
    if (!file.append(out) || !file.commit())
        throw VitroError(file.errorString());
    return records;
}

} // namespace reports
