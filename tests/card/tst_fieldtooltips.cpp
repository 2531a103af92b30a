// The tooltips of the card's field lines: the rule, and the lines of the
// real window as the record and the language change.

#include "testenv.h"

#include "bases/datamodule.h"
#include "card/fieldtooltips.h"
#include "shell/ui/hints.h"
#include "shell/appstate.h"
#include "platform/shownvalue.h"
#include "shell/pagekit/widgets.h"

#include <QLabel>
#include <QTest>

using namespace testenv;

// Qt Test case: each private slot runs as one test, and each slot ending in _data feeds rows of
// the same name's slot through QFETCH.
class FieldTooltipsTest : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void linesFollowTheRecord();
    void pictureLinesKeepTheirHintUntilThePointerComes_data();
    void pictureLinesKeepTheirHintUntilThePointerComes();
    void pictureLineFollowsTheLanguage();
    void valueIsShownAsText();
    void lineTooltipShowsAsMuchAsATooltipHolds_data();
    void lineTooltipShowsAsMuchAsATooltipHolds();
};

namespace {

// The tooltips expected on the picture lines when their value is short or empty, in French and
// English; the rule returns them instead of the value.
const QString Arrow1Fr = QStringLiteral("Cliquez sur la flêche 1 pour voir la première photo");
const QString Arrow1En = QStringLiteral("Click on arrow 1 to see the first picture");
const QString Arrow2Fr = QStringLiteral("Cliquez sur la flêche 2 pour voir la seconde photo");
const QString Arrow2En = QStringLiteral("Click on arrow 2 to see the second picture");

// Builds a string of length letters cycling a to z, so text(28) is "abcdefghijklmnopqrstuvwxyzab";
// a length of 0 gives an empty string, as the "Picture1 empty" row uses.
QString text(int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

// Sends a mouse move with no button at point (4, 4) of the named line; the move is what makes a
// line put its own tooltip, as the picture-line test shows.
void moveOver(TForm1 &f, const char *line)
{
    QWidget *w = f.control(QLatin1String(line));
    // The global position is derived from the same local point so the event agrees with where the
    // widget really is.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers at once, so the tooltip is already set when the next QCOMPARE reads it.
    QCoreApplication::sendEvent(w, &move);
}

} // namespace

void FieldTooltipsTest::rule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("expected"); // "=" for the whole value
    // Rows sit on each side of a bound: Reference and Etat give the whole value from 53
    // characters, Picture1 from 101, and Picture2 and Schema2 from 39. Below its bound a picture
    // field gives its arrow text in the chosen language, even when empty; Quantity gives nothing
    // even at 80.
    QTest::newRow("Reference 52") << "Reference" << 52 << true << "";
    QTest::newRow("Reference 53") << "Reference" << 53 << true << "=";
    QTest::newRow("Etat 53") << "Etat" << 53 << false << "=";
    QTest::newRow("Picture1 100") << "Picture1" << 100 << true << Arrow1Fr;
    QTest::newRow("Picture1 101") << "Picture1" << 101 << true << "=";
    QTest::newRow("Picture1 empty, English") << "Picture1" << 0 << false << Arrow1En;
    QTest::newRow("Picture2 38") << "Picture2" << 38 << false << Arrow2En;
    QTest::newRow("Picture2 38, French") << "Picture2" << 38 << true << Arrow2Fr;
    QTest::newRow("Picture2 39") << "Picture2" << 39 << true << "=";
    QTest::newRow("Schema2 38") << "Schema2" << 38 << true << "";
    QTest::newRow("Schema2 39") << "Schema2" << 39 << true << "=";
    QTest::newRow("Quantity never") << "Quantity" << 80 << true << "";
}

void FieldTooltipsTest::rule()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(bool, french);
    QFETCH(QString, expected);
    const QString value = text(length);
    // "=" stands for the generated value itself, so a row need not spell out 53 or 101 letters.
    QCOMPARE(card::fieldTooltip(field, value, french), expected == QLatin1String("=") ? value : expected);
}

void FieldTooltipsTest::linesFollowTheRecord()
{
    const QString longRef = text(60);
    const QString longPicture = QStringLiteral("Philips/") + text(100);
    // The first record's Picture1 is 8 + 100 = 108 characters, past the 100 bound, so its whole
    // value is expected.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", longRef}, {"Picture1", longPicture}},
                                      {{"IndexUn", 2.0}, {"Reference", "ZZ court"}}});
    TForm1 &f = env.form();
    // Confirms the session opened on the long record, so the tooltips checked next come from it.
    QCOMPARE(app().base().mainList().currentRecord().text(QStringLiteral("Reference")), longRef);
    moveOver(f, "DBText1");
    moveOver(f, "DBText6");
    QCOMPARE(f.control("DBText1")->toolTip(), longRef);
    QCOMPARE(f.control("DBText6")->toolTip(), longPicture);
    // The status bar shows the whole value too.
    QCOMPARE(shell::currentHintFor(f.control("DBText1")), longRef);
    // Another record: the lines follow at once, and on a move over them.
    app().base().mainList().setCurrentRow(1);
    // "ZZ court" is 8 characters, under the 53 bound, so the line's tooltip is empty right after
    // the row change, with no move. The second record has no Picture1, so DBText6 falls back to
    // the French arrow text.
    QCOMPARE(f.control("DBText1")->toolTip(), QString());
    QCOMPARE(f.control("DBText6")->toolTip(), Arrow1Fr);
    moveOver(f, "DBText1");
    QCOMPARE(f.control("DBText1")->toolTip(), QString());
}

