// The query form's statement and its files, built without a window, and
// what the statement finds in a real base file.

#include "coreenv.h"

#include "platform/basestore.h"
#include "search/queryfile.h"
#include "search/querysql.h"
#include "search/resultquery.h"

#include <QTest>
#include <QtEndian>

using namespace query;
using namespace testenv;

namespace {

// A row of the form: operator text, value, priority.
struct Row {
    // One-based number of the form row; form() stores it at index row - 1.
    int row;
    // Operator as shown in the row's list; an empty string clears the row rather than choosing the
    // blank operator.
    const char *op;
    const char *value;
    const char *priority;
};

// Builds a form from the listed rows, leaving every other row default. The operator text is looked
// up in operators(row), so "=" on row 1 gives index 1. Text missing from that list, or empty text,
// gives -1.
FormRows form(std::initializer_list<Row> filled)
{
    FormRows rows;
    for (const Row &r : filled) {
        FormRow &f = rows[r.row - 1];
        f.op = operators(r.row).indexOf(QString::fromUtf8(r.op));
        // Without this, "" would find the blank entry at index 0, which the file keeps apart from
        // a cleared row.
        if (!*r.op)
            f.op = -1;
        f.value = QString::fromUtf8(r.value);
        f.priority = QString::fromUtf8(r.priority);
    }
    return rows;
}

// One 256-byte record of a cleared row: operator -1 as a little-endian int32, 246 NUL bytes of
// value, priority 0 and CRLF (4 + 246 + 4 + 2 = 256).
QByteArray emptyRecord()
{
    return QByteArray::fromHex("FFFFFFFF") + QByteArray(246, '\0') + QByteArray(4, '\0') + QByteArrayLiteral("\r\n");
}

} // namespace

// Needed so FormRows can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(query::FormRows)

class QuerySqlTest : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot fills the table that QtTest runs its same-named slot over, once per row.
    void statement_data();
    void statement();
    void operatorLists();
    void priorityCycle();
    void quantityMustBeANumber();
    void findsWhatItSays();
    void fileGoldenBytes();
    void fileRoundTrip();
    void fileRefused_data();
    void fileRefused();
    void fileReadWhateverItsLineEnds_data();
    void fileReadWhateverItsLineEnds();
    void fileOddValues();
    void statisticsFigures_data();
    void statisticsFigures();
    void statisticsMessages();
};

