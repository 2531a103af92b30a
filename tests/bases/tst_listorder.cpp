// The order of the main list, which the program sorts itself: the same
// order as the engine's "ORDER BY" under the collector's collation with the
// row id last, whatever the values (accents, case, numbers, no value,
// binary values, a table without declared types) and the size of the table
// (a large one is read in parts). The base files stay plain SQLite files
// that the sqlite3 shell reads, checks and updates.

#include "testenv.h"
#include "corekill.h"

#include "shell/appstate.h"
#include "bases/basetable.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "bases/mainlist.h"
#include "card/cardstate.h"
#include "card/recordedits.h"
#include "card/ui/mainlistview.h"
#include "platform/basestore.h"
#include "platform/collation.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>

#include <array>
#include <functional>

using namespace testenv;

namespace {

// French names with accents, case, ligatures and numbers, as collectors
// type them, and a few values no one types but a base may hold.
const char *const Names[] = {
    "école", "Ecole", "ecole", "ÉCOLE", "écoles", "Édison", "edison", "Emerson", "élan", "Élan", "œuvre", "Oeuvre",
    "oeuvres", "Œil", "Zénith 2", "Zénith 10", "zenith 1", "Zenith Trans-Oceanic", "Ça", "ca", "Cà", "çà", "10", "9",
    "1950", "Ducretet", "ducretet", "Pathé", "Pathe", "PATHÉ", "Télefunken", "Telefunken", "Ariane", "ariane",
    "Ærodyne", "aerodyne", "Straße", "strasse", "Ørsted", "orsted", "", " Philips", "Philips", "Philips ",
    "Radiola R-3", "Radiola R 3", "Radiola",
};
constexpr int NameCount = int(std::size(Names));

// A name, or now and then no value, a number or binary bytes.
QVariant valueFor(int i, bool plainText)
{
    const int pick = i % (NameCount + 5);
    if (pick < NameCount)
        return QString::fromUtf8(Names[pick]);
    if (plainText || pick == NameCount)
        return QVariant(QMetaType::fromType<QString>());
    switch (pick - NameCount) {
    case 1: return 12;
    case 2: return -3.5;
    case 3: return QByteArray("\xff\x00z", 3);
    default: return QByteArray("Ariane");
    }
}

QVariant quantityFor(int i)
{
    switch (i % 7) {
    case 0: return QVariant(QMetaType::fromType<double>());
    case 1: return -2.0;
    case 2: return 0.0;
    case 3: return 12.5;
    case 4: return 3.0;
    case 5: return i % 2 ? QVariant(12.5) : QVariant(QStringLiteral("douze"));
    default: return double(i % 40);
    }
}

// Fills table COLLECT1 of a new file: declared types (as the program makes
// its bases) or none (as another tool may); rows count.
// Every text can start with the same letters (lead), as the references of
// a collection of one maker do.
void makeBase(const QString &file, bool typed, int rows, bool plainText, const QString &lead = QString())
{
    const auto led = [&lead](const QVariant &v) {
        return v.typeId() == QMetaType::QString && !v.isNull() ? QVariant(lead + v.toString()) : v;
    };
    if (typed) {
        QVERIFY(basestore::createBaseFile(file, QStringLiteral("COLLECT1")));
    } else {
        QStringList columns;
        for (const fields::TableField &f : fields::TableOrder)
            columns << basestore::quoteIdentifier(QLatin1String(f.name));
        QVERIFY(execOnFile(file, QStringLiteral("CREATE TABLE COLLECT1 (%1)").arg(columns.join(QStringLiteral(", ")))));
    }
    const QString connection = QStringLiteral("listorder-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        db.transaction();
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country, Alias, Type, Quantity) "
                                         "VALUES (?, ?, ?, ?, ?, ?)")));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(double(rows - i));
            q.addBindValue(led(valueFor(i * 7, plainText)));
            q.addBindValue(led(valueFor(i * 13 + 5, plainText)));
            q.addBindValue(led(valueFor(i * 3 + 1, plainText)));
            q.addBindValue(led(valueFor(i, plainText)));
            q.addBindValue(quantityFor(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Holes in the row ids, as deletions leave them.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM COLLECT1 WHERE rowid % 11 = 3")));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The row ids in the order the engine gives the statement the list had
// before it sorted itself.
QList<qint64> engineOrder(const QList<MainList::SortKey> &order)
{
    QStringList terms;
    for (const MainList::SortKey &k : order)
        terms << basestore::orderTerm(QLatin1String(fields::TableOrder[k.tableIndex].name), k.descending);
    terms << QStringLiteral("rowid");
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(QStringLiteral("SELECT rowid FROM COLLECT1 ORDER BY %1").arg(terms.join(QStringLiteral(", ")))))
        qFatal("%s", qPrintable(q.lastError().text()));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> listOrder(const MainList &list)
{
    QList<qint64> ids;
    for (int r = 0; r < list.recordCount(); ++r)
        ids << list.rowIdAt(r);
    return ids;
}

QStringList listColumn(const MainList &list, int tableIndex)
{
    QStringList texts;
    for (int r = 0; r < list.recordCount(); ++r)
        texts << list.textAt(r, tableIndex);
    return texts;
}

// A base file in a temporary folder with its table open and a main list
// over it, closed again whatever the test's end.
struct OpenList {
    QTemporaryDir dir;
    BaseTable table;
    MainList list{&table};
    QString file() const { return dir.filePath(QStringLiteral("COLLECT1.DB")); }
    void open(const QString &order, const QList<int> &shown)
    {
        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("COLLECT1"));
        list.setStatement(QStringLiteral("COLLECT1"), order);
        list.setLoadedColumns(shown);
        list.open();
    }
    ~OpenList()
    {
        list.close();
        table.close();
    }
};

QByteArray keyOf(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::string key;
    collation::appendSortKey(key, utf8.constData(), int(utf8.size()));
    return QByteArray::fromStdString(key);
}

// Runs the sqlite3 shell on a file; its output, or a failure.
QString runShell(const QString &file, const QString &sql, bool *ok)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file, sql});
    *ok = shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    if (!err.isEmpty())
        *ok = false;
    return QString::fromUtf8(shell.readAllStandardOutput()) + err;
}

