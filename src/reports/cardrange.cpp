#include "reports/cardrange.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "search/resultmodel.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <atomic>
#include <sqlite3.h>

using basestore::quoteIdentifier;

namespace reports {

namespace {

bool isNumeric(const QString &field)
{
    const int i = fields::tableIndexOf(field);
    return i >= 0 && fields::TableOrder[i].kind == fields::Kind::Float;
}

// A field in a comparison: text in the collector's order, numbers as numbers.
QString compared(const QString &field)
{
    return basestore::comparedTerm(field);
}

// A text as it is bound: a null text would reach the engine as NULL, which
// no comparison matches, and is taken as the empty text it stands for.
QString boundText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QSqlQuery prepared(const QSqlDatabase &base, const QString &sql)
{
    QSqlQuery q(base);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError::fromEngine(q.lastError());
    return q;
}

QSqlQuery prepared(const QString &sql)
{
    return prepared(basestore::Connection::instance().database(), sql);
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw DatabaseError::fromEngine(q.lastError());
}

} // namespace

QString sortFieldOf(int k)
{
    if (k < 2 || k > fields::TableFieldCount || k == 6)
        return QStringLiteral("Reference");
    return QLatin1String(fields::TableOrder[k - 1].name);
}

namespace {

// A parameter in the range's statement. In a base that keeps UTF-8, a text
// is bound as its UTF-8 bytes and taken as text there: a text bound as Qt
// binds it would be turned from UTF-16 in every comparison, which for a
// value of millions of characters is most of the range's time. In a base
// kept as UTF-16 it is bound as Qt binds it, which that base reads as it
// is.
QString boundTerm(const QString &field, const QString &parameter)
{
    return isNumeric(field) ? parameter : QStringLiteral("CAST(%1 AS TEXT)").arg(parameter);
}

// A value as the range's statement binds it (see boundTerm).
QVariant rangeValue(const QString &field, const QString &text, bool baseKeepsUtf8)
{
    if (isNumeric(field) || !baseKeepsUtf8)
        return boundValue(field, text);
    // An empty text stays a text: a null byte array would be bound as NULL.
    const QByteArray utf8 = text.toUtf8();
    return QVariant(utf8.isNull() ? QByteArray("") : utf8);
}

} // namespace

QVariant boundValue(const QString &field, const QString &text)
{
    if (!isNumeric(field))
        return boundText(text);
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    return ok ? d : 0.0;
}

QStringList lastValues(const QString &table, const QString &field, const QString &first)
{
    const QString column = quoteIdentifier(field);
    QSqlQuery q = prepared(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 >= :first ORDER BY %3")
                               .arg(column, quoteIdentifier(table), compared(field)));
    q.bindValue(QStringLiteral(":first"), boundValue(field, first));
    run(q);
    QStringList values;
    while (q.next()) {
        const QString v = resultText(q.value(0));
        if (!v.isEmpty() && (values.isEmpty() || values.last() != v))
            values << v;
    }
    return values;
}

QString rangeStatement(const QString &table, const QString &field)
{
    const QString f = compared(field);
    const QString reference = compared(QStringLiteral("Reference"));
    // The start record's Reference where the base holds it (a null one is
    // the empty text), :start when no record has that IndexUn: a value of
    // millions of characters is compared where it lies, never read out and
    // bound again.
    const QString start = QStringLiteral("COALESCE((SELECT IFNULL(\"Reference\", '') FROM %1 WHERE \"IndexUn\" = "
                                         ":startIndex ORDER BY rowid LIMIT 1), CAST(:start AS TEXT))")
                              .arg(quoteIdentifier(table));
    const QString first = boundTerm(field, QStringLiteral(":first"));
    const QString last = boundTerm(field, QStringLiteral(":last"));
    QStringList lines{QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(table))};
    if (field == QLatin1String("Reference")) {
        lines << QStringLiteral("WHERE %1 BETWEEN %2 AND %3").arg(reference, first, last)
              << QStringLiteral("AND %1 >= %2").arg(reference, start)
              << QStringLiteral("ORDER BY %1, %2, \"IndexUn\", rowid").arg(reference, compared(QStringLiteral("Country")));
    } else {
        lines << QStringLiteral("WHERE %1 BETWEEN %2 AND %3").arg(f, first, last)
              << QStringLiteral("AND (%1 >= %2 OR %3 > %4)").arg(reference, start, f, first)
              << QStringLiteral("ORDER BY %1, %2, \"IndexUn\", rowid").arg(f, reference);
    }
    return lines.join(QLatin1Char('\n'));
}