// Rows 1, 2, 3, 4, 5 and 6 stand for Reference, Alias, Country, Year2, NumSerie and Tubes in these
// statements, and rows 20 and 24 for Quantity and Note. Text columns are compared through upper(),
// and only a to z are raised.
void QuerySqlTest::statement_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<FormRows>("rows");
    QTest::addColumn<QString>("text");

    // Country has priority 1 and Reference 2, so Country is the first sort key even though it is
    // the later row.
    QTest::newRow("example") << "COLLECT1"
                             << form({{1, "=", "abc", "2"}, {3, "like", "fr%", "1"}})
                             << "select * from COLLECT1 where upper(Reference) = 'ABC' and upper(Country) like 'FR%' "
                                "order by COLLECT1.Country, COLLECT1.Reference";
    QTest::newRow("nothing") << "COLLECT3" << FormRows() << "select * from COLLECT3 ";
    // The text after the table name ends in a space, and the order clause adds its own leading
    // space, giving two blanks.
    QTest::newRow("priority alone: two blanks") << "COLLECT2" << form({{4, "", "", "1"}})
                                                << "select * from COLLECT2  order by COLLECT2.Year2";
    QTest::newRow("école: only a to z change") << "COLLECT1" << form({{1, "like", "école", ""}})
                                               << "select * from COLLECT1 where upper(Reference) like 'éCOLE'";
    QTest::newRow("quote doubled") << "COLLECT1" << form({{3, "=", "l'abc", ""}})
                                   << "select * from COLLECT1 where upper(Country) = 'L''ABC'";
    QTest::newRow("quantity and note as typed, no upper")
        << "COLLECT1" << form({{20, ">=", "12", ""}, {24, "like", "%Radio%", ""}})
        << "select * from COLLECT1 where Quantity >= '12' and Note like '%Radio%'";
    QTest::newRow("quantity with a decimal comma") << "COLLECT1" << form({{20, "<", "2,5", ""}})
                                                   << "select * from COLLECT1 where Quantity < '2.5'";
    // Row 2 has no value and row 8 no operator, so both drop out. Row 9's value of two spaces
    // still counts for a text column.
    QTest::newRow("operator or value missing: no condition")
        << "COLLECT1" << form({{2, "=", "", ""}, {8, "", "tube", ""}, {9, "!=", "  ", ""}})
        << "select * from COLLECT1 where upper(Frequency) != '  '";
    QTest::newRow("later row of equal priority wins") << "COLLECT1" << form({{2, "", "", "1"}, {5, "", "", "1"}})
                                                      << "select * from COLLECT1  order by COLLECT1.NumSerie";
    // Keys are taken as 1, then 2, then 3, stopping at the first missing priority. Without a 1
    // there is no key at all.
    QTest::newRow("2 without 1: no order") << "COLLECT1" << form({{2, "", "", "2"}, {6, "", "", "3"}})
                                           << "select * from COLLECT1 ";
    QTest::newRow("1 and 3 without 2: first key only") << "COLLECT1" << form({{2, "", "", "3"}, {6, "", "", "1"}})
                                                       << "select * from COLLECT1  order by COLLECT1.Tubes";
    QTest::newRow("three keys") << "COLLECT4" << form({{21, "", "", "3"}, {11, "", "", "1"}, {19, "", "", "2"}})
                                << "select * from COLLECT4  order by COLLECT4.Builder, COLLECT4.Etat, COLLECT4.Picture1";
    // Only the exact texts 1, 2 and 3 count, so " 1" with its leading space is not a key.
    QTest::newRow("other numbers give no key") << "COLLECT1" << form({{2, "", "", "7"}, {3, "", "", " 1"}})
                                               << "select * from COLLECT1 ";
    QTest::newRow("every operator in order")
        << "COLLECT1" << form({{1, "<", "a", ""}, {2, ">", "b", ""}, {3, "<=", "c", ""}, {4, ">=", "d", ""}})
        << "select * from COLLECT1 where upper(Reference) < 'A' and upper(Alias) > 'B' and upper(Country) <= 'C' "
           "and upper(Year2) >= 'D'";
}

// Checks the shown text exactly. Checks the statement that runs only for its head, its conditions
// and whether it sorts.
void QuerySqlTest::statement()
{
    QFETCH(QString, table);
    QFETCH(FormRows, rows);
    QFETCH(QString, text);
    const Statement st = buildStatement(table, rows);
    QCOMPARE(st.text, text);
    QCOMPARE(st.refusedRow, 0);
    // The statement that runs selects the same records: same conditions,
    // the keys in the collector's order.
    const int where = text.indexOf(QLatin1String("where"));
    if (where >= 0) {
        const int order = text.indexOf(QLatin1String(" order by"));
        // The where part is cut just before " order by". For the example that leaves "where
        // upper(Reference) = 'ABC' and upper(Country) like 'FR%'", which must also appear in
        // runText.
        QVERIFY(st.runText.contains(text.mid(where, order < 0 ? -1 : order - where)));
    }
    // The statement that runs returns only rowid and IndexUn, with the table name quoted.
    QVERIFY(st.runText.startsWith(QStringLiteral("select rowid, \"IndexUn\" from \"%1\" ").arg(table)));
    QCOMPARE(st.runText.contains(QLatin1String("order by")), text.contains(QLatin1String("order by")));
}