// The row ids in the order the engine gives the list's fields compared by
// the collector's collation (the bytes of a number field's texts), then
// the row id: whole values compared as they are, whatever the base's
// encoding.
QList<qint64> collatedOrder(const QList<MainList::SortKey> &order)
{
    QStringList terms;
    for (const MainList::SortKey &k : order) {
        const fields::TableField &f = fields::TableOrder[k.tableIndex];
        QString term = basestore::quoteIdentifier(QLatin1String(f.name));
        if (f.kind != fields::Kind::Float)
            term += QStringLiteral(" COLLATE \"%1\"").arg(QLatin1String(collation::Name));
        terms << term + (k.descending ? QStringLiteral(" DESC") : QString());
    }
    terms << QStringLiteral("rowid");
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(QStringLiteral("SELECT rowid FROM COLLECT1 ORDER BY %1").arg(terms.join(QStringLiteral(", ")))))
        qFatal("%s", qPrintable(q.lastError().text()));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// A value as a base stores it: a text, binary bytes, a number, no value,
// or a text given by its bytes in the base's encoding (another tool may
// have left bytes there that are no valid UTF-8 or UTF-16).
struct Cell {
    enum Kind { Null, Text, Binary, Number, Stored } kind = Null;
    QByteArray bytes;
    double number = 0;
};

Cell text(const QString &s)
{
    return {Cell::Text, s.toUtf8(), 0};
}

Cell binary(const QByteArray &bytes)
{
    return {Cell::Binary, bytes, 0};
}

Cell number(double n)
{
    return {Cell::Number, {}, n};
}

Cell stored(const QByteArray &bytes)
{
    return {Cell::Stored, bytes, 0};
}

// The bytes of UTF-16 units in a base's encoding.
Cell units(const QString &encoding, const QList<char16_t> &units)
{
    QByteArray bytes;
    bytes.reserve(units.size() * 2);
    const bool little = encoding == QLatin1String("UTF-16le");
    for (const char16_t u : units) {
        const char low = char(u & 0xFF), high = char(u >> 8);
        bytes.append(little ? low : high).append(little ? high : low);
    }
    return stored(bytes);
}

struct StoredRow {
    Cell reference;
    Cell country = text(QStringLiteral("France"));
    Cell quantity;
};

