// The statements of the criteria search, built without a window, and what
// they find in a real base file.

#include "coreenv.h"

#include "platform/basestore.h"
#include "search/likematch.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTest>
#include <sqlite3.h>

using namespace search;
using namespace testenv;

// Registers Parameters with Qt's type system so the data tables below can declare it as a column
// with addColumn and fetch it with QFETCH.
Q_DECLARE_METATYPE(search::Parameters)
using Texts = QMap<int, QString>;

namespace {

// Builds a SavedSearch from a map of box number to typed text, plus a quantity range. Boxes
// missing from the map keep whatever SavedSearch starts with. The default range, 0 to 99999999,
// gives the "defaults" row, whose where line keeps records with an empty quantity.
SavedSearch criteria(const QMap<int, QString> &texts, qint32 min = 0, qint32 max = 99999999)
{
    SavedSearch s;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        s.texts[it.key()] = it.value();
    s.quantityMin = min;
    s.quantityMax = max;
    return s;
}

// The first line of every search statement. The test compares it word for word, quotes included.
const QString Select = QStringLiteral("select rowid, \"IndexUn\" from \"COLLECT1\"");
// Used when the minimum is 0. A record whose quantity is empty still passes, even when the maximum
// is -1.
const QString NullRange = QStringLiteral("(\"Quantity\" between :param8 and :param9 or \"Quantity\" is null)");
// Used when the minimum is above zero. Records with an empty quantity are then left out.
const QString Range = QStringLiteral("\"Quantity\" between :param8 and :param9");

} // namespace

// Each `_data` slot fills a table that its matching slot runs once per row. The rest are single
// checks of the pure functions and of the SQL function.
class SearchSqlTest : public QObject
{
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    void wholeNumbers_data();
    void wholeNumbers();
    void upperCasesOnlyAtoZ();
    void orderLines();
    void popupRowsSkipHiddenFields();
    void patternTest_data();
    void patternTest();
    void patternFoundByPieces_data();
    void patternFoundByPieces();
    void quickWaysAgreeWithTheWalk();
    void nothingIsFoundPastTheValue();
    void sqlFunctionFollowsEachRowsPattern();
    void matching_data();
    void matching();
};

