// The frame's status line: the current hint, the base-name line above the
// base buttons, the record count and the closing picture.

#include "testenv.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "shell/closingpicture.h"
#include "shell/ui/hints.h"
#include "shell/shellstate.h"
#include "shell/pagekit/widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace testenv;

namespace {

QString statusText(TForm1 &f)
{
    // The status bar's current message, which carries the long part of the hint under the pointer.
    return f.ctl<QStatusBar>(QStringLiteral("StatusBar1"))->currentMessage();
}

QString baseLine(TForm1 &f)
{
    // Label117 is the base-name line above the base buttons.
    return f.ctl<QLabel>(QStringLiteral("Label117"))->text();
}

// What the base-name line holds: a hint too long for it shows cut and is
// whole in its tooltip.
QString wholeBaseLine(TForm1 &f)
{
    const QString tip = f.ctl<QLabel>(QStringLiteral("Label117"))->toolTip();
    return tip.isEmpty() ? baseLine(f) : tip;
}

// Moves the pointer to a point of the window and lets the pending events run.
void pointAt(TForm1 &f, const QPoint &p)
{
    QTest::mouseMove(&f, p);
    // qWait(0) runs the pending events, so the enter and leave handlers have acted before the
    // caller checks anything.
    QTest::qWait(0);
}

QPoint baseButton(int n)
{
    // Base buttons are 16 px wide from x = 124; adding 8 reaches the centre, so button 3 is at 124
    // + 32 + 8 = 164, y 20.
    return QPoint(124 + 16 * (n - 1) + 8, 20);
}

// A point of the window where no control gives a hint; moving there empties both lines.
const QPoint BareSurface(100, 5);

} // namespace

class StatusLineTest : public QObject
{
    Q_OBJECT
private slots:
    void hintSplitsAtFirstBar_data();
    void hintSplitsAtFirstBar();
    void hintComesFromNearestEnclosingControl();
    void baseButtonsNameTheirBase();
    void disabledBaseButtonShowsInStatusBarOnly();
    void longHintAboveBaseButtonsShowsItsEnd();
    void boxOpeningClearsTheHint();
    void recordCountTexts_data();
    void recordCountTexts();
    void languageChangeLeavesCountLine();
    void countLineFollowsTheState();
    void closingSquareRepeatsFromClientCorner_data();
    void closingSquareRepeatsFromClientCorner();
    void closingShowsPictureForItsPause();
    void closingWithoutPictureStillCloses();
};

void StatusLineTest::hintSplitsAtFirstBar_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("status");
    // The hint is split at its first bar: the left part becomes the tooltip and the rest the
    // status text; "a|b|c" gives "a" and "b|c", and with no bar both get the whole text.
    QTest::newRow("no bar") << "Base 1" << "Base 1" << "Base 1";
    QTest::newRow("both parts") << "Court|Long texte" << "Court" << "Long texte";
    QTest::newRow("bar and blank") << "Double clic|  " << "Double clic" << "  ";
    QTest::newRow("second bar stays") << "a|b|c" << "a" << "b|c";
    QTest::newRow("leading bar") << "|seul" << "" << "seul";
}

void StatusLineTest::hintSplitsAtFirstBar()
{
    QFETCH(QString, hint);
    QFETCH(QString, tooltip);
    QFETCH(QString, status);
    QWidget w;
    ui::setHint(&w, hint);
    QCOMPARE(w.toolTip(), tooltip);
    QCOMPARE(shell::currentHintFor(&w), status);
}

void StatusLineTest::hintComesFromNearestEnclosingControl()
{
    QWidget top;
    auto *middle = new QWidget(&top);
    auto *inner = new QWidget(middle);
    // currentHintFor walks up the parents to the nearest widget that has a hint; with none set
    // anywhere the result is empty.
    QCOMPARE(shell::currentHintFor(inner), QString());
    ui::setHint(&top, QStringLiteral("haut|fenêtre"));
    QCOMPARE(shell::currentHintFor(inner), QStringLiteral("fenêtre"));
    ui::setHint(middle, QStringLiteral("milieu"));
    // The nearer parent wins, and a hint without a bar gives its whole text.
    QCOMPARE(shell::currentHintFor(inner), QStringLiteral("milieu"));
    // A hint whose long part is empty is still the control's hint.
    ui::setHint(inner, QStringLiteral("court|"));
    // The inner widget's empty long part hides middle's hint instead of falling through to it.
    QCOMPARE(shell::currentHintFor(inner), QString());
}