// A new base file whose texts are kept in the encoding given (the program
// makes its bases in UTF-8; another tool may have chosen UTF-16), with the
// rows given. Another tool may also have made its table with a column the
// engine computes, before the fields.
bool makeStoredBase(const QString &file, const QString &encoding, const QList<StoredRow> &rows, bool computed = false)
{
    QStringList statements{QStringLiteral("PRAGMA encoding = '%1'").arg(encoding)};
    if (computed) {
        QStringList columns{QStringLiteral("Twice AS (IndexUn * 2)")};
        for (const fields::TableField &f : fields::TableOrder)
            columns << basestore::quoteIdentifier(QLatin1String(f.name));
        statements << QStringLiteral("CREATE TABLE COLLECT1 (%1)").arg(columns.join(QStringLiteral(", ")));
    } else {
        statements << basestore::baseSchema(QStringLiteral("COLLECT1"));
    }
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, (statements.join(QLatin1Char(';')) + QStringLiteral(";BEGIN")).toUtf8().constData(),
                              nullptr, nullptr, nullptr)
                     == SQLITE_OK;
    for (qsizetype i = 0; ok && i < rows.size(); ++i) {
        const std::array<const Cell *, 3> cells{&rows[i].reference, &rows[i].country, &rows[i].quantity};
        // Bytes written in the statement, as the engine reads them in the
        // base's encoding (bound, they would be taken for UTF-8).
        QStringList values;
        for (size_t c = 0; c < cells.size(); ++c)
            values << (cells[c]->kind == Cell::Stored
                           ? QStringLiteral("CAST(x'%1' AS TEXT)").arg(QString::fromLatin1(cells[c]->bytes.toHex()))
                           : QStringLiteral("?%1").arg(c + 2));
        const QByteArray sql = QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country, Quantity) VALUES (?1, %1)")
                                   .arg(values.join(QStringLiteral(", ")))
                                   .toUtf8();
        sqlite3_stmt *insert = nullptr;
        ok = sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
        sqlite3_bind_double(insert, 1, double(i + 1));
        for (size_t c = 0; ok && c < cells.size(); ++c) {
            const Cell &cell = *cells[c];
            const int at = int(c) + 2;
            switch (cell.kind) {
            case Cell::Null:
            case Cell::Stored: break;
            case Cell::Text:
                sqlite3_bind_text(insert, at, cell.bytes.constData(), int(cell.bytes.size()), SQLITE_TRANSIENT);
                break;
            case Cell::Binary:
                sqlite3_bind_blob(insert, at, cell.bytes.constData(), int(cell.bytes.size()), SQLITE_TRANSIENT);
                break;
            case Cell::Number: sqlite3_bind_double(insert, at, cell.number); break;
            }
        }
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
    }
    // The fields after those the list is sorted by hold texts too: read in
    // their place, they would give another order.
    if (computed)
        ok = ok && sqlite3_exec(db, "UPDATE COLLECT1 SET Descriptio = 'D', Year2 = 'Y', Frequency = 'F'", nullptr,
                                nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Rows whose values go on alike far past the start a key is made of, each
// kind of case in the bases whose encodings it fits.
struct AlikeCase {
    const char *name;
    QStringList encodings;
    QStringList orders;
    std::function<QList<StoredRow>(const QString &encoding)> rows;
};

const QStringList AllEncodings{QStringLiteral("UTF-8"), QStringLiteral("UTF-16le"), QStringLiteral("UTF-16be")};
const QStringList TextOrders{QStringLiteral("Reference, Country"), QStringLiteral("Reference DESC, Country"),
                             QStringLiteral("Country DESC, Reference DESC")};
// Past a stretch of any key the list makes at a time.
constexpr int Far = 150000;

QList<AlikeCase> alikeCases()
{
    const QString r(Far, QLatin1Char('R'));
    const auto texts = [](const QStringList &references) {
        QList<StoredRow> rows;
        for (qsizetype i = 0; i < references.size(); ++i)
            rows << StoredRow{text(references[i]), text(QString::number(i % 3))};
        return rows;
    };
    QList<AlikeCase> cases;
    cases << AlikeCase{"parting one after another", AllEncodings, TextOrders, [r](const QString &) {
                           QList<StoredRow> rows;
                           for (int i = 0; i < 20; ++i)
                               rows << StoredRow{text(r + QString((i * 7) % 20, QLatin1Char('b')) + QLatin1Char('a'))};
                           return rows;
                       }};
    cases << AlikeCase{"ties at several places far apart", AllEncodings, TextOrders, [](const QString &) {
                           // Three letters far apart, two of which the
                           // collation holds equal; some rows twice.
                           const QStringList letters{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")};
                           const QString gap(70000, QLatin1Char('s'));
                           QList<StoredRow> rows;
                           for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                         24, 25, 26, 4, 13, 26})
                               rows << StoredRow{text(QString(100000, QLatin1Char('R')) + letters[i % 3] + gap
                                                      + letters[(i / 3) % 3] + gap + letters[i / 9]),
                                                 text(QString::number(i % 2))};
                           return rows;
                       }};
    cases << AlikeCase{"values that start others, and equal values", AllEncodings, TextOrders, [r, texts](const QString &) {
                           return texts({r, r, r + QStringLiteral("a"), r + QStringLiteral("A"), r + QStringLiteral("R"),
                                         r + QStringLiteral("a") + r, r.left(Far - 1), r + r, r + QStringLiteral("à"),
                                         r.left(1000), QString(), r + QStringLiteral("a")});
                       }};
    cases << AlikeCase{"accents decide past the letters", AllEncodings, TextOrders, [texts](const QString &) {
                           const QString e(Far, QLatin1Char('e'));
                           const QString half(Far / 2, QLatin1Char('e'));
                           return texts({e + QStringLiteral("é"), QStringLiteral("é") + e, e + QStringLiteral("e"),
                                         QString(Far, QLatin1Char('E')) + QStringLiteral("É"),
                                         half + QStringLiteral("é") + half, half + QStringLiteral("è") + half,
                                         half + QStringLiteral("ê") + half + QStringLiteral("é"), e + QStringLiteral("中"),
                                         e + QStringLiteral("中é"), QStringLiteral("É") + e,
                                         QStringLiteral("é").repeated(Far + 1),
                                         QStringLiteral("é").repeated(Far) + QStringLiteral("e"),
                                         QStringLiteral("e") + QStringLiteral("é").repeated(Far)})
                                  + texts([&e] {
                                        // One accent, wherever a piece of the text may start or end.
                                        QStringList accented;
                                        for (int at : {1000, 1023, 1024, 1025, 30000, 33792, 65000, 66560, 100000, 140000})
                                            accented << QString(e).replace(at, 1, QStringLiteral("é"));
                                        return accented;
                                    }());
                       }};
    cases << AlikeCase{"ligatures and characters of several bytes", AllEncodings, TextOrders, [texts](const QString &) {
                           const int n = Far / 2;
                           return texts({QStringLiteral("œ").repeated(n), QStringLiteral("oe").repeated(n),
                                         QStringLiteral("Œ").repeated(n) + QStringLiteral("a"),
                                         QStringLiteral("œ").repeated(n) + QStringLiteral("a"), QStringLiteral("ß").repeated(n),
                                         QStringLiteral("ss").repeated(n), QStringLiteral("\U0001D11E").repeated(n) + QStringLiteral("x"),
                                         QStringLiteral("\U0001D11E").repeated(n) + QStringLiteral("y"),
                                         QStringLiteral("中").repeated(n) + QStringLiteral("b"),
                                         QStringLiteral("中").repeated(n) + QStringLiteral("a")});
                       }};
    cases << AlikeCase{"bytes that are no UTF-8, and control bytes", {QStringLiteral("UTF-8")}, TextOrders, [](const QString &) {
                           const QByteArray r(Far, 'R');
                           QList<StoredRow> rows;
                           for (const QByteArray &end : {QByteArray("\0a", 2), QByteArray("\0b", 2), QByteArray("\x01"),
                                                         QByteArray("\x02"), QByteArray("\xe9"), QByteArray("\xc3\xa9"),
                                                         QByteArray("\xe9x"), QByteArray("\xf0\x9f"),
                                                         QByteArray("\xf0\x9f\x98\x80")})
                               rows << StoredRow{stored(r + end)};
                           for (const char *lead : {"\xff", "\x01", "\xc6"})
                               for (const char *end : {"a", "b"})
                                   rows << StoredRow{stored(QByteArray(Far, *lead) + end)};
                           rows << StoredRow{stored(QByteArray(Far, '\0') + 'a')};
                           return rows;
                       }};
    cases << AlikeCase{"binary values, and texts in a number field", {QStringLiteral("UTF-8")},
                       {QStringLiteral("Quantity, Reference"), QStringLiteral("Quantity DESC, Reference DESC"),
                        QStringLiteral("Reference, Quantity")},
                       [](const QString &) {
                           const QByteArray q(Far, 'q');
                           // Ends of zero and one bytes, which a value's
                           // end must still sort before.
                           QList<StoredRow> rows;
                           for (const QByteArray &end : {QByteArray(), QByteArray(1, '\0'), QByteArray(2, '\0'),
                                                         QByteArray("\x01"), QByteArray("\0\x02", 2)})
                               rows << StoredRow{binary(QByteArray(Far, 'R') + end), text(QStringLiteral("France")),
                                                 text(QString::fromLatin1(q))};
                           for (int i = 0; i < 12; ++i) {
                               const QByteArray digit = QByteArray::number(i % 3);
                               const Cell quantities[] = {text(QString::fromLatin1(q + digit)), binary(q + digit), stored(q),
                                                          number(i), Cell{}, binary(QByteArray(Far, '\x01') + digit)};
                               rows << StoredRow{binary(QByteArray(Far, 'R') + digit), text(QStringLiteral("France")),
                                                 quantities[i % 6]};
                           }
                           return rows;
                       }};
    cases << AlikeCase{"numbers and no values after equal values", AllEncodings, TextOrders, [r](const QString &) {
                           QList<StoredRow> rows;
                           for (const Cell &country : {Cell{}, number(3), number(-2.5), number(0), text(QStringLiteral("a")),
                                                       text(QStringLiteral("A")), binary("a"), text(r + QStringLiteral("x")),
                                                       text(r), Cell{}, text(r + QStringLiteral("x"))})
                               rows << StoredRow{text(r), country};
                           return rows;
                       }};
    cases << AlikeCase{"units that pair with nothing, and byte order marks",
                       {QStringLiteral("UTF-16le"), QStringLiteral("UTF-16be")}, TextOrders, [](const QString &encoding) {
                           const int n = 70000;
                           QList<StoredRow> rows;
                           const QList<QList<char16_t>> marks{{0xD800}, {0xDC00}, {0xD83D, 0xDE00}, {0xFEFF}, {0xFFFE},
                                                              {0xD800, 0xD800, 0xDC00}};
                           for (const QList<char16_t> &mark : marks)
                               for (int at : {1023, 1024, 1025, 8191, 8192, 16383, 16384, 32767, 32768, 32769, 33792}) {
                                   QList<char16_t> u(n, u'R');
                                   u.insert(at, mark.size(), 0);
                                   std::copy(mark.begin(), mark.end(), u.begin() + at);
                                   rows << StoredRow{units(encoding, u)};
                               }
                           // A text that starts with a mark, units that
                           // pair with nothing all along.
                           QList<char16_t> marked(n, u'R');
                           marked.prepend(0xFEFF);
                           rows << StoredRow{units(encoding, marked)};
                           for (char16_t end : {u'a', u'b'}) {
                               QList<char16_t> lone(n, 0xDC00);
                               lone << end;
                               rows << StoredRow{units(encoding, lone)};
                           }
                           rows << StoredRow{units(encoding, QList<char16_t>(n, u'R'))};
                           // A pair where a piece of two rows alike for
                           // their first 1,024 letters may end (32,768
                           // units on), beside the unit after the
                           // surrogates' range; pairs all along.
                           for (const QList<char16_t> &mark : {QList<char16_t>{0xD83D, 0xDE00}, QList<char16_t>{0xE000}})
                               for (const int at : {33790, 33791}) {
                                   QList<char16_t> u = QList<char16_t>(at, u'S') + mark;
                                   u << QList<char16_t>(n - at, u'S');
                                   rows << StoredRow{units(encoding, u)};
                               }
                           for (const int lead : {1100, 1101}) {
                               QList<char16_t> paired(lead, u'P');
                               for (int i = 0; i < n / 2; ++i)
                                   paired << 0xD83D << 0xDE00;
                               rows << StoredRow{units(encoding, paired)} << StoredRow{units(encoding, paired + QList<char16_t>{u'a'})};
                           }
                           return rows;
                       }};
    cases << AlikeCase{"more rows than handles kept open", AllEncodings, TextOrders, [](const QString &) {
                           QList<StoredRow> rows;
                           for (int i = 0; i < 300; ++i)
                               rows << StoredRow{text(QString(20000, QLatin1Char('R')) + QString((i * 7) % 150, QLatin1Char('b'))
                                                      + QLatin1Char('a') + QString((i % 5) * 9000, QLatin1Char('R'))),
                                                 text(QString::number(i % 4))};
                           return rows;
                       }};
    return cases;
}