// Each row gives the criteria, the global flag and the slot that orders the result. It expects the
// exact statement lines and bound parameters. Slot 0 adds no order line, so a row's lines list
// then has two entries.
void SearchSqlTest::statement_data()
{
    QTest::addColumn<SavedSearch>("saved");
    QTest::addColumn<bool>("global");
    QTest::addColumn<int>("orderSlot");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Parameters>("params");

    // With no text, only the range clause is built. The where line ends in a space, and the range
    // goes to :param8 and :param9 whatever the typed boxes are.
    QTest::newRow("defaults") << criteria({}) << false << 1
                              << QStringList{Select, "where " + NullRange + " ", "order by vitro_sortkey(\"Reference\")"}
                              << Parameters{{":param8", 0}, {":param9", 99999999}};
    // A negative minimum drops the range clause and its parameters. The where line stays as an
    // empty second entry. Order slot 3 sorts by Country, with Reference after it to break ties.
    QTest::newRow("negative minimum: no clause") << criteria({}, -1, 99999999) << false << 3
                                                 << QStringList{Select, "", "order by vitro_sortkey(\"Country\"), vitro_sortkey(\"Reference\")"}
                                                 << Parameters{};
    // Order slot 0 leaves out the third line altogether, not just its text.
    QTest::newRow("minimum above zero") << criteria({}, 5, 10) << false << 0
                                        << QStringList{Select, "where " + Range + " "}
                                        << Parameters{{":param8", 5}, {":param9", 10}};
    // A negative maximum with a minimum above zero also drops the clause, so nothing limits the
    // quantity.
    QTest::newRow("minimum 5, maximum -1: no clause") << criteria({}, 5, -1) << false << 0 << QStringList{Select, ""}
                                                      << Parameters{};
    // With the minimum at 0 the clause stays even for a maximum of -1. The between test then
    // cannot pass, so only the "is null" half can keep a record.
    QTest::newRow("minimum 0, maximum -1: only empty quantities")
        << criteria({}, 0, -1) << false << 0 << QStringList{Select, "where " + NullRange + " "}
        << Parameters{{":param8", 0}, {":param9", -1}};
    // Reference, then Descriptio, the range, a note word and the last slot's box, in clause order.
    QTest::newRow("clauses in their order")
        << criteria({{29, "s%"}, {16, "lampe"}, {1, "poste"}, {0, "ab"}}, 2, 9) << false << 7
        << QStringList{Select,
                       "where vitro_like(\"Reference\", :param0, 1) and vitro_like(\"Descriptio\", :param1, 1) and " + Range
                           + " and vitro_like(\"Note\", :param16, 0) and vitro_like(\"Schema2\", :param29, 1) ",
                       "order by vitro_sortkey(\"Descriptio\"), vitro_sortkey(\"Reference\")"}
        << Parameters{{":param0", "AB"}, {":param1", "POSTE"}, {":param8", 2}, {":param9", 9},
                      {":param16", "%lampe%"}, {":param29", "S%"}};
    // Box 27 is the only text and the range is off, so its clause opens with "where" instead of
    // "and". Its text is upper-cased with no % added, so it must match the whole value.
    QTest::newRow("first clause of a later box takes the where form")
        << criteria({{27, "bon"}}, -1) << false << 0
        << QStringList{Select, "where vitro_like(\"Etat\", :param27, 1) "} << Parameters{{":param27", "BON"}};
    // Expected global where: every listed field is tested against the same :param0, in this order,
    // joined by "or".
    QStringList tests;
    for (const char *f : {"Reference", "Alias", "Builder", "Country", "Descriptio", "Doc", "Etat", "Frequency", "Mode"})
        tests << QStringLiteral("vitro_like(\"%1\", :param0, 1)").arg(QLatin1String(f));
    // Note is the one field tested without folding (last argument 0). The upper-cased parameter
    // therefore only matches capitals there, as the "global: note in capitals" row in
    // matching_data shows.
    tests << QStringLiteral("vitro_like(\"Note\", :param0, 0)");
    for (const char *f : {"NumSerie", "Picture1", "Picture2", "Power", "QteCollect", "Range", "Schema2", "Supply",
                          "Tubes", "Type", "Use", "Weight", "Year2"})
        tests << QStringLiteral("vitro_like(\"%1\", :param0, 1)").arg(QLatin1String(f));
    // The global search ignores every other box and the first column.
    QTest::newRow("global") << criteria({{0, "radio%"}, {2, "France"}}, 3, 4) << true << 5
                            << QStringList{Select, "where " + tests.join(" or "), "order by vitro_sortkey(\"Reference\")"}
                            << Parameters{{":param0", "RADIO%"}};
    // A global search whose first box is empty builds no where line and no parameters. The text in
    // box 2 is ignored.
    QTest::newRow("global, empty text: every record")
        << criteria({{2, "France"}}) << true << 0 << QStringList{Select, "", "order by vitro_sortkey(\"Reference\")"} << Parameters{};
}

// Checks the first run and then a re-sort of the same saved search. The re-sort must reuse the
// where line and parameters exactly.
void SearchSqlTest::statement()
{
    QFETCH(SavedSearch, saved);
    QFETCH(bool, global);
    QFETCH(int, orderSlot);
    QFETCH(QStringList, lines);
    QFETCH(Parameters, params);
    // Called with the fetched copy of `saved`, which the next checks then read back.
    const Statement st = searchStatement(QStringLiteral("COLLECT1"), saved, global, orderSlot);
    QCOMPARE(st.lines, lines);
    QCOMPARE(st.params, params);
    // After the call, saved.where holds the built where line, even an empty one. The re-sort below
    // reads it from there.
    QCOMPARE(saved.where, lines.value(1));
    // The re-sort gives the same parameters again, whatever the order.
    const Statement again = resortStatement(QStringLiteral("COLLECT1"), saved, 9, true);
    QCOMPARE(again.lines.value(1), lines.value(1));
    // DESC applies only to the chosen column. The Reference tiebreak stays ascending.
    QCOMPARE(again.lines.value(2), QStringLiteral("order by vitro_sortkey(\"Frequency\") DESC, vitro_sortkey(\"Reference\")"));
    // Even rows that built no clause compare equal here: both parameter sets are empty.
    QCOMPARE(again.params, params);
}

