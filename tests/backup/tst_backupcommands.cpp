// The automatic backup of every base when the program closes, and the
// manual backup of the open base.

#include "backupfixture.h"
#include "testenv.h"

#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "backup/labelsfile.h"
#include "bases/datamodule.h"
#include "shell/ui/questionform.h"
#include "shell/appstate.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace testenv;
using namespace backupfixture;

namespace {

QString archivePath(const TempInstall &install, int n)
{
    return install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
}

QStringList baseFiles()
{
    QStringList names;
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("COLLECT%1.DB").arg(n);
    return names;
}

// What the folder holds while the program runs: its lock too.
QStringList whileRunning(QStringList names)
{
    names << QStringLiteral("Vitrorama.lock");
    names.sort();
    return names;
}

QStringList withArchives()
{
    QStringList names = baseFiles();
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
    names.sort();
    return names;
}

// The records of the base held in an archive.
QList<Record> archivedRecords(const QString &archive, int n)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    writeFile(copy, entries(archive).value(0).second);
    return readRecords(copy, n);
}

int clickButton(QDialog &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    return dialog.result();
}

const QString SmallerFr = QStringLiteral(
    "La sauvegarde de la base n° 2 est de taille inferieure à celle de la précédente sauvegarde\n\n"
    "  - Précédente sauvegarde : %1 octets\n  - Nouvelle sauvegarde : %2 octets\n\nEcraser la précédente sauvegarde ?");

} // namespace

class BackupCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void closingSavesEveryBase();
    void closingWithOptionOffChangesNothing();
    void smallerArchiveAsksFirst_data();
    void smallerArchiveAsksFirst();
    void failingBaseKeepsItsArchiveAndOthersGoOn();
    void manualBackupProposesNameAndMayBeCancelled_data();
    void manualBackupProposesNameAndMayBeCancelled();
    void manualBackupOverExistingArchive_data();
    void manualBackupOverExistingArchive();
    void manualBackupFailureIsReported();
    void fullDiskKeepsThePreviousArchive_data();
    void fullDiskKeepsThePreviousArchive();
};

void BackupCommandsTest::closingSavesEveryBase()
{
    Session s;
    s.setLanguage(QStringLiteral("F"));
    s.insert(1, records(4, QStringLiteral("Poste")));
    s.insert(5, records(2, QStringLiteral("Lampe")));
    s.setString(QStringLiteral("NameBase5"), QStringLiteral("Lampes"));
    s.start();
    const QString folder = s.install.databaseFolder();
    // Left by an earlier run that stopped half-way.
    writeFile(folder + QStringLiteral("Vitrorama_AutoSave3_tmp.zip"), "partial");
    QVERIFY(s.form().ctl<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked());

    QVERIFY(s.form().close());
    QCOMPARE(s.form().windowTitle(),
             QString(73, QLatin1Char(' ')) + QStringLiteral("************ ATTENDRE : SAUVEGARDE EN COURS ************"));
    QCOMPARE(s.prompter.all(), QStringList());
    QCOMPARE(listing(folder), whileRunning(withArchives()));
    const QByteArray labels = backup::currentLabelsFile();
    for (int n = 1; n <= 7; ++n) {
        const auto content = entries(archivePath(s.install, n));
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].first, QStringLiteral("COLLECT%1.DB").arg(n));
        QCOMPARE(content[1], qMakePair(QStringLiteral("Labels_1-6.txt"), labels));
    }
    QCOMPARE(labels.mid(4 * 416, 32), backup::labelsField(QStringLiteral("Lampes"), 32));
    QCOMPARE(archivedRecords(archivePath(s.install, 1), 1), readRecords(s.install.baseFile(1), 1));
    QCOMPARE(archivedRecords(archivePath(s.install, 5), 5), readRecords(s.install.baseFile(5), 5));
}

void BackupCommandsTest::closingWithOptionOffChangesNothing()
{
    Session s(QStringLiteral("E"));
    s.form().ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(false);
    const QString folder = s.install.databaseFolder();
    const QString title = s.form().windowTitle();
    QList<QByteArray> before;
    for (int n = 1; n <= 7; ++n)
        before << readFile(s.install.baseFile(n));

    QVERIFY(s.form().close());
    QCOMPARE(listing(folder), whileRunning(baseFiles()));
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(readFile(s.install.baseFile(n)), before[n - 1]);
    QCOMPARE(s.form().windowTitle(), title);
    QVERIFY(!app().base().table.isOpen());
}

void BackupCommandsTest::smallerArchiveAsksFirst_data()
{
    QTest::addColumn<int>("previousExtra"); // bytes the previous archive of base 2 has beyond the new one
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("equal size") << 0 << false << false << true;
    QTest::newRow("new one larger") << -1 << false << false << true;
    QTest::newRow("one byte smaller, Cancel") << 1 << false << true << false;
    QTest::newRow("one byte smaller, Yes") << 1 << true << true << true;
}

