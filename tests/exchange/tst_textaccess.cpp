// The text export, the text import and the Access import, driven through
// their buttons on the real main window.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/job.h"
#include "exchange/asciifile.h"
#include "exchange/ui/exchangepage.h"
#include "platform/childreader.h"
#include "shell/mainwindow.h"

#include "shell/pagekit/widgets.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace testenv;

namespace {

// Each test works on its own copy of an Access fixture, placed in the session's installation
// folder, so an import may touch it.
QString fixtureCopy(const Session &s, const QString &name)
{
    return copyAccessFixture(s.install.root(), name);
}

// Three records out of alphabetical order, one with a non-ASCII note. They form the base that
// imports must either replace or leave whole.
QList<Record> threeRecords()
{
    return {
        {{"IndexUn", 1}, {"Reference", "EKCO A22"}, {"Country", "GB"}, {"Quantity", 5}},
        {{"IndexUn", 2}, {"Reference", "Philips 930A"}, {"Country", "NL"}, {"Note", "Cathédrale"}},
        {{"IndexUn", 3}, {"Reference", "Ducretet C5"}, {"Country", "F"}},
    };
}

// Everything that tells the old base apart: its file and its stored names.
struct BaseSnapshot {
    // The raw bytes of base 1's file, so any write to it changes the comparison.
    QByteArray file;
    QString name;
    QString caption1;
    // All three parts must match. A compared snapshot therefore catches a changed file, a renamed
    // base or a changed first caption.
    bool operator==(const BaseSnapshot &o) const { return file == o.file && name == o.name && caption1 == o.caption1; }
};

BaseSnapshot snapshot(Session &s)
{
    // Base 1 only; 1L01 is the key the tests below read as base 1's first caption.
    return {fileBytes(s.install.baseFile(1)), s.readString(QStringLiteral("NameBase1")), s.readString(QStringLiteral("1L01"))};
}

void showImportExport(TForm1 &f)
{
    // The import/export sub-page lies inside the _Gestion page, so that page is shown first.
    f.setActivePage(QStringLiteral("_Gestion"));
    auto *sub = f.ctl<QTabWidget>(QStringLiteral("PageControl3"));
    sub->setCurrentWidget(f.control(QStringLiteral("_Import_Export")));
}

// Imports a text file of these bytes, made in the installation's folder,
// through the import's button, the warning answered Yes.
void importTextFile(Session &s, const QString &name, const QByteArray &bytes)
{
    TForm1 &f = s.form();
    showImportExport(f);
    const QString path = s.install.root() + QLatin1Char('/') + name;
    writeFile(path, bytes);
    // Answers are used in the order the dialogs come, the warning before the file dialog, so true
    // is queued first and answers the warning.
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(path);
    // The click returns once the import is over, so callers check its outcome right after.
    mouseClick(f, "BitBtn53");
}

// Clicks an import's abort button as soon as the import handles events.
void abortSoon(TForm1 &f, const char *button)
{
    // f is captured by reference, so the window must outlive the timer. With delay 0 the click
    // happens at the first event handling, which is inside the import's run.
    QTimer::singleShot(0, &f, [&f, button] { f.ctl<QPushButton>(QLatin1String(button))->click(); });
}

// Clicks an abort button once it is shown beside a bar that counts the
// records: the window also handles its timers while a file is being opened,
// and an abort there would stop the opening, not the copy.
void abortWhenCopying(TForm1 &f, const char *button, const char *bar)
{
    // Parented to the window, so it is deleted with it if it never reaches its click.
    auto *timer = new QTimer(&f);
    QObject::connect(timer, &QTimer::timeout, &f, [&f, button, bar, timer] {
        auto *b = f.ctl<QPushButton>(QLatin1String(button));
        // It fires each time events are handled. It clicks only when the abort button is visible
        // and the bar's maximum is above 0, meaning the bar counts records rather than showing a
        // busy indicator.
        if (b->isVisibleTo(&f) && f.ctl<QProgressBar>(QLatin1String(bar))->maximum() > 0) {
            // The timer is stopped and queued for deletion before the click, so it clicks once
            // even if click() lets events run again.
            timer->deleteLater();
            timer->stop();
            b->click();
        }
    });
    timer->start(0);
}

// One frame of the reader helper's answer.
template <class... Values>
QByteArray helperFrame(char kind, const Values &...values)
{
    // A frame is a quint8 kind followed by each value in order, in QDataStream's default format.
    // For example, helperFrame('Z', qint32(0)) gives the kind byte and four zero bytes.
    QByteArray p;
    QDataStream out(&p, QIODevice::WriteOnly);
    out << quint8(kind);
    (out << ... << values);
    return p;
}

// A file of frames as the helper writes them; the test stops when it cannot.
void writeFrames(const QString &path, const QList<QByteArray> &frames)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // The writer uses the file's native handle, which is valid only while the QFile is open; both
    // end with this function.
    childreader::FrameWriter writer(out.handle());
    for (const QByteArray &f : frames)
        if (!writer.write(f))
            qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// Each slot builds its own Session and drives the real window with clicks, answering every dialog
// through the session's prompter queues. Access slots skip themselves when their fixture is
// absent, and several use FakeReader in place of the helper that reads Access files.
class TextAccessTest : public QObject
{
    Q_OBJECT
private slots:
    void exportWritesTheBaseAndReports();
    void exportKeepsAnExistingFileWhenTheUserDeclines();
    void exportThatCannotBeWrittenSaysWhyInTheUsersLanguage_data();
    void exportThatCannotBeWrittenSaysWhyInTheUsersLanguage();
    void importReplacesTheBaseByTheFile();
    void importReadsTheFileInItsEncoding_data();
    void importReadsTheFileInItsEncoding();
    void importSaysItCutANoteBeyondItsBound_data();
    void importSaysItCutANoteBeyondItsBound();
    void importCutsBetweenCharacters_data();
    void importCutsBetweenCharacters();
    void badTextFilesChangeNothing();
    void abortedImportsLeaveTheOldBase();
    void accessTablesListedThenImported_data();
    void accessTablesListedThenImported();
    void accessListRefusesFilesThatAreNotAccess_data();
    void accessListRefusesFilesThatAreNotAccess();
    void accessOpeningCanBeAbandoned_data();
    void accessOpeningCanBeAbandoned();
    void accessListIsForTheBaseItWasMadeFor();
    void accessImportThatBreaksOffChangesNothing();
    void accessImportCountsTheValuesItCuts_data();
    void accessImportCountsTheValuesItCuts();
    void everyImportSaysWhereTheOldBaseWent_data();
    void everyImportSaysWhereTheOldBaseWent();
};

void TextAccessTest::exportWritesTheBaseAndReports()
{
    // The records go in unsorted; the export writes them ordered by Reference.
    Session s(QStringLiteral("F"), threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const QString target = s.install.root() + QStringLiteral("/out.txt");
    s.prompter.files.enqueue(target);
    mouseClick(f, "BitBtn52");

    // The save dialog proposes a default name, checked on the last file request.
    QCOMPARE(s.prompter.fileRequests.last().fileName, QStringLiteral("Vitrorama_1.txt"));
    const QList<QByteArray> lines = fileBytes(target).split('\n');
    QCOMPARE(lines.size(), 5); // caption line, 3 records, nothing after the last CR LF
    // Sorted by Reference: Ducretet C5, EKCO A22, Philips 930A. Each line keeps its CR because the
    // split is on LF only.
    QVERIFY(lines[1].startsWith("Ducretet C5|"));
    QVERIFY(lines[2].startsWith("EKCO A22|"));
    QVERIFY(lines[3].startsWith("Philips 930A|"));
    // The note's é is written as a single byte, not as UTF-8.
    QVERIFY(lines[3].endsWith("|Cath\xE9" "drale\r"));
    QCOMPARE(s.prompter.messages.last(), QStringLiteral("Fichier  %1 créè\n\nIl contient 3 entrées").arg(target));
    // After the export the window moves to the record page.
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));
    // The main list in the file's order, by Reference alone; the card on the last record written.
    QCOMPARE(app().base().mainList().orderBy(), QStringLiteral("Reference"));
    QCOMPARE(app().base().mainList().currentRow(), 2);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Philips 930A"));
    // Once the run is over, the button is shown again and the bar is hidden.
    QVERIFY(!f.control(QStringLiteral("BitBtn52"))->isHidden());
    QVERIFY(f.control(QStringLiteral("ProgressBar5"))->isHidden());
}