void StatusLineTest::baseButtonsNameTheirBase()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes"));
    env.setString(QStringLiteral("NameBase4"), QStringLiteral("Haut-parleurs"));
    TForm1 &f = env.start();
    // Starting from the bare surface clears any hint left by start-up.
    pointAt(f, BareSurface);
    QCOMPARE(statusText(f), QString());
    pointAt(f, baseButton(3));
    QCOMPARE(baseLine(f), QStringLiteral("Lampes"));
    QCOMPARE(statusText(f), QStringLiteral("Lampes"));
    // The base button's name goes to the two lines, never to its own tooltip.
    QVERIFY(f.control(QStringLiteral("BitBtn35"))->toolTip().isEmpty());
    pointAt(f, baseButton(4));
    QCOMPARE(baseLine(f), QStringLiteral("Haut-parleurs"));
    QCOMPARE(statusText(f), QStringLiteral("Haut-parleurs"));
    // Straight onto another control: its hint goes above the buttons too.
    pointAt(f, QPoint(100, 300));
    const QString listHint = ui::longHint(ui::hint(f.control(QStringLiteral("DBGrid1"))));
    QVERIFY(!listHint.isEmpty());
    QCOMPARE(statusText(f), listHint);
    QCOMPARE(wholeBaseLine(f), listHint);
    // Leaving for the bare surface empties both lines and ends the base-button state.
    pointAt(f, BareSurface);
    QCOMPARE(statusText(f), QString());
    QCOMPARE(baseLine(f), QString());
    QVERIFY(!app().shell().HintOverBaseButton);
    // Reaching the list without passing a base button leaves the base-name line empty: it takes
    // another control's hint only after the pointer came from a base button.
    pointAt(f, QPoint(100, 300));
    QCOMPARE(statusText(f), listHint);
    QCOMPARE(baseLine(f), QString());
}

void StatusLineTest::disabledBaseButtonShowsInStatusBarOnly()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Postes"));
    TForm1 &f = env.start();
    // Base 1 is open, so its button is disabled.
    QVERIFY(!f.control(QStringLiteral("BitBtn33"))->isEnabled());
    // An enabled base button sets HintOverBaseButton; the disabled one clears it and shows its
    // name in the status bar only.
    pointAt(f, baseButton(2));
    QVERIFY(app().shell().HintOverBaseButton);
    pointAt(f, baseButton(1));
    QVERIFY(!app().shell().HintOverBaseButton);
    QCOMPARE(statusText(f), QStringLiteral("Postes"));
    QCOMPARE(baseLine(f), QString());
}

// Moves the pointer from base button 3 straight onto a control of a
// management page, keeping the base-name line in use.
QString pointFromBaseButtonTo(TForm1 &f, const char *page, const char *control)
{
    // The management page and its subpage are shown first so the target is visible; the bare
    // surface then resets the hint state, button 3 puts the line in use, and the control's centre
    // is mapped into window coordinates.
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>(QStringLiteral("PageControl3"))->setCurrentWidget(f.control(QLatin1String(page)));
    pointAt(f, BareSurface);
    pointAt(f, baseButton(3));
    QWidget *target = f.control(QLatin1String(control));
    pointAt(f, target->mapTo(&f, target->rect().center()));
    return ui::longHint(ui::hint(target));
}