void FieldTooltipsTest::pictureLinesKeepTheirHintUntilThePointerComes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("hint1");
    QTest::addColumn<QString>("hint2");
    QTest::addColumn<QString>("arrow1");
    QTest::newRow("French") << "F" << "Cliquez ici pour voir la première photo" << "Cliquez ici pour voir la seconde photo"
                            << Arrow1Fr;
    QTest::newRow("English") << "E" << "Click here to see the first picture" << "Click here to see the second picture"
                             << Arrow1En;
}

// Until the pointer has been over a picture line, it says what a click on
// the picture buttons does; the first move puts the line's own tooltip.
void FieldTooltipsTest::pictureLinesKeepTheirHintUntilThePointerComes()
{
    QFETCH(QString, language);
    QFETCH(QString, hint1);
    QFETCH(QString, hint2);
    QFETCH(QString, arrow1);
    Session env(language, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "p.jpg"}, {"Picture2", "q.jpg"}},
                           {{"IndexUn", 2.0}, {"Reference", "B"}}});
    TForm1 &f = env.form();
    // Before any move, both picture lines carry their designed hints, and the status bar shows the
    // same hint.
    QCOMPARE(f.control("DBText6")->toolTip(), hint1);
    QCOMPARE(f.control("DBText7")->toolTip(), hint2);
    QCOMPARE(shell::currentHintFor(f.control("DBText6")), hint1);
    // A change of record alone leaves the designed hints in place.
    app().base().mainList().setCurrentRow(1);
    QCOMPARE(f.control("DBText6")->toolTip(), hint1);
    QCOMPARE(f.control("DBText7")->toolTip(), hint2);
    moveOver(f, "DBText6");
    // Only the line moved over changes; the second record has no Picture1, so it gets the arrow
    // text, while DBText7 keeps its hint.
    QCOMPARE(f.control("DBText6")->toolTip(), arrow1);
    QCOMPARE(f.control("DBText7")->toolTip(), hint2);
}

void FieldTooltipsTest::pictureLineFollowsTheLanguage()
{
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture2", "p.jpg"}}});
    TForm1 &f = env.form();
    moveOver(f, "DBText7");
    QCOMPARE(f.control("DBText7")->toolTip(), Arrow2Fr);
    // The setting, the language code and the form's texts are all switched before the next move
    // reads the English text.
    app().setLanguageSetting(QStringLiteral("E"));
    language::setCode(QLatin1Char('E'));
    f.ApplyLanguageTexts();
    moveOver(f, "DBText7");
    QCOMPARE(f.control("DBText7")->toolTip(), Arrow2En);
    QCOMPARE(shell::currentHintFor(f.control("DBText7")), Arrow2En);
    // An empty base: no value, the instruction on the picture lines only.
    env.prompter.answers.enqueue(true);
    f.setActivePage(QStringLiteral("_Gestion"));
    mouseClick(f, "BitBtn44");
    QCOMPARE(app().base().mainList().recordCount(), 0);
    // With no record, the non-picture lines get an empty tooltip, while DBText6 still gets the
    // English arrow.
    for (const char *line : {"DBText1", "DBText9", "DBText22"}) {
        moveOver(f, line);
        QCOMPARE(f.control(QLatin1String(line))->toolTip(), QString());
    }
    moveOver(f, "DBText6");
    QCOMPARE(f.control("DBText6")->toolTip(), Arrow1En);
}

void FieldTooltipsTest::valueIsShownAsText()
{
    // A bar or markup in a value is the user's text, not a hint's parts.
    const QString value = QStringLiteral("<b>Ampli</b> 2 x EL34 | push-pull, transfo de sortie d'origine, révisé 1998");
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", value}}});
    TForm1 &f = env.form();
    QWidget *line = f.control("DBText1");
    moveOver(f, "DBText1");
    QCOMPARE(ui::hint(line), value);
    QCOMPARE(shell::currentHintFor(line), value);
    // The tooltip holds the value HTML-escaped, so "<b>" shows as text rather than bold; contains
    // is used since the tooltip may wrap it.
    QVERIFY(line->toolTip().contains(value.toHtmlEscaped()));
    // Set again as a designed hint, the bar splits it as before.
    ui::setHint(line, QStringLiteral("court|long"));
    QCOMPARE(shell::currentHintFor(line), QStringLiteral("long"));
}

void FieldTooltipsTest::lineTooltipShowsAsMuchAsATooltipHolds_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("ordinary note") << ordinaryNote() << ordinaryNote();
    // text(26) is the alphabet once, so beyond is 26000 characters; the expected tooltip is its
    // first TipLength characters followed by U+2026, the ellipsis.
    const QString beyond = text(26).repeated(1000);
    QTest::newRow("beyond a tooltip") << beyond << beyond.left(shownvalue::TipLength) + QChar(0x2026);
}

// A value far longer than its card line is whole in the line's tooltip up
// to what a tooltip holds; only of a longer one, its start and "…".
void FieldTooltipsTest::lineTooltipShowsAsMuchAsATooltipHolds()
{
    QFETCH(QString, value);
    QFETCH(QString, tooltip);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", value}}});
    TForm1 &f = env.form();
    moveOver(f, "DBText1");
    QCOMPARE(f.control("DBText1")->toolTip(), tooltip);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FieldTooltipsTest)
#include "tst_fieldtooltips.moc"