void TextAccessTest::exportThatCannotBeWrittenSaysWhyInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("target"); // under the installation's folder
    QTest::addColumn<QString>("box");
    // The 300-character name makes the write fail on the name, and the other row fails on the
    // missing folder. Each message is in the session's language and names the path through %1.
    QTest::newRow("name too long") << "F" << QStringLiteral("/%1.txt").arg(QString(300, QLatin1Char('n')))
                                   << "Le fichier n'a pas été écrit.\n%1 : nom de fichier trop long";
    QTest::newRow("folder missing") << "E" << "/no such folder/out.txt"
                                    << "The file was not written.\n%1 : no such file or folder";
}

void TextAccessTest::exportThatCannotBeWrittenSaysWhyInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, target);
    QFETCH(QString, box);
    Session s(language, threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const QString path = s.install.root() + target;
    s.prompter.files.enqueue(path);
    mouseClick(f, "BitBtn52");
    // Exactly one error box, and no file left on disk.
    QCOMPARE(s.prompter.errors, QStringList{box.arg(path)});
    QVERIFY(!QFileInfo::exists(path));
}

void TextAccessTest::exportKeepsAnExistingFileWhenTheUserDeclines()
{
    Session s(QStringLiteral("E"), threeRecords());
    TForm1 &f = s.form();
    const QString target = s.install.root() + QStringLiteral("/old.txt");
    writeFile(target, "keep me\r\n");
    s.prompter.files.enqueue(target);
    s.prompter.answers.enqueue(false); // Abort
    // The file dialog is answered first, then the overwrite question with the queued false.
    mouseClick(f, "BitBtn52");
    // Only the overwrite question is asked, and declining it leaves the file's bytes unchanged.
    QCOMPARE(s.prompter.questions.size(), 1);
    QVERIFY(s.prompter.questions[0].startsWith(QStringLiteral("The file \n\n")));
    QCOMPARE(fileBytes(target), QByteArray("keep me\r\n"));
}