// The bytes the process has read from files so far, as the system counts
// them; -1 when it does not.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class ListOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void sameOrderAsTheEngine_data();
    void sameOrderAsTheEngine();
    void textsStartingAlikeInTheEnginesOrder_data();
    void textsStartingAlikeInTheEnginesOrder();
    void longValuesOfEveryKindInTheEnginesOrder_data();
    void longValuesOfEveryKindInTheEnginesOrder();
    void longValuesKeepTheKeysSmall();
    void valuesAlikeFarInTheirWholeOrder_data();
    void valuesAlikeFarInTheirWholeOrder();
    void valuesAlikeFarReadAboutOnce();
    void shownValuesAsStored();
    void rowsKeepTheirOwnTexts_data();
    void rowsKeepTheirOwnTexts();
    void searchResultsKeepTheirOrder();
    void baseWrittenByTheShellOpensInOrder();
    void shellChecksAndUpdatesEveryBaseWritten();
};

void ListOrderTest::sameOrderAsTheEngine_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("order");
    // 300 rows are read at once, 30,000 in parts: ties (the names repeat)
    // then cross the parts.
    for (int rows : {300, 30000}) {
        for (bool typed : {true, false}) {
            for (const char *order : {"Reference, Country", "Reference DESC, Country", "Country, Reference",
                                      "Country DESC, Reference", "Quantity, Reference", "Quantity DESC, Reference",
                                      "Type DESC, Reference DESC", "IndexUn", ""}) {
                const QByteArray name = QByteArray::number(rows) + (typed ? " typed, " : " untyped, ")
                                        + (*order ? QByteArray(order) : QByteArray("table order"));
                QTest::newRow(name.constData()) << typed << rows << QString::fromLatin1(order);
            }
        }
    }
}

