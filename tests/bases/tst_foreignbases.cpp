// Base files that this program did not write: a table of another layout, a
// damaged file, a file that is not a base. Opening one says what is wrong
// once, in the engine's own words where it has them, and never shows field
// names as values or calls a damaged base empty.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"

#include "platform/basestore.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>

using namespace testenv;

namespace {

enum class Damage { OtherLayout, RandomBytes, Truncated, DamagedPages };

QList<Record> manyRecords(int count)
{
    QList<Record> records;
    for (int i = 1; i <= count; ++i)
        records << Record{{"IndexUn", double(i)}, {"Reference", QStringLiteral("Poste %1").arg(i)},
                          {"Descriptio", QString(60, QLatin1Char('d'))}, {"Country", "France"}};
    return records;
}

void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    f.write(bytes);
}

// Makes the file of base 2 of the installation damaged in the given way.
void damage(Session &env, Damage kind)
{
    const QString file = env.install.baseFile(2);
    switch (kind) {
    case Damage::OtherLayout:
        QVERIFY(QFile::remove(file));
        QVERIFY(execOnFile(file, QStringLiteral("CREATE TABLE COLLECT2 (IndexUn REAL, Reference TEXT, Pays TEXT)")));
        QVERIFY(execOnFile(file, QStringLiteral("INSERT INTO COLLECT2 VALUES (1, 'Ducretet', 'France')")));
        break;
    case Damage::RandomBytes: {
        QByteArray bytes(8192, '\0');
        QRandomGenerator random(10);
        for (char &c : bytes)
            c = char(random.bounded(256));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        break;
    }
    case Damage::Truncated:
        env.insert(2, manyRecords(3000));
        QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
        break;
    case Damage::DamagedPages:
        env.insert(2, manyRecords(3000));
        overwrite(file, 20 * 4096, QByteArray(8 * 4096, '\xA5'));
        break;
    }
}

} // namespace

class ForeignBasesTest : public QObject
{
    Q_OBJECT
private slots:
    void switchToAForeignBaseSaysWhatIsWrongOnce_data();
    void switchToAForeignBaseSaysWhatIsWrongOnce();
    void startOnAForeignBaseNeverCallsItEmpty_data();
    void startOnAForeignBaseNeverCallsItEmpty();
    void aMissingColumnIsNeverATextLiteral();

private:
    void cases();
};

void ForeignBasesTest::cases()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("said"); // what the one message holds
    QTest::newRow("another layout") << int(Damage::OtherLayout)
                                    << QStringList{"COLLECT2", "Descriptio, Country, Year2", "NumSerie"};
    QTest::newRow("random bytes") << int(Damage::RandomBytes)
                                  << QStringList{"endommagé", "file is not a database"};
    QTest::newRow("cut to half") << int(Damage::Truncated)
                                 << QStringList{"endommagé", "database disk image is malformed"};
    QTest::newRow("damaged pages") << int(Damage::DamagedPages)
                                   << QStringList{"endommagé", "database disk image is malformed"};
}

void ForeignBasesTest::switchToAForeignBaseSaysWhatIsWrongOnce_data()
{
    cases();
}

void ForeignBasesTest::switchToAForeignBaseSaysWhatIsWrongOnce()
{
    QFETCH(int, kind);
    QFETCH(QStringList, said);
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "Base un"}}});
    damage(env, Damage(kind));
    QTest::mouseClick(env.form().ctl<QPushButton>(QStringLiteral("BitBtn34")), Qt::LeftButton);
    QCOMPARE(env.prompter.all().size(), 1);
    for (const QString &part : said)
        QVERIFY2(env.prompter.all()[0].contains(part), qPrintable(env.prompter.all()[0]));
    // The base that was open comes back.
    QCOMPARE(app().session().number(), 1);
    QCOMPARE(env.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Base un"));
}

void ForeignBasesTest::startOnAForeignBaseNeverCallsItEmpty_data()
{
    cases();
}

void ForeignBasesTest::startOnAForeignBaseNeverCallsItEmpty()
{
    QFETCH(int, kind);
    QFETCH(QStringList, said);
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setDword(QStringLiteral("LastUsed"), 2);
    damage(env, Damage(kind));
    TForm1 &f = env.start();
    QCOMPARE(env.prompter.all().size(), 1);
    for (const QString &part : said)
        QVERIFY2(env.prompter.all()[0].contains(part), qPrintable(env.prompter.all()[0]));
    // No field name is ever shown as a value.
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("DBText2"))->text(), QString());
    env.prompter.clear();
    f.setActivePage(QStringLiteral("_Modification"));
    QCOMPARE(env.prompter.all(), QStringList{QStringLiteral("Aucune base n'est ouverte.")});
}

void ForeignBasesTest::aMissingColumnIsNeverATextLiteral()
{
    // SQLite reads a double-quoted name that is no column as a text; on
    // the program's connection it is an error instead.
    Session env(QStringLiteral("F"), {{{"IndexUn", 1.0}, {"Reference", "A"}}});
    QSqlQuery q(basestore::Connection::instance().database());
    QVERIFY(q.exec(QStringLiteral("SELECT \"Reference\" FROM COLLECT1")));
    QVERIFY(!q.exec(QStringLiteral("SELECT \"Referense\" FROM COLLECT1")));
    QVERIFY2(q.lastError().text().contains(QStringLiteral("no such column")), qPrintable(q.lastError().text()));
}

QTEST_MAIN(ForeignBasesTest)
#include "tst_foreignbases.moc"