void BackupCommandsTest::smallerArchiveAsksFirst()
{
    QFETCH(int, previousExtra);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    TempInstall install;
    ScriptedPrompter prompter;
    insertRecords(install.baseFile(2), 2, records(50, QStringLiteral("Ancien")));
    const QString folder = install.databaseFolder();
    backup::backUpAllBases(folder);
    const QString two = archivePath(install, 2);
    const qint64 size = QFileInfo(two).size();

    // The previous archive of base 2 made larger or smaller than the next one
    // will be; the content it reads back stays a sound archive either way.
    QByteArray previous = readFile(two);
    if (previousExtra > 0)
        previous += QByteArray(previousExtra, '\0');
    else if (previousExtra < 0)
        previous.chop(-previousExtra);
    writeFile(two, previous);
    const QByteArray sixBefore = readFile(archivePath(install, 6));
    insertRecords(install.baseFile(6), 6, records(3, QStringLiteral("Nouveau")));

    prompter.answers << answer;
    backup::backUpAllBases(folder);
    QCOMPARE(prompter.questions,
             asked ? QStringList{SmallerFr.arg(size + previousExtra).arg(size)} : QStringList());
    QCOMPARE(prompter.errors, QStringList());
    QCOMPARE(listing(folder), withArchives());
    if (replaced)
        QCOMPARE(QFileInfo(two).size(), size);
    else
        QCOMPARE(readFile(two), previous);
    // The bases after it are saved all the same.
    QVERIFY(readFile(archivePath(install, 6)) != sixBefore);
    QCOMPARE(archivedRecords(archivePath(install, 6), 6).size(), 3);
}

void BackupCommandsTest::failingBaseKeepsItsArchiveAndOthersGoOn()
{
    TempInstall install;
    ScriptedPrompter prompter;
    language::setCode(QLatin1Char('E'));
    const QString folder = install.databaseFolder();
    backup::backUpAllBases(folder);
    const QByteArray fourBefore = readFile(archivePath(install, 4));
    writeFile(install.baseFile(4), QByteArray("this is no base").repeated(100));
    insertRecords(install.baseFile(7), 7, records(2, QStringLiteral("Après")));

    backup::backUpAllBases(folder);
    QCOMPARE(prompter.errors.size(), 1);
    QVERIFY2(prompter.errors[0].startsWith(QStringLiteral("There was a problem while trying to back-up database\n\n\"")
                                           + folder + QStringLiteral("Vitrorama_AutoSave4_tmp.zip.")),
             qPrintable(prompter.errors[0]));
    QCOMPARE(readFile(archivePath(install, 4)), fourBefore);
    QCOMPARE(archivedRecords(archivePath(install, 7), 7).size(), 2);
    QCOMPARE(listing(folder), withArchives());
}

void BackupCommandsTest::manualBackupProposesNameAndMayBeCancelled_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("French") << "F" << QStringLiteral("Nom du fichier Zip à créer");
    QTest::newRow("English") << "E" << QStringLiteral("Zip file to create");
}

void BackupCommandsTest::manualBackupProposesNameAndMayBeCancelled()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    Session s(language);
    click(s.form(), "BitBtn36");
    const QStringList before = listing(s.install.databaseFolder());
    click(s.form(), "BitBtn66");
    QCOMPARE(s.prompter.fileRequests.size(), 1);
    const prompts::FileDialogRequest &r = s.prompter.fileRequests[0];
    QCOMPARE(r.fileName, QStringLiteral("Vitrorama_ManualSave4.zip"));
    QCOMPARE(r.folder, s.install.databaseFolder());
    QCOMPARE(r.defaultExtension, QStringLiteral("zip"));
    QCOMPARE(r.title, title);
    QCOMPARE(s.prompter.all(), QStringList());
    QCOMPARE(listing(s.install.databaseFolder()), before);
}

void BackupCommandsTest::manualBackupOverExistingArchive_data()
{
    QTest::addColumn<QString>("answer"); // the button of the question form, or none for its close box
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no archive yet") << QString() << true;
    QTest::newRow("overwrite") << "BitBtn01" << true;
    QTest::newRow("cancel") << "BitBtn02" << false;
    QTest::newRow("close box") << "" << false;
}

