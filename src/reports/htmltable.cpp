#include "reports/htmltable.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/wholefile.h"
#include "reports/htmltext.h"

#include <QSqlError>
#include <QSqlQuery>

namespace reports {

namespace {

constexpr int Columns = 24;

// The fields of the columns: IndexUn, then slots 1 to 23.
const std::array<int, Columns> &columnFields()
{
    static const std::array<int, Columns> columns = [] {
        std::array<int, Columns> c{};
        c[0] = 0;
        for (int s = 1; s < Columns; ++s)
            c[size_t(s)] = fields::tableIndexOf(QLatin1String(fields::slot(s).field));
        return c;
    }();
    return columns;
}

const char RowStart[] = "<TR BgColor=\"Yellow\">";

void appendCell(QByteArray &out, int column, const QVariant &value)
{
    out += column == 1 ? "<TD BgColor=\"White\">" : "<TD>";
    if (!value.isNull()) {
        if (value.typeId() == QMetaType::Double)
            out += numberText(value.toDouble()).toLatin1();
        else
            appendHtmlText(out, value.toString());
    }
    out += "</TD>";
}

// One record's row; value(c) gives the value of column c.
template <class Value> void appendRow(QByteArray &out, const Value &value)
{
    out += RowStart;
    for (int c = 0; c < Columns; ++c)
        appendCell(out, c, value(c));
    out += "</TR>\r\n";
}

} // namespace

QString htmlTableFileName(int base) { return QStringLiteral("Vitrorama_ManualSave%1.htm").arg(base); }

QStringList htmlTableTitles(const QStringList &captions)
{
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
    out += htmlBytes(setup.french ? QStringLiteral("<B>Ce fichier a été créé en utilisant Vitrorama</B><br>")
                                  : QStringLiteral("<B>This file has been created by Vitrorama</B><br>"));
    out += "\r\n";
    out += htmlBytes(setup.french ? QStringLiteral("Il liste le contenu de la base de données \"")
                                  : QStringLiteral("It shows the contents of database \""));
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
    appendRow(out, [&record](int c) { return record.values[size_t(columnFields()[size_t(c)])]; });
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

qint64 writeHtmlTable(const QString &path, const QString &table, const QList<MainList::SortKey> &order,
                      const HtmlTableSetup &setup)
{
    using basestore::quoteIdentifier;
    QStringList columns;
    for (int c : columnFields())
        columns << quoteIdentifier(QLatin1String(fields::TableOrder[size_t(c)].name));
    // The main list's order, from the program's own field names; the row
    // id last, as the list breaks its ties.
    QStringList terms;
    for (const MainList::SortKey &k : order)
        terms << basestore::orderTerm(QLatin1String(fields::TableOrder[size_t(k.tableIndex)].name), k.descending);
    terms << QStringLiteral("rowid");
    QSqlQuery q(basestore::Connection::instance().database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table), terms.join(QStringLiteral(", ")))))
        throw DatabaseError(q.lastError().text());

    wholefile::Writer file(path);
    if (!file.open())
        throw VitroError(file.errorString());
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray out = htmlTableHead(setup);
    out.reserve(Chunk + 64 * 1024);
    qint64 records = 0;
    while (q.next()) {
        appendRow(out, [&q](int c) { return q.value(c); });
        ++records;
        if (out.size() >= Chunk) {
            if (!file.append(out))
                throw VitroError(file.errorString());
            out.truncate(0);
        }
    }
    // A damaged page met half-way is an error, not a shorter table.
    if (q.lastError().isValid())
        throw DatabaseError(q.lastError().text());
    out += htmlTableFoot(setup, records);
    if (!file.append(out) || !file.commit())
        throw VitroError(file.errorString());
    return records;
}

} // namespace reports
