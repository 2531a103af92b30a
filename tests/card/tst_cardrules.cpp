// The card's rules that need no window: picture fitting and choice, the
// main list's sort orders, and the collector's order of texts.

#include "bases/mainlist.h"
#include "bases/record.h"
#include "shell/appstate.h"
#include "card/mainlistrules.h"
#include "card/pictures.h"
#include "platform/collation.h"
#include "platform/errors.h"

#include <QTest>
#include <algorithm>
#include <sqlite3.h>

// Each private slot is a Qt Test case. A slot with a _data twin runs once per row that twin adds
// and reads the row's columns with QFETCH.
class CardRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void fitsPictureInBox_data();
    void fitsPictureInBox();
    void sizesPictureWindow_data();
    void sizesPictureWindow();
    void choosesPictureAndButtons_data();
    void choosesPictureAndButtons();
    void joinsWindowsPaths_data();
    void joinsWindowsPaths();
    void shownPictureFollowsTheFlags_data();
    void shownPictureFollowsTheFlags();
    void titleSortOrders_data();
    void titleSortOrders();
    void orderRejectsAnythingButFields_data();
    void orderRejectsAnythingButFields();
    void sortsTextLikeACollector();
    void collationIgnoresCaseOnly();
    void sortKeysKeepTheCollationsOrder();
    void sortingByTheKeyFunctionIsTheCollationsOrder();
    void comparesLongTextsAlikeAtTheStart_data();
    void comparesLongTextsAlikeAtTheStart();
};

void CardRulesTest::fitsPictureInBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QSize>("shown");
    const QSize big(3000, 2000);
    // In a 320 by 320 box, a 3000 by 2000 picture is scaled by 320/3000, so its height is 2000 ×
    // 320 / 3000 = 213.3, kept as 213. A picture larger than the box shrinks the same way whether
    // or not stretching is asked.
    QTest::newRow("large, stretched") << big << true << QSize(320, 213);
    QTest::newRow("large, not stretched") << big << false << QSize(320, 213);
    // A tall picture is scaled by its height: 320/800 = 0.4, so it is 200 × 0.4 = 80 wide.
    QTest::newRow("tall, not stretched") << QSize(200, 800) << false << QSize(80, 320);
    // Stretching only changes pictures smaller than the box: 32 by 32 grows to fill it, while
    // unstretched it keeps its own size.
    QTest::newRow("small, stretched") << QSize(32, 32) << true << QSize(320, 320);
    QTest::newRow("small, not stretched") << QSize(32, 32) << false << QSize(32, 32);
    QTest::newRow("small wide, stretched") << QSize(100, 50) << true << QSize(320, 160);
    QTest::newRow("exactly the box") << QSize(320, 320) << false << QSize(320, 320);
    // 100 × 320 / 321 = 99.7 is expected as 99, so the fitted side is cut down to a whole pixel,
    // not rounded.
    QTest::newRow("one pixel too wide") << QSize(321, 100) << false << QSize(320, 99);
    // An empty picture gives an empty size even when stretching is asked.
    QTest::newRow("empty picture") << QSize(0, 0) << true << QSize(0, 0);
}

void CardRulesTest::fitsPictureInBox()
{
    QFETCH(QSize, picture);
    QFETCH(bool, stretch);
    QFETCH(QSize, shown);
    QCOMPARE(fittedPictureSize(picture, QSize(320, 320), stretch), shown);
}

void CardRulesTest::sizesPictureWindow_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("outer");
    const QRect screen(0, 0, 1920, 1080);
    Q_UNUSED(screen);
    // The window is the picture plus 9 pixels of width and 27 of height, placed at the given
    // point: 32 + 9 = 41 and 32 + 27 = 59, as 100 by 100 gives 109 by 127 below.
    QTest::newRow("small bitmap") << QSize(32, 32) << QPoint(700, 300) << QRect(700, 300, 41, 59);
    // A picture larger than the 1920 by 1080 screen gives a window exactly the screen's size.
    QTest::newRow("larger than the screen") << QSize(3000, 2000) << QPoint(100, 50) << QRect(100, 50, 1920, 1080);
    // A point left of the screen is moved to its left edge, while a point above the screen keeps
    // its negative y in the next row.
    QTest::newRow("left of the screen") << QSize(3000, 2000) << QPoint(-40, 10) << QRect(0, 10, 1920, 1080);
    QTest::newRow("above the screen stays") << QSize(100, 100) << QPoint(10, -20) << QRect(10, -20, 109, 127);
}