// Index 0 is the blank operator on every list. Row 20 has no like, and row 24 offers only like.
void QuerySqlTest::operatorLists()
{
    QCOMPARE(operators(1), (QStringList{"", "=", "<", ">", "<=", ">=", "!=", "like"}));
    QCOMPARE(operators(23), operators(1));
    QCOMPARE(operators(20), (QStringList{"", "=", "<", ">", "<=", ">=", "!="}));
    QCOMPARE(operators(24), (QStringList{"", "like"}));
    // Index 7 lies past row 20's seven entries, and -1 marks a cleared row; neither has any text.
    QCOMPARE(operatorText(20, 7), QString());
    QCOMPARE(operatorText(1, -1), QString());
}

// Clicking steps blank, 1, 2, 3 and back to blank. Other text becomes 1, and other numbers such as
// 7 or -1 stay as they are.
void QuerySqlTest::priorityCycle()
{
    const QList<QPair<QString, QString>> steps = {
        {"", "1"}, {"1", "2"}, {"2", "3"}, {"3", ""}, {"abc", "1"}, {"7", "7"}, {"-1", "-1"}};
    for (const auto &s : steps)
        QCOMPARE(nextPriority(s.first), s.second);
}

// Each value fails as a number, so the whole statement is refused and refusedRow names the
// quantity row. Two spaces are refused here, though row 9 accepts them as text.
void QuerySqlTest::quantityMustBeANumber()
{
    for (const char *value : {"abc", "  ", "12abc"}) {
        const Statement st = buildStatement("COLLECT1", form({{1, "=", "x", ""}, {20, "=", value, ""}}));
        QCOMPARE(st.refusedRow, QuantityRow);
    }
    // Without an operator the row takes no part, so nothing is refused.
    QCOMPARE(buildStatement("COLLECT1", form({{20, "", "abc", ""}})).refusedRow, 0);
}

void QuerySqlTest::findsWhatItSays()
{
    // Rows are put into the first base file, then the real statement runs on them.
    TempInstall install;
    insertRecords(install.baseFile(1), 1,
                  {{{"IndexUn", 1.0}, {"Reference", "x' or '1'='1"}, {"Country", "France"}, {"Quantity", 2.0}},
                   {{"IndexUn", 2.0}, {"Reference", "Zénith"}, {"Country", "éCOLE"}, {"Quantity", 12.0}, {"Note", "Radio"}},
                   {{"IndexUn", 3.0}, {"Reference", "Ampli"}, {"Country", "Égypte"}, {"Quantity", 3.0}, {"Note", "radio"}},
                   {{"IndexUn", 4.0}, {"Reference", "ampli"}, {"Country", "ecole"}}});
    basestore::Connection::instance().open(install.baseFile(1));
    // Runs the built runText as the statement's only line and returns the IndexUn of each record
    // found, in order, joined by commas.
    auto run = [](const FormRows &rows) {
        ResultQuery q;
        search::Statement st;
        st.table = QStringLiteral("COLLECT1");
        st.lines << buildStatement(st.table, rows).runText;
        q.setStatement(st);
        q.open();
        QStringList found;
        for (int i = 0; i < q.recordCount(); ++i)
            found << q.row(i).indexUn;
        return found.join(QLatin1Char(','));
    };
    // The quotes are doubled, so the text is matched whole and only record 1 is found.
    QCOMPARE(run(form({{1, "=", "x' or '1'='1", ""}})), QStringLiteral("1"));
    // upper() leaves é as it is, so 'é%' finds 'éCOLE'. It does not find 'ÉGYPTE' or 'ECOLE'.
    QCOMPARE(run(form({{3, "like", "é%", ""}})), QStringLiteral("2"));
    // Record 2's 12 is found although '12' sorts before '3' as text, so the quoted value is
    // compared as a number. Record 4 has no quantity and is not found.
    QCOMPARE(run(form({{20, ">=", "3", ""}})), QStringLiteral("2,3"));
    // The comma becomes a point, so 2 < 2.5 and 3 is not.
    QCOMPARE(run(form({{20, "<", "2,5", ""}})), QStringLiteral("1"));
    // The note is compared as stored, case included.
    QCOMPARE(run(form({{24, "like", "%Radio%", ""}})), QStringLiteral("2"));
    // Sorted on two keys in the collector's order: accents beside their
    // letter, case ignored, then the second key.
    QCOMPARE(run(form({{3, "", "", "1"}, {1, "", "", "2"}})), QStringLiteral("4,2,3,1"));
    // 'ampli' and 'Ampli' tie when case is ignored. The second key then puts record 4, which has
    // no quantity, before record 3's 3. Next come "x' or ..." and then 'Zénith'.
    QCOMPARE(run(form({{1, "", "", "1"}, {20, "", "", "2"}})), QStringLiteral("4,3,1,2"));
    basestore::Connection::instance().close();
}

