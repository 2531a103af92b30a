// Opening a record's pictures and attached file from the card, with a
// stand-in desktop opener that records what it is handed.

#include "testenv.h"

#include "bases/datamodule.h"
#include "card/openfiles.h"
#include "card/ui/cardpage.h"
#include "platform/desktop.h"
#include "shell/shellstate.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testenv;

class OpenFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void pathResolution_data();
    void pathResolution();
    void failureMessages_data();
    void failureMessages();
    void runnableFiles_data();
    void runnableFiles();
    void buttonsOpenTheRecordsFiles();
    void emptyFieldBeepsTwice();
    void failuresAreReported();
    void fileWithoutProgramSaysSo();
};

namespace {

// Installs itself as the desktop opener for its lifetime and removes itself on destruction, so it
// must outlive the commands it watches. Each URL is noted in call order, and accept is what the
// desktop answers back.
class RecordingOpener : public desktop::Opener
{
public:
    RecordingOpener() { desktop::install(this); }
    ~RecordingOpener() override { desktop::install(nullptr); }
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return accept;
    }
    QList<QUrl> urls;
    bool accept = true;
};

// Adds the owner execute bits to the file's existing permissions.
void writeProgram(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// Encodes an 8×8 image as JPEG through a QBuffer, so the picture rows carry real picture content.
QByteArray jpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Built once and shared by every test that writes a picture.
const QByteArray Jpeg = jpeg();
const QByteArray Pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");

} // namespace

void OpenFilesTest::pathResolution_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // The folder ends in a slash; resolved paths must not double it.
    const QString folder = QStringLiteral("/data/photos/Base1/");
    QTest::newRow("bare name") << "poste.jpg" << folder + "poste.jpg";
    QTest::newRow("sub-folder") << "Philips/1938/poste.jpg" << folder + "Philips/1938/poste.jpg";
    // Backslashes in stored names become forward slashes before the join.
    QTest::newRow("back-slashed sub-folder") << "Philips\\1938\\poste.jpg" << folder + "Philips/1938/poste.jpg";
    QTest::newRow("absolute") << "/home/jean/schemas/BX.pdf" << "/home/jean/schemas/BX.pdf";
    // A drive-letter path is kept as absolute, with only its slashes turned.
    QTest::newRow("Windows drive") << "C:\\Schemas\\BX.pdf" << "C:/Schemas/BX.pdf";
    QTest::newRow("attached file without a folder") << "BX.pdf" << folder + "BX.pdf";
}

void OpenFilesTest::pathResolution()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(card::recordFilePath(stored, QStringLiteral("/data/photos/Base1/")), expected);
}

void OpenFilesTest::failureMessages_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("expected");
    // The value holds a backslash, %1 and %s, so any message that treated it as a format string or
    // flipped its slashes would differ from the expected text.
    const QString v = QStringLiteral("Sch\\a%1b%s.pdf");
    QTest::newRow("0") << 0 << "Désolé, mais l'ordinateur est à court de mémoire";
    QTest::newRow("2") << 2
                       << "Désolé, mais le programme ou l'objet suivant :\n\" " + v
                              + " \"\n ne peut pas être ouvert dans la configuration actuelle.\n\nVEUILLEZ DÉCLARER "
                                "DANS WINDOWS \nUNE ASSOCIATION POUR CETTE EXTENSION !";
    QTest::newRow("3") << 3 << "Chemin introuvable";
    QTest::newRow("5") << 5 << "Accés refusé au fichier " + v;
    QTest::newRow("8") << 8 << "Mémoire insuffisante pour terminer l'opération";
    QTest::newRow("11") << 11 << "Le fichier " + v + " est invalide";
    QTest::newRow("26") << 26 << "Erreur de partage";
    QTest::newRow("27") << 27
                        << "Le fichier " + v
                               + "  a une association Windows incorrecte.\n\nVEUILLEZ FAIRE\n \"Poste de "
                                 "travail->Outils->Option des dossiers->Types de fichiers->Modifier\" !";
    QTest::newRow("28") << 28 << "Désolé, mais la transaction DDE a échoué (Time-out)";
    QTest::newRow("29") << 29 << "Désolé, mais la transaction DDE a échoué";
    QTest::newRow("30") << 30 << "Désolé, mais une autre transaction DDE est en cours";
    QTest::newRow("31") << 31
                        << "Le fichier " + v
                               + "  n'a pas d'association Windows.\n\nVEUILLEZ FAIRE\n \"Poste de travail->Outils->Option "
                                 "des dossiers->Types de fichiers->Nouveau\" !";
    QTest::newRow("32") << 32 << "Désolé, DLL manquante";
    // Results with no text of their own, such as 1 and 12, get the same fallback message.
    QTest::newRow("1") << 1 << "Switch error 789";
    QTest::newRow("12") << 12 << "Switch error 789";
}