void StatusLineTest::longHintAboveBaseButtonsShowsItsEnd()
{
    // Both languages are run, since each has its own hint texts.
    for (const char *language : {"F", "E"}) {
        Session env;
        env.setLanguage(QLatin1String(language));
        env.setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes"));
        TForm1 &f = env.start();
        for (const char *button : {"BitBtn22", "BitBtn69"}) {
            // Each button lives on its own management subpage.
            const char *page = QLatin1String(button) == QLatin1String("BitBtn22") ? "_Import_Export" : "_Outils";
            const QString hint = pointFromBaseButtonTo(f, page, button);
            auto *line = f.ctl<QLabel>(QStringLiteral("Label117"));
            QCOMPARE(statusText(f), hint);
            // Too long for the line: cut where it shows, whole on hover.
            QVERIFY2(line->fontMetrics().horizontalAdvance(hint) > line->width(), button);
            // The shown text ends in U+2026, fits the contents rect, and without that last
            // character is the start of the hint.
            QVERIFY2(line->text().endsWith(QChar(0x2026)), qPrintable(line->text()));
            QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
            QVERIFY(hint.startsWith(line->text().chopped(1)));
            QCOMPARE(line->toolTip(), hint);
            // The pointer moved onto the line to read it leaves it as it is.
            const QString cut = line->text();
            pointAt(f, line->geometry().center());
            QCOMPARE(line->text(), cut);
            QCOMPARE(line->toolTip(), hint);
            QCOMPARE(statusText(f), hint);
        }
        // A short one shows as it is, without a tooltip.
        pointAt(f, BareSurface);
        pointAt(f, baseButton(3));
        QCOMPARE(baseLine(f), QStringLiteral("Lampes"));
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label117"))->toolTip(), QString());
    }
}

void StatusLineTest::boxOpeningClearsTheHint()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes"));
    TForm1 &f = env.start();
    const QString hint = pointFromBaseButtonTo(f, "_Import_Export", "BitBtn22");
    QCOMPARE(statusText(f), hint);
    QVERIFY(!baseLine(f).isEmpty());

    // A modal box appearing empties both lines; qWait(0) lets its show events run first.
    QDialog box(&f);
    box.setModal(true);
    box.show();
    QTest::qWait(0);
    QCOMPARE(baseLine(f), QString());
    QCOMPARE(statusText(f), QString());
    box.close();
    QTest::qWait(0);
    // Pointing again shows it again.
    pointAt(f, BareSurface);
    pointAt(f, baseButton(3));
    QCOMPARE(baseLine(f), QStringLiteral("Lampes"));
}

void StatusLineTest::recordCountTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("text");
    // The count word depends only on the language: "F" gives "enregistrements" even for one
    // record, and any other letter gives "records".
    QTest::newRow("none, French") << "F" << 0 << "0  enregistrements";
    QTest::newRow("one, French") << "F" << 1 << "1  enregistrements";
    QTest::newRow("one, English") << "E" << 1 << "1  records";
    QTest::newRow("three, English by any other letter") << "x" << 3 << "3  records";
}

void StatusLineTest::recordCountTexts()
{
    QFETCH(QString, language);
    QFETCH(int, records);
    QFETCH(QString, text);
    Session env;
    env.setLanguage(language);
    QList<Record> rows;
    // Each row gets IndexUn i and Reference "R<i>", so the count matches the rows inserted.
    for (int i = 1; i <= records; ++i)
        rows << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("R%1").arg(i)}};
    env.insert(1, rows);
    env.start();
    QCOMPARE(env.form().ctl<QLabel>(QStringLiteral("Label103"))->text(), text);
    // The shell state holds the same text the label shows.
    QCOMPARE(app().shell().RecordCountText, text);
}

void StatusLineTest::languageChangeLeavesCountLine()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    // BitBtn21, then "English" typed into ComboBox1, then BitBtn42 switch the language to "E".
    f.ctl<QPushButton>(QStringLiteral("BitBtn21"))->click();
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("English"));
    f.ctl<QPushButton>(QStringLiteral("BitBtn42"))->click();
    QCOMPARE(language::code(), QLatin1Char('E'));
    // The count line keeps its French text until UpdateRecordCountLine is called.
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label103"))->text(), QStringLiteral("0  enregistrements"));
    f.UpdateRecordCountLine();
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label103"))->text(), QStringLiteral("0  records"));
}

