// Start-up of the real main window over a temporary installation.

#include "testenv.h"

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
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
    void languageSetting_data();
    void languageSetting();
    void baseNumberOutOfRange_data();
    void baseNumberOutOfRange();
    void badIntegerIsReportedAndStartupGoesOn_data();
    void badIntegerIsReportedAndStartupGoesOn();
    void missingSettingsFile();
    void missingBaseFileIsReportedOnceAndNotCreated();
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

void StartupTest::languageSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("countLine");
    QTest::newRow("F") << "F" << "F" << false << "0  enregistrements";
    QTest::newRow("E") << "E" << "E" << false << "0  records";
    QTest::newRow("Fr: French messages, dialog shown") << "Fr" << "F" << true << "0  enregistrements";
    QTest::newRow("f: English messages") << "f" << "f" << true << "0  records";
    QTest::newRow("empty: first start") << "" << "F" << true << "0  enregistrements";
}

void StartupTest::languageSetting()
{
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(bool, dialogShown);
    QFETCH(QString, countLine);
    TempInstall install;
    ScriptedPrompter prompter;
    setString(install.settingsFile(), QStringLiteral("Language"), stored);
    App app;
    app.start();
    QCOMPARE(shell::LanguageSetting, stored);
    QCOMPARE(QString(shell::LanguageCode), code);
    QCOMPARE(app.form8->isVisible(), dialogShown);
    QCOMPARE(app.form->ctl<QLabel>("Label103")->text(), countLine);
}

void StartupTest::baseNumberOutOfRange_data()
{
    QTest::addColumn<int>("lastUsed");
    QTest::newRow("0") << 0;
    QTest::newRow("8") << 8;
}

void StartupTest::baseNumberOutOfRange()
{
    QFETCH(int, lastUsed);
    TempInstall install;
    ScriptedPrompter prompter;
    setDword(install.settingsFile(), QStringLiteral("LastUsed"), lastUsed);
    App app;
    app.start();
    QVERIFY(prompter.messages.size() >= 2);
    QCOMPARE(prompter.messages.mid(0, 2),
             QStringList({QStringLiteral("Base inconnue.  Erreur 34"), QStringLiteral("Base inconnue.  Erreur 27")}));
    for (int b = 33; b <= 39; ++b)
        QVERIFY(app.form->control(QStringLiteral("BitBtn%1").arg(b))->isEnabled());
    QCOMPARE(app.form->ctl<QLabel>("Label3")->text(), QStringLiteral("Pays")); // design caption stays
    QCOMPARE(app.form->windowTitle(), QStringLiteral("Vitrorama  V 2.6"));
    // The user can still open a base.
    prompter.clear();
    QTest::mouseClick(app.form->ctl<QPushButton>("BitBtn34"), Qt::LeftButton);
    QCOMPARE(prompter.all(), QStringList());
    QCOMPARE(app.form->windowTitle(), QStringLiteral("Lampes"));
}

void StartupTest::badIntegerIsReportedAndStartupGoesOn_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("message");
    QTest::newRow("Backup missing") << false << "Echec à l'obtention des données pour 'Backup'";
    QTest::newRow("Backup stored as text") << true << "Type de données incorrect pour 'Backup'";
}

void StartupTest::badIntegerIsReportedAndStartupGoesOn()
{
    QFETCH(bool, asText);
    QFETCH(QString, message);
    TempInstall install;
    ScriptedPrompter prompter;
    setString(install.settingsFile(), QStringLiteral("Language"), QStringLiteral("F"));
    if (asText)
        setString(install.settingsFile(), QStringLiteral("Backup"), QStringLiteral("1"));
    else
        removeValue(install.settingsFile(), QStringLiteral("Backup"));
    insertRecords(install.baseFile(1), 1, {{{"IndexUn", 1.0}, {"Reference", "Radiola"}}});
    App app;
    app.start();
    QCOMPARE(prompter.errors, QStringList{message});
    // The installer's value stands in, and the rest of start-up is done.
    QVERIFY(app.form->ctl<QCheckBox>("CheckBox2")->isChecked());
    QCOMPARE(app.form->windowTitle(), QStringLiteral("Postes radio"));
    QCOMPARE(app.form->ctl<QLabel>("DBText1")->text(), QStringLiteral("Radiola"));
    QVERIFY(!app.form->control("BitBtn33")->isEnabled());
}

void StartupTest::missingSettingsFile()
{
    TempInstall install;
    ScriptedPrompter prompter;
    QFile::remove(install.settingsFile());
    App app;
    app.start();
    QVERIFY(!prompter.messages.isEmpty());
    QCOMPARE(prompter.messages.first(), QStringLiteral("La clé App Paths\\Vitrorama_V2.6 n'existe pas"));
    QCOMPARE(QString(shell::LanguageCode), QStringLiteral("E"));
    QVERIFY(!QFile::exists(install.settingsFile()));
}

void StartupTest::missingBaseFileIsReportedOnceAndNotCreated()
{
    TempInstall install;
    ScriptedPrompter prompter;
    setString(install.settingsFile(), QStringLiteral("Language"), QStringLiteral("F"));
    QVERIFY(QFile::remove(install.baseFile(1)));
    App app;
    app.start();
    QCOMPARE(prompter.errors.size(), 1);
    QVERIFY(prompter.errors.first().contains(QStringLiteral("COLLECT1.DB")));
    QVERIFY(!QFile::exists(install.baseFile(1)));
    QCOMPARE(app.form->ctl<QLabel>("Label103")->text(), QStringLiteral("0  enregistrements"));
    // The other bases stay within reach.
    prompter.clear();
    insertRecords(install.baseFile(2), 2, {{{"IndexUn", 1.0}, {"Reference", "6V6"}}});
    QTest::mouseClick(app.form->ctl<QPushButton>("BitBtn34"), Qt::LeftButton);
    QCOMPARE(prompter.all(), QStringList());
    QCOMPARE(app.form->ctl<QLabel>("DBText1")->text(), QStringLiteral("6V6"));
    QVERIFY(!QFile::exists(install.baseFile(1)));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