// A file is 24 records of 256 bytes, 6144 in all. Row 1 holds operator 7, "abcdefgh" padded with
// 238 NULs to 246 bytes, priority 1 and CRLF.
void QuerySqlTest::fileGoldenBytes()
{
    FormRows rows;
    rows[0] = {7, QStringLiteral("abcdefgh"), QStringLiteral("1")};
    const QByteArray bytes = encodeFile(rows).bytes;
    QCOMPARE(bytes.size(), 6144);
    QByteArray first = QByteArray::fromHex("07000000") + "abcdefgh" + QByteArray(238, '\0')
                       + QByteArray::fromHex("01000000") + "\r\n";
    QCOMPARE(bytes.left(256), first);
    // Default rows are cleared rows, written as operator -1 with priority 0.
    for (int r = 1; r < 24; ++r)
        QCOMPARE(bytes.mid(r * 256, 256), emptyRecord());
    // The blank operator chosen by the user is stored as 0, a cleared row as -1.
    rows[0] = {0, QString(), QString()};
    QCOMPARE(encodeFile(rows).bytes.left(4), QByteArray(4, '\0'));
}

// Encodes a form and reads it back, checking that every row returns unchanged.
void QuerySqlTest::fileRoundTrip()
{
    FormRows rows;
    QString accented;
    // Cycles eight characters until the value reaches ValueLength characters.
    for (int i = 0; accented.size() < ValueLength; ++i)
        accented += QStringLiteral("éàç€œŸ'x")[i % 8];
    rows[0] = {7, accented, QStringLiteral("1")};
    rows[19] = {6, QStringLiteral("12"), QStringLiteral("3")};
    rows[23] = {1, QStringLiteral("%Radio%"), QStringLiteral("2")};
    // Row 11 has the blank operator and must come back as 0, not as a cleared row.
    rows[10] = {0, QString(), QString()};
    const EncodedFile file = encodeFile(rows);
    QCOMPARE(file.unencodableRow, 0);
    // The value starts after the 4 operator bytes. Each character takes one Windows-1252 byte, so
    // the first eight characters fill eight bytes.
    const QByteArray cp1252 = file.bytes.mid(4, 245);
    QCOMPARE(cp1252.left(8), QByteArray::fromHex("e9e0e780"  "9c9f2778"));
    const std::optional<FormRows> back = decodeFile(file.bytes);
    QVERIFY(back.has_value());
    QCOMPARE(back->at(0).value.size(), ValueLength);
    for (int r = 0; r < RowCount; ++r)
        QVERIFY2(back->at(r) == rows[r], qPrintable(QString::number(r + 1)));
    // A longer value is cut to 245 characters.
    rows[0].value = QString(300, QLatin1Char('z'));
    QCOMPARE(decodeFile(encodeFile(rows).bytes)->at(0).value, QString(245, QLatin1Char('z')));
    // A character the code page cannot hold is reported, not silently changed.
    rows[4].value = QStringLiteral("Ω");
    // The row is reported by its one-based number, 5 for index 4.
    QCOMPARE(encodeFile(rows).unencodableRow, 5);
}

