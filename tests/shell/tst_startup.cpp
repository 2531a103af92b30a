// Start-up of the real main window over a temporary installation.

#include "testenv.h"
#include "corekill.h"

#include "shell/appstate.h"
#include "bases/baseslock.h"
#include "bases/datamodule.h"
#include "platform/errors.h"
#include "platform/wholefile.h"
#include "reports/cardhtml.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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
    void anotherCopyHoldingTheBases_data();
    void anotherCopyHoldingTheBases();
    void theRunLetsItsBasesFolderGo();
    void startRemovesWhatAKilledCardHtmlLeft();
};

void StartupTest::opensLastUsedBaseWithItsFirstRecord()
{
    Session env;
    // Settings are written before env.start() so that start-up reads them: LastUsed 3 makes base 3
    // the one opened, which is why the title and Edit54 show NameBase3's text.
    env.setDword(QStringLiteral("LastUsed"), 3);
    env.setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes TSF"));
    env.setLanguage(QStringLiteral("F"));
    env.setString(QStringLiteral("3L03"), QStringLiteral("Origine"));
    // The rows go in with IndexUn opposite to the Reference order: "Zenith" has index 1, yet the
    // card below shows "Ariane", so the list is sorted by Reference and not by insertion or index.
    env.insert(3, {{{"IndexUn", 1.0}, {"Reference", "Zenith"}, {"Country", "USA"}},
                   {{"IndexUn", 2.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Alias", "Poste"}}});
    TForm1 &f = env.start();
    // A clean start raises no message, error or question of any kind, so the prompter's full
    // record stays empty.
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(f.windowTitle(), QStringLiteral("Lampes TSF"));
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), QStringLiteral("Lampes TSF"));
    // The count line is the number, two spaces, then the word in the stored language; French here
    // because of setLanguage("F").
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), QStringLiteral("2  enregistrements"));
    // b runs over 1..7, naming BitBtn33..BitBtn39; only BitBtn35 (32 + 3) is disabled, the button
    // of base 3, which is already open.
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(f.control(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 3);
    // The list is ordered by Reference: "Ariane" comes first and is on the card.
    QCOMPARE(f.ctl<QLabel>("DBText1")->text(), QStringLiteral("Ariane"));
    QCOMPARE(f.ctl<QLabel>("DBText3")->text(), QStringLiteral("France"));
    // Label3 takes the text stored under "3L03" for base 3; baseNumberOutOfRange shows its design
    // caption "Pays" when no base is opened.
    QCOMPARE(f.ctl<QLabel>("Label3")->text(), QStringLiteral("Origine"));
    QCOMPARE(app().session().picturesFolder(), env.install.picturesFolder(3));
    QCOMPARE(app().base().mainList().recordCount(), 2);
    // The first delete statement names COLLECT3, so the update SQL was built for the opened base's
    // table.
    QCOMPARE(app().base().updates().DeleteSQL.first(), QStringLiteral("delete from COLLECT3"));
    QCOMPARE(f.size(), QSize(989, 701));
}

void StartupTest::emptyBaseShowsZeroRecords()
{
    Session env(QStringLiteral("E"));
    QCOMPARE(env.form().ctl<QLabel>("Label103")->text(), QStringLiteral("0  records"));
    QCOMPARE(env.form().windowTitle(), QStringLiteral("Postes radio"));
    QVERIFY(env.prompter.all().isEmpty());
}

// Each row pairs the raw stored setting with the language code in effect, whether the language
// dialog shows, and the resulting count line.
void StartupTest::languageSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("countLine");
    QTest::newRow("F") << "F" << "F" << false << "0  enregistrements";
    QTest::newRow("E") << "E" << "E" << false << "0  records";
    // "Fr" is not accepted as it stands: messages go French, yet the dialog still asks.
    QTest::newRow("Fr: French messages, dialog shown") << "Fr" << "F" << true << "0  enregistrements";
    // A lowercase "f" is kept as the code, but the count line comes out English, like any code
    // other than "F".
    QTest::newRow("f: English messages") << "f" << "f" << true << "0  records";
    // An empty setting counts as a first start: French by default, with the dialog shown.
    QTest::newRow("empty: first start") << "" << "F" << true << "0  enregistrements";
}

void StartupTest::languageSetting()
{
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(bool, dialogShown);
    QFETCH(QString, countLine);
    Session env(stored);
    // The shell keeps the stored text exactly as read, even when it is not one of the accepted
    // codes.
    QCOMPARE(app().shell().LanguageSetting, stored);
    QCOMPARE(QString(language::code()), code);
    QCOMPARE(env.app().languageDialog->isVisible(), dialogShown);
    QCOMPARE(env.form().ctl<QLabel>("Label103")->text(), countLine);
}