// readWholeNumber turns any text that is not a whole number fitting in 32 bits into 0. A minus
// sign is kept.
void SearchSqlTest::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("decimal") << "1.5" << 0;
    QTest::newRow("empty") << "" << 0;
    // 99999999999 is beyond the int range, so it reads as 0 and does not wrap around.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0;
}

void SearchSqlTest::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(readWholeNumber(text), value);
}

// upperAZ changes only a to z. Accented letters, digits and the pattern signs _ and % pass through
// as they are.
void SearchSqlTest::upperCasesOnlyAtoZ()
{
    QCOMPARE(upperAZ(QStringLiteral("dupont é ü ß 12_%")), QStringLiteral("DUPONT é ü ß 12_%"));
    // The search's own: every letter, one character for one.
    QCOMPARE(upperLetters(QStringLiteral("dupont é ü œ ß 12_%")), QStringLiteral("DUPONT É Ü Œ ß 12_%"));
}

// Slot 1 (Reference) alone takes no tiebreak, so DESC ends the line. Slot 3 adds Reference after
// the chosen column. Slot 20 (Quantity) is ordered by the raw column, without vitro_sortkey.
void SearchSqlTest::orderLines()
{
    QCOMPARE(orderLine(1, false), QStringLiteral("order by vitro_sortkey(\"Reference\")"));
    QCOMPARE(orderLine(1, true), QStringLiteral("order by vitro_sortkey(\"Reference\") DESC"));
    QCOMPARE(orderLine(3, true), QStringLiteral("order by vitro_sortkey(\"Country\") DESC, vitro_sortkey(\"Reference\")"));
    QCOMPARE(orderLine(20, false), QStringLiteral("order by \"Quantity\", vitro_sortkey(\"Reference\")"));
    // Slot 24 and slot 0 have no order text, so the caller gets an empty string.
    QCOMPARE(orderLine(24, false), QString());
    QCOMPARE(orderLine(0, false), QString());
}

// Slots with an empty caption get no popup row. The height is computed from the number of rows
// left.
void SearchSqlTest::popupRowsSkipHiddenFields()
{
    std::array<QString, 24> captions, values;
    for (int i = 0; i < 24; ++i) {
        // Slots 6, 12, 18 and 24 (i of 5, 11, 17, 23) get empty captions, so 24 - 4 = 20 rows
        // remain.
        captions[i] = i % 6 == 5 ? QString() : QStringLiteral("C%1").arg(i + 1);
        values[i] = QStringLiteral("v%1").arg(i + 1);
    }
    values[19] = QStringLiteral("0");
    const QVector<PopupRow> rows = popupRows(captions, values);
    QCOMPARE(rows.size(), 20);
    // 20 rows * 17 + 37 = 377, the same formula the page test checks with 23 rows.
    QCOMPARE(popupHeight(int(rows.size())), 377);
    QCOMPARE(rows.first(), (PopupRow{"C1", "v1"}));
    QCOMPARE(rows[5], (PopupRow{"C7", "v7"}));  // no gap for slot 6
    // Slot 20 is row 16 because slots 6, 12 and 18 before it were skipped. Its "0" shows as an
    // empty value.
    QCOMPARE(rows[16], (PopupRow{"C20", ""})); // a quantity of 0 shows empty
    values[19] = QStringLiteral("0.5");
    // Only the exact text "0" is blanked. "0.5" is shown as it is.
    QCOMPARE(popupRows(captions, values)[16].value, QStringLiteral("0.5"));
}