// Starts from a file of cleared rows, 6144 bytes long.
void QuerySqlTest::fileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = encodeFile(FormRows()).bytes;
    QTest::newRow("empty") << QByteArray();
    // The last record's priority is cut.
    QTest::newRow("short") << good.left(6141);
    QTest::newRow("half a file") << good.left(3000);
}

void QuerySqlTest::fileRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeFile(bytes).has_value());
}

// The reader takes each record at its fixed place and never looks at the
// line ends nor past the 24th record.
void QuerySqlTest::fileReadWhateverItsLineEnds_data()
{
    // Each case must still decode to the same three filled rows. Row 11 stays cleared.
    QTest::addColumn<QByteArray>("bytes");
    FormRows rows;
    rows[0] = {7, QStringLiteral("abcdefgh"), QStringLiteral("1")};
    rows[19] = {3, QStringLiteral("12"), QStringLiteral("2")};
    rows[23] = {1, QStringLiteral("%Radio%"), QStringLiteral("3")};
    const QByteArray good = encodeFile(rows).bytes;
    QTest::newRow("as written") << good;
    QTest::newRow("longer") << good + "trailing bytes\r\n";
    QByteArray lf = good;
    for (int r = 0; r < RowCount; ++r)
        lf.replace(r * 256 + 254, 2, QByteArray("\n\0", 2));
    QTest::newRow("records ended by LF alone") << lf;
    // Keeps 6143 bytes and overwrites the final CR with LF.
    QTest::newRow("last line end LF alone") << good.left(6143).replace(6142, 1, "\n");
    // 6142 bytes end right after the last priority, the shortest length that is still read.
    QTest::newRow("last line end missing") << good.left(6142);
    QByteArray other = good;
    // Only row 11's two line-end bytes are changed.
    other.replace(10 * 256 + 254, 2, "xy");
    QTest::newRow("a line end of other bytes") << other;
}

void QuerySqlTest::fileReadWhateverItsLineEnds()
{
    QFETCH(QByteArray, bytes);
    const std::optional<FormRows> rows = decodeFile(bytes);
    QVERIFY(rows.has_value());
    QCOMPARE(rows->at(0), (FormRow{7, QStringLiteral("abcdefgh"), QStringLiteral("1")}));
    QCOMPARE(rows->at(19), (FormRow{3, QStringLiteral("12"), QStringLiteral("2")}));
    QCOMPARE(rows->at(23), (FormRow{1, QStringLiteral("%Radio%"), QStringLiteral("3")}));
    // A default FormRow is the cleared row, so the cleared record reads back as one.
    QCOMPARE(rows->at(10), FormRow());
}

// Writes values that encodeFile would not produce straight into the record bytes, and checks how
// decodeFile reads them.
void QuerySqlTest::fileOddValues()
{
    QByteArray bytes = encodeFile(FormRows()).bytes;
    // Row 1: operator 8 is past the end of its list; row 20: 7 ("like") too.
    qToLittleEndian<qint32>(8, bytes.data());
    qToLittleEndian<qint32>(7, bytes.data() + 19 * 256);
    // Row 24's list is blank and like, so 1 is in range and kept.
    qToLittleEndian<qint32>(1, bytes.data() + 23 * 256);
    // Row 2: a value filling all 246 bytes without its NUL, priority 7.
    bytes.replace(256 + 4, 246, QByteArray(246, 'v'));
    // The priority sits at offset 250 of its record, right after the 246 value bytes.
    qToLittleEndian<qint32>(7, bytes.data() + 256 + 250);
    // Row 3: a value of 245 bytes and its NUL, priority -2.
    bytes.replace(512 + 4, 245, QByteArray(245, 'w'));
    qToLittleEndian<qint32>(-2, bytes.data() + 512 + 250);
    const std::optional<FormRows> rows = decodeFile(bytes);
    QVERIFY(rows.has_value());
    QCOMPARE(rows->at(0).op, -1);
    QCOMPARE(rows->at(19).op, -1);
    QCOMPARE(rows->at(23).op, 1);
    // A value with no NUL is read in full, 246 characters, one more than ValueLength.
    QCOMPARE(rows->at(1).value, QString(246, QLatin1Char('v')));
    // Any stored integer becomes its decimal text, beyond the 1 to 3 the cycle gives.
    QCOMPARE(rows->at(1).priority, QStringLiteral("7"));
    QCOMPARE(rows->at(2).value, QString(245, QLatin1Char('w')));
    QCOMPARE(rows->at(2).priority, QStringLiteral("-2"));
}