void StartupTest::baseNumberOutOfRange_data()
{
    QTest::addColumn<int>("lastUsed");
    // 0 and 8 fall just outside the range 1..7 served by base buttons BitBtn33..BitBtn39.
    QTest::newRow("0") << 0;
    QTest::newRow("8") << 8;
}

void StartupTest::baseNumberOutOfRange()
{
    QFETCH(int, lastUsed);
    Session env;
    env.setDword(QStringLiteral("LastUsed"), lastUsed);
    env.start();
    // At least two messages are required before mid(0, 2) is compared, so a shorter list fails
    // here with a plain message.
    QVERIFY(env.prompter.messages.size() >= 2);
    QCOMPARE(env.prompter.messages.mid(0, 2),
             QStringList({QStringLiteral("Base inconnue.  Erreur 34"), QStringLiteral("Base inconnue.  Erreur 27")}));
    // With no base opened, none of the seven base buttons is disabled.
    for (int b = 33; b <= 39; ++b)
        QVERIFY(env.form().control(QStringLiteral("BitBtn%1").arg(b))->isEnabled());
    QCOMPARE(env.form().ctl<QLabel>("Label3")->text(), QStringLiteral("Pays")); // design caption stays
    QCOMPARE(env.form().windowTitle(), QStringLiteral("Vitrorama  V 2.6"));
    // The user can still open a base.
    env.prompter.clear();
    // BitBtn34 is base 2's button (32 + 2): a click opens that base without any message.
    QTest::mouseClick(env.form().ctl<QPushButton>("BitBtn34"), Qt::LeftButton);
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(env.form().windowTitle(), QStringLiteral("Lampes"));
}

void StartupTest::badIntegerIsReportedAndStartupGoesOn_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("message");
    // The two rows cover an integer setting that is absent and one stored with the wrong type;
    // each has its own French error.
    QTest::newRow("Backup missing") << false << "Echec à l'obtention des données pour 'Backup'";
    QTest::newRow("Backup stored as text") << true << "Type de données incorrect pour 'Backup'";
}

void StartupTest::badIntegerIsReportedAndStartupGoesOn()
{
    QFETCH(bool, asText);
    QFETCH(QString, message);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    if (asText)
        env.setString(QStringLiteral("Backup"), QStringLiteral("1"));
    else
        env.removeValue(QStringLiteral("Backup"));
    // Base 1 gets one row, so the card check below shows that the base opened despite the error.
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Radiola"}}});
    env.start();
    // Exactly one error is reported, and start-up is not stopped by it.
    QCOMPARE(env.prompter.errors, QStringList{message});
    // The installer's value stands in, and the rest of start-up is done.
    QVERIFY(env.form().ctl<QCheckBox>("CheckBox2")->isChecked());
    QCOMPARE(env.form().windowTitle(), QStringLiteral("Postes radio"));
    QCOMPARE(env.form().ctl<QLabel>("DBText1")->text(), QStringLiteral("Radiola"));
    // BitBtn33 disabled means base 1 is the open one.
    QVERIFY(!env.form().control("BitBtn33")->isEnabled());
}

void StartupTest::missingSettingsFile()
{
    Session env;
    // The settings file is removed before start, so nothing can be read from it.
    QFile::remove(env.install.settingsFile());
    env.start();
    QVERIFY(!env.prompter.messages.isEmpty());
    QCOMPARE(env.prompter.messages.first(), QStringLiteral("La clé App Paths\\Vitrorama_V2.6 n'existe pas"));
    // Without settings the language falls back to "E".
    QCOMPARE(QString(language::code()), QStringLiteral("E"));
    // Start-up reports the missing settings but never writes a new settings file.
    QVERIFY(!QFile::exists(env.install.settingsFile()));
}