void TextAccessTest::importReplacesTheBaseByTheFile()
{
    Session s(QStringLiteral("F"), threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const QString file = s.install.root() + QStringLiteral("/Radios.txt");
    // The header line gives the captions, and the last line has no closing CR LF.
    writeFile(file, "Mod\xE8le|Marque\r\nA1|Note 1\r\nB2|Note 2\r\nC3|Note 3\r\nD4|Note 4");
    s.prompter.answers.enqueue(true); // the warning
    s.prompter.files.enqueue(file);
    mouseClick(f, "BitBtn53");

    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    // The first question is the warning that the current base will be replaced.
    QVERIFY(s.prompter.questions[0].startsWith(QStringLiteral("ATTENTION !!!     La base de données \"")));
    const QList<Record> records = readRecords(s.install.baseFile(1), 1);
    QCOMPARE(records.size(), 4); // the last line has no CR LF and still counts
    QCOMPARE(records[0].value("Reference").toString(), QStringLiteral("A1"));
    QCOMPARE(records[3].value("Note").toString(), QStringLiteral("Note 4"));
    // IndexUn is numbered from 1 in file order, so the fourth line gets 4.
    QCOMPARE(records[3].value("IndexUn").toDouble(), 4.0);
    // With two columns, the first caption goes to slot 1 (1L01) and the second to the note's slot
    // (1L24), leaving slot 2 empty. The base takes the file's name, Radios.txt giving Radios,
    // which is also the window title.
    QCOMPARE(s.readString(QStringLiteral("1L01")), QStringLiteral("Modèle"));
    QCOMPARE(s.readString(QStringLiteral("1L02")), QString());
    QCOMPARE(s.readString(QStringLiteral("1L24")), QStringLiteral("Marque"));
    QCOMPARE(s.readString(QStringLiteral("NameBase1")), QStringLiteral("Radios"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Radios"));
    QCOMPARE(app().base().mainList().recordCount(), 4);
    QVERIFY2(s.prompter.messages.last().startsWith(
                 QStringLiteral("Le fichier Ascii\n\"%1\" \na été importé.\n\nIl comprenait : \n- 4 références\n\n").arg(file)),
             qPrintable(s.prompter.messages.last()));
    // The import button is shown again once the import is over.
    QVERIFY(f.control(QStringLiteral("BitBtn53"))->isVisibleTo(&f));
}

// The same captions and record in each of the encodings a text file
// comes in: what is stored and shown is the same.
void TextAccessTest::importReadsTheFileInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    // The text mixes Latin-1 letters with € and œ, which lie outside Latin-1, so each row must be
    // read in its own encoding to give the same result.
    const QString text = QStringLiteral("Référence|Marque\r\nPoste é€œ|Note à l'œil\r\n");
    QTest::newRow("UTF-8, as spreadsheets and editors save it") << text.toUtf8();
    // The mark is added as raw bytes and must not end up in the first caption.
    QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("code page, as the program writes it")
        << QByteArray("R\xE9" "f\xE9rence|Marque\r\nPoste \xE9\x80\x9C|Note \xE0 l'\x9Cil\r\n");
}

void TextAccessTest::importReadsTheFileInItsEncoding()
{
    QFETCH(QByteArray, file);
    Session s(QStringLiteral("F"), threeRecords());
    importTextFile(s, QStringLiteral("Postes.txt"), file);

    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    const QList<Record> records = readRecords(s.install.baseFile(1), 1);
    QCOMPARE(records.size(), 1);
    // For every row the same record and first caption come out, and the card's label shows the
    // stored reference.
    QCOMPARE(records[0].value("Reference").toString(), QStringLiteral("Poste é€œ"));
    QCOMPARE(records[0].value("Note").toString(), QStringLiteral("Note à l'œil"));
    QCOMPARE(s.readString(QStringLiteral("1L01")), QStringLiteral("Référence"));
    QCOMPARE(s.readString(QStringLiteral("1L24")), QStringLiteral("Marque"));
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Poste é€œ"));
}

void TextAccessTest::importSaysItCutANoteBeyondItsBound_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    QTest::newRow("French") << "F" << "\n- 1 notes de plus de 4194304 caractères : coupées à cette longueur";
    QTest::newRow("English") << "E" << "\n- 1 notes of more than 4194304 characters: cut to that length";
}

void TextAccessTest::importSaysItCutANoteBeyondItsBound()
{
    QFETCH(QString, language);
    QFETCH(QString, said);
    Session s(language, threeRecords());
    // The first note runs 100 characters past the bound. The second line's short note shows that
    // the cut does not spill into the next record.
    importTextFile(s, QStringLiteral("Long.txt"), "C1|C2\r\nR|" + QByteArray(ascii::NoteChars + 100, 'n') + "\r\nS|short\r\n");

    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    const QList<Record> records = readRecords(s.install.baseFile(1), 1);
    QCOMPARE(records.size(), 2);
    // The stored note is exactly NoteChars long.
    QCOMPARE(records[0].value("Note").toString().size(), ascii::NoteChars);
    QCOMPARE(records[1].value("Note").toString(), QStringLiteral("short"));
    // The closing box counts one cut note, in the session's language.
    QVERIFY2(s.prompter.messages.last().contains(said), qPrintable(s.prompter.messages.last()));
}

void TextAccessTest::importCutsBetweenCharacters_data()
{
    // A UTF-8 file's value past its field's width, or a note past its
    // bound, is cut there, and a character of two UTF-16 units across the
    // cut is left out whole. The cut once kept its first half alone, which
    // the base stores as "?".
    QTest::addColumn<QString>("field");
    QTest::addColumn<qsizetype>("width");
    // The Reference width is taken from the field table, so the row follows any change to it.
    const qsizetype referenceWidth = fields::fieldWidth(QStringLiteral("Reference"));
    QTest::newRow("reference, a character across its width") << "Reference" << referenceWidth;
    QTest::newRow("note, a character across its bound") << "Note" << ascii::NoteChars;
}

void TextAccessTest::importCutsBetweenCharacters()
{
    QFETCH(QString, field);
    QFETCH(qsizetype, width);
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two units
    // across is width-1 letters plus two units, width+1 in all. A cut at width would keep only the
    // first unit, so the whole character goes and width-1 remain. within is width-2 letters plus
    // two units, exactly width, so it is kept whole.
    const QString across = QString(width - 1, QLatin1Char('a')) + grin;
    const QString within = QString(width - 2, QLatin1Char('a')) + grin;
    const auto line = [&field](const QString &value) {
        // For the note, the value is the second column after a reference R; otherwise it is the
        // first column, followed by a fixed note.
        return (field == QLatin1String("Note") ? "R|" + value.toUtf8() : value.toUtf8() + "|note") + "\r\n";
    };
    Session s(QStringLiteral("F"), threeRecords());
    importTextFile(s, QStringLiteral("Cut.txt"), "C1|C2\r\n" + line(across) + line(within));

    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    const QList<Record> records = readRecords(s.install.baseFile(1), 1);
    QCOMPARE(records.size(), 2);
    const QString cut = records[0].value(field).toString();
    // Comparing the last three characters first gives a readable failure before the size and full
    // comparisons.
    QCOMPARE(cut.right(3), QString(3, QLatin1Char('a')));
    QCOMPARE(cut.size(), width - 1);
    QVERIFY(cut == QString(width - 1, QLatin1Char('a')));
    // A character that ends at the width is kept.
    const QString kept = records[1].value(field).toString();
    QCOMPARE(kept.right(3), QStringLiteral("a") + grin);
    QVERIFY(kept == within);
}

void TextAccessTest::badTextFilesChangeNothing()
{
    Session s(QStringLiteral("E"), threeRecords());
    TForm1 &f = s.form();
    const BaseSnapshot before = snapshot(s);
    // An empty file and a binary file, each paired with the phrase its error must contain.
    const QList<QPair<QByteArray, QString>> cases = {
        {QByteArray(), QStringLiteral("is empty")},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20), QStringLiteral("is not a text file")},
    };
    for (const auto &c : cases) {
        const QString file = s.install.root() + QStringLiteral("/bad.txt");
        writeFile(file, c.first);
        // Cleared so that each case's error count starts from zero and no earlier answer is left
        // queued.
        s.prompter.clear();
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(file);
        mouseClick(f, "BitBtn53");
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY2(s.prompter.errors[0].contains(c.second), qPrintable(s.prompter.errors[0]));
        // The base's file, name and first caption are unchanged, and the list still holds the
        // three records.
        QVERIFY(snapshot(s) == before);
        QCOMPARE(app().base().mainList().recordCount(), 3);
    }
}