void OpenFilesTest::failureMessages()
{
    QFETCH(int, result);
    QFETCH(QString, expected);
    // French whatever the language; the value inserted as it is stored.
    for (bool french : {true, false})
        QCOMPARE(card::openFailureMessage(result, QStringLiteral("Sch\\a%1b%s.pdf"), french), expected);
}

// Whether a file may run depends on its name, its content and the execute bit together, as the
// rows show.
void OpenFilesTest::runnableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("runnable");
    QTest::newRow("picture") << "poste.jpg" << Jpeg << false << false;
    // Picture and document content stays not runnable even with the execute bit set.
    QTest::newRow("picture marked executable") << "poste.jpg" << Jpeg << true << false;
    QTest::newRow("document") << "schema.pdf" << Pdf << false << false;
    QTest::newRow("document marked executable") << "schema.pdf" << Pdf << true << false;
    QTest::newRow("text") << "notes.txt" << QByteArray("Lampes neuves\n") << false << false;
    // Plain text with the execute bit set counts as runnable.
    QTest::newRow("text marked executable") << "notes.txt" << QByteArray("rm -rf ~\n") << true << true;
    // Script content counts even under a picture name and without the execute bit.
    QTest::newRow("script named as a picture") << "poste.jpg" << QByteArray("#!/bin/sh\necho x\n") << false << true;
    // A script name or desktop-entry content counts without the execute bit.
    QTest::newRow("shell script") << "install.sh" << QByteArray("echo x\n") << false << true;
    QTest::newRow("desktop entry") << "poste.desktop"
                                   << QByteArray("[Desktop Entry]\nType=Application\nExec=xterm\nName=x\n") << false
                                   << true;
    QTest::newRow("program") << "prog" << QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16)
                             << true << true;
    QTest::newRow("Windows program") << "setup.exe" << QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) << false << true;
}

void OpenFilesTest::runnableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, runnable);
    // Each data row gets a fresh directory, removed when the row ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (executable)
        writeProgram(path, content);
    else
        writeFile(path, content);
    QCOMPARE(card::isRunnable(path), runnable);
}

void OpenFilesTest::buttonsOpenTheRecordsFiles()
{
    Session env;
    const QString pictures = env.install.picturesFolder(1);
    writeFile(QDir(pictures).filePath(QStringLiteral("Philips/poste.jpg")), Jpeg);
    writeFile(QDir(pictures).filePath(QStringLiteral("dos.jpg")), Jpeg);
    writeFile(QDir(env.install.root()).filePath(QStringLiteral("docs/BX 500.pdf")), Pdf);
    const QString schema = QDir(env.install.root()).filePath(QStringLiteral("docs/BX 500.pdf"));
    // Picture1 is stored back-slashed in a sub-folder, Picture2 as a bare name, and Schema2 as an
    // absolute path containing a space.
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "BX500"}, {"Picture1", "Philips\\poste.jpg"},
                    {"Picture2", "dos.jpg"}, {"Schema2", schema}}});
    TForm1 &f = env.start();
    RecordingOpener opener;
    const QString before = QDir::currentPath();
    for (const char *button : {"BitBtn50", "BitBtn51", "BitBtn25"}) {
        // A hidden button fails here with its own name, before any click.
        QVERIFY2(f.control(QLatin1String(button))->isVisible(), button);
        mouseClick(f, button);
    }
    // Any message the commands produced is printed with the failure.
    QVERIFY2(env.prompter.all().isEmpty(), qPrintable(env.prompter.all().join('\n')));
    // URLs arrive in click order: Picture1 resolved under the pictures folder with forward
    // slashes, then Picture2, then the schema's absolute path.
    QCOMPARE(opener.urls,
             (QList<QUrl>{QUrl::fromLocalFile(QDir(pictures).filePath(QStringLiteral("Philips/poste.jpg"))),
                          QUrl::fromLocalFile(QDir(pictures).filePath(QStringLiteral("dos.jpg"))),
                          QUrl::fromLocalFile(schema)}));
    // Opening files leaves the process's current directory unchanged.
    QCOMPARE(QDir::currentPath(), before);
}