void ListOrderTest::sameOrderAsTheEngine()
{
    QFETCH(bool, typed);
    QFETCH(int, rows);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), typed, rows, false);
    // Shown columns other than the sort fields, and one of them.
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
    o.list.setLoadedColumns({1, 3});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

void ListOrderTest::textsStartingAlikeInTheEnginesOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("order");
    // Texts only, all starting alike, some then ending (the lead alone) or
    // going on with accents, case or digits; read at once and in parts.
    for (int rows : {300, 30000})
        for (const char *lead : {"Philips ", "Radiola R-", "\xc3\x89"})
            for (const char *order : {"Reference, Country", "Reference DESC, Country"}) {
                const QByteArray name = QByteArray::number(rows) + " \"" + lead + "\" " + order;
                QTest::newRow(name.constData()) << rows << QString::fromUtf8(lead) << QString::fromLatin1(order);
            }
    // Leads longer than the start of a value that its key is made of: the
    // texts differ only past it, by letters, accents, case or their end;
    // the cut falls in plain letters, before an accented letter, inside
    // one, or among ligatures (one character, two letters).
    const QList<std::pair<const char *, QString>> longLeads{
        {"plain letters", QString(3000, QLatin1Char('R'))},
        {"an accented letter at the cut", QString(1023, QLatin1Char('a')) + QStringLiteral("é")},
        {"accented letters across the cut", QStringLiteral("é").repeated(1500)},
        {"ligatures across the cut", QStringLiteral("Pæ") + QStringLiteral("œ").repeated(700)},
        {"a character past the basic plane", QString(1021, QLatin1Char('b')) + QStringLiteral("\U0001D11E") + QStringLiteral("x")},
    };
    for (const auto &[what, lead] : longLeads)
        for (const char *order : {"Reference, Country", "Reference DESC, Country", "Country DESC, Reference"}) {
            const QByteArray name = QByteArray("300 long lead, ") + what + ", " + order;
            QTest::newRow(name.constData()) << 300 << lead << QString::fromLatin1(order);
        }
    // The rows that only their whole values order read in parts.
    QTest::newRow("30000 long lead, plain letters") << 30000 << longLeads.first().second
                                                     << QStringLiteral("Reference DESC, Country");
}