void StartupTest::missingBaseFileIsReportedOnceAndNotCreated()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    // Base 1's file is removed; the default Session opens base 1, so its absence shows at start.
    QVERIFY(QFile::remove(env.install.baseFile(1)));
    env.start();
    // Only one error is reported, and it names the missing COLLECT1.DB.
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY(env.prompter.errors.first().contains(QStringLiteral("COLLECT1.DB")));
    // Opening a missing base must not create an empty file in its place.
    QVERIFY(!QFile::exists(env.install.baseFile(1)));
    QCOMPARE(env.form().ctl<QLabel>("Label103")->text(), QStringLiteral("0  enregistrements"));
    // The other bases stay within reach.
    env.prompter.clear();
    // The row is inserted after start, into base 2's file, and is read only when the click opens
    // base 2.
    env.insert(2, {{{"IndexUn", 1.0}, {"Reference", "6V6"}}});
    QTest::mouseClick(env.form().ctl<QPushButton>("BitBtn34"), Qt::LeftButton);
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(env.form().ctl<QLabel>("DBText1")->text(), QStringLiteral("6V6"));
    // Switching base still leaves base 1's file uncreated.
    QVERIFY(!QFile::exists(env.install.baseFile(1)));
}

void StartupTest::anotherCopyHoldingTheBases_data()
{
    QTest::addColumn<bool>("holderRunning");
    QTest::addColumn<bool>("quit");
    // With the holder alive the queued answer decides quitting; with a killed holder no question
    // is asked, so the answer goes unused.
    QTest::newRow("another copy running: quit") << true << true;
    QTest::newRow("another copy running: go on") << true << false;
    QTest::newRow("a copy that was killed") << false << false;
}