void OpenFilesTest::emptyFieldBeepsTwice()
{
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Sans fichiers"}}});
    TForm1 &f = env.form();
    RecordingOpener opener;
    // Cleared so messages from starting the session are not counted.
    env.prompter.clear();
    f.runCommand([&] { f.cardPage()->onOpenSchema(); });
    // An empty field only beeps twice; nothing is shown and nothing reaches the opener.
    QCOMPARE(env.prompter.beeps, 2);
    QVERIFY(env.prompter.all().isEmpty());
    QVERIFY(opener.urls.isEmpty());
}

void OpenFilesTest::failuresAreReported()
{
    Session env;
    const QString pictures = env.install.picturesFolder(1);
    writeProgram(QDir(pictures).filePath(QStringLiteral("lance.sh")), "#!/bin/sh\necho x\n");
    writeFile(QDir(pictures).filePath(QStringLiteral("poste.jpg")), Jpeg);
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "lance.sh"}, {"Picture2", "poste.jpg"},
                    {"Schema2", "manque.pdf"}}});
    env.setLanguage(QStringLiteral("E"));
    TForm1 &f = env.start();
    RecordingOpener opener;
    // From here on the opener reports failure for anything it is handed.
    opener.accept = false;
    env.prompter.clear();
    f.runCommand([&] { f.cardPage()->onOpenPicture1(); }); // a script: never handed over
    f.runCommand([&] { f.cardPage()->onOpenPicture2(); }); // the desktop has no program for it
    f.runCommand([&] { f.cardPage()->onOpenSchema(); }); // not there
    // One message per command, in command order. Only the second file reached the opener, so its
    // refusal maps to result 31, while the missing schema gives result 2.
    QCOMPARE(env.prompter.errors,
             (QStringList{card::openFailureMessage(card::Refused, QStringLiteral("lance.sh"), false),
                          card::openFailureMessage(31, QStringLiteral("poste.jpg"), false),
                          card::openFailureMessage(2, QStringLiteral("manque.pdf"), false)}));
    // The Refused message has English text when English is set, unlike the numeric results, which
    // stay French.
    QVERIFY(env.prompter.errors[0].startsWith(QLatin1String("The file lance.sh is a program or a script")));
    // The opener saw only the picture: the script and the missing file were stopped before it.
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(pictures).filePath(QStringLiteral("poste.jpg")))});
}

// The desktop's own opener: with no program for the file's kind, xdg-open
// would start all the same and nothing would open. Stand-ins for the two
// desktop tools stand first on the path: the association list knows no
// program, and the launcher notes any start.
void OpenFilesTest::fileWithoutProgramSaysSo()
{
    QTemporaryDir tools;
    const QString asked = tools.filePath(QStringLiteral("asked"));
    const QString started = tools.filePath(QStringLiteral("started"));
    // This xdg-mime writes its arguments to the "asked" file and prints nothing, so the
    // default-application query gets an empty answer.
    writeProgram(tools.filePath(QStringLiteral("xdg-mime")), QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(asked).toUtf8());
    // This xdg-open only creates the "started" file, so any launch leaves a mark.
    writeProgram(tools.filePath(QStringLiteral("xdg-open")), QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(started).toUtf8());
    const QByteArray path = qgetenv("PATH");
    // The tools directory goes before the saved PATH so both scripts are found first.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);

    Session env;
    const QString schema = QDir(env.install.root()).filePath(QStringLiteral("docs/BX 500.pdf"));
    writeFile(schema, Pdf);
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "BX500"}, {"Schema2", schema}}});
    env.setLanguage(QStringLiteral("E"));
    TForm1 &f = env.start();
    env.prompter.clear();
    // No recording opener is installed here, so the command goes through the desktop's own opener.
    f.runCommand([&] { f.cardPage()->onOpenSchema(); });
    // PATH is restored before any check, so a failing check cannot leave it changed.
    qputenv("PATH", path);

    // The message carries the schema's full stored path.
    QCOMPARE(env.prompter.errors, QStringList{card::openFailureMessage(card::NoAssociation, schema, false)});
    QFile question(asked);
    QVERIFY(question.open(QIODevice::ReadOnly));
    // The opener asked for the default program of the PDF's type before deciding.
    QCOMPARE(question.readAll().trimmed(), QByteArray("query default application/pdf"));
    // Waits 200 ms so a launch running in the background would have time to create the file.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(started));
}

QTEST_MAIN(OpenFilesTest)
#include "tst_openfiles.moc"