void BackupCommandsTest::manualBackupOverExistingArchive()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    Session s(QStringLiteral("F"), records(6, QStringLiteral("Poste")));
    // Saved outside the database folder; the open base stays open.
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath(QStringLiteral("mes postes.zip"));
    const bool exists = !answer.isNull();
    if (exists)
        writeFile(archive, "an older archive");
    if (!answer.isEmpty())
        s.prompter.dialogAnswers << [answer](QDialog &d) { return clickButton(d, answer.toLatin1().constData()); };
    const QStringList before = listing(s.install.databaseFolder());
    s.prompter.files << archive;

    click(s.form(), "BitBtn66");
    QCOMPARE(s.prompter.dialogs, exists ? QStringList{QStringLiteral("Form9")} : QStringList());
    if (exists) {
        QCOMPARE(s.app().form9->findChild<QLabel *>("Label02")->text(), archive);
        QCOMPARE(s.app().form9->findChild<QLabel *>("Label01")->text(), QStringLiteral("Le fichier Zip :"));
        QCOMPARE(s.app().form9->findChild<QPushButton *>("BitBtn01")->text(), QStringLiteral("Ecraser ce fichier"));
    }
    if (replaced) {
        QCOMPARE(s.prompter.messages, QStringList{QStringLiteral("La base actuellement ouverte\nà été correctement sauvegardée")});
        QCOMPARE(entryNames(archive), (QStringList{QStringLiteral("COLLECT1.DB"), QStringLiteral("Labels_1-6.txt")}));
        QCOMPARE(archivedRecords(archive, 1), readRecords(s.install.baseFile(1), 1));
    } else {
        QCOMPARE(s.prompter.messages, QStringList());
        QCOMPARE(readFile(archive), QByteArray("an older archive"));
    }
    QCOMPARE(listing(elsewhere.path()), QStringList{QStringLiteral("mes postes.zip")});
    QCOMPARE(listing(s.install.databaseFolder()), before);
    QVERIFY(app().base().table.isOpen());
    QCOMPARE(app().base().mainList.rowCount(), 6);
}

void BackupCommandsTest::manualBackupFailureIsReported()
{
    Session s(QStringLiteral("F"), records(2, QStringLiteral("Poste")));
    const QString archive = s.install.root() + QStringLiteral("/no such folder/Vitrorama_ManualSave1.zip");
    s.prompter.files << archive;
    click(s.form(), "BitBtn66");
    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY(s.prompter.errors[0].startsWith(
        QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n\"") + archive + QLatin1Char('.')));
    QVERIFY(!QFileInfo::exists(QFileInfo(archive).absolutePath()));
    QVERIFY(app().base().table.isOpen());
}

void BackupCommandsTest::fullDiskKeepsThePreviousArchive_data()
{
    // Room left beside the bases: none for the copy of base 1, or room for
    // the copy and not for the archive made of it.
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("roomForTheCopy");
    QTest::newRow("at exit, no room for the copy") << false << false;
    QTest::newRow("at exit, no room for the archive") << false << true;
    QTest::newRow("manual, no room for the copy") << true << false;
    QTest::newRow("manual, no room for the archive") << true << true;
}

void BackupCommandsTest::fullDiskKeepsThePreviousArchive()
{
    QFETCH(bool, manual);
    QFETCH(bool, roomForTheCopy);
    Session s;
    s.setLanguage(QStringLiteral("F"));
    // Texts that pack badly, so the archive is not much smaller than the base.
    QList<Record> many;
    for (int i = 1; i <= 2000; ++i)
        many << Record{{QStringLiteral("IndexUn"), i},
                       {QStringLiteral("Reference"), QStringLiteral("R%1").arg(i)},
                       {QStringLiteral("Descriptio"),
                        QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex())}};
    s.insert(1, many);
    const QString folder = s.install.databaseFolder();
    const QString archive = manual ? folder + backup::manualArchiveName(1) : archivePath(s.install, 1);
    if (manual)
        writeFile(archive, "an older archive");
    else
        backup::backUpAllBases(folder);
    const QByteArray previous = readFile(archive);
    s.start();
    const QStringList listed = listing(folder);

    if (manual) {
        s.prompter.files << archive;
        s.prompter.dialogAnswers << [](QDialog &d) { return clickButton(d, "BitBtn01"); }; // overwrite
    }
    {
        // Room for a few pages: the copy of the base, which the database
        // engine writes, fits only where it is meant to.
        const qint64 room = 16 * 1024;
        FullDisk full(room, roomForTheCopy ? QFileInfo(s.install.baseFile(1)).size() + 8 * 1024 : room);
        QVERIFY(full.ok());
        if (manual)
            click(s.form(), "BitBtn66");
        else
            backup::backUpAllBases(folder);
    }
    QCOMPARE(s.prompter.messages, QStringList());
    QVERIFY2(!s.prompter.errors.isEmpty(), "the full disk was not reported");
    const QString failed = manual ? archive : backup::autoTempArchivePath(folder, 1);
    QVERIFY2(s.prompter.errors[0].startsWith(
                 QStringLiteral("Il y a eu un problème lors de la sauvegarde de la base de données\n\n\"") + failed + QLatin1Char('.')),
             qPrintable(s.prompter.errors[0]));
    QVERIFY2(s.prompter.errors[0].contains(QLatin1String("full")) || s.prompter.errors[0].contains(FullDisk::refusal()),
             qPrintable(s.prompter.errors[0]));
    QCOMPARE(readFile(archive), previous);
    QCOMPARE(listing(folder), listed);
    QVERIFY(app().base().table.isOpen());
    QCOMPARE(app().base().mainList.rowCount(), 2000);
}

QTEST_MAIN(BackupCommandsTest)
#include "tst_backupcommands.moc"