// The value side is given as ordinary text. The pattern is written in capitals wherever folding
// applies, because with fold the value's letters are compared in their capital form.
void SearchSqlTest::patternTest_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty both") << "" << "" << true << true;
    QTest::newRow("percent matches empty") << "" << "%" << true << true;
    QTest::newRow("underscore needs a character") << "" << "_" << true << false;
    // With the value taken as UTF-8, "_" consumes the whole two-byte letter é, not one byte of it.
    QTest::newRow("underscore takes a whole accented letter") << "dépont" << "D_PONT" << true << true;
    // This is the other side of the previous row: é counts as one character, so a pattern of two
    // underscores is one too many.
    QTest::newRow("two underscores are not one letter") << "é" << "__" << true << false;
    // The first "%A" takes the first A. The match only succeeds by retrying from the second A, so
    // that "AB" ends the value.
    QTest::newRow("backtracking") << "xaxab" << "%A%AB" << true << true;
    QTest::newRow("backtracking fails") << "xaxa" << "%A%AB" << true << false;
    QTest::newRow("trailing text must match") << "dupontel" << "DUPONT" << true << false;
    QTest::newRow("case kept without folding") << "Lampe" << "%lampe%" << false << false;
    QTest::newRow("folding an accented letter") << "é" << "É" << true << true;
    QTest::newRow("folding a ligature") << "cœur" << "CŒUR" << true << true;
    QTest::newRow("folding keeps accents") << "électricité" << "ELECTRICITE" << true << false;
    QTest::newRow("accented case kept without folding") << "Électricité" << "%électricité%" << false << false;
}

// likeMatch works on byte pointers and lengths, so both strings are converted to UTF-8 first.
void SearchSqlTest::patternTest()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, fold);
    QFETCH(bool, matches);
    const QByteArray v = value.toUtf8(), p = pattern.toUtf8();
    QCOMPARE(likeMatch(v.constData(), int(v.size()), p.constData(), int(p.size()), fold), matches);
}