void CardRulesTest::sizesPictureWindow()
{
    QFETCH(QSize, picture);
    QFETCH(QPoint, at);
    QFETCH(QRect, outer);
    QCOMPARE(pictureWindowGeometry(picture, QRect(0, 0, 1920, 1080), at), outer);
}

void CardRulesTest::choosesPictureAndButtons_data()
{
    QTest::addColumn<QString>("picture1");
    QTest::addColumn<QString>("picture2");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("buttons"); // which of the three picture buttons show
    using C = PictureChoice;
    // Each buttons text has one place per field: a digit when that field names a displayable file,
    // a dash otherwise. The choice is the first displayable field in the order picture 1, picture
    // 2, schema.
    QTest::newRow("all empty") << "" << "" << "" << int(C::None) << "---";
    QTest::newRow("first jpg") << "a.jpg" << "b.jpg" << "c:\\s.bmp" << int(C::Picture1) << "123";
    // A text file is not displayable, so picture 2 is chosen. Extensions match in any case, as BMP
    // shows here.
    QTest::newRow("first not a picture") << "notes.txt" << "b.BMP" << "" << int(C::Picture2) << "-2-";
    QTest::newRow("only the file") << "" << "" << "D:\\Docs\\plan.Gif" << int(C::Schema) << "--3";
    QTest::newRow("jpeg, upper case") << "PHOTO.JPEG" << "" << "" << int(C::Picture1) << "1--";
    // The extension is read after the last backslash, so a dot in a folder name gives none.
    QTest::newRow("dot in a folder name") << "v1.jpg\\photo" << "" << "" << int(C::None) << "---";
    QTest::newRow("windows folders") << "sets\\1950\\ducretet.jpg" << "" << "" << int(C::Picture1) << "1--";
    // PNG and PDF files count as not displayable here, so no field is chosen.
    QTest::newRow("no extension") << "photo" << "scan.png" << "manual.pdf" << int(C::None) << "---";
    // A name ending in a dot has an empty extension and is skipped.
    QTest::newRow("trailing dot") << "photo." << "x.bmp" << "" << int(C::Picture2) << "-2-";
}

void CardRulesTest::choosesPictureAndButtons()
{
    QFETCH(QString, picture1);
    QFETCH(QString, picture2);
    QFETCH(QString, schema);
    QFETCH(int, choice);
    QFETCH(QString, buttons);
    QCOMPARE(int(choosePicture(picture1, picture2, schema)), choice);
    const QString shown = QString(isDisplayable(picture1) ? QLatin1Char('1') : QLatin1Char('-'))
                          + (isDisplayable(picture2) ? QLatin1Char('2') : QLatin1Char('-'))
                          + (isDisplayable(schema) ? QLatin1Char('3') : QLatin1Char('-'));
    QCOMPARE(shown, buttons);
}

void CardRulesTest::joinsWindowsPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/p/Base1/" << "a.jpg" << "/p/Base1/a.jpg";
    // Backslashes stored by Windows become slashes in the joined path.
    QTest::newRow("windows sub-folder") << "/p/Base1/" << "sets\\1950\\a.jpg" << "/p/Base1/sets/1950/a.jpg";
    // A separator is added when the folder lacks one, and a leading backslash in the stored value
    // is not doubled.
    QTest::newRow("folder without separator") << "/p/Base1" << "a.jpg" << "/p/Base1/a.jpg";
    QTest::newRow("leading backslash") << "/p/Base1/" << "\\a.jpg" << "/p/Base1/a.jpg";
    // An empty stored value gives the folder itself, with its trailing separator.
    QTest::newRow("empty value is the folder") << "/p/Base1/" << "" << "/p/Base1/";
}

void CardRulesTest::joinsWindowsPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QCOMPARE(joinPicturePath(folder, stored), path);
}