void ListOrderTest::textsStartingAlikeInTheEnginesOrder()
{
    QFETCH(int, rows);
    QFETCH(QString, lead);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, rows, true, lead);
    // No row without a value: every key then starts with the lead.
    for (const char *field : {"Reference", "Country"})
        QVERIFY(execOnFile(o.file(), QStringLiteral("UPDATE COLLECT1 SET %1 = '%2' WHERE %1 IS NULL")
                                         .arg(QLatin1String(field), lead)));
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

void ListOrderTest::longValuesOfEveryKindInTheEnginesOrder_data()
{
    QTest::addColumn<QString>("order");
    for (const char *order : {"Reference, Country", "Reference DESC, Country", "Quantity, Reference",
                              "Quantity DESC, Reference"})
        QTest::newRow(order) << QString::fromLatin1(order);
}

// Long values among numbers, no values and binary values, in a text field
// and in a number field (bytes in their order there), equal ones and ones
// that another starts.
void ListOrderTest::longValuesOfEveryKindInTheEnginesOrder()
{
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, 300, false);
    const QString sql = QStringLiteral(
        "UPDATE COLLECT1 SET Reference = CASE rowid % 6 "
        "WHEN 0 THEN printf('%.*c', 2000, 'z') || Reference "
        "WHEN 1 THEN printf('%.*c', 2000, 'z') "
        "WHEN 2 THEN printf('%.*c', 1999, 'z') || 'Z' "
        "WHEN 3 THEN cast(printf('%.*c', 2000, 'z') || rowid % 4 as blob) "
        "ELSE Reference END, "
        "Quantity = CASE rowid % 5 "
        "WHEN 0 THEN printf('%.*c', 1500, 'q') || (rowid % 3) "
        "WHEN 1 THEN cast(printf('%.*c', 1500, 'q') || (rowid % 3) as blob) "
        "WHEN 2 THEN printf('%.*c', 1500, 'q') "
        "ELSE Quantity END");
    QVERIFY(execOnFile(o.file(), sql));
    o.open(order, {1, 8});
    QCOMPARE(listOrder(o.list), engineOrder(o.list.order()));
}

// Keys of long values are made of their starts: the memory of the list's
// reading does not grow with the values' lengths, whose order it keeps.
void ListOrderTest::longValuesKeepTheKeysSmall()
{
    SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
    constexpr int Rows = 24;
    constexpr int Length = 4000000;
    // Far less than the keys of the whole values (a byte a letter), far
    // more than what a few values read at a time take.
    constexpr qint64 MoreKb = qint64(Rows) * Length / 1024 / 3;
    const ChildRun child = runInChild(
        [] {
            OpenList o;
            if (!basestore::createBaseFile(o.file(), QStringLiteral("COLLECT1")))
                return 1;
            for (int i = 0; i < Rows; ++i)
                if (!execOnFile(o.file(), QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference) "
                                                         "VALUES (%1, '%2' || printf('%.*c', %3, 'R'))")
                                              .arg(i + 1)
                                              .arg((i * 7) % Rows, 2, 10, QLatin1Char('0'))
                                              .arg(Length)))
                    return 2;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const qint64 before = usage.ru_maxrss;
            o.open(QStringLiteral("Reference"), {1});
            getrusage(RUSAGE_SELF, &usage);
            if (usage.ru_maxrss - before > MoreKb)
                return 3;
            if (o.list.recordCount() != Rows || listOrder(o.list) != engineOrder(o.list.order()))
                return 4;
            return 0;
        },
        120000);
    QVERIFY2(!child.overDeadline, "the list was not read in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

void ListOrderTest::valuesAlikeFarInTheirWholeOrder_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("computed");
    const QList<AlikeCase> cases = alikeCases();
    for (int i = 0; i < int(cases.size()); ++i) {
        for (const QString &encoding : cases[i].encodings) {
            const QByteArray name = QByteArray(cases[i].name) + ", " + encoding.toLatin1();
            QTest::newRow(name.constData()) << i << encoding << false;
        }
        const QByteArray name = QByteArray(cases[i].name) + ", a computed column first";
        QTest::newRow(name.constData()) << i << cases[i].encodings.first() << true;
    }
}