void TextAccessTest::abortedImportsLeaveTheOldBase()
{
    Session s(QStringLiteral("F"), threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const BaseSnapshot before = snapshot(s);

    QByteArray text = "C1|C2\r\n";
    // 2000 lines, so the import is still running when the queued abort click arrives.
    for (int i = 0; i < 2000; ++i)
        text += "R" + QByteArray::number(i) + "|note\r\n";
    const QString file = s.install.root() + QStringLiteral("/many.txt");
    writeFile(file, text);
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(file);
    // Queued before the click, since the click returns only after the import has ended.
    abortSoon(f, "BitBtn65");
    mouseClick(f, "BitBtn53");
    QVERIFY(snapshot(s) == before);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QVERIFY(f.control(QStringLiteral("BitBtn53"))->isVisibleTo(&f));

    // The Access half runs only when its fixture is there; the text half above has been checked by
    // then.
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("ASampleDatabase.accdb"));
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(fixtureCopy(s, QStringLiteral("ASampleDatabase.accdb")));
    // This click only lists the tables; the import itself starts at the table click below.
    mouseClick(f, "BitBtn67");
    s.prompter.answers.enqueue(true); // the column list
    // Armed now, it waits until the copy's bar counts records before clicking.
    abortWhenCopying(f, "BitBtn68", "ProgressBar7");
    // Row 1 is the first table, below the title row.
    f.exchangePage()->onAccessTableClicked(1);
    QVERIFY(snapshot(s) == before);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QVERIFY(f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
    // After the abort the list is gone, the Access button is back and the bar is hidden.
    QVERIFY(!f.control(QStringLiteral("ProgressBar7"))->isVisibleTo(&f));
}

void TextAccessTest::accessTablesListedThenImported_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QString>("name");
    // Each row names a fixture, its table, that table's record count, its first column's name, and
    // the base name taken from the file's name.
    QTest::newRow("Jet") << "DateTestDatabase.mdb" << "DateTest" << 6 << "IDCol" << "DateTestDatabase";
    QTest::newRow("ACE") << "ASampleDatabase.accdb" << "Asset Items" << 65 << "Asset No" << "ASampleDatabase";
}