void CardRulesTest::shownPictureFollowsTheFlags_data()
{
    QTest::addColumn<bool>("picture1");
    QTest::addColumn<bool>("picture2");
    QTest::addColumn<bool>("schema");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("no flag, no file") << false << false << false << false << QString() << false;
    QTest::newRow("picture 1 fitted") << true << false << false << false << "/photos/sets/a.jpg" << true;
    // With the icon option, picture 1 is shown at its own size, while picture 2 and the schema are
    // still fitted. When several flags are set, the later field, the schema, wins.
    QTest::newRow("picture 1 as an icon") << true << false << false << true << "/photos/sets/a.jpg" << false;
    QTest::newRow("picture 2 always fitted") << false << true << false << true << "/photos/b.bmp" << true;
    QTest::newRow("schema as stored") << false << false << true << true << "/plans/c.gif" << true;
    QTest::newRow("the later flag wins") << true << true << true << true << "/plans/c.gif" << true;
}

void CardRulesTest::shownPictureFollowsTheFlags()
{
    QFETCH(bool, picture1);
    QFETCH(bool, picture2);
    QFETCH(bool, schema);
    QFETCH(bool, icon);
    QFETCH(QString, path);
    QFETCH(bool, stretch);
    CollectionRecord r;
    r.setValue(QStringLiteral("Picture1"), QStringLiteral("sets\\a.jpg"));
    r.setValue(QStringLiteral("Picture2"), QStringLiteral("b.bmp"));
    // The schema value is an absolute path, and the rows expect it back unchanged rather than
    // joined to the folder passed below.
    r.setValue(QStringLiteral("Schema2"), QStringLiteral("/plans/c.gif"));
    // The flags live in the shared application state. They are reset right after the call and
    // before any QCOMPARE, because QCOMPARE returns from the test on failure and would otherwise
    // leave the flags set for later cases.
    app().setPictureFlags(picture1, picture2, schema);
    const ShownPicture shown = shownPicture(r, app().card(), QStringLiteral("/photos/"), icon);
    app().setPictureFlags(false, false, false);
    QCOMPARE(shown.path, path);
    // The stretch flag only matters when a picture is shown; with no flag set, the path is empty.
    if (!path.isEmpty())
        QCOMPARE(shown.stretch, stretch);
}

void CardRulesTest::titleSortOrders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("ascending");
    QTest::addColumn<QString>("descending");
    // Each sortable column orders by its field and then by Reference to break ties, and Reference
    // itself by Country. DESC applies only to the first field.
    QTest::newRow("Reference") << 2 << "Reference, Country" << "Reference DESC, Country";
    QTest::newRow("Descriptio") << 3 << "Descriptio, Reference" << "Descriptio DESC, Reference";
    QTest::newRow("Country") << 4 << "Country, Reference" << "Country DESC, Reference";
    QTest::newRow("Type") << 10 << "Type, Reference" << "Type DESC, Reference";
    QTest::newRow("Quantity") << 11 << "Quantity, Reference" << "Quantity DESC, Reference";
    QTest::newRow("NumSerie") << 25 << "NumSerie, Reference" << "NumSerie DESC, Reference";
    // Columns 0, 1 and 6 and any column past 25 have no order, and isSortable must agree with that
    // empty text.
    QTest::newRow("indicator") << 0 << "" << "";
    QTest::newRow("IndexUn") << 1 << "" << "";
    QTest::newRow("Note") << 6 << "" << "";
    QTest::newRow("past the end") << 26 << "" << "";
}

void CardRulesTest::titleSortOrders()
{
    QFETCH(int, column);
    QFETCH(QString, ascending);
    QFETCH(QString, descending);
    QCOMPARE(MainList::orderText(mainlist::titleSortOrder(column, false)), ascending);
    QCOMPARE(MainList::orderText(mainlist::titleSortOrder(column, true)), descending);
    QCOMPARE(mainlist::isSortable(column), !ascending.isEmpty());
}

