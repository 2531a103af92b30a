// The imports and exports on a disk that fills while they write: the base
// or the older file stays whole, nothing half-written is left behind, the
// window comes back, and the box says the disk is full.

#include "testenv.h"
#include "shell/appstate.h"

#include "bases/datamodule.h"
#include "exchange/workbook.h"
#include "platform/childreader.h"
#include "shell/mainwindow.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace testenv;

namespace {

// Enough records that neither a new base nor an export of them fits in the
// room left; their texts pack badly, so a workbook of them is large too.
constexpr int Many = 3000;

QString scrambled(int i)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex().repeated(2));
}

QList<Record> oldRecords()
{
    return {{{"IndexUn", 1}, {"Reference", "EKCO A22"}, {"Country", "GB"}},
            {{"IndexUn", 2}, {"Reference", "Philips 930A"}, {"Note", "Cathédrale"}}};
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void showImportExport(TForm1 &f)
{
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>(QStringLiteral("PageControl3"))->setCurrentWidget(f.control(QStringLiteral("_Import_Export")));
}

} // namespace

class DiskFullTest : public QObject
{
    Q_OBJECT
private slots:
    void importsLeaveTheBase_data();
    void importsLeaveTheBase();
    void exportsLeaveTheOlderFile_data();
    void exportsLeaveTheOlderFile();
};

void DiskFullTest::importsLeaveTheBase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    const char *fr = "Le disque est plein : la nouvelle base n'a pas pu être écrite. La base n'a pas été modifiée.";
    const char *en = "The disk is full: the new database could not be written. The database has not been changed.";
    QTest::newRow("text file") << "text" << "F" << fr;
    QTest::newRow("text file, English") << "text" << "E" << en;
    QTest::newRow("workbook") << "workbook" << "F" << fr;
    QTest::newRow("Access table") << "access" << "F" << fr;
}

void DiskFullTest::importsLeaveTheBase()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(QString, said);
    Session s;
    s.setLanguage(language);
    s.insert(1, oldRecords());
    s.setString(QStringLiteral("NameBase1"), QStringLiteral("Ma base"));
    s.setString(QStringLiteral("1L01"), QStringLiteral("Référence"));
    TForm1 &f = s.start();
    showImportExport(f);
    const QString folder = s.install.databaseFolder();
    const QByteArray before = fileBytes(s.install.baseFile(1));
    const QStringList listed = listing(folder);

    // The file read is written first; then the disk has room for the first
    // pages of the new base only.
    constexpr qint64 Room = 96 * 1024;
    std::unique_ptr<FullDisk> full;
    std::unique_ptr<FakeReader> reader;
    if (kind == QLatin1String("text")) {
        QByteArray text = "Modèle|Marque\r\n";
        for (int i = 1; i <= Many; ++i)
            text += "R" + QByteArray::number(i) + '|' + scrambled(i).toLatin1() + "\r\n";
        const QString file = s.install.root() + QStringLiteral("/Radios.txt");
        writeFile(file, text);
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(file);
        full = std::make_unique<FullDisk>(Room);
        QVERIFY(full->ok());
        click(f, "BitBtn53");
    } else if (kind == QLatin1String("workbook")) {
        const QString file = s.install.root() + QStringLiteral("/Radios.xlsx");
        workbook::SheetWriter w(file, QStringLiteral("Radios"));
        w.writeRow(0, {QStringLiteral("Modèle"), QStringLiteral("Marque")});
        for (int i = 1; i <= Many; ++i)
            w.writeRow(i, {QStringLiteral("R%1").arg(i), scrambled(i)});
        w.close();
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(file);
        full = std::make_unique<FullDisk>(Room);
        QVERIFY(full->ok());
        click(f, "BitBtn22");
    } else {
        SKIP_WITHOUT_ACCESS_FIXTURE(QStringLiteral("DateTestDatabase.mdb"));
        s.prompter.answers.enqueue(true);
        s.prompter.files.enqueue(copyAccessFixture(s.install.root(), QStringLiteral("DateTestDatabase.mdb")));
        click(f, "BitBtn67");
        QVERIFY(f.control(QStringLiteral("SG5"))->isVisibleTo(&f));
        // The helper's answer for the table clicked: many rows.
        const QString frames = s.install.root() + QStringLiteral("/frames.bin");
        {
            QFile out(frames);
            QVERIFY(out.open(QIODevice::WriteOnly));
            childreader::FrameWriter writer(out.handle());
            QByteArray columns;
            QDataStream(&columns, QIODevice::WriteOnly) << quint8('C') << QStringList{"Ref", "Alias"} << qint64(Many);
            QVERIFY(writer.write(columns));
            for (int i = 1; i <= Many; ++i) {
                QByteArray row;
                QDataStream(&row, QIODevice::WriteOnly) << quint8('R') << QStringList{QStringLiteral("R%1").arg(i), scrambled(i)};
                QVERIFY(writer.write(row));
            }
            QByteArray end;
            QDataStream(&end, QIODevice::WriteOnly) << quint8('Z') << qint32(0);
            QVERIFY(writer.write(end));
        }
        reader = std::make_unique<FakeReader>(s.install.root(), "cat '" + QFile::encodeName(frames) + "'");
        s.prompter.answers.enqueue(true); // the column list
        full = std::make_unique<FullDisk>(Room);
        QVERIFY(full->ok());
        clickCell(f.ctl<QTableWidget>(QStringLiteral("SG5")), 1, 1, Qt::LeftButton);
    }
    full.reset();

    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY2(s.prompter.errors[0].startsWith(said), qPrintable(s.prompter.errors[0]));
    QVERIFY2(!s.prompter.errors[0].contains(QLatin1String("database or disk is full")), qPrintable(s.prompter.errors[0]));
    QCOMPARE(fileBytes(s.install.baseFile(1)), before);
    QCOMPARE(listing(folder), listed);
    QCOMPARE(s.readString(QStringLiteral("NameBase1")), QStringLiteral("Ma base"));
    QCOMPARE(s.readString(QStringLiteral("1L01")), QStringLiteral("Référence"));
    QVERIFY(app().base().table().isOpen());
    QCOMPARE(app().base().mainList().recordCount(), 2);
    QCOMPARE(f.windowTitle(), QStringLiteral("Ma base"));
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
    // The import buttons back, ready for another try.
    for (const char *button : {"BitBtn22", "BitBtn53", "BitBtn67"})
        QVERIFY2(!f.control(QLatin1String(button))->isHidden() && f.control(QLatin1String(button))->isEnabled(), button);
}