void StartupTest::anotherCopyHoldingTheBases()
{
    QFETCH(bool, holderRunning);
    QFETCH(bool, quit);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    const QString folder = env.install.databaseFolder();
    // A new base and a card HTML file the other copy is writing.
    const QString inTheMaking = folder + QStringLiteral("COLLECT1.new-AbCdEf");
    const QString htmlInTheMaking = env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm.~AbCdEf");
    QVERIFY(QDir().mkpath(env.install.picturesFolder(1)));
    for (const QString &path : {inTheMaking, htmlInTheMaking}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    // The pipe makes the parent wait until the child has claimed the folder; without it,
    // env.start() could run before the claim and find the folder free.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t holder = ::fork();
    // The forked child claims the folder with its own BasesLock, reports '1' or '0', then pauses
    // forever so the lock stays held until it is killed.
    if (holder == 0) {
        ::close(ready[0]);
        bases::BasesLock otherCopy;
        const char claimed = otherCopy.claim(folder).ours ? '1' : '0';
        // _exit skips the atexit handlers and static destructors the child copied from the test
        // process.
        if (::write(ready[1], &claimed, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    QVERIFY(holder > 0);
    ::close(ready[1]);
    char claimed = 0;
    QCOMPARE(::read(ready[0], &claimed, 1), ssize_t(1));
    ::close(ready[0]);
    // The child must really hold the lock, or the rows below would test nothing.
    QCOMPARE(claimed, '1');
    // SIGKILL gives the child no chance to release its lock; waitpid reaps it, so the process is
    // gone before the next step.
    auto endHolder = [holder] {
        ::kill(holder, SIGKILL);
        int status = 0;
        ::waitpid(holder, &status, 0);
    };
    // In the killed row the holder dies before start, leaving a lock whose owner no longer runs.
    if (!holderRunning)
        endHolder();

    // The answer is queued for the single question start-up asks while the folder is held; true
    // means quit.
    env.prompter.answers.enqueue(quit);
    env.start();
    // The holder is ended right after start, before any check can return early and leave it
    // running.
    if (holderRunning)
        endHolder();
    if (holderRunning) {
        // The question names the holder's pid and the folder in native separators; the question
        // text is printed if the check fails.
        QCOMPARE(env.prompter.questions.size(), 1);
        QVERIFY2(env.prompter.questions.first().contains(QString::number(holder))
                     && env.prompter.questions.first().contains(QDir::toNativeSeparators(folder)),
                 qPrintable(env.prompter.questions.first()));
        // The other copy's files are no leftovers of this one's.
        QVERIFY(QFileInfo::exists(inTheMaking));
        QVERIFY(QFileInfo::exists(htmlInTheMaking));
        QCOMPARE(app().shell().QuitAtStart, quit);
        QCOMPARE(env.form().isVisible(), !quit);
    } else {
        // A dead holder brings no question, and its unfinished files are removed as leftovers.
        QCOMPARE(env.prompter.questions, QStringList());
        QVERIFY(!QFileInfo::exists(inTheMaking));
        QVERIFY(!QFileInfo::exists(htmlInTheMaking));
        QVERIFY(env.form().isVisible());
        // The killed copy's lock is this one's now: a second claimant is
        // refused and told who holds it.
        QVERIFY(app().session().holdsDatabaseFolder());
        bases::BasesLock second;
        const bases::FolderClaim claim = second.claim(folder);
        QVERIFY(!claim.ours);
        // The holder reported to the second claimant is this test process itself.
        QCOMPARE(claim.holderPid, QCoreApplication::applicationPid());
    }
}

void StartupTest::theRunLetsItsBasesFolderGo()
{
    // Letting go of a lock whose folder is gone warns; a run over a removed
    // installation must have let its folder go already.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("lock file")));
    QString folder;
    {
        Session first;
        first.setLanguage(QStringLiteral("F"));
        folder = first.install.databaseFolder();
        first.start();
        QVERIFY(app().session().holdsDatabaseFolder());
        // While the first run holds its folder, a fresh BasesLock is refused.
        QVERIFY(!bases::BasesLock().claim(folder).ours);
    }
    // After the Session is gone the app holds no folder, so the release happened while the folder
    // still existed.
    QVERIFY(!app().session().holdsDatabaseFolder());
    Session second;
    second.setLanguage(QStringLiteral("F"));
    second.start();
    QVERIFY(app().session().holdsDatabaseFolder());
    // A restart keeps the folder held and raises nothing.
    second.restart();
    QVERIFY(app().session().holdsDatabaseFolder());
    QCOMPARE(second.prompter.all(), QStringList());
}

// A card HTML writing killed midway leaves its new file beside the file it
// was to replace, in the base's picture folder as the settings give it: the
// next start removes it, for every base, and no file of the user's however
// alike its name.
void StartupTest::startRemovesWhatAKilledCardHtmlLeft()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    const QTemporaryDir elsewhere;
    const QString base5Pictures = elsewhere.path() + QStringLiteral("/photos 5");
    // Base 5's pictures are placed outside the installation through PathPicturesBase5, so clean-up
    // must follow the folder the settings give.
    env.setString(QStringLiteral("PathPicturesBase5"), base5Pictures);
    // Leftovers: a base's card name "Vitrorama_<n>.htm", then ".~" and exactly six letters or
    // digits, in bases 1, 3 and 5.
    const QStringList left = {env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm.~Ab12Cd"),
                              env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm.~zzzzzz"),
                              env.install.picturesFolder(3) + QStringLiteral("Vitrorama_3.htm.~9x8Y7w"),
                              base5Pictures + QStringLiteral("/Vitrorama_5.htm.~QwErTy")};
    // User files, each one step off that form: no suffix, three letters, seven characters, no dot,
    // ".html", a prefix, another suffix, or a '-' among the six.
    const QStringList users = {env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm"),
                               env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm.~old"),
                               env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm.~Ab12Cd7"),
                               env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.htm~Ab12Cd"),
                               env.install.picturesFolder(1) + QStringLiteral("Vitrorama_1.html.~Ab12Cd"),
                               env.install.picturesFolder(1) + QStringLiteral("Copie de Vitrorama_1.htm.~Ab12Cd"),
                               env.install.picturesFolder(3) + QStringLiteral("Vitrorama_3.htm.backup"),
                               base5Pictures + QStringLiteral("/Vitrorama_5.htm.~Qw-rTy")};
    // mkpath creates the picture folders first, since none of them needs to exist yet.
    for (const QString &path : left + users) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<HTML>");
    }
    // And what the card HTML's own writer leaves when it is killed.
    const QString target = env.install.picturesFolder(2) + reports::cardHtmlFileName(2);
    QVERIFY(QDir().mkpath(env.install.picturesFolder(2)));
    // The writer's body appends two 65536-byte chunks (1 << 16) and commits; the child must end as
    // Killed, so the commit never took place.
    const ChildEnd end = runKilledAtChange(3, [&] {
        wholefile::Writer file(target);
        if (!file.open() || !file.append(QByteArray(1 << 16, 'h')) || !file.append(QByteArray(1 << 16, 'h')))
            throw VitroError(file.errorString());
        file.commit();
    });
    QCOMPARE(end, ChildEnd::Killed);
    // The target never appeared, and exactly one file starts with its name: the writer's
    // unfinished file.
    QVERIFY(!QFileInfo::exists(target));
    const QDir pictures2(env.install.picturesFolder(2));
    // QDir::Hidden is included so a hidden unfinished file would be counted too.
    const QStringList pattern{reports::cardHtmlFileName(2) + QLatin1Char('*')};
    QCOMPARE(pictures2.entryList(pattern, QDir::Files | QDir::Hidden).size(), 1);
    env.start();
    // After start, nothing starting with the card name remains in base 2's folder, and no message
    // was raised.
    QCOMPARE(pictures2.entryList(pattern, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(env.prompter.all(), QStringList());
    for (const QString &path : left)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString &path : users)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