void CardRulesTest::orderRejectsAnythingButFields_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("accepted");
    // Only field names, each with an optional DESC and in any case, are accepted. A second
    // statement, a further clause or a subquery makes parseOrder throw DatabaseError.
    QTest::newRow("base switch order") << "Reference, Country" << true;
    QTest::newRow("descending, any case") << "etat desc, reference" << true;
    QTest::newRow("unknown field") << "Colour" << false;
    QTest::newRow("statement smuggled in") << "Reference; DROP TABLE COLLECT1" << false;
    QTest::newRow("expression") << "Reference DESC LIMIT 1" << false;
    QTest::newRow("subquery") << "(select 1)" << false;
}

void CardRulesTest::orderRejectsAnythingButFields()
{
    QFETCH(QString, order);
    QFETCH(bool, accepted);
    // ok stays true only when parseOrder returns without throwing DatabaseError; any other
    // exception fails the test.
    bool ok = true;
    try {
        MainList::parseOrder(order);
    } catch (const DatabaseError &) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

void CardRulesTest::sortsTextLikeACollector()
{
    // The expected order puts the empty text first and digits before letters, and ignores case. An
    // accent weighs only after the letters: ecole, then école, then élan, since c comes before l.
    // Œ sorts between Emerson and Philips. A text that starts a longer one comes before it.
    const QStringList expected = {
        QString(),
        QStringLiteral("1950"),
        QStringLiteral("Ariane"),
        QStringLiteral("Ducretet"),
        QStringLiteral("ecole"),
        QStringLiteral("école"),
        QStringLiteral("élan"),
        QStringLiteral("Emerson"),
        QStringLiteral("Œil"),
        QStringLiteral("Philips"),
        QStringLiteral("Zénith"),
        QStringLiteral("Zenith Trans-Oceanic"),
    };
    // Reversing and then swapping two places gives an input far from the expected order.
    // stable_sort keeps the input order of texts the collation holds equal, so any such pair would
    // show up as a mismatch.
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[2], shuffled[6]);
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const QString &a, const QString &b) { return collation::compare(a, b) < 0; });
    QCOMPARE(shuffled, expected);
}

void CardRulesTest::collationIgnoresCaseOnly()
{
    // An accent makes texts differ where case does not: Côte sorts after cote, FRANCE equals
    // france, and Élan equals élan. Poste, a start of Postes, sorts before it.
    QVERIFY(collation::compare(QStringLiteral("Côte"), QStringLiteral("cote")) > 0);
    QCOMPARE(collation::compare(QStringLiteral("FRANCE"), QStringLiteral("france")), 0);
    QCOMPARE(collation::compare(QStringLiteral("Élan"), QStringLiteral("élan")), 0);
    QVERIFY(collation::compare(QStringLiteral("Poste"), QStringLiteral("Postes")) < 0);
    // Bytes that are not UTF-8 (old Windows data) still compare, both ways.
    const char latin1[] = "\xe9l\xe9ment";
    const char plain[] = "element";
    // sizeof counts the closing zero, hence the minus one. The second call, with 7 as the length
    // of element, must give the opposite sign.
    const int c = collation::compareUtf8(latin1, int(sizeof latin1 - 1), plain, int(sizeof plain - 1));
    QVERIFY(c != 0);
    QCOMPARE(collation::compareUtf8(plain, 7, latin1, int(sizeof latin1 - 1)), -c);
}

namespace {

// Texts that try the collector's order: case, accents, ligatures, digits,
// signs, bytes that are not UTF-8 and the bytes below 2.
QList<QByteArray> collatedTexts()
{
    // Texts that differ only by case, accent or ligature sit beside their plain forms. The entries
    // with zero bytes are built with an explicit length so they are not cut at the first zero.
    return {
        "", "a", "A", "ab", "Ab", "\xc3\xa0", "\xc3\x80" "b", "b", "ecole", "Ecole", "\xc3\xa9" "cole", "\xc3\x89" "COLE",
        "\xc3\xa8" "cole", "\xc3\xaa" "cole", "ecoles", "\xc3\xa9" "lan", "Emerson", "\xc5\x93uvre", "\xc5\x92UVRE", "oeuvre",
        "oeuvres", "\xc3\xa6on", "aeon", "Stra\xc3\x9f" "e", "strasse", "\xc3\xb8ra", "ora", "Zenith 10", "Z\xc3\xa9nith 2",
        "zenith 2", "10", "9", "1950", "\xc3\xa7" "a", "ca", "Ca", "\xc3\xa7\xc3\xa0", "c\xc3\xa0", "\xef\xbc\xa1", // fullwidth A
        "\xf0\x9f\x93\xbb radio", // outside the table of letters
        "\xe9l\xe9ment", "element", "\xe9", "\xff\xfe", // not UTF-8: Latin-1 bytes
        QByteArray("a\0b", 3), QByteArray("a\x01", 2), QByteArray("a\x02", 2), QByteArray("\0", 1), "a b", "a-b",
    };
}

} // namespace