void DiskFullTest::exportsLeaveTheOlderFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fileSizeLimit");
    QTest::newRow("text file") << "BitBtn52" << "Vitrorama_1.txt" << true;
    // The workbook's writer keeps its sheet in temporary files of the
    // system's temporary folder first: a file-size limit fills that folder
    // before the workbook itself is written, which the writer's library does
    // not notice.
    QTest::newRow("workbook, temporary folder full") << "BitBtn17" << "Vitrorama_1.xlsx" << true;
    // The workbook's own disk full needs a disk that really fills.
    QTest::newRow("workbook") << "BitBtn17" << "Vitrorama_1.xlsx" << false;
}

void DiskFullTest::exportsLeaveTheOlderFile()
{
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    QFETCH(bool, fileSizeLimit);
    Session s;
    s.setLanguage(QStringLiteral("F"));
    QList<Record> records;
    for (int i = 1; i <= Many; ++i)
        records << Record{{"IndexUn", i}, {"Reference", QStringLiteral("R%1").arg(i)}, {"Descriptio", scrambled(i)}};
    s.insert(1, records);
    const QString folder = s.install.databaseFolder();
    const QString target = folder + fileName;
    writeFile(target, "older file");
    constexpr qint64 Room = 64 * 1024;
    std::unique_ptr<SmallDisk> disk;
    if (!fileSizeLimit) {
        disk = std::make_unique<SmallDisk>(folder, 4 * 1024 * 1024);
        if (!disk->ok())
            QSKIP("no right to mount a small file system here");
        writeFile(folder + QStringLiteral("filler"), QByteArray(int(disk->bytesFree() - Room), 'x'));
    }
    // The program lets the folder of the bases go before the small disk
    // under it does, as a program ends before its disk is taken away.
    const auto programEndsFirst = qScopeGuard([&s] { s.stop(); });
    TForm1 &f = s.start();
    showImportExport(f);
    const QStringList listed = listing(folder);
    s.prompter.files.enqueue(target);
    s.prompter.answers.enqueue(true); // replace the older file
    {
        std::unique_ptr<FullDisk> full;
        if (fileSizeLimit) {
            full = std::make_unique<FullDisk>(Room);
            QVERIFY(full->ok());
        }
        click(f, qPrintable(button));
    }

    // One box, the failure's, that says why.
    const QStringList boxes = s.prompter.messages + s.prompter.errors;
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QLatin1String("plein")) || boxes[0].contains(QLatin1String("No space left on device"))
                 || boxes[0].contains(FullDisk::refusal()),
             qPrintable(boxes[0]));
    QCOMPARE(fileBytes(target), QByteArray("older file"));
    QCOMPARE(listing(folder), listed);
    QVERIFY(app().base().table().isOpen());
    QCOMPARE(app().base().mainList().recordCount(), Many);
    QVERIFY(!f.control(button)->isHidden());
    QVERIFY(f.control(QStringLiteral("DBGrid1"))->isEnabled());
}

QTEST_MAIN(DiskFullTest)
#include "tst_diskfull.moc"
