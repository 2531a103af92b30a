// The spreadsheet exchange: workbooks written and read back, workbooks of
// other programs, bad input, and the commands on the real window.

#include "testenv.h"

#include "bases/basereplace.h"
#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "exchange/excelexchange.h"
#include "exchange/workbook.h"
#include "shell/shellstate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace testenv;

class ExcelTest : public QObject
{
    Q_OBJECT
private slots:
    void sheetNames_data();
    void sheetNames();
    void readsWorkbooksOfOtherPrograms_data();
    void readsWorkbooksOfOtherPrograms();
    void roundTripKeepsEveryText();
    void importStopsAtTheFirstEmptyColumnA_data();
    void importStopsAtTheFirstEmptyColumnA();
    void badWorkbookChangesNothing_data();
    void badWorkbookChangesNothing();
    void largeSheetIsImportedWhole();
    void abortedExportLeavesTheOlderFile();
    void resultExports();
};

namespace {

const QString Fixtures = QStringLiteral(VITRO_SOURCE_DIR "/tests/exchange/fixtures/");

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of the first sheet: number -> cells.
QMap<int, QStringList> readAll(const QString &path, QString *name = nullptr)
{
    auto sheet = workbook::openSheet(path);
    if (name)
        *name = sheet->sheetName();
    QMap<int, QStringList> rows;
    int row = 0;
    QStringList cells;
    while (sheet->nextRow(row, cells))
        rows.insert(row, cells);
    return rows;
}

// The import command with its warning accepted and the file chosen.
void runImport(Session &env, const QString &file)
{
    env.prompter.answers.enqueue(true);
    env.prompter.files.enqueue(file);
    click(env.form(), "BitBtn22");
}

void setCaptions(Session &env, int base, const QStringList &captions)
{
    for (int s = 1; s <= 24; ++s)
        env.setString(QStringLiteral("%1L%2").arg(base).arg(fields::twoDigits(s)), captions.value(s - 1));
}

} // namespace

void ExcelTest::sheetNames_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Postes" << "Postes";
    QTest::newRow("forbidden characters") << "a[b]c*d:e?f/g\\h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("cut to 31") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    QTest::newRow("apostrophes at the ends") << "'Radios'" << "Radios";
    QTest::newRow("apostrophe inside kept") << "L'atelier" << "L'atelier";
    QTest::newRow("empty") << "" << "Sheet1";
    QTest::newRow("only apostrophes") << "''" << "Sheet1";
    QTest::newRow("accents and euro") << "Télé €" << "Télé €";
}

void ExcelTest::sheetNames()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QCOMPARE(workbook::sheetName(wanted), name);
}