void CardRulesTest::sortKeysKeepTheCollationsOrder()
{
    // Every pair of these texts: the keys' byte order is the collation's
    // order, and equal keys belong to texts the collation holds equal.
    const QList<QByteArray> texts = collatedTexts();
    // appendSortKey appends, so starting from an empty string gives exactly one text's key.
    auto keyOf = [](const QByteArray &t) {
        std::string key;
        collation::appendSortKey(key, t.constData(), int(t.size()));
        return key;
    };
    // Only signs are compared, since std::string::compare and compareUtf8 may return numbers of
    // any size.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const QByteArray &a : texts) {
        for (const QByteArray &b : texts) {
            const std::string ka = keyOf(a);
            const std::string kb = keyOf(b);
            const int byKey = sign(ka.compare(kb));
            const int byCollation = sign(collation::compareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size())));
            // Texts are printed in hexadecimal because many are not valid UTF-8 or hold zero
            // bytes.
            if (byKey != byCollation)
                QFAIL(qPrintable(QStringLiteral("\"%1\" / \"%2\": collation %3, keys %4")
                                     .arg(QString::fromLatin1(a.toHex()), QString::fromLatin1(b.toHex()))
                                     .arg(byCollation)
                                     .arg(byKey)));
        }
    }
    // The keys of several fields follow one another: a key never starts
    // another key of its field unless they are equal.
    for (const QByteArray &a : texts)
        for (const QByteArray &b : texts) {
            const std::string ka = keyOf(a);
            const std::string kb = keyOf(b);
            // Suppose one key started a longer key of another text. Then, with two fields' keys
            // put end to end, the second field could decide the order while the first fields
            // differ. With no key a start of another, the first differing field always decides.
            if (ka != kb && kb.size() > ka.size())
                QVERIFY(kb.compare(0, ka.size(), ka) != 0);
        }
}