// Doubles are shown with at most 15 significant digits and no trailing zeros. The French form uses
// a comma and never a group separator. Very small values such as 0.00001234 are written as
// "1.234E-5".
void QuerySqlTest::statisticsFigures_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("shown");
    // Every decimal the number needs, up to the digits a double keeps.
    QTest::newRow("mean in French") << QVariant(2.9310344827586206) << true << "2,93103448275862";
    QTest::newRow("mean in English") << QVariant(2.9310344827586206) << false << "2.93103448275862";
    QTest::newRow("third") << QVariant(1.0 / 3) << false << "0.333333333333333";
    QTest::newRow("whole mean") << QVariant(4.0) << true << "4";
    QTest::newRow("close to whole") << QVariant(3.999) << false << "3.999";
    QTest::newRow("tiny negative mean") << QVariant(-0.001) << true << "-0,001";
    QTest::newRow("very small mean") << QVariant(0.00001234) << false << "1.234E-5";
    QTest::newRow("whole sum") << QVariant(qint64(12)) << true << "12";
    // A qint64 is written in full, even with 17 digits.
    QTest::newRow("whole sum beyond a double's digits") << QVariant(qint64(12345678901234567)) << true
                                                        << "12345678901234567";
    QTest::newRow("decimal sum") << QVariant(14.75) << true << "14,75";
    // 0.1 + 0.2 rounds to 0.3 at 15 digits.
    QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << false << "0.3";
    QTest::newRow("no group separator") << QVariant(1234567.5) << true << "1234567,5";
    QTest::newRow("negative") << QVariant(-2.5) << true << "-2,5";
    // A null value shows nothing.
    QTest::newRow("null") << QVariant() << true << "";
}

void QuerySqlTest::statisticsFigures()
{
    QFETCH(QVariant, value);
    QFETCH(bool, french);
    QFETCH(QString, shown);
    QCOMPARE(statisticsFigure(value, french), shown);
}

// The statistics statement takes the sum, mean, minimum and maximum of Quantity under fixed names.
// The message puts the field name, three line breaks and then one labelled line per figure, in
// French or English.
void QuerySqlTest::statisticsMessages()
{
    QCOMPARE(statisticsStatement("COLLECT3"),
             QStringLiteral("select SUM(Quantity) as sum1, AVG(Quantity) as avg1, MIN(Quantity) as min1, "
                            "MAX(Quantity) as max1 from COLLECT3"));
    QCOMPARE(statisticsMessage(true, "Nombre tubes", "12", "4", "2", "7"),
             QStringLiteral("Champ Nombre tubes :\n\n\nSomme totale = 12\nValeur moyenne = 4\nValeur minimum = 2\n"
                            "Valeur maximum = 7"));
    QCOMPARE(statisticsMessage(false, "Tubes", "", "", "", ""),
             QStringLiteral("Field Tubes :\n\n\nTotal sum = \nMean value = \nMinimum value = \nMaximum value = "));
}

// The test class is declared in this .cpp file, so the moc output included below is needed for its
// slots.
QTEST_MAIN(QuerySqlTest)
#include "tst_querysql.moc"