void ExcelTest::readsWorkbooksOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    for (const char *f : {"other_program.xlsx", "calc.xlsx", "calc.xls"}) {
        const QString file = QLatin1String(f);
        QTest::addRow("%s: leading zero", f) << file << "Postes à lampes" << 2 << 0 << "007";
        QTest::addRow("%s: euro", f) << file << "Postes à lampes" << 2 << 1 << "Le €uro";
        QTest::addRow("%s: whole number", f) << file << "Postes à lampes" << 2 << 3 << "1936";
        QTest::addRow("%s: decimal", f) << file << "Postes à lampes" << 2 << 13 << "12.5";
        QTest::addRow("%s: line break", f) << file << "Postes à lampes" << 2 << 23 << "Première ligne\nDeuxième ligne";
        QTest::addRow("%s: column AD", f) << file << "Postes à lampes" << 2 << 29 << "ignored";
        QTest::addRow("%s: long text", f) << file << "Postes à lampes" << 4 << 1 << QString(160, QLatin1Char('x'));
        QTest::addRow("%s: 0.1", f) << file << "Postes à lampes" << 4 << 3 << "0.1";
    }
    QTest::addRow("calc.xlsx: cached formula") << "calc.xlsx" << "Postes à lampes" << 3 << 19 << "42";
    QTest::addRow("calc.xlsx: boolean") << "calc.xlsx" << "Postes à lampes" << 3 << 16 << "TRUE";
    const QString hand = QStringLiteral("handmade.xlsx");
    QTest::addRow("handmade: shared string") << hand << "Main & Co" << 1 << 0 << "Ref";
    QTest::addRow("handmade: cell without reference") << hand << "Main & Co" << 1 << 1 << "Inline";
    QTest::addRow("handmade: formula text") << hand << "Main & Co" << 1 << 3 << "Formula";
    QTest::addRow("handmade: rich runs joined, phonetic left out") << hand << "Main & Co" << 2 << 0 << "gras et normal";
    QTest::addRow("handmade: escapes") << hand << "Main & Co" << 2 << 1 << "a\r\nb _x0041_";
    QTest::addRow("handmade: boolean") << hand << "Main & Co" << 2 << 2 << "TRUE";
    QTest::addRow("handmade: error") << hand << "Main & Co" << 2 << 3 << "#DIV/0!";
    QTest::addRow("handmade: shortest number") << hand << "Main & Co" << 2 << 4 << "0.3333333333333333";
    QTest::addRow("handmade: exponent") << hand << "Main & Co" << 2 << 5 << "1E+20";
    QTest::addRow("handmade: 12.000") << hand << "Main & Co" << 2 << 6 << "12";
    QTest::addRow("handmade: inline rich") << hand << "Main & Co" << 3 << 0 << "R3";
    QTest::addRow("handmade: cells out of order") << hand << "Main & Co" << 3 << 23 << "7";
    const QString prefixed = QStringLiteral("prefixed.xlsx");
    QTest::addRow("prefixed: shared string") << prefixed << "Préfixes" << 1 << 0 << "Réf";
    QTest::addRow("prefixed: inline string") << prefixed << "Préfixes" << 1 << 1 << "Alias";
    QTest::addRow("prefixed: rich runs") << prefixed << "Préfixes" << 2 << 0 << "Ducretet & fils";
    QTest::addRow("prefixed: number") << prefixed << "Préfixes" << 2 << 1 << "1936";
}

void ExcelTest::readsWorkbooksOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QString name;
    const QMap<int, QStringList> rows = readAll(Fixtures + file, &name);
    QCOMPARE(name, sheet);
    QVERIFY(rows.contains(row));
    QCOMPARE(rows.value(row).value(column), text);
}

