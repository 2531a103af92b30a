// The base files, the record layout and the installer that puts them in place.

#include "coreenv.h"

#include "bases/basetable.h"
#include "bases/fields.h"
#include "bases/record.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace testenv;

// Each private slot is run by QTest as one test; the ones ending in _data feed rows to the slot of
// the same name without that suffix.
class BaseFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void newBaseHasTheTwentyFiveFieldsInTableOrder();
    void openingNeverCreatesAMissingBase();
    void baseFileNamesIgnoreCase();
    void textFieldsAreCutToTheirWidth_data();
    void textFieldsAreCutToTheirWidth();
    void countAndLargestIndex();
    void installerNeverOverwrites();
    void installedSettingsHoldEveryStartupInteger();
};

// Reads back the columns SQLite records for a new base and checks them, one for one, against
// fields::TableOrder: Float fields must be REAL and all others TEXT.
void BaseFilesTest::newBaseHasTheTwentyFiveFieldsInTableOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("COLLECT4.DB"));
    QVERIFY(basestore::createBaseFile(path, QStringLiteral("COLLECT4")));
    QVERIFY(!basestore::createBaseFile(path, QStringLiteral("COLLECT4"))); // never over a file
    basestore::Connection::instance().open(path);
    QSqlQuery q(basestore::Connection::instance().database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(COLLECT4)")));
    QStringList columns;
    while (q.next())
        columns << q.value(1).toString() + QLatin1Char(':') + q.value(2).toString();
    // The shared connection is closed before any QCOMPARE, because a failing compare returns at
    // once and would leave it open for the next test.
    basestore::Connection::instance().close();
    QCOMPARE(columns.size(), 25);
    for (int i = 0; i < 25; ++i) {
        const fields::TableField &f = fields::TableOrder[i];
        QCOMPARE(columns[i], QLatin1String(f.name) + (f.kind == fields::Kind::Float ? ":REAL" : ":TEXT"));
    }
}

// The folder is given with a trailing slash and holds no base: open() must throw DatabaseError,
// leave the table closed and create no file.
void BaseFilesTest::openingNeverCreatesAMissingBase()
{
    QTemporaryDir dir;
    BaseTable table;
    table.setDatabaseName(dir.path() + QLatin1Char('/'));
    table.setTableName(QStringLiteral("COLLECT2"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, table.open());
    QVERIFY(!table.isOpen());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The file is created in lower case, but the table is named in upper case with a ".db" suffix.
// sqlName() must drop the suffix, and filePath() must still find the lower-case file.
void BaseFilesTest::baseFileNamesIgnoreCase()
{
    QTemporaryDir dir;
    QVERIFY(basestore::createBaseFile(dir.filePath(QStringLiteral("collect3.db")), QStringLiteral("COLLECT3")));
    BaseTable table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("COLLECT3.db")); // as an import names it
    QCOMPARE(table.sqlName(), QStringLiteral("COLLECT3"));
    QCOMPARE(QFileInfo(table.filePath()).fileName(), QStringLiteral("collect3.db"));
    table.open();
    QCOMPARE(table.recordCount(), 0);
    table.close();
}

void BaseFilesTest::textFieldsAreCutToTheirWidth_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");
    // A 151-character Reference keeps 150 characters, so the limit is exclusive of nothing; text
    // at exactly the width is kept whole, and Note is not cut at all.
    QTest::newRow("Reference 150") << "Reference" << 151 << 150;
    QTest::newRow("Picture1 200") << "Picture1" << 250 << 200;
    QTest::newRow("Schema2 exactly 200") << "Schema2" << 200 << 200;
    QTest::newRow("Note has no limit") << "Note" << 5000 << 5000;
}

void BaseFilesTest::textFieldsAreCutToTheirWidth()
{
    QFETCH(QString, field);
    QFETCH(int, typed);
    QFETCH(int, stored);
    CollectionRecord r;
    // The text is filled with a non-ASCII character, so the width checked is a count of characters
    // in the QString, not of encoded bytes.
    r.setValue(field, QString(typed, QChar(0xE9)));
    QCOMPARE(r.text(field).size(), stored);
}

void BaseFilesTest::countAndLargestIndex()
{
    TempInstall install;
    BaseTable table;
    table.setDatabaseName(install.databaseFolder());
    table.setTableName(QStringLiteral("COLLECT1"));
    table.open();
    // An empty base reports a largest index of 0.0.
    QCOMPARE(table.maxIndex(), 0.0);
    table.close();
    insertRecords(install.baseFile(1), 1, {{{"IndexUn", 1.0}}, {{"IndexUn", 7.0}}, {{"IndexUn", 2.0}}});
    table.open();
    QCOMPARE(table.recordCount(), 3);
    // With IndexUn values 1, 7 and 2, maxIndex() is 7, so the next index is 8.
    QCOMPARE(table.maxIndex() + 1, 8.0);
    table.close();
}

void BaseFilesTest::installerNeverOverwrites()
{
    // Base 2 holds a record, the settings hold a changed NameBase2 and base 5 is deleted;
    // install() must keep the first two and rebuild the third.
    TempInstall install;
    insertRecords(install.baseFile(2), 2, {{{"IndexUn", 1.0}, {"Reference", "kept"}}});
    setString(install.settingsFile(), QStringLiteral("NameBase2"), QStringLiteral("mine"));
    QFile::remove(install.baseFile(5));
    installer::Options o;
    o.settingsFile = install.settingsFile();
    o.databaseFolder = install.databaseFolder();
    o.picturesFolder = install.root() + QStringLiteral("/pictures");
    o.executable = QStringLiteral("/x/vitrorama");
    const installer::Result r = installer::install(o);
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(readRecords(install.baseFile(2), 2).size(), 1);
    QVERIFY(QFile::exists(install.baseFile(5))); // a missing base is made again
    QCOMPARE(settings::AppPathsKey(install.settingsFile()).readString(QStringLiteral("NameBase2")), QStringLiteral("mine"));
}

void BaseFilesTest::installedSettingsHoldEveryStartupInteger()
{
    TempInstall install;
    settings::AppPathsKey key(install.settingsFile());
    QStringList integers{QStringLiteral("Backup"), QStringLiteral("Ima1_icone"), QStringLiteral("LastUsed"),
                         QStringLiteral("Color"), QStringLiteral("Skin")};
    // Adds the 24 per-slot colour keys, whose two-digit part comes from fields::twoDigits, to the
    // five fixed integer keys.
    for (int s = 1; s <= 24; ++s)
        integers << QStringLiteral("L%1Color").arg(fields::twoDigits(s));
    for (const QString &name : integers)
        key.readInteger(name); // throws when missing or of the wrong kind
    // Language is present but empty, so a start with no language chosen still reads a string.
    QCOMPARE(key.readString(QStringLiteral("Language")), QString());
    QCOMPARE(key.readString(QStringLiteral("7L20")), QStringLiteral("Nombre tubes"));
    QCOMPARE(key.readString(QStringLiteral("PathDatabase")), install.databaseFolder());
    // Installing also creates the pictures folder of base 7.
    QVERIFY(QDir(install.picturesFolder(7)).exists());
}

QTEST_GUILESS_MAIN(BaseFilesTest)
#include "tst_basefiles.moc"