void SearchSqlTest::patternFoundByPieces_data()
{
    // Bytes, as the engine may hold texts that are not UTF-8.
    QTest::addColumn<QByteArray>("value");
    // Each row is run through both matchers below and must give the same answer in both.
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<bool>("matches");
    QTest::newRow("piece in a long value") << QByteArray("Philips BX 462 A, poste secteur") << QByteArray("%BX 462%") << true << true;
    QTest::newRow("first piece starts the value") << QByteArray("Ducretet C5") << QByteArray("DUCRETET%") << true << true;
    QTest::newRow("first piece elsewhere") << QByteArray("Le Ducretet") << QByteArray("DUCRETET%") << true << false;
    QTest::newRow("last piece ends the value") << QByteArray("Radiola 12") << QByteArray("%12") << true << true;
    QTest::newRow("last piece before the end") << QByteArray("Radiola 123") << QByteArray("%12") << true << false;
    QTest::newRow("pieces in their order") << QByteArray("ondes courtes") << QByteArray("%ONDES%COURTES%") << true << true;
    QTest::newRow("pieces out of order") << QByteArray("ondes courtes") << QByteArray("%COURTES%ONDES%") << true << false;
    // In "ABA" the B would have to belong to both the leading "AB" and the trailing "BA". The
    // pieces may not share it.
    QTest::newRow("first and last pieces do not overlap") << QByteArray("ABA") << QByteArray("AB%BA") << true << false;
    QTest::newRow("middle piece between first and last") << QByteArray("ABXBA") << QByteArray("AB%X%BA") << true << true;
    // The only BA after X is the one the final piece needs, so the middle piece has nowhere else
    // to go.
    QTest::newRow("middle piece only inside the last") << QByteArray("ABXBA") << QByteArray("AB%BA%BA") << true << false;
    QTest::newRow("a and z capitalised in a long value") << QByteArray("azertyuiop") << QByteArray("AZ%") << true << true;
    // In ASCII these four signs lie just before A, after Z, before a and after z. Folding must
    // turn only the letters into capitals, so the signs match as they stand.
    QTest::newRow("signs beside the letters in a long value") << QByteArray("@[`{abcz radio") << QByteArray("@[`{%") << true << true;
    QTest::newRow("signs beside the letters are not letters") << QByteArray("@[`{abcz radio") << QByteArray("`{@[%") << true << false;
    QTest::newRow("empty pattern, empty value") << QByteArray("") << QByteArray("") << true << true;
    // An empty pattern matches only an empty value.
    QTest::newRow("empty pattern, some value") << QByteArray("x") << QByteArray("") << true << false;
    QTest::newRow("percent signs alone") << QByteArray("x") << QByteArray("%%") << true << true;
    QTest::newRow("whole value without percent") << QByteArray("nothing like it") << QByteArray("NOTHING LIKE IT") << true << true;
    // With folding, the value's letters become capitals, so a small a-z in the pattern cannot
    // match them.
    QTest::newRow("small a to z of a pattern find no small letter") << QByteArray("noyer") << QByteArray("noyer") << true << false;
    QTest::newRow("small s of a pattern finds the long s") << QByteArray("\xc5\xbf") << QByteArray("s") << true << true;
    QTest::newRow("dotless i found as I") << QByteArray("\xc4\xb1" "dem") << QByteArray("IDEM") << true << true;
    QTest::newRow("accented piece in a long value") << QByteArray("poste en bak\xc3\xa9lite et noyer") << QByteArray("%BAK\xc3\x89LITE%") << true << true;
    QTest::newRow("accent still counts") << QByteArray("poste en bakelite et noyer") << QByteArray("%BAK\xc3\x89LITE%") << true << false;
    QTest::newRow("accented pattern, value without accents") << QByteArray("bakelite") << QByteArray("BAK\xc3\x89%") << true << false;
    QTest::newRow("small accented letter of a pattern") << QByteArray("\xc3\x89" "COLE") << QByteArray("\xc3\xa9" "COLE") << true << true;
    QTest::newRow("capital longer than its small letter") << QByteArray("x\xc9\x90y") << QByteArray("%\xe2\xb1\xafY") << true << true;
    QTest::newRow("letter outside the capitals' table") << QByteArray("\xf0\x90\x90\xa8") << QByteArray("\xf0\x90\x90\x80") << true << true;
    QTest::newRow("underscore, accented letter") << QByteArray("\xc3\xa9" "1") << QByteArray("_1") << true << true;
    QTest::newRow("underscore among pieces") << QByteArray("Ducretet C5") << QByteArray("%C_") << true << true;
    QTest::newRow("underscore past the end") << QByteArray("Ducretet C") << QByteArray("%C_") << true << false;
    QTest::newRow("Latin-1 byte is its letter") << QByteArray("\xe9t\xe9") << QByteArray("%\xc3\x89T%") << true << true;
    QTest::newRow("Latin-1 byte beside plain text") << QByteArray("caf\xe9 noyer") << QByteArray("%NOYER") << true << true;
    QTest::newRow("overlong form is read as its letter") << QByteArray("\xc1\x81") << QByteArray("A") << true << true;
    QTest::newRow("accented value, plain piece where it lies") << QByteArray("c\xc5\x93ur de noyer") << QByteArray("%NOYER") << true << true;
    QTest::newRow("accented letter is not its plain letter") << QByteArray("caf\xc3\xa9") << QByteArray("%CAFE") << true << false;
    QTest::newRow("ligature is not its two letters") << QByteArray("c\xc5\x93ur") << QByteArray("%OEUR") << true << false;
    QTest::newRow("dotless i among accents") << QByteArray("\xc3\xa9" "d\xc4\xb1t") << QByteArray("%DIT") << true << true;
    QTest::newRow("long s among accents") << QByteArray("\xc3\xa9\xc5\xbf" "el") << QByteArray("%SEL") << true << true;
    QTest::newRow("overlong dotless i") << QByteArray("\xe0\x84\xb1" "dem") << QByteArray("IDEM") << true << true;
    QTest::newRow("overlong A in four bytes") << QByteArray("\xf0\x80\x81\x81") << QByteArray("A") << true << true;
    QTest::newRow("A from a byte past F7") << QByteArray("x\xf8\x80\x81\x81") << QByteArray("%A") << true << true;
    // Folding leaves "{" as it is, so it cannot stand for the E in the pattern.
    QTest::newRow("the byte after a letter's place is not its place") << QByteArray("z{ENITH 12") << QByteArray("%ZENITH 12%") << true << false;
    QTest::newRow("note: bytes as stored") << QByteArray("Lampe rouge") << QByteArray("%rouge%") << false << true;
    QTest::newRow("note: case kept") << QByteArray("Lampe rouge") << QByteArray("%ROUGE%") << false << false;
    QTest::newRow("note: accented piece") << QByteArray("\xc3\xa9lectricit\xc3\xa9") << QByteArray("%tricit\xc3\xa9") << false << true;
    QTest::newRow("note: capital accent is another letter") << QByteArray("\xc3\xa9lectricit\xc3\xa9") << QByteArray("%TRICIT\xc3\x89") << false << false;
    // Even without folding, a pattern byte cannot match the last byte of a two-byte character.
    // Matching steps by whole characters.
    QTest::newRow("note: piece from inside a character") << QByteArray("\xc3\xa9") << QByteArray("%\xa9") << false << false;
}