void ExcelTest::roundTripKeepsEveryText()
{
    Record full{{"IndexUn", 5.0}};
    Record second{{"IndexUn", 9.0}};
    for (int s = 1; s <= 24; ++s) {
        const QString field = QLatin1String(fields::slot(s).field);
        full.insert(field, field == QLatin1String("Quantity") ? QVariant(7.0) : QVariant(QStringLiteral("007")));
        second.insert(field, field == QLatin1String("Quantity") ? QVariant(2.5) : QVariant(QStringLiteral("Àé€ ") + field));
    }
    second.insert(QStringLiteral("Alias"), QString(150, QChar(0x00E9)));
    second.insert(QStringLiteral("Note"), QStringLiteral("ligne 1\r\nligne 2\n\"guillemets\" & <balises>"));
    Session env(QStringLiteral("F"), {full, second});
    QStringList captions;
    for (int s = 1; s <= 24; ++s)
        captions << QStringLiteral("Libellé %1").arg(s);
    captions[4].clear();
    setCaptions(env, 1, captions);
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Radios: */?"));
    TForm1 &f = env.restart();

    const QString path = env.install.databaseFolder() + QStringLiteral("export.xlsx");
    env.prompter.files.enqueue(path);
    click(f, "BitBtn17");
    QCOMPARE(env.prompter.errors, QStringList());
    QCOMPARE(env.prompter.fileRequests.last().fileName, QStringLiteral("Vitrorama_1.xlsx"));
    QCOMPARE(env.prompter.messages.last(), QStringLiteral("Fichier  %1 créè\n\nIl contient 2 entrées").arg(path));
    QCOMPARE(f.activePageName(), QStringLiteral("_Fiche"));

    QString name;
    const QMap<int, QStringList> rows = readAll(path, &name);
    QCOMPARE(name, QStringLiteral("Radios_ ___"));
    QCOMPARE(rows.value(1).mid(0, 24), captions.mid(0, 4) + QStringList{QString()} + captions.mid(5));
    // Ordered by Reference: "007" first.
    QCOMPARE(rows.value(2).size(), 24);
    for (const QString &cell : rows.value(2).mid(0, 19))
        QCOMPARE(cell, QStringLiteral("007"));
    QCOMPARE(rows.value(2).value(19), QStringLiteral("7"));
    QCOMPARE(rows.value(3).value(19), QStringLiteral("2.5"));
    QCOMPARE(rows.value(3).value(23), QStringLiteral("ligne 1\r\nligne 2\n\"guillemets\" & <balises>"));

    // Another base's content first, then the workbook back.
    env.prompter.clear();
    f.setActivePage(QStringLiteral("_Gestion"));
    runImport(env, path);
    QCOMPARE(env.prompter.errors, QStringList());
    QVERIFY2(env.prompter.messages.last().startsWith(QStringLiteral("Le fichier EXCEL\n\"%1\" \na été importé.\n\nIl comprenait : \n- 2 références").arg(path)),
             qPrintable(env.prompter.messages.last()));
    const QList<Record> back = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(back.size(), 2);
    for (const Record *orig : {&full, &second}) {
        const Record &got = back[orig == &full ? 0 : 1];
        QCOMPARE(got.value("IndexUn").toDouble(), orig == &full ? 1.0 : 2.0);
        for (int s = 1; s <= 24; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            if (field == QLatin1String("Quantity"))
                QCOMPARE(got.value(field).toDouble(), orig->value(field).toDouble());
            else
                QCOMPARE(got.value(field).toString(), orig->value(field).toString());
        }
    }
    QCOMPARE(env.readString(QStringLiteral("1L05")), QString());
    QCOMPARE(env.readString(QStringLiteral("1L24")), QStringLiteral("Libellé 24"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Radios_ ___"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Radios_ ___"));
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
    QVERIFY(!f.control(QStringLiteral("BitBtn22"))->isHidden());
    QVERIFY(f.control(QStringLiteral("BitBtn23"))->isHidden());
}

void ExcelTest::importStopsAtTheFirstEmptyColumnA_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstCaption");
    QTest::newRow("column A empty in row 5") << "column_a_ends.xlsx" << 3 << "Trou" << "C1";
    QTest::newRow("header only") << "header_only.xlsx" << 0 << "Vide" << "Cap 1";
    QTest::newRow("30 columns, .xls of another program") << "calc.xls" << 3 << "Postes à lampes" << "Réf";
}

void ExcelTest::importStopsAtTheFirstEmptyColumnA()
{
    QFETCH(QString, file);
    QFETCH(int, records);
    QFETCH(QString, name);
    QFETCH(QString, firstCaption);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    runImport(env, Fixtures + file);
    QCOMPARE(env.prompter.errors, QStringList());
    const QList<Record> rows = readRecords(env.install.baseFile(1), 1);
    QCOMPARE(rows.size(), records);
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), name);
    QCOMPARE(env.readString(QStringLiteral("1L01")), firstCaption);
    QCOMPARE(env.app().dm->Query2.rowCount(), records);
    if (file == QLatin1String("calc.xls")) {
        // Column X is the note; the 30th column is ignored; column T is the quantity.
        QCOMPARE(env.readString(QStringLiteral("1L24")), QStringLiteral("Note"));
        QCOMPARE(rows[0].value("Note").toString(), QStringLiteral("Première ligne\nDeuxième ligne"));
        QCOMPARE(rows[0].value("Quantity").toDouble(), 12.0);
        QCOMPARE(rows[2].value("Quantity").toDouble(), 0.0); // "douze"
        QCOMPARE(rows[2].value("Alias").toString(), QString(150, QLatin1Char('x')));
        QVERIFY(env.prompter.messages.last().contains(QStringLiteral("1 texte(s) plus long(s) que leur champ ont été coupés")));
    }
}