// Values alike far past the start their keys are made of, and alike for
// many stretches of the keys made of the rest: the list has them in the
// order of their whole values in every order it takes, whatever the base's
// encoding.
void ListOrderTest::valuesAlikeFarInTheirWholeOrder()
{
    QFETCH(int, which);
    QFETCH(QString, encoding);
    QFETCH(bool, computed);
    const AlikeCase c = alikeCases().at(which);
    OpenList o;
    QVERIFY(makeStoredBase(o.file(), encoding, c.rows(encoding), computed));
    o.open(c.orders.first(), {1, 2});
    for (const QString &order : c.orders) {
        o.list.close();
        o.list.setStatement(QStringLiteral("COLLECT1"), order);
        o.list.open();
        QVERIFY2(listOrder(o.list) == collatedOrder(o.list.order()), qPrintable(order));
    }
}

// Rows whose values part only far in, one after another, as the ends of
// a maker's long references may: the list reads each value about once
// more to put them in order, not once for every row still alike with it,
// and its memory does not grow with the values.
void ListOrderTest::valuesAlikeFarReadAboutOnce()
{
    if (bytesRead() < 0)
        QSKIP("the system does not count the bytes a process reads (/proc/self/io)");
    constexpr int Rows = 24;
    constexpr int Length = 2000000;
    // The list's reading takes each value whole once for its key's start
    // and the text it shows; ordering them by their whole values reads
    // each once more.
    constexpr qint64 MostRead = qint64(4) * Rows * Length;
    constexpr qint64 MoreKb = qint64(Rows) * Length / 1024 / 3;
    const ChildRun child = runInChild(
        [] {
            OpenList o;
            QList<StoredRow> rows;
            for (int i = 0; i < Rows; ++i)
                rows << StoredRow{text(QString(Length, QLatin1Char('R')) + QString(i, QLatin1Char('b')) + QLatin1Char('a'))};
            if (!makeStoredBase(o.file(), QStringLiteral("UTF-8"), rows))
                return 1;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const qint64 before = usage.ru_maxrss;
            const qint64 readBefore = bytesRead();
            o.open(QStringLiteral("Reference"), {1});
            const qint64 read = bytesRead() - readBefore;
            getrusage(RUSAGE_SELF, &usage);
            std::fprintf(stderr, "read %lld bytes, memory grew by %lld KB\n", qlonglong(read),
                         qlonglong(usage.ru_maxrss - before));
            if (read > MostRead)
                return 3;
            if (!AddressSanitizer && usage.ru_maxrss - before > MoreKb)
                return 4;
            if (o.list.recordCount() != Rows || listOrder(o.list) != collatedOrder(o.list.order()))
                return 5;
            return 0;
        },
        120000);
    QVERIFY2(!child.overDeadline, "the list was not read in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

void ListOrderTest::shownValuesAsStored()
{
    // Texts as stored, numbers as the program writes them, no value empty.
    OpenList o;
    makeBase(o.file(), false, 0, false);
    QVERIFY(execOnFile(o.file(), QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Alias, Quantity) VALUES "
                                            "(1, 'Émeraude', 12, 3.0), (2, 'b', 2.5, 'douze'), (3, 'c', NULL, 1e20), "
                                            "('x', x'41c3a9', 'Œ', NULL)")));
    o.open(QStringLiteral("IndexUn"), {1, 8, 10});
    // IndexUn "x" is a text: after every number.
    QCOMPARE(listColumn(o.list, 1), QStringList({"Émeraude", "b", "c", "Aé"}));
    QCOMPARE(listColumn(o.list, 8), QStringList({"12", "2.5", "", "Œ"}));
    QCOMPARE(listColumn(o.list, 10), QStringList({"3", "douze", "1e+20", ""}));
    QCOMPARE(o.list.indexAt(0), 1.0);
    QCOMPARE(o.list.indexAt(3), 0.0);
}

void ListOrderTest::rowsKeepTheirOwnTexts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("order");
    for (int rows : {300, 30000})
        for (const char *order : {"Reference, Country", "Country DESC, Reference", ""}) {
            const QByteArray name = QByteArray::number(rows) + ", " + (*order ? QByteArray(order) : QByteArray("table order"));
            QTest::newRow(name.constData()) << rows << QString::fromLatin1(order);
        }
}

void ListOrderTest::rowsKeepTheirOwnTexts()
{
    // Wherever the sort takes a row, from whichever part, its IndexUn and
    // its shown texts are those the table holds for its row id.
    QFETCH(int, rows);
    QFETCH(QString, order);
    OpenList o;
    makeBase(o.file(), true, rows, true);
    const QList<int> shown{8, 1, 3};
    o.open(order, shown);
    QHash<qint64, QStringList> stored;
    QSqlQuery q(basestore::Connection::instance().database());
    QVERIFY(q.exec(QStringLiteral("SELECT rowid, IndexUn, ifnull(Alias, ''), ifnull(Reference, ''), "
                                  "ifnull(Country, '') FROM COLLECT1")));
    while (q.next())
        stored.insert(q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                                 q.value(4).toString()});
    QCOMPARE(o.list.recordCount(), int(stored.size()));
    for (int r = 0; r < o.list.recordCount(); ++r) {
        const QStringList listed{QString::number(o.list.indexAt(r)), o.list.textAt(r, 8), o.list.textAt(r, 1),
                                 o.list.textAt(r, 3)};
        QCOMPARE(listed, stored.value(o.list.rowIdAt(r)));
    }
}

