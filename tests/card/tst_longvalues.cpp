// A value far longer than any control shows (a Reference of millions of
// characters, as another tool or a free text may store): the base opens,
// the main list, the card, the pop-up and the result grids draw at once,
// each showing the value's start ended by "…", and the value stays whole in
// the base, also after its record is edited in another field. Each program
// runs in a child process with a deadline: before the controls were given
// only what they show, one drawing took minutes.

#include "testenv.h"
#include "corekill.h"

#include "bases/datamodule.h"
#include "card/ui/recordpopup.h"
#include "platform/shownvalue.h"
#include "search/resultmodel.h"
#include "shell/appstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace testenv;

namespace {

// Far more than opening and drawing take now, and far less than the
// minutes they took when the controls laid out the whole value.
constexpr int DeadlineMs = 20000;

constexpr int LongReference = 20000000;
constexpr int LongNote = 4000000;
const QChar Ellipsis(u'\u2026');

QString longReference()
{
    return QString(LongReference, QLatin1Char('R'));
}

QString longNote()
{
    return QString(LongNote, QLatin1Char('n'));
}

QList<Record> records()
{
    return {
        {{"IndexUn", 1.0}, {"Reference", "Ampli"}, {"Country", "France"}},
        {{"IndexUn", 2.0}, {"Reference", longReference()}, {"Country", "Belgique"}, {"Note", longNote()}},
        {{"IndexUn", 3.0}, {"Reference", "Zénith"}, {"Country", "USA"}},
    };
}

// What a control shows of a value that goes on: its start, then "…".
bool showsStartOf(const QString &shown, QChar letter)
{
    return shown.endsWith(Ellipsis) && shown.size() <= shownvalue::Length + 1 && shown.size() > 1
           && shown.at(0) == letter;
}

// Runs work in a child with the deadline; the child's code tells which
// check failed (0: all passed).
void runWithDeadline(const std::function<int()> &work)
{
    const ChildRun child = runInChild(work, DeadlineMs);
    QVERIFY2(!child.overDeadline, "the drawing did not end in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

} // namespace

class LongValuesTest : public QObject
{
    Q_OBJECT
private slots:
    void shownPartKeepsWholeCharacters_data();
    void shownPartKeepsWholeCharacters();
    void baseWithLongValueOpensDrawsAndKeepsIt();
    void freeTextResultDrawsLongValue();
};

void LongValuesTest::shownPartKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("value");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("short") << QStringLiteral("Zénith");
    QTest::newRow("as long as shown") << QString(shownvalue::Length, QLatin1Char('a'));
    QTest::newRow("one more") << QString(shownvalue::Length + 1, QLatin1Char('a'));
    QTest::newRow("pair across the cut") << QString(shownvalue::Length - 1, QLatin1Char('a')) + smile + QStringLiteral("b");
    QTest::newRow("accents") << QString(3 * shownvalue::Length, QChar(u'é'));
    QTest::newRow("pairs only") << smile.repeated(2 * shownvalue::Length);
    QTest::newRow("mixed widths") << (QStringLiteral("aé€") + smile).repeated(shownvalue::Length);
}

// The list keeps only the leading bytes of a value: what it then shows is
// what the whole value shows, in whole characters.
void LongValuesTest::shownPartKeepsWholeCharacters()
{
    QFETCH(QString, value);
    const QString shown = shownvalue::of(value);
    QCOMPARE(shown == value, value.size() <= shownvalue::Length);
    QVERIFY(shown.size() <= shownvalue::Length + 1);
    QVERIFY(value.startsWith(shown.chopped(shown == value ? 0 : 1)));
    QVERIFY(!shown.isEmpty() && !shown.back().isHighSurrogate());
    const QByteArray utf8 = value.toUtf8();
    QCOMPARE(shownvalue::ofUtf8(utf8.constData(), utf8.size()), shown);
}

// Opening the base, drawing the list and the card, a click on the long
// record's row and drawing again, the Modification page; then a change of
// the record's quantity stored: the Reference and the Note stay whole.
void LongValuesTest::baseWithLongValueOpensDrawsAndKeepsIt()
{
    runWithDeadline([] {
        Session env(records());
        TForm1 &f = env.form();
        auto *list = f.ctl<QTableView>(QStringLiteral("DBGrid1"));
        f.grab();
        // In the list's order the long Reference comes second.
        if (!showsStartOf(list->model()->index(1, 1).data().toString(), QLatin1Char('R')))
            return 1;
        clickCell(list, 1, 1, Qt::LeftButton);
        f.grab();
        if (!showsStartOf(f.ctl<QLabel>(QStringLiteral("DBText1"))->text(), QLatin1Char('R')))
            return 2;
        f.setActivePage(QStringLiteral("_Modification"));
        f.grab();
        typeInto(f, "DBEdit7", QStringLiteral("5"));
        store(f);
        f.grab();
        if (!env.prompter.all().isEmpty())
            return 3;
        const Record stored = readRecords(env.install.baseFile(1), 1).value(1);
        if (stored.value(QStringLiteral("Quantity")).toDouble() != 5)
            return 4;
        if (stored.value(QStringLiteral("Reference")).toString() != longReference())
            return 5;
        if (stored.value(QStringLiteral("Note")).toString() != longNote())
            return 6;
        return 0;
    });
}

// A free text that makes a value of 40 million accented letters: the
// result grid draws it, a click on its row shows the pop-up, and the
// results keep the value whole for the exports.
void LongValuesTest::freeTextResultDrawsLongValue()
{
    runWithDeadline([] {
        Session env(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ampli"}}});
        TForm1 &f = env.form();
        f.setActivePage(QStringLiteral("_SQL"));
        f.ctl<QTextEdit>(QStringLiteral("RichEdit1"))
            ->setPlainText(QStringLiteral("select replace(printf('%.*c', 40000000, 'a'), 'a', 'é') as Reference"));
        click(f, "BitBtn61");
        if (!env.prompter.all().isEmpty())
            return 1;
        auto *grid = f.ctl<QTableView>(QStringLiteral("DBGrid3"));
        f.grab();
        if (!showsStartOf(grid->model()->index(0, 0).data().toString(), QChar(u'é')))
            return 2;
        clickCell(grid, 0, 0, Qt::LeftButton);
        f.grab();
        auto *popupRows = env.app().recordPopup->findChild<QTableWidget *>(QStringLiteral("SG3"));
        env.app().recordPopup->grab();
        if (!popupRows->item(0, 1) || !showsStartOf(popupRows->item(0, 1)->text(), QChar(u'é')))
            return 3;
        const QString whole = app().queryResults().row(0).values.value(0);
        if (whole.size() != 40000000 || whole.count(QChar(u'é')) != whole.size())
            return 4;
        return 0;
    });
}

QTEST_MAIN(LongValuesTest)
#include "tst_longvalues.moc"