void ExcelTest::badWorkbookChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a workbook") << "text" << "n'est pas un classeur Excel lisible";
    QTest::newRow("truncated xlsx") << "truncated" << "endommagé ou incomplet";
    QTest::newRow("empty first sheet") << "empty" << "La première ligne de la première feuille est vide";
    QTest::newRow("password-protected xls") << "protected" << "est protégé par un mot de passe ; il ne peut pas être lu";
    // FreeXL gives no workbook back for these either, as for an encrypted one.
    QTest::newRow("xls with one byte changed") << "spoiled xls" << "endommagé ou incomplet";
    QTest::newRow("truncated xls") << "truncated xls" << "endommagé ou incomplet";
    QTest::newRow("xls whose reading crashes") << "crashing reader" << "ne peut pas être lu : sa lecture s'est arrêtée en route";
    QTest::newRow("xls whose reading hangs") << "hanging reader" << "ne peut pas être lu : sa lecture n'avançait plus depuis 2 secondes";
    QTest::newRow("file that does not exist") << "missing" << "n'existe pas";
}

void ExcelTest::badWorkbookChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Ancien"}}});
    env.setString(QStringLiteral("1L01"), QStringLiteral("Référence"));
    env.setString(QStringLiteral("NameBase1"), QStringLiteral("Ma base"));
    TForm1 &f = env.restart();
    const QByteArray old = bytes(env.install.baseFile(1));
    QString file = env.install.root() + QStringLiteral("/bad.xlsx");
    if (kind == QLatin1String("text")) {
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("Reference|Alias\n007|x\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(bytes(Fixtures + QStringLiteral("calc.xlsx")).left(3000));
    } else if (kind == QLatin1String("empty")) {
        file = Fixtures + QStringLiteral("empty_first_sheet.xlsx");
    } else if (kind == QLatin1String("protected")) {
        file = Fixtures + QStringLiteral("protected.xls");
    } else if (kind.endsWith(QLatin1String("xls")) || kind.endsWith(QLatin1String("reader"))) {
        QByteArray xls = bytes(Fixtures + QStringLiteral("calc.xls"));
        if (kind == QLatin1String("spoiled xls"))
            xls[3309] = char(~xls[3309]);
        if (kind == QLatin1String("truncated xls"))
            xls = xls.left(5000);
        file = env.install.root() + QStringLiteral("/bad.xls");
        QFile t(file);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(xls);
    } else {
        file = env.install.root() + QStringLiteral("/none.xlsx");
    }
    {
        std::unique_ptr<FakeReader> reader;
        if (kind == QLatin1String("crashing reader"))
            reader = std::make_unique<FakeReader>(env.install.root(), "kill -SEGV $$");
        if (kind == QLatin1String("hanging reader"))
            reader = std::make_unique<FakeReader>(env.install.root(), "exec sleep 60");
        ReaderLimits limits(2000);
        runImport(env, file);
    }
    QVERIFY2(env.prompter.all().join(QLatin1Char('\n')).contains(message), qPrintable(env.prompter.all().join(QLatin1Char('\n'))));
    QCOMPARE(bytes(env.install.baseFile(1)), old);
    QVERIFY(env.app().dm->Table1.isOpen());
    QCOMPARE(env.app().dm->Query2.rowCount(), 1);
    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Référence"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Ma base"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Ma base"));
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
    QVERIFY(!f.control(QStringLiteral("BitBtn22"))->isHidden());
}