// likeMatch may take a quicker path for patterns made of pieces. likeMatchByWalk steps through the
// pattern one character at a time. Both must agree with the expected answer on every row.
void SearchSqlTest::patternFoundByPieces()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, fold);
    QFETCH(bool, matches);
    QCOMPARE(likeMatch(value.constData(), int(value.size()), pattern.constData(), int(pattern.size()), fold), matches);
    QCOMPARE(likeMatchByWalk(value.constData(), int(value.size()), pattern.constData(), int(pattern.size()), fold), matches);
}

// Checks the two matchers against each other on generated input, with no answers written by hand.
void SearchSqlTest::quickWaysAgreeWithTheWalk()
{
    // Values and patterns made at random from pieces that try every way
    // likeMatch finds a pattern: plain and accented letters in both cases,
    // ı and ſ (read as I and S), a ligature, bytes that are not UTF-8 and
    // forms that read as plain letters, "%" and "_", short and long.
    const QList<QByteArray> valuePieces = {
        "a", "z", "Z", "n", "N", "oy", "ER", " ", "1", "\xc3\xa9", "\xc3\x89", "\xc4\xb1", "\xc5\xbf", "\xc5\x93",
        "\xe9", "\xc3", "\x80", "\xc1\x81", "\xe0\x84\xb1", "\xf0\x80\x81\x81", "\xf8\x80\x81\x81",
        "zenith 12 ", "noyer et bak\xc3\xa9lite "};
    // "%" is listed twice so that about twice as many patterns contain it, which gives more
    // patterns built from pieces.
    const QList<QByteArray> patternPieces = {"%", "%", "_", "A", "Z", "N", "OY", "ER", "I", "S", " ", "1", "a", "s",
                                             "\xc3\x89", "\xc3\xa9", "\xc5\x92", "\xc4\xb1", "ZENITH 12", "NOYER"};
    // A fixed seed draws the same 20000 cases on every run, so a failure can be repeated.
    QRandomGenerator random(36);
    // Joins 0 to `most` randomly chosen pieces. An empty value or pattern can therefore come up
    // too.
    auto make = [&random](const QList<QByteArray> &pieces, int most) {
        QByteArray out;
        for (int n = int(random.bounded(most + 1)); n > 0; --n)
            out += pieces[int(random.bounded(qsizetype(pieces.size())))];
        return out;
    };
    // Each pair is tried both with and without folding.
    for (int round = 0; round < 20000; ++round) {
        const QByteArray value = make(valuePieces, 8);
        const QByteArray pattern = make(patternPieces, 5);
        for (const bool fold : {true, false}) {
            const bool walked = likeMatchByWalk(value.constData(), int(value.size()), pattern.constData(),
                                                int(pattern.size()), fold);
            // On a mismatch, the bytes are printed as hex, since the value may not be valid UTF-8
            // and could not be shown as text.
            if (likeMatch(value.constData(), int(value.size()), pattern.constData(), int(pattern.size()), fold) != walked)
                QFAIL(qPrintable(QStringLiteral("value %1, pattern %2, fold %3: the walk says %4")
                                     .arg(QString::fromLatin1(value.toHex(' ')), QString::fromLatin1(pattern.toHex(' ')))
                                     .arg(fold)
                                     .arg(walked)));
        }
    }
}