CardRange selectCardRange(const RangeRequest &r)
{
    if (fields::tableIndexOf(r.field) < 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(r.field));
    const bool utf8 = basestore::keepsUtf8(basestore::rawHandle(basestore::Connection::instance().database()));
    QSqlQuery q = prepared(rangeStatement(r.table, r.field));
    q.bindValue(QStringLiteral(":first"), rangeValue(r.field, r.first, utf8));
    q.bindValue(QStringLiteral(":last"), rangeValue(r.field, r.last, utf8));
    q.bindValue(QStringLiteral(":start"), rangeValue(QStringLiteral("Reference"), r.startReference, utf8));
    q.bindValue(QStringLiteral(":startIndex"), r.startIndexUn ? QVariant(*r.startIndexUn) : QVariant());
    run(q);
    QVector<qint64> rowids;
    while (q.next())
        rowids << q.value(0).toLongLong();
    return CardRange(r.table, std::move(rowids));
}

CardRange::CardRange(const QString &table, QVector<qint64> rowids)
    : m_table(table), m_rowids(std::move(rowids))
{
}

namespace {

FieldLengths wholeValues()
{
    FieldLengths whole;
    whole.fill(WholeValue);
    return whole;
}

} // namespace

CollectionRecord CardRange::record(int i) const
{
    return record(i, wholeValues());
}

CollectionRecord CardRange::record(int i, const QSqlDatabase &base) const
{
    return record(i, base, wholeValues());
}

CollectionRecord CardRange::record(int i, const FieldLengths &lengths) const
{
    const basestore::Connection &connection = basestore::Connection::instance();
    return connection.isOpen() ? record(i, connection.database(), lengths) : CollectionRecord();
}

namespace {

std::atomic<qint64> g_charactersRead{0};

// A field as a card's reading takes it: a text cut to its start in the
// engine (typeof() looks at the value's type without reading it), any other
// value as it is.
QString readTerm(const QString &field, qsizetype length)
{
    const QString column = quoteIdentifier(field);
    if (length == WholeValue)
        return column;
    return QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN substr(%1, 1, %2) ELSE %1 END").arg(column).arg(length);
}

// The engine's statement of a query; null once the connection it was
// prepared on has closed it.
sqlite3_stmt *engineStatement(const QSqlQuery &q)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

} // namespace

CollectionRecord CardRange::record(int i, const QSqlDatabase &base, const FieldLengths &lengths) const
{
    return CardReading(*this, base, lengths).record(i);
}

CardReading::CardReading(const CardRange &range, const FieldLengths &lengths)
    : m_range(range), m_lengths(lengths), m_throughWindow(true)
{
}

CardReading::CardReading(const CardRange &range, const QSqlDatabase &base, const FieldLengths &lengths)
    : m_range(range), m_lengths(lengths), m_throughWindow(false), m_base(base)
{
}

CardReading::~CardReading() = default;

QSqlQuery &CardReading::statementOn(const QSqlDatabase &base)
{
    // A statement the connection closed, or one of another connection (the
    // window's, opened again on another base), is made anew.
    sqlite3_stmt *engine = m_statement ? engineStatement(*m_statement) : nullptr;
    if (!engine || sqlite3_db_handle(engine) != basestore::rawHandle(base)) {
        m_statement.reset();
        QStringList terms;
        for (int f = 0; f < fields::TableFieldCount; ++f)
            terms << readTerm(QLatin1String(fields::TableOrder[f].name), m_lengths[size_t(f)]);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(terms.join(QStringLiteral(", ")), quoteIdentifier(m_range.table()));
        m_statement = std::make_unique<QSqlQuery>(prepared(base, sql));
    }
    return *m_statement;
}

CollectionRecord CardReading::record(int i)
{
    CollectionRecord r;
    const basestore::Connection &window = basestore::Connection::instance();
    const QSqlDatabase base = !m_throughWindow ? m_base : window.isOpen() ? window.database() : QSqlDatabase();
    if (i < 0 || i >= m_range.size() || !base.isOpen())
        return r;
    QSqlQuery &q = statementOn(base);
    q.bindValue(0, m_range.rowid(i));
    run(q);
    if (q.next()) {
        qint64 characters = 0;
        for (int f = 0; f < fields::TableFieldCount; ++f) {
            r.values[size_t(f)] = q.value(f);
            if (r.values[size_t(f)].typeId() == QMetaType::QString)
                characters += r.values[size_t(f)].toString().size();
        }
        g_charactersRead += characters;
    }
    // Reset until the next card: the statement holds no reading of the
    // base meanwhile.
    q.finish();
    return r;
}

qint64 cardCharactersRead()
{
    return g_charactersRead.load();
}

} // namespace reports