void ExcelTest::largeSheetIsImportedWhole()
{
    TempInstall install;
    const QString path = install.root() + QStringLiteral("/large.xlsx");
    {
        workbook::SheetWriter w(path, QStringLiteral("Grand"));
        QStringList header;
        for (int s = 1; s <= 24; ++s)
            header << QStringLiteral("C%1").arg(s);
        w.writeRow(0, header);
        for (int r = 1; r < 65000; ++r)
            w.writeRow(r, {QStringLiteral("R%1").arg(r), QStringLiteral("a")});
        w.close();
    }
    bases::NewBaseFile out(install.databaseFolder(), 2);
    bases::BaseIdentity id;
    auto sheet = workbook::openSheet(path);
    qint64 lastDone = 0, lastTotal = 0;
    const exchange::SheetImport r = exchange::readSheetIntoBase(*sheet, out, id, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return false;
    });
    QCOMPARE(r.records, 64999);
    QCOMPARE(out.count(), 64999);
    QCOMPARE(id.name, QStringLiteral("Grand"));
    QCOMPARE(id.captions.size(), 24);
    QVERIFY(lastTotal > 0 && lastDone <= lastTotal);
}

void ExcelTest::abortedExportLeavesTheOlderFile()
{
    QList<Record> records;
    for (int i = 1; i <= 50; ++i)
        records << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("R%1").arg(i)}};
    Session env(QStringLiteral("F"), records);
    TForm1 &f = env.form();
    f.setActivePage(QStringLiteral("_Gestion"));
    const QString path = env.install.databaseFolder() + QStringLiteral("Vitrorama_1.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    env.prompter.files.enqueue(path);
    env.prompter.answers.enqueue(true); // replace it
    // The abort button is clicked as soon as the export shows it.
    QTimer::singleShot(0, f.ctl<QPushButton>(QStringLiteral("BitBtn18")), &QPushButton::click);
    click(f, "BitBtn17");
    QCOMPARE(bytes(path), QByteArray("older file"));
    QCOMPARE(QDir(env.install.databaseFolder()).entryList({QStringLiteral("Vitrorama_1.xlsx*")}, QDir::Files),
             QStringList{QStringLiteral("Vitrorama_1.xlsx")});
    QCOMPARE(env.prompter.messages, QStringList());
    QCOMPARE(f.activePageName(), QStringLiteral("_Gestion"));
    QVERIFY(!f.control(QStringLiteral("BitBtn17"))->isHidden());
    QVERIFY(f.control(QStringLiteral("BitBtn18"))->isHidden());

    // Run again: the flag is cleared at its start and the export ends.
    env.prompter.files.enqueue(path);
    env.prompter.answers.enqueue(true);
    click(f, "BitBtn17");
    QCOMPARE(readAll(path).size(), 51);
}

void ExcelTest::resultExports()
{
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Zénith"}}, {{"IndexUn", 2.0}, {"Reference", "Ampli"}}});
    TForm1 &f = env.form();
    // No query has run: nothing is written.
    if (f.hasControl(QStringLiteral("BitBtn60"))) {
        click(f, "BitBtn60");
        QCOMPARE(env.prompter.messages.last(), QStringLiteral("Il n'y a pas encore de résultat à exporter."));
        QVERIFY(!QFileInfo::exists(env.install.databaseFolder() + QStringLiteral("Vitror_SQL_1.xlsx")));
    }
    f.setActivePage(QStringLiteral("_Recherche"));
    click(f, "BitBtn1"); // search everything
    QVERIFY(f.control(QStringLiteral("BitBtn55"))->isEnabled());
    click(f, "BitBtn55");
    const QString path = env.install.databaseFolder() + QStringLiteral("Vitror_Result_1.xlsx");
    QCOMPARE(env.prompter.messages.last(), QStringLiteral("Fichier  %1 créè\n\nIl contient 2 entrées").arg(path));
    const QMap<int, QStringList> rows = readAll(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(f.activePageName(), QStringLiteral("_Recherche"));
    // A second export asks first; Abort keeps the file.
    const QByteArray first = bytes(path);
    env.prompter.answers.enqueue(false);
    click(f, "BitBtn55");
    QCOMPARE(bytes(path), first);
    QVERIFY(env.prompter.questions.last().contains(QStringLiteral("existe déja")));
}

QTEST_MAIN(ExcelTest)
#include "tst_excel.moc"