void TextAccessTest::accessTablesListedThenImported()
{
    QFETCH(QString, fixture);
    QFETCH(QString, table);
    QFETCH(int, records);
    QFETCH(QString, caption1);
    QFETCH(QString, name);
    SKIP_WITHOUT_ACCESS_FIXTURE(fixture);

    Session s(QStringLiteral("F"), threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const QString path = fixtureCopy(s, fixture);
    // The warning is answered yes, then the file dialog receives the copy's path.
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(path);
    mouseClick(f, "BitBtn67");

    auto *grid = f.ctl<QTableWidget>(QStringLiteral("SG5"));
    // Listing replaces the Access button with the table grid.
    QVERIFY(grid->isVisibleTo(&f));
    QVERIFY(!f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
    auto *pathLabel = f.ctl<QLabel>(QStringLiteral("Label116"));
    // The label above the grid shows the path, bold and in dark blue.
    QCOMPARE(pathLabel->text(), path);
    QVERIFY(pathLabel->font().bold());
    QCOMPARE(pathLabel->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    // One title row and one row for the table: column 1 holds its name and column 2 its record
    // count.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(1, 1)->text(), table);
    QCOMPARE(grid->item(1, 2)->text(), QString::number(records));
    // The base stays open while the list waits.
    QCOMPARE(app().base().mainList().recordCount(), 3);

    // A release over the title row does nothing; over the table's row, it
    // asks with the column list and imports.
    clickCell(grid, 0, 1, Qt::LeftButton);
    QVERIFY(grid->isVisibleTo(&f));
    // This answer is for the column-list question, which comes before the import.
    s.prompter.answers.enqueue(true);
    clickCell(grid, 1, 1, Qt::RightButton);
    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    // The question lists the columns numbered from 1, starting with the table's first column.
    QVERIFY(s.prompter.questions.last().startsWith(QStringLiteral("La table sélectionnée contient les champs suivants :\n\n1  %1, ").arg(caption1)));
    // The base file, the main list, the first caption and the base name all follow the table.
    QCOMPARE(readRecords(s.install.baseFile(1), 1).size(), records);
    QCOMPARE(app().base().mainList().recordCount(), records);
    QCOMPARE(s.readString(QStringLiteral("1L01")), caption1);
    QCOMPARE(s.readString(QStringLiteral("NameBase1")), name);
    QVERIFY2(s.prompter.messages.last().contains(QStringLiteral("- %1 références\n\n").arg(records)),
             qPrintable(s.prompter.messages.last()));
    // Once the import ends, the grid is hidden and the Access button is back.
    QVERIFY(!grid->isVisibleTo(&f));
    QVERIFY(f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
}

void TextAccessTest::accessListRefusesFilesThatAreNotAccess_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<bool>("cutDatabases"); // seconds each: one language is enough
    // Only the English row goes on to the truncated databases.
    QTest::newRow("French") << "F" << "Avertissement" << "ERREUR Impossible d'ouvrir la Base de Donnée !!" << false;
    QTest::newRow("English") << "E" << "Warning" << "ERROR Cannot open the database !!" << true;
}

void TextAccessTest::accessListRefusesFilesThatAreNotAccess()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, firstLine);
    QFETCH(bool, cutDatabases);
    Session s(language, threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const BaseSnapshot before = snapshot(s);
    // For each refused path: one error box with the expected title, first line, a blank line and
    // the path. The list is not shown, the button is still there and the base is unchanged.
    const auto refused = [&](const QString &path) {
        s.prompter.clear();
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(path);
        mouseClick(f, "BitBtn67");
        QCOMPARE(s.prompter.errors.size(), 1);
        // The box's own title, its first line, then the reason, all in the
        // interface's language.
        QCOMPARE(s.prompter.errorTitles[0], title);
        QVERIFY2(s.prompter.errors[0].startsWith(firstLine + QStringLiteral("\n\n")), qPrintable(s.prompter.errors[0]));
        QVERIFY2(s.prompter.errors[0].contains(path), qPrintable(s.prompter.errors[0]));
        QVERIFY(!f.control(QStringLiteral("SG5"))->isVisibleTo(&f));
        QVERIFY(f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
        QVERIFY(snapshot(s) == before);
        QCOMPARE(app().base().mainList().recordCount(), 3);
    };

    const QString text = s.install.root() + QStringLiteral("/notes.mdb");
    // A text file with the .mdb extension, so the refusal must come from the content, not the
    // name.
    writeFile(text, "this is a text file\r\n");
    refused(text);
    // The test stops after a failure so that later paths do not add errors on top of the first.
    if (QTest::currentTestFailed() || !cutDatabases)
        return;

    // Cut databases need real ones to cut.
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("ASampleDatabase.accdb"));
    QFile original(fixtureCopy(s, QStringLiteral("DateTestDatabase.mdb")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QString cut = s.install.root() + QStringLiteral("/cut.mdb");
    // A truncated copy of a real database.
    writeFile(cut, original.readAll().left(100000));
    // Cut at the end of a page: libmdb loops on it for good, writing
    // warnings without end.
    const QString looping = s.install.root() + QStringLiteral("/looping.accdb");
    writeFile(looping, fileBytes(fixtureCopy(s, QStringLiteral("ASampleDatabase.accdb"))).left(438272));
    ReaderLimits limits(10000);
    // Both truncated files must be refused the same way as the text file.
    for (const QString &path : {cut, looping}) {
        refused(path);
        if (QTest::currentTestFailed())
            return;
    }
}

void TextAccessTest::accessOpeningCanBeAbandoned_data()
{
    QTest::addColumn<bool>("listing");   // else the opening of the table chosen in the list
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    QTest::newRow("listing the tables") << true << "F" << "La lecture de la base Access %1 a été abandonnée.\nLa base n'a pas été modifiée.";
    QTest::newRow("opening a table") << false << "E" << "The reading of the Access database %1 was abandoned.\nThe database was not changed.";
}

// The helper may work on a database for long without a word (a damaged
// file on which the library loops): meanwhile the bar shows that it works,
// and Abort ends it at once, leaving the base as it was.
void TextAccessTest::accessOpeningCanBeAbandoned()
{
    QFETCH(bool, listing);
    QFETCH(QString, language);
    QFETCH(QString, said);
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
    Session s(language, threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const BaseSnapshot before = snapshot(s);
    const QString path = fixtureCopy(s, QStringLiteral("DateTestDatabase.mdb"));
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(path);
    // For the table row, the list must already be shown, made by the real helper, before the fake
    // one takes over.
    if (!listing) {
        mouseClick(f, "BitBtn67");
        QVERIFY(f.control(QStringLiteral("SG5"))->isVisibleTo(&f));
    }
    // From here the helper is a script that sleeps without answering, so only Abort can end the
    // wait.
    FakeReader reader(s.install.root(), "exec sleep 60");
    ReaderLimits limits(8000);
    bool busyBar = false;
    // Fires whenever events are handled and records whether the bar was ever shown with maximum 0,
    // which QProgressBar draws as a busy indicator.
    auto *watch = new QTimer(&f);
    QObject::connect(watch, &QTimer::timeout, &f, [&f, &busyBar] {
        auto *bar = f.ctl<QProgressBar>(QStringLiteral("ProgressBar7"));
        busyBar = busyBar || (bar->isVisibleTo(&f) && bar->maximum() == 0);
    });
    watch->start(0);
    abortWhenCopying(f, "BitBtn68", "ProgressBar7");
    QElapsedTimer clock;
    clock.start();
    if (listing)
        mouseClick(f, "BitBtn67");
    else
        f.exchangePage()->onAccessTableClicked(1);
    // Deleted before the checks, so it stops firing.
    delete watch;

    // Far below the sleeping helper's 60 seconds, so the end came from Abort.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(busyBar);
    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    // The abandon is reported in one message box, not as an error, naming the database path.
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(s.prompter.messages[0], said.arg(path));
    QVERIFY(snapshot(s) == before);
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QVERIFY(!f.control(QStringLiteral("SG5"))->isVisibleTo(&f));
    QVERIFY(f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
    QVERIFY(!f.control(QStringLiteral("ProgressBar7"))->isVisibleTo(&f));
    QVERIFY(!f.control(QStringLiteral("BitBtn68"))->isVisibleTo(&f));
    // The text import button is usable again afterwards.
    QVERIFY(f.control(QStringLiteral("BitBtn53"))->isEnabled());
}

void TextAccessTest::accessListIsForTheBaseItWasMadeFor()
{
    // The warning named base 1; a switch to base 2 while the list waits
    // must not let a click replace base 2 without one.
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
    Session s(QStringLiteral("E"), threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    s.prompter.answers.enqueue(true);
    s.prompter.files.enqueue(fixtureCopy(s, QStringLiteral("DateTestDatabase.mdb")));
    // Lists the tables for base 1, then BitBtn34 makes base 2 the active base.
    mouseClick(f, "BitBtn67");
    mouseClick(f, "BitBtn34");
    QCOMPARE(app().session().number(), 2);
    // Base 2's bytes are kept to show that the later table click leaves them unchanged.
    const QByteArray base2 = fileBytes(s.install.baseFile(2));
    s.prompter.answers.enqueue(true);
    // The queued answer is there in case a question comes; the checks below look at the message
    // shown and at base 2's bytes.
    f.exchangePage()->onAccessTableClicked(1);
    QVERIFY2(!s.prompter.messages.isEmpty() && s.prompter.messages.last().startsWith(QStringLiteral("The active database changed")),
             qPrintable(s.prompter.all().join(QLatin1Char('\n'))));
    QCOMPARE(fileBytes(s.install.baseFile(2)), base2);
    QVERIFY(f.control(QStringLiteral("SG5"))->isHidden());
    QVERIFY(!f.control(QStringLiteral("BitBtn67"))->isHidden());
}

void TextAccessTest::accessImportThatBreaksOffChangesNothing()
{
    // The table is listed, then its reading breaks off after the column
    // names and a row: a crash, a helper that says nothing more.
    SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
    // The first ending sends SEGV to the script itself; the second sleeps with no further output.
    const QList<QByteArray> endings = {"kill -SEGV $$", "exec sleep 60"};
    for (const QByteArray &ending : endings) {
        // A fresh session for each ending, so the first ending's state cannot reach the second.
        Session s(QStringLiteral("F"), threeRecords());
        TForm1 &f = s.form();
        showImportExport(f);
        const BaseSnapshot before = snapshot(s);
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(fixtureCopy(s, QStringLiteral("DateTestDatabase.mdb")));
        mouseClick(f, "BitBtn67");
        QVERIFY(f.control(QStringLiteral("SG5"))->isVisibleTo(&f));

        const QString frames = s.install.root() + QStringLiteral("/frames.bin");
        {
            QFile out(frames);
            QVERIFY(out.open(QIODevice::WriteOnly));
            childreader::FrameWriter writer(out.handle());
            QByteArray columns, row;
            // The columns frame announces 2 rows, but only one row frame follows, so the reading
            // stops short.
            QDataStream(&columns, QIODevice::WriteOnly) << quint8('C') << QStringList{"Ref", "Alias"} << qint64(2);
            QDataStream(&row, QIODevice::WriteOnly) << quint8('R') << QStringList{"New 1", "x"};
            QVERIFY(writer.write(columns) && writer.write(row));
        }
        // The fake helper sends these frames, then crashes or hangs, and never sends an end frame.
        FakeReader reader(s.install.root(), "cat '" + QFile::encodeName(frames) + "'\n" + ending);
        ReaderLimits limits(3000);
        s.prompter.answers.enqueue(true); // the column list
        f.exchangePage()->onAccessTableClicked(1);

        // One error, saying the table cannot be read and ending with the note that the base was
        // not changed.
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY2(s.prompter.errors[0].contains(QStringLiteral("ne peut pas être lue"))
                     && s.prompter.errors[0].endsWith(QStringLiteral("La base n'a pas été modifiée.")),
                 qPrintable(s.prompter.errors[0]));
        QVERIFY(snapshot(s) == before);
        QCOMPARE(app().base().mainList().recordCount(), 3);
        QVERIFY(f.control(QStringLiteral("BitBtn67"))->isVisibleTo(&f));
        QVERIFY(!f.control(QStringLiteral("ProgressBar7"))->isVisibleTo(&f));
        QVERIFY(f.control(QStringLiteral("BitBtn53"))->isEnabled());
    }
}

void TextAccessTest::accessImportCountsTheValuesItCuts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("note");
    // Two values are cut in the first row, in slot 1 and slot 21. The note is not counted.
    QTest::newRow("French") << "F" << "\n- 2 valeurs plus longues que leur champ : coupées à sa largeur";
    QTest::newRow("English") << "E" << "\n- 2 values longer than their field: cut to its width";
}

// A table whose texts are longer than the fields they go to, as the notes
// of an employees table are: the closing box counts the values cut. The
// helper's answers stand in for a database, the real test files holding no
// such value.
void TextAccessTest::accessImportCountsTheValuesItCuts()
{
    QFETCH(QString, language);
    QFETCH(QString, note);
    Session s(language, threeRecords());
    TForm1 &f = s.form();
    showImportExport(f);
    const QString root = s.install.root();
    QStringList columns;
    // 24 column names, so each value goes to the slot of the same number.
    for (int c = 1; c <= 24; ++c)
        columns << QStringLiteral("C%1").arg(c);
    // Slot 1 holds 150 characters, slot 21 (a picture) 200, slot 24 (the
    // note) all: one past each width in the first row, exactly it in the
    // second.
    QStringList longRow(24), fullRow(24);
    longRow[0] = QString(151, QLatin1Char('a'));
    longRow[20] = QString(201, QLatin1Char('p'));
    // 448 characters stays within the note's bound, so the note is stored whole and not counted.
    longRow[23] = QString(448, QLatin1Char('n'));
    fullRow[0] = QString(150, QLatin1Char('b'));
    fullRow[20] = QString(200, QLatin1Char('q'));
    writeFrames(root + QStringLiteral("/tables.bin"),
                {helperFrame('T', QStringLiteral("Employees"), qint64(2)), helperFrame('Z', qint32(0))});
    writeFrames(root + QStringLiteral("/table.bin"), {helperFrame('C', columns, qint64(2)), helperFrame('R', longRow),
                                                      helperFrame('R', fullRow), helperFrame('Z', qint32(0))});
    // The fake helper answers an access-tables call with the list and any other call with the
    // table's frames.
    FakeReader reader(root, "cd '" + QFile::encodeName(root)
                                + "'\ncase \"$1\" in access-tables) exec cat tables.bin;; *) exec cat table.bin;; esac");
    const QString database = root + QStringLiteral("/nwind.mdb");
    // Its content is never read by the fake helper, which only outputs the prepared frames.
    writeFile(database, "stands for a database");

    s.prompter.answers.enqueue(true); // the warning
    s.prompter.files.enqueue(database);
    mouseClick(f, "BitBtn67");
    s.prompter.answers.enqueue(true); // the column list
    f.exchangePage()->onAccessTableClicked(1);

    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));
    const QString box = s.prompter.messages.last();
    // The count is followed by a line break, so it stands as a whole line of the box.
    QVERIFY2(box.contains(note + QLatin1Char('\n')), qPrintable(box));
    const QList<Record> stored = readRecords(s.install.baseFile(1), 1);
    QCOMPARE(stored.size(), 2);
    // The first row is cut to 150 and 200 characters, and its 448-character note is kept whole.
    // The second row, exactly at the widths, is stored unchanged.
    QCOMPARE(stored[0].value(QStringLiteral("Reference")).toString(), longRow[0].left(150));
    QCOMPARE(stored[0].value(QStringLiteral("Picture1")).toString(), longRow[20].left(200));
    QCOMPARE(stored[0].value(QStringLiteral("Note")).toString(), longRow[23]);
    QCOMPARE(stored[1].value(QStringLiteral("Reference")).toString(), fullRow[0]);
    QCOMPARE(stored[1].value(QStringLiteral("Picture1")).toString(), fullRow[20]);
}

void TextAccessTest::everyImportSaysWhereTheOldBaseWent_data()
{
    QTest::addColumn<QString>("import"); // the button
    QTest::addColumn<bool>("trash");     // whether the bases' folder has one
    QTest::addColumn<QString>("language");
    // The rows cover each import with and without a trash, in alternating languages.
    QTest::newRow("Excel, trash") << "BitBtn22" << true << "F";
    QTest::newRow("Excel, no trash") << "BitBtn22" << false << "E";
    QTest::newRow("text, trash") << "BitBtn53" << true << "E";
    QTest::newRow("text, no trash") << "BitBtn53" << false << "F";
    QTest::newRow("Access, trash") << "BitBtn67" << true << "F";
    QTest::newRow("Access, no trash") << "BitBtn67" << false << "E";
}

// Each import's hint says where the old base will go on this machine, and
// its closing box names the file it went to on one line of its own.
void TextAccessTest::everyImportSaysWhereTheOldBaseWent()
{
    QFETCH(QString, import);
    QFETCH(bool, trash);
    QFETCH(QString, language);
    if (import == QLatin1String("BitBtn67"))
        SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
    const bool french = language == QLatin1String("F");
    // Built without a window, so the language, the records and the environment are set before
    // start() creates it.
    Session s;
    s.setLanguage(language);
    s.insert(1, threeRecords());
    // The original value gives the trash's files folder and is put back after the import.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString trashFiles = QString::fromLocal8Bit(dataHome) + QStringLiteral("/Trash/files");
    // Pointing the data home at a missing folder leaves the import without a trash, so the old
    // base is kept beside the new one.
    if (!trash)
        qputenv("XDG_DATA_HOME", (s.install.root() + QStringLiteral("/missing/data")).toLocal8Bit());
    TForm1 &f = s.start();
    showImportExport(f);

    // The button's hint must end with the clause for where the old base will go, checked before
    // any import runs.
    const QString hint = ui::hint(f.control(import));
    const QString clause = trash ? (french ? QStringLiteral("ATTENTION : La base actuelle sera remplacée ; l'ancienne va dans la corbeille.")
                                           : QStringLiteral(": The current database will be replaced; the old one goes to the trash."))
                                 : (french ? QStringLiteral("ATTENTION : La base actuelle sera remplacée ; l'ancienne est gardée à côté "
                                                            "d'elle, sous le nom COLLECT<n>.DB.<date>.bak.")
                                           : QStringLiteral(": The current database will be replaced; the old one is kept beside it, "
                                                            "as COLLECT<n>.DB.<date>.bak."));
    QVERIFY2(hint.endsWith(clause), qPrintable(hint));

    s.prompter.answers.enqueue(true); // the warning
    if (import == QLatin1String("BitBtn22")) {
        const QString book = s.install.root() + QStringLiteral("/Radios.xlsx");
        // The handmade workbook is copied into the installation folder, so the import reads its
        // own copy.
        QVERIFY(QFile::copy(QStringLiteral(VITRO_SOURCE_DIR "/tests/exchange/fixtures/handmade.xlsx"), book));
        s.prompter.files.enqueue(book);
        mouseClick(f, "BitBtn22");
    } else if (import == QLatin1String("BitBtn53")) {
        const QString file = s.install.root() + QStringLiteral("/Radios 100%2.txt");
        writeFile(file, "Mod\xE8le|Marque\r\nA1|Note 1\r\nB2|Note 2\r\n");
        s.prompter.files.enqueue(file);
        mouseClick(f, "BitBtn53");
        // A file name that looks like a place for a number stays as it is.
        QVERIFY2(s.prompter.messages.last().contains(QStringLiteral("/Radios 100%2.txt")), qPrintable(s.prompter.messages.last()));
    } else {
        s.prompter.files.enqueue(fixtureCopy(s, QStringLiteral("DateTestDatabase.mdb")));
        mouseClick(f, "BitBtn67");
        s.prompter.answers.enqueue(true); // the column list
        f.exchangePage()->onAccessTableClicked(1);
    }
    // Put back as soon as the import is done, before the checks on its result.
    qputenv("XDG_DATA_HOME", dataHome);
    QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join(QLatin1Char('\n'))));

    // The box ends with where the old base went, then its name whole on a
    // line of its own; it is there under that name.
    const QStringList lines = s.prompter.messages.last().split(QLatin1Char('\n'));
    // The last three lines are a blank line, where the old base went, and then its file name.
    QVERIFY2(lines.size() > 4 && lines[lines.size() - 3].isEmpty(), qPrintable(s.prompter.messages.last()));
    const QString place = trash ? trashFiles : s.install.databaseFolder();
    // Exactly one COLLECT1.DB.* file is in that folder, and its name must be the box's last line.
    const QStringList there = QDir(place).entryList({QStringLiteral("COLLECT1.DB.*")}, QDir::Files);
    QCOMPARE(there.size(), 1);
    const QString where = trash ? (french ? QStringLiteral("L'ancienne base est dans la corbeille :")
                                          : QStringLiteral("The old database is in the trash:"))
                                : (french ? QStringLiteral("L'ancienne base est gardée dans le dossier des bases :")
                                          : QStringLiteral("The old database is kept in the database folder:"));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{where, there[0]}));
}

QTEST_MAIN(TextAccessTest)
#include "tst_textaccess.moc"
