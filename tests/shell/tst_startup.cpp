// Start-up of the real main window over a temporary installation.

#include "testenv.h"

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace testenv;

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void opensLastUsedBaseWithItsFirstRecord();
    void emptyBaseShowsZeroRecords();
};

void StartupTest::opensLastUsedBaseWithItsFirstRecord()
{
    TempInstall install;
    ScriptedPrompter prompter;
    setDword(install.settingsFile(), QStringLiteral("LastUsed"), 3);
    setString(install.settingsFile(), QStringLiteral("NameBase3"), QStringLiteral("Lampes TSF"));
    setString(install.settingsFile(), QStringLiteral("Language"), QStringLiteral("F"));
    setString(install.settingsFile(), QStringLiteral("3L03"), QStringLiteral("Origine"));
    insertRecords(install.baseFile(3), 3,
                  {{{"IndexUn", 1.0}, {"Reference", "Zenith"}, {"Country", "USA"}},
                   {{"IndexUn", 2.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Alias", "Poste"}}});
    App app;
    app.start();
    TForm1 &f = *app.form;
    QCOMPARE(prompter.all(), QStringList());
    QCOMPARE(f.windowTitle(), QStringLiteral("Lampes TSF"));
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), QStringLiteral("Lampes TSF"));
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), QStringLiteral("2  enregistrements"));
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 3);
    // The list is ordered by Reference: "Ariane" comes first and is on the card.
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ariane"));
    QCOMPARE(f.ctl<QLabel>("DBText3")->text(), QStringLiteral("France"));
    QCOMPARE(f.ctl<QLabel>("Label3")->text(), QStringLiteral("Origine"));
    QCOMPARE(shell::PicturesPath, install.picturesFolder(3));
    QCOMPARE(DM->Query2.recordCount(), 2);
    QCOMPARE(DM->UpdateSQL1.DeleteSQL.first(), QStringLiteral("delete from COLLECT3"));
    QCOMPARE(f.size(), QSize(989, 701));
}

void StartupTest::emptyBaseShowsZeroRecords()
{
    TempInstall install;
    ScriptedPrompter prompter;
    setString(install.settingsFile(), QStringLiteral("Language"), QStringLiteral("E"));
    App app;
    app.start();
    QCOMPARE(app.form->ctl<QLabel>("Label103")->text(), QStringLiteral("0  records"));
    QCOMPARE(app.form->windowTitle(), QStringLiteral("Postes radio"));
    QVERIFY(prompter.all().isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
