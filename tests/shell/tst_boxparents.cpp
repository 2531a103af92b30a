// Boxes and dialogs open above the window the user acted in: a box under a
// window kept on top is out of sight, and the window it blocks looks frozen.

#include "testenv.h"

#include "bases/datamodule.h"
#include "reports/ui/missingpictures.h"
#include "reports/ui/printdialog.h"
#include "shell/appstate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace testenv;

namespace {

QList<Record> radios()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Alpha"}, {"Picture1", "perdue.jpg"}},
            {{"IndexUn", 2.0}, {"Reference", "Bravo"}, {"Picture1", "absente.jpg"}}};
}

// Brings a window to the front as a click in it does on the desktop.
void actIn(QWidget *window)
{
    window->activateWindow();
    // A tool window counts as active while its owner is: wait for the
    // window itself.
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

void pressHtml()
{
    qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_3")))->click();
}

void openPictureList(TForm1 &f)
{
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>("PageControl3")->setCurrentWidget(f.control("_Outils"));
    mouseClick(f, "BitBtn63");
    QVERIFY(runningApp().missingPicturesWindow->isVisible());
}

} // namespace

class BoxParentsTest : public QObject
{
    Q_OBJECT
private slots:
    void questionOfThePrintDialogOpensAboveIt();
    void boxesOfThePictureListOpenAboveIt();
    void focusOnItsWayBackKeepsTheWindowInUse();
    void leaveQuestionFloatsAboveAFloatingWindow_data();
    void leaveQuestionFloatsAboveAFloatingWindow();
};

void BoxParentsTest::questionOfThePrintDialogOpensAboveIt()
{
    Session s(QStringLiteral("F"), radios());
    TForm1 &f = s.form();
    actIn(&f);
    QVERIFY(app().base().mainList().locate(1.0));
    click(f, "BitBtn46");
    actIn(runningApp().printDialog);
    pressHtml(); // writes the file; the dialog hides before it does
    QCOMPARE(s.prompter.messages.size(), 1);
    QVERIFY(runningApp().printDialog->isHidden());
    QCOMPARE(s.prompter.parents.value(0).data(), &f);

    s.prompter.clear();
    actIn(&f);
    click(f, "BitBtn46");
    actIn(runningApp().printDialog);
    pressHtml(); // the file exists now: the question opens above the dialog
    QCOMPARE(s.prompter.questions.size(), 1);
    QCOMPARE(s.prompter.parents.size(), 1);
    QCOMPARE(s.prompter.parents[0].data(), runningApp().printDialog);
    QVERIFY(runningApp().printDialog->isVisible());
}

void BoxParentsTest::boxesOfThePictureListOpenAboveIt()
{
    Session s(QStringLiteral("F"), radios());
    TForm1 &f = s.form();
    openPictureList(f);
    actIn(runningApp().missingPicturesWindow);
    const QString path = app().session().databaseFolder() + QStringLiteral("liste.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    s.prompter.files << path;
    s.prompter.answers << true;
    runningApp().missingPicturesWindow->saveButton->click();
    // The save dialog, the overwrite question and the report of the file.
    QCOMPARE(s.prompter.fileRequests.size(), 1);
    QCOMPARE(s.prompter.questions.size(), 1);
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(s.prompter.parents.size(), 3);
    for (const QPointer<QWidget> &parent : s.prompter.parents)
        QCOMPARE(parent.data(), runningApp().missingPicturesWindow);
    // Once the window is closed the main window is the one in use.
    s.prompter.clear();
    runningApp().missingPicturesWindow->closeButton->click();
    actIn(&f);
    s.prompter.files << path;
    s.prompter.answers << false;
    runningApp().missingPicturesWindow->saveButton->click();
    QCOMPARE(s.prompter.parents.value(0).data(), &f);
}

// Under X a closed dialog hands the focus back only a moment later: a box
// asked meanwhile belongs above the window that was in use, not behind it.
void BoxParentsTest::focusOnItsWayBackKeepsTheWindowInUse()
{
    Session s(QStringLiteral("F"), radios());
    TForm1 &f = s.form();
    openPictureList(f);
    actIn(runningApp().missingPicturesWindow);
    QCOMPARE(prompts::dialogParent(), runningApp().missingPicturesWindow);
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(QApplication::activeWindow(), nullptr);
    QCOMPARE(prompts::dialogParent(), runningApp().missingPicturesWindow);
    // A window hidden meanwhile gives way to its owner.
    runningApp().missingPicturesWindow->hide();
    QCOMPARE(prompts::dialogParent(), &f);
}

void BoxParentsTest::leaveQuestionFloatsAboveAFloatingWindow_data()
{
    QTest::addColumn<QString>("open"); // the window left open beside the main window
    QTest::newRow("print dialog") << "print";
    QTest::newRow("picture list") << "pictures";
    QTest::newRow("none") << "";
}

// The question that protects an unsaved edit, asked while the print dialog
// or the picture list floats over the main window, must float above it: a
// question out of sight, answered by the next Enter, dropped the edit.
void BoxParentsTest::leaveQuestionFloatsAboveAFloatingWindow()
{
    QFETCH(QString, open);
    Session s(QStringLiteral("F"), radios());
    TForm1 &f = s.form();
    if (open == QLatin1String("print"))
        click(f, "BitBtn46");
    else if (open == QLatin1String("pictures"))
        openPictureList(f);
    f.setActivePage(QStringLiteral("_Modification"));
    actIn(&f);
    auto *etat = f.ctl<QComboBox>(QStringLiteral("ComboBox22"));
    QTest::mouseClick(etat->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("use"));
    mouseClick(f, "BitBtn34"); // base 2
    QCOMPARE(s.prompter.questions.size(), 1);
    QCOMPARE(s.prompter.parents[0].data(), &f);
    QCOMPARE(s.prompter.floating[0], !open.isEmpty());
    // Declined: the edit and the base stay.
    QCOMPARE(etat->currentText(), QStringLiteral("use"));
    QCOMPARE(app().base().table().sqlName(), QStringLiteral("COLLECT1"));
}

QTEST_MAIN(BoxParentsTest)
#include "tst_boxparents.moc"