void CardRulesTest::sortingByTheKeyFunctionIsTheCollationsOrder()
{
    // The engine's order by the key function is its order by the
    // collation, values of every kind together, both ways, equal texts
    // included (rowid breaks their ties alike only if their keys are
    // equal).
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The queries below name both the collation and the key function, so each must be registered
    // on this connection.
    QVERIFY(collation::registerOn(db));
    // The column has no type, so each value keeps its own kind: text, null, integer, real or blob.
    QCOMPARE(sqlite3_exec(db, "create table t (v)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "insert into t values (?1)", -1, &insert, nullptr), SQLITE_OK);
    // add binds one value through the given lambda, runs the insert, and resets the statement so
    // it can be bound again.
    auto add = [&](auto bind) {
        bind(insert);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    };
    // SQLITE_TRANSIENT makes SQLite take its own copy of each text's bytes.
    for (const QByteArray &text : collatedTexts()) {
        // Twice, so that every text has an equal one to tie with.
        for (int copy = 0; copy < 2; ++copy)
            add([&](sqlite3_stmt *s) { sqlite3_bind_text(s, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT); });
    }
    // Five values of other kinds must also sort alike both ways. SQLITE_STATIC suits the blobs,
    // since they are literals that last for the whole run.
    add([](sqlite3_stmt *s) { sqlite3_bind_null(s, 1); });
    add([](sqlite3_stmt *s) { sqlite3_bind_int(s, 1, 12); });
    add([](sqlite3_stmt *s) { sqlite3_bind_double(s, 1, 3.5); });
    add([](sqlite3_stmt *s) { sqlite3_bind_blob(s, 1, "\0\xff", 2, SQLITE_STATIC); });
    add([](sqlite3_stmt *s) { sqlite3_bind_blob(s, 1, "a", 1, SQLITE_STATIC); });
    sqlite3_finalize(insert);
    auto rowids = [db](const QByteArray &order) {
        QList<qint64> out;
        sqlite3_stmt *select = nullptr;
        // Ordering by rowid after the sort key breaks ties. Texts held equal then come out in
        // insertion order both ways, but only when their keys are equal too.
        const QByteArray sql = "select rowid from t order by " + order + ", rowid";
        // A statement that fails to prepare, for instance because a function is missing, gives an
        // empty list, and the comparisons below catch it.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(select) == SQLITE_ROW)
            out << sqlite3_column_int64(select, 0);
        sqlite3_finalize(select);
        return out;
    };
    const QByteArray byKey = QByteArray(collation::SortKeyFunction) + "(v)";
    const QByteArray byCollation = QByteArray("v COLLATE ") + collation::Name;
    const QList<qint64> ascending = rowids(byCollation);
    // The count is two copies of each text plus the five other values.
    QCOMPARE(ascending.size(), collatedTexts().size() * 2 + 5);
    QCOMPARE(rowids(byKey), ascending);
    // In descending order the two results must still match, with ties again broken by ascending
    // rowid.
    QCOMPARE(rowids(byKey + " DESC"), rowids(byCollation + " DESC"));
    sqlite3_close(db);
}

void CardRulesTest::comparesLongTextsAlikeAtTheStart_data()
{
    // Texts of more than eight bytes, compared in runs of eight while they
    // are alike: the case of a to z alone is left out, and the signs on
    // either side of the capitals and of the small letters are not.
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("case within the first eight") << QByteArray("Philips 1234") << QByteArray("PHILIPS 1234") << 0;
    // The first eight bytes agree when case is ignored, so the digit 4 against 6 decides.
    QTest::newRow("digit after the first eight") << QByteArray("Philips 1234") << QByteArray("philips 1236") << -1;
    QTest::newRow("differs in the second eight") << QByteArray("Telefunken Opus 7") << QByteArray("TELEFUNKEN OPUS 6") << 1;
    QTest::newRow("one starts the other") << QByteArray("Telefunken") << QByteArray("telefunken opus") << -1;
    // @ (0x40) and ` (0x60) sit just before A and a in ASCII, and [ and { just after Z and z.
    // Folding case over them would make these pairs equal; as signs, @ sorts before ` and [ before
    // {.
    QTest::newRow("at sign is no capital") << QByteArray("ABCDEFG@") << QByteArray("abcdefg`") << -1;
    QTest::newRow("bracket is no capital") << QByteArray("abcdefg[x") << QByteArray("ABCDEFG{x") << -1;
    QTest::newRow("brace is no small letter") << QByteArray("ABCDEFG{") << QByteArray("abcdefg[") << 1;
    // When the letters are equal, the accented text sorts after the plain one, whether the accent
    // falls within the first eight bytes or after them.
    QTest::newRow("accent after the first eight") << QByteArray("Radiolas \xc3\xa9") << QByteArray("RADIOLAS e") << 1;
    QTest::newRow("accent within the first eight") << QByteArray("\xc3\x89lectricit\xc3\xa9") << QByteArray("electricite") << 1;
    // A later letter difference, A before b, outranks an earlier accent difference.
    QTest::newRow("letter after an accent") << QByteArray("Sch\xc3\xa9ma radio A") << QByteArray("schema radio b") << -1;
}

void CardRulesTest::comparesLongTextsAlikeAtTheStart()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, order);
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    // The order is checked both ways and then by the two sort keys, which must give the same sign.
    QCOMPARE(sign(collation::compareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size()))), order);
    QCOMPARE(sign(collation::compareUtf8(b.constData(), int(b.size()), a.constData(), int(a.size()))), -order);
    std::string ka, kb;
    collation::appendSortKey(ka, a.constData(), int(a.size()));
    collation::appendSortKey(kb, b.constData(), int(b.size()));
    QCOMPARE(sign(ka.compare(kb)), order);
}

QTEST_GUILESS_MAIN(CardRulesTest)
#include "tst_cardrules.moc"