void ListOrderTest::searchResultsKeepTheirOrder()
{
    // The search still sorts through the engine: its Reference order is
    // the list's (texts the collation holds equal, such as "Ariane" and
    // "ariane", may come in either order).
    OpenList o;
    makeBase(o.file(), true, 3000, true);
    o.open(QStringLiteral("Reference, Country"), {1, 3});
    search::SavedSearch s;
    ResultQuery results;
    results.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), s, true, 1));
    results.open();
    QCOMPARE(results.recordCount(), o.list.recordCount());
    QList<QByteArray> found, listed;
    for (int r = 0; r < results.recordCount(); ++r) {
        found << keyOf(results.row(r).values[0]);
        listed << keyOf(o.list.textAt(r, 1));
    }
    QCOMPARE(found, listed);
}

void ListOrderTest::baseWrittenByTheShellOpensInOrder()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 shell (package sqlite3) is needed");
    Session env;
    // The program is closed: the shell writes base 1 anew, without the
    // program's collation and without declared types.
    const QString file = env.install.baseFile(1);
    QVERIFY(QFile::remove(file));
    QStringList columns;
    for (const fields::TableField &f : fields::TableOrder)
        columns << QLatin1String(f.name);
    QString sql = QStringLiteral("CREATE TABLE COLLECT1 (%1);").arg(columns.join(QStringLiteral(", ")));
    const QStringList references = {"Zénith 10", "zenith 1", "école", "Ecole", "Œil", "oeuvre", "Ça", "ca",
                                    "Édison", "10", "9", "Ærodyne", "Ariane", "PATHÉ", "Pathe"};
    for (int i = 0; i < references.size(); ++i)
        sql += QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Country) VALUES (%1, '%2', '%3');")
                   .arg(i + 1)
                   .arg(references[i], i % 2 ? QStringLiteral("France") : QStringLiteral("Belgique"));
    bool ok = false;
    const QString output = runShell(file, sql, &ok);
    QVERIFY2(ok, qPrintable(output));
    env.start();
    QCOMPARE(listColumn(app().base().mainList(), 1),
             QStringList({"10", "9", "Ærodyne", "Ariane", "ca", "Ça", "Ecole", "école", "Édison", "Œil", "oeuvre",
                          "Pathe", "PATHÉ", "zenith 1", "Zénith 10"}));
}

void ListOrderTest::shellChecksAndUpdatesEveryBaseWritten()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 shell (package sqlite3) is needed");
    Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ducretet"}, {"Country", "France"}},
                              {{"IndexUn", 2.0}, {"Reference", "Émeraude"}, {"Country", "Belgique"}}});
    TForm1 &form = env.form();
    // Every base opened, sorted, its second column changed, and written to
    // through the list: a record changed, one added, one deleted.
    for (int base = 1; base <= 7; ++base) {
        if (base != app().session().number())
            form.ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + base))->click();
        QCOMPARE(app().session().number(), base);
        form.runCommand([&form] { form.mainList()->mainListTitleSort(4); });
        form.runCommand([&form] { form.mainList()->chooseSecondColumn(9); });
        DataModule &data = app().base();
        for (const QString &reference : {QStringLiteral("Zénith %1").arg(base), QStringLiteral("Pathé")}) {
            CollectionRecord added;
            added.setValue(QStringLiteral("Reference"), reference);
            QCOMPARE(card::createRecord(data, added).outcome, card::Creation::Stored);
        }
        data.mainList().readAgain();
        QVERIFY(data.mainList().locate(data.table().maxIndex()));
        QVERIFY(data.storeEdit(data.mainList().currentRecord(), {{QStringLiteral("Country"), QStringLiteral("Suisse")}})
                    .outcome
                == DataModule::Outcome::Stored);
        QVERIFY(data.deleteCurrent().outcome == DataModule::Outcome::Stored);
    }
    app().base().closeBaseDatasets();
    for (int base = 1; base <= 7; ++base) {
        bool ok = false;
        const QString output = runShell(env.install.baseFile(base),
                                        QStringLiteral("PRAGMA quick_check; UPDATE COLLECT%1 SET Alias = Alias").arg(base), &ok);
        QVERIFY2(ok, qPrintable(QStringLiteral("base %1: %2").arg(base).arg(output)));
        QCOMPARE(output.trimmed(), QStringLiteral("ok"));
    }
}

QTEST_MAIN(ListOrderTest)
#include "tst_listorder.moc"