void StatusLineTest::countLineFollowsTheState()
{
    Session env(QStringLiteral("E"));
    QLabel *line = env.form().ctl<QLabel>(QStringLiteral("Label103"));
    QCOMPARE(line->text(), QStringLiteral("0  records"));
    // A count made outside the window shows without the window being asked.
    app().setRecordCountText(QStringLiteral("12  records"));
    QCOMPARE(line->text(), QStringLiteral("12  records"));
    // UpdateRecordCountLine counts again, so the zero of the empty base replaces the 12 set above.
    env.form().UpdateRecordCountLine();
    QCOMPARE(line->text(), QStringLiteral("0  records"));
    // The same count again after the line was emptied shows again.
    app().session().markEmptied(language::french());
    QCOMPARE(line->text(), QString());
    env.form().UpdateRecordCountLine();
    QCOMPARE(line->text(), QStringLiteral("0  records"));
}

void StatusLineTest::closingSquareRepeatsFromClientCorner_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("firstPixel"); // the picture's pixel at the square's corner
    // Rows match a square at window point (512, 256): 512 % 100 = 12 and 256 % 100 = 56, while 128
    // and 256 divide both numbers and give (0, 0).
    QTest::newRow("128 fills it once") << 128 << QPoint(0, 0);
    QTest::newRow("256 shows its top-left quarter") << 256 << QPoint(0, 0);
    QTest::newRow("100 repeats from the client corner") << 100 << QPoint(12, 56);
}

void StatusLineTest::closingSquareRepeatsFromClientCorner()
{
    QFETCH(int, size);
    QFETCH(QPoint, firstPixel);
    QImage picture(size, size, QImage::Format_RGB32);
    // Each pixel holds its own x in red and y in green, so a pixel read back names the point it
    // came from; sizes up to 256 keep both within 0..255.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture.setPixel(x, y, qRgb(x, y, 0));
    const QImage square = shell::closingSquare(picture);
    QCOMPARE(square.size(), QSize(128, 128));
    for (const QPoint &p : {QPoint(0, 0), QPoint(5, 9), QPoint(127, 127), QPoint(90, 40)}) {
        // Coordinates wrap at size because the picture repeats; for size 100 and p = (90, 40): x =
        // (12 + 90) % 100 = 2, y = (56 + 40) % 100 = 96.
        const int x = (firstPixel.x() + p.x()) % size;
        const int y = (firstPixel.y() + p.y()) % size;
        QCOMPARE(square.pixel(p), qRgb(x, y, 0));
    }
}

void StatusLineTest::closingShowsPictureForItsPause()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    // A precondition: the installation must give a closing picture, or the rest would test
    // nothing.
    QVERIFY(!shell::loadClosingPicture(app().shell().InstallDir).isNull());
    QElapsedTimer clock;
    clock.start();
    // FormCloseQuery returns only after the pause, at least 200 ms.
    f.FormCloseQuery();
    QVERIFY(clock.elapsed() >= 200);
    // The page control is hidden so the square shows on the bare frame.
    QVERIFY(f.pageControl1()->isHidden());
    auto *square = f.findChild<QLabel *>(QStringLiteral("ClosingSquare"));
    QVERIFY(square);
    QCOMPARE(square->geometry(), QRect(512, 256, 128, 128));
    // The shown pixmap is exactly closingSquare of the loaded picture, once both are in RGB32.
    QCOMPARE(square->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             shell::closingSquare(shell::loadClosingPicture(app().shell().InstallDir)));
}

void StatusLineTest::closingWithoutPictureStillCloses()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    // The install folder becomes the installation root with a trailing '/', where the test expects
    // no closing picture to load.
    app().setInstallDir(env.install.root() + QLatin1Char('/'));
    // The table is checked open first, so its being closed after close() shows the close handler's
    // work.
    QVERIFY(app().base().table().isOpen());
    QVERIFY(f.close());
    QCOMPARE(env.prompter.all(), QStringList());
    QVERIFY(f.pageControl1()->isHidden());
    // Without a picture no ClosingSquare label is made, yet the pages are still hidden and the
    // window closes with no message.
    QVERIFY(!f.findChild<QLabel *>(QStringLiteral("ClosingSquare")));
    // The close handler ran after the close query.
    QVERIFY(!app().base().table().isOpen());
}

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