// Passing a shorter length must hide the bytes after it, even though the buffer goes on.
void SearchSqlTest::nothingIsFoundPastTheValue()
{
    // The engine's texts lie among other bytes: what follows a value, here
    // the rest of the buffer, is never part of a match.
    const QByteArray buffer("aaaaaaaZZ and more aaaaaaaZZ");
    for (const bool fold : {true, false}) {
        // The first 8 bytes hold only one Z. "ZZ" exists only if the ninth byte is read.
        QVERIFY(!likeMatch(buffer.constData(), 8, "%ZZ%", 4, fold));
        QVERIFY(!likeMatch(buffer.constData(), 8, "%Z%Z%", 5, fold));
        // The pattern is 9 bytes long, but the value is only 8, so it cannot match.
        QVERIFY(!likeMatch(buffer.constData(), 8, "aaaaaaaZZ", 9, fold));
        // With length 9 the second Z is inside the value, and the same pattern matches.
        QVERIFY(likeMatch(buffer.constData(), 9, "%ZZ%", 4, fold));
    }
}

// Runs vitro_like inside an in-memory SQLite database. Each row carries its own pattern and fold
// flag.
void SearchSqlTest::sqlFunctionFollowsEachRowsPattern()
{
    // Patterns that change from row to row, more of them than the function
    // keeps ready, and one text with and without folding.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The function must be registered on this handle before any statement that names it is
    // prepared.
    QVERIFY(registerLikeFunction(db));
    QCOMPARE(sqlite3_exec(db, "create table t (v, p, f)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "insert into t values (?1, ?2, ?3)", -1, &insert, nullptr), SQLITE_OK);
    QList<bool> expected;
    auto add = [&](const QByteArray &v, const QByteArray &p, int f, bool matches) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The QByteArray temporaries passed in are
        // gone once the lambda returns.
        sqlite3_bind_text(insert, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, f);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        // Resetting the statement lets the one prepared insert be stepped again for the next row.
        sqlite3_reset(insert);
        expected << matches;
    };
    // Each i adds three rows. One matches. One has a pattern differing only in its number, for
    // example "poste 4" against "%POSTE 5". The third drops folding, so the small letters of the
    // value miss the capitals of the pattern.
    constexpr int Patterns = 80;
    for (int i = 0; i < Patterns; ++i) {
        add("poste " + QByteArray::number(i), "%POSTE " + QByteArray::number(i), 1, true);
        add("poste " + QByteArray::number(i), "%POSTE " + QByteArray::number(i + 1), 1, false);
        add("poste " + QByteArray::number(i), "%POSTE " + QByteArray::number(i), 0, false);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt *select = nullptr;
    // The second column checks that a null value gives a null result, for each row's pattern and
    // flag.
    QCOMPARE(sqlite3_prepare_v2(db, "select vitro_like(v, p, f), vitro_like(null, p, f) is null from t order by rowid", -1,
                                &select, nullptr),
             SQLITE_OK);
    QList<bool> found;
    while (sqlite3_step(select) == SQLITE_ROW) {
        found << (sqlite3_column_int(select, 0) != 0);
        // The null check must hold on every row, not just on some of them.
        QCOMPARE(sqlite3_column_int(select, 1), 1);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    QCOMPARE(found, expected);
}

// Each row gives texts by box number and the global flag. It expects the references found among
// the ten records inserted by matching().
void SearchSqlTest::matching_data()
{
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<bool>("global");
    QTest::addColumn<QStringList>("found"); // references, ordered

    // Puts the text in box 0, which searches Reference.
    auto ref = [](const char *t) { return QMap<int, QString>{{0, QString::fromUtf8(t)}}; };
    QTest::newRow("whole value, any case") << ref("dupont") << false << QStringList{"DUPONT", "Dupont"};
    QTest::newRow("percent") << ref("dup%") << false << QStringList{"DUPONT", "Dupont", "Dupontel"};
    QTest::newRow("underscore") << ref("d_pont") << false << QStringList{"DUPONT", "Dupont"};
    QTest::newRow("apostrophe") << ref("o'brien") << false << QStringList{"O'Brien"};
    // The quotes travel inside a bound parameter, so they are compared as plain characters and the
    // text matches no reference.
    QTest::newRow("injection finds nothing") << ref("x' or '1'='1") << false << QStringList{};
    QTest::newRow("injection, global") << ref("x' or '1'='1") << true << QStringList{};
    // "*" is not a wildcard, so AXB, also in the base, is not found.
    QTest::newRow("star is a plain character") << ref("a*b") << false << QStringList{"A*B"};
    QTest::newRow("question mark is a plain character") << ref("a?b") << false << QStringList{"A?B"};
    // "[x]" is taken literally: "x1" is not found, only "[x]1".
    QTest::newRow("bracket is a plain character") << ref("[x]%") << false << QStringList{"[x]1"};
    QTest::newRow("accented letter stays as typed") << ref("%é%") << false << QStringList{"Télé"};
    QTest::newRow("upper-case accented letter finds the small one") << ref("%É%") << false << QStringList{"Télé"};
    // Box 16 wraps the word in %...% and does not fold case. "une lampe" matches, but "Lampe" does
    // not.
    QTest::newRow("note word is case-sensitive") << QMap<int, QString>{{16, "lampe"}} << false << QStringList{"Dupont"};
    // Two note boxes are joined with "and". No record has both words.
    QTest::newRow("two note words must both be present")
        << QMap<int, QString>{{16, "lampe"}, {21, "rouge"}} << false << QStringList{};
    QTest::newRow("note word with capitals") << QMap<int, QString>{{16, "Lampe"}} << false << QStringList{"DUPONT"};
    QTest::newRow("global: alias found in any case") << ref("radio%") << true << QStringList{"Dupontel"};
    // The note is tested against the upper-cased text: only capitals match there.
    QTest::newRow("global: note in capitals") << ref("%ROUGE%") << true << QStringList{"A*B"};
    // In a global search the note is compared unfolded against the upper-cased text, so a
    // small-letter word finds nothing.
    QTest::newRow("global: note in small letters not found") << ref("%lampe%") << true << QStringList{};
}

// Runs each row's statement against a real base file and compares the references it finds.
void SearchSqlTest::matching()
{
    QFETCH(Texts, texts);
    QFETCH(bool, global);
    QFETCH(QStringList, found);

    TempInstall install;
    insertRecords(install.baseFile(1), 1,
                  {{{"IndexUn", 1.0}, {"Reference", "Dupont"}, {"Note", "une lampe"}},
                   {{"IndexUn", 2.0}, {"Reference", "DUPONT"}, {"Note", "Lampe"}},
                   {{"IndexUn", 3.0}, {"Reference", "Dupontel"}, {"Alias", "Radiola"}, {"Note", "radio"}},
                   {{"IndexUn", 4.0}, {"Reference", "O'Brien"}},
                   {{"IndexUn", 5.0}, {"Reference", "A*B"}, {"Note", "ROUGE"}},
                   {{"IndexUn", 6.0}, {"Reference", "AXB"}},
                   {{"IndexUn", 7.0}, {"Reference", "A?B"}},
                   {{"IndexUn", 8.0}, {"Reference", "[x]1"}},
                   {{"IndexUn", 9.0}, {"Reference", "x1"}},
                   {{"IndexUn", 10.0}, {"Reference", "Télé"}}});
    // The shared connection points at this test's file. It is closed again at the end, so the next
    // row starts from its own install.
    basestore::Connection::instance().open(install.baseFile(1));
    // The connection's LIKE setting plays no part.
    QSqlQuery(basestore::Connection::instance().database()).exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));

    // A minimum of -1 drops the quantity clause, so only the texts decide which records are found.
    SavedSearch s = criteria(texts, -1, 0);
    ResultQuery q;
    // Order slot 1 sorts by Reference.
    q.setStatement(searchStatement(QStringLiteral("COLLECT1"), s, global, 1));
    q.open();
    QStringList refs;
    for (int i = 0; i < q.recordCount(); ++i)
        refs << q.row(i).values[0];
    // References equal but for case sort together in either order.
    refs.sort();
    // Both sides are sorted, so the comparison does not depend on the base's order for references
    // that differ only in case.
    found.sort();
    QCOMPARE(refs, found);
    basestore::Connection::instance().close();
}

QTEST_MAIN(SearchSqlTest)
#include "tst_searchsql.moc"
