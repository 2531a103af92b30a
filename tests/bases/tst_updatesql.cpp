// The statements of the main list and the writing of its pending changes,
// each change checked through a second connection to the base file.

#include "coreenv.h"

#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "bases/updatesql.h"
#include "shell/appstate.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "shell/shellstate.h"

#include <QTest>

using namespace testenv;

class UpdateSqlTest : public QObject
{
    Q_OBJECT
private slots:
    void statementTexts_data();
    void statementTexts();
    void modificationReachesTheFile();
    void insertionReachesTheFileAndCanBeEditedAgain();
    void twoInsertionsInOneWriteAreBothStored();
    void deletionReachesTheFile();
    void deletingTheLastRecordLeavesTheBaseEmpty();
    void valuesAreBoundNotPasted();
    void updateMatchingNoRowFailsAndStaysPending_data();
    void updateMatchingNoRowFailsAndStaysPending();
    void rowsAreFoundByTheirRowIdWhateverTheirIndex_data();
    void rowsAreFoundByTheirRowIdWhateverTheirIndex();
    void failureWritesNoneOfTheChanges();
    void retriedSaveKeepsTheNewestValues();
};

namespace {

// A temporary installation with base 3 open on a data module.
struct Fixture {
    TempInstall install;
    RecordingPrompter prompter;

    explicit Fixture(const QList<Record> &records)
    {
        insertRecords(install.baseFile(3), 3, records);
        app().session().setDatabaseFolder(install.databaseFolder());
        app().makeBase();
        app().base().table().setDatabaseName(app().session().databaseFolder());
        app().session().openTable(3);
        app().base().buildUpdateStatements();
    }
    ~Fixture()
    {
        app().dropBase();
        basestore::Connection::instance().close();
    }
    QList<Record> stored() const { return readRecords(install.baseFile(3), 3); }
};

const QList<Record> ThreeRadios = {
    {{"IndexUn", 1.0}, {"Reference", "Zenith"}, {"Country", "USA"}, {"Note", "long note"}},
    {{"IndexUn", 2.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Quantity", 4.0}},
    {{"IndexUn", 3.0}, {"Reference", "Philips"}, {"Country", "Pays-Bas"}},
};

} // namespace

void UpdateSqlTest::statementTexts_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("base 1") << "COLLECT1";
    QTest::newRow("base 7") << "COLLECT7";
}

void UpdateSqlTest::statementTexts()
{
    QFETCH(QString, table);
    const UpdateStatements s = buildUpdateStatements(table);
    QCOMPARE(s.ModifySQL,
             QStringList({"update " + table,
                          "set IndexUn = :IndexUn, Reference = :Reference, Descriptio = :Descriptio, Country= :Country, "
                          "Year2 = :Year2, Note = :Note, Picture1 = :Picture1, Picture2 = :Picture2, Alias = :Alias, "
                          "Type = :Type, Quantity = :Quantity, Frequency = :Frequency, Mode = :Mode, Builder = :Builder, "
                          "Supply = :Supply, Use = :Use, Power = :Power, Tubes = :Tubes, Range = :Range, "
                          "Weight = :Weight, Doc = :Doc, QteCollect = :QteCollect, Etat = :Etat, Schema2 = :Schema2, "
                          "NumSerie = :NumSerie",
                          "where rowid = :OLD_RowId"}));
    QCOMPARE(s.InsertSQL,
             QStringList({"insert into " + table,
                          "(IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, Picture2, Alias, Type, "
                          "Quantity, Frequency, Mode, Builder, Supply, Use, Power, Tubes, Range, Weight, Doc, "
                          "QteCollect, Etat, Schema2, NumSerie)",
                          "values (:IndexUn, :Reference, :Descriptio, :Country, :Year2, :Note, :Picture1, :Picture2, "
                          ":Alias, :Type, :Quantity, :Frequency, :Mode, :Builder, :Supply, :Use, :Power, :Tubes, "
                          ":Range, :Weight, :Doc, :QteCollect, :Etat, :Schema2, :NumSerie)"}));
    QCOMPARE(s.DeleteSQL, QStringList({"delete from " + table, "where rowid = :OLD_RowId"}));
}

void UpdateSqlTest::modificationReachesTheFile()
{
    Fixture f(ThreeRadios);
    // The list is ordered by Reference: Ariane, Philips, Zenith.
    app().base().mainList().setCurrentRow(2);
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Zenith"));
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Builder", "Zenith Radio Corp.");
    app().base().mainList().setFieldValue("Quantity", 7);
    app().base().setLastRecordCommand(PendingChange::Modification);
    app().base().mainList().post();
    QVERIFY(app().base().mainList().pendingChanges().isEmpty());
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value("Builder").toString(), QStringLiteral("Zenith Radio Corp."));
    QCOMPARE(rows[0].value("Quantity").toDouble(), 7.0);
    QCOMPARE(rows[0].value("Note").toString(), QStringLiteral("long note"));
    QVERIFY(rows[1].value("Builder").toString().isEmpty());
    QVERIFY(f.prompter.all().isEmpty());
}

void UpdateSqlTest::insertionReachesTheFileAndCanBeEditedAgain()
{
    Fixture f(ThreeRadios);
    app().base().mainList().insert();
    app().base().mainList().setFieldValue("IndexUn", app().base().table().maxIndex() + 1);
    app().base().mainList().setFieldValue("Reference", "Telefunken");
    app().base().mainList().setFieldValue("Note", "acheté en 1998");
    app().base().setLastRecordCommand(PendingChange::Insertion);
    app().base().mainList().post();
    QCOMPARE(app().base().table().recordCount(), 4);
    QList<Record> rows = f.stored();
    QCOMPARE(rows.last().value("IndexUn").toDouble(), 4.0);
    QCOMPARE(rows.last().value("Reference").toString(), QStringLiteral("Telefunken"));
    QCOMPARE(rows.last().value("Note").toString(), QStringLiteral("acheté en 1998"));

    // The new record is now a stored one: a modification finds it.
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Telefunken"));
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Country", "Allemagne");
    app().base().setLastRecordCommand(PendingChange::Modification);
    app().base().mainList().post();
    rows = f.stored();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last().value("Country").toString(), QStringLiteral("Allemagne"));
}

void UpdateSqlTest::twoInsertionsInOneWriteAreBothStored()
{
    Fixture f(ThreeRadios);
    auto hook = app().base().mainList().afterPost;
    app().base().mainList().afterPost = nullptr;
    app().base().mainList().insert();
    app().base().mainList().setFieldValue("IndexUn", 10.0);
    app().base().mainList().setFieldValue("Reference", "Premier");
    app().base().mainList().post();
    app().base().mainList().afterPost = hook;
    app().base().mainList().insert();
    app().base().mainList().setFieldValue("IndexUn", 11.0);
    app().base().mainList().setFieldValue("Reference", "Second");
    app().base().setLastRecordCommand(PendingChange::Insertion);
    app().base().mainList().post();
    QCOMPARE(f.stored().size(), 5);
    // Both are stored records of the list now: each takes a modification.
    for (double index : {10.0, 11.0}) {
        QVERIFY(app().base().mainList().locate(index));
        app().base().mainList().edit();
        app().base().mainList().setFieldValue("Doc", QStringLiteral("doc %1").arg(index));
        app().base().setLastRecordCommand(PendingChange::Modification);
        app().base().mainList().post();
    }
    const QList<Record> rows = f.stored();
    QCOMPARE(rows[3].value("Doc").toString(), QStringLiteral("doc 10"));
    QCOMPARE(rows[4].value("Doc").toString(), QStringLiteral("doc 11"));
}

void UpdateSqlTest::deletionReachesTheFile()
{
    Fixture f(ThreeRadios);
    app().base().mainList().setCurrentRow(1); // Philips
    app().base().mainList().deleteCurrent();
    app().base().setLastRecordCommand(PendingChange::Deletion);
    app().base().applyPendingChanges();
    QCOMPARE(app().base().table().recordCount(), 2);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Zenith"));
    QCOMPARE(rows[1].value("Reference").toString(), QStringLiteral("Ariane"));
    QCOMPARE(app().base().mainList().recordCount(), 2);
    QVERIFY(app().base().mainList().pendingChanges().isEmpty());
}

void UpdateSqlTest::deletingTheLastRecordLeavesTheBaseEmpty()
{
    Fixture f({{{"IndexUn", 1.0}, {"Reference", "Seul"}}});
    app().base().mainList().deleteCurrent();
    app().base().setLastRecordCommand(PendingChange::Deletion);
    app().base().applyPendingChanges();
    QCOMPARE(app().base().mainList().recordCount(), 0);
    QCOMPARE(app().base().mainList().currentRow(), -1);
    QCOMPARE(app().base().table().recordCount(), 0);
    QVERIFY(f.stored().isEmpty());
}

void UpdateSqlTest::valuesAreBoundNotPasted()
{
    Fixture f(ThreeRadios);
    const QString hostile = QStringLiteral("O'Neil\"; delete from COLLECT3; -- :Country");
    app().base().mainList().setCurrentRow(0);
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Reference", hostile);
    app().base().mainList().setFieldValue("Descriptio", ":OLD_IndexUn");
    app().base().setLastRecordCommand(PendingChange::Modification);
    app().base().mainList().post();
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].value("Reference").toString(), hostile);
    QCOMPARE(rows[1].value("Descriptio").toString(), QStringLiteral(":OLD_IndexUn"));
    QCOMPARE(rows[1].value("Country").toString(), QStringLiteral("France"));
}

void UpdateSqlTest::updateMatchingNoRowFailsAndStaysPending_data()
{
    // A modification: the modification just posted is written first and its
    // failure goes to the posting command alone. Another command: the post
    // of a field emptying, whose failure is shown first with the statement's
    // message.
    QTest::addColumn<bool>("modification");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("modification") << true << QStringList();
    QTest::newRow("other post") << false << QStringList{QStringLiteral("Echec de la mise à jour.")};
}

void UpdateSqlTest::updateMatchingNoRowFailsAndStaysPending()
{
    QFETCH(bool, modification);
    QFETCH(QStringList, boxes);
    Fixture f(ThreeRadios);
    // Another program removed Ariane after the list was read.
    QVERIFY(execOnFile(f.install.baseFile(3), "delete from COLLECT3 where IndexUn = 2"));
    app().base().mainList().setCurrentRow(0);
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Year2", "1936");
    app().base().setLastRecordCommand(modification ? PendingChange::Modification : PendingChange::Deletion);
    try {
        app().base().mainList().post();
        QFAIL("the post should fail");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Echec de la mise à jour"));
    }
    QCOMPARE(f.prompter.all(), boxes);
    QCOMPARE(app().base().mainList().pendingChanges().size(), 1);
    QCOMPARE(app().base().mainList().pendingChanges().first().kind, PendingChange::Modification);
    // The list still shows the change; the table does not hold it.
    QCOMPARE(app().base().mainList().currentRecord().text("Year2"), QStringLiteral("1936"));
    for (const Record &r : f.stored())
        QVERIFY(r.value("Year2").toString().isEmpty());
    // Dropping the pending changes gives the table's records back.
    app().base().mainList().cancelUpdates();
    QVERIFY(app().base().mainList().pendingChanges().isEmpty());
    QCOMPARE(app().base().mainList().recordCount(), 2);
}

void UpdateSqlTest::rowsAreFoundByTheirRowIdWhateverTheirIndex_data()
{
    // A table edited by another program: indexes that are empty, words,
    // shared by two rows, or 0 beside an empty one. A modification and a
    // deletion change the row acted on and no other.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("deletion");
    for (const char *target : {"Nul", "Mot", "Double A", "Double B", "Zero"}) {
        QTest::newRow(qPrintable(QStringLiteral("modify %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << false;
        QTest::newRow(qPrintable(QStringLiteral("delete %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << true;
    }
}

void UpdateSqlTest::rowsAreFoundByTheirRowIdWhateverTheirIndex()
{
    QFETCH(QString, target);
    QFETCH(bool, deletion);
    Fixture f({{{"IndexUn", QVariant()}, {"Reference", "Nul"}},
               {{"IndexUn", "abc"}, {"Reference", "Mot"}},
               {{"IndexUn", 5.0}, {"Reference", "Double A"}},
               {{"IndexUn", 5.0}, {"Reference", "Double B"}},
               {{"IndexUn", 0.0}, {"Reference", "Zero"}}});
    const QList<RawRow> before = rawRows(f.install.baseFile(3), 3);
    int row = -1;
    for (int i = 0; i < app().base().mainList().recordCount(); ++i)
        if (app().base().mainList().textAt(i, 1) == target)
            row = i;
    QVERIFY(row >= 0);
    app().base().mainList().setCurrentRow(row);
    if (deletion) {
        app().base().mainList().deleteCurrent();
        app().base().setLastRecordCommand(PendingChange::Deletion);
        app().base().applyPendingChanges();
    } else {
        app().base().mainList().edit();
        app().base().mainList().setFieldValue("Etat", "restauré");
        app().base().setLastRecordCommand(PendingChange::Modification);
        app().base().mainList().post();
    }
    QVERIFY(app().base().mainList().pendingChanges().isEmpty());
    const QList<RawRow> after = rawRows(f.install.baseFile(3), 3);
    QList<RawRow> expected;
    for (RawRow r : before) {
        if (r.value("Reference") == rawText(target)) {
            if (deletion)
                continue;
            r["Etat"] = rawText(QStringLiteral("restauré"));
        }
        expected << r;
    }
    QCOMPARE(after, expected);
}

void UpdateSqlTest::failureWritesNoneOfTheChanges()
{
    Fixture f(ThreeRadios);
    // A deletion and an insertion are pending, then a modification of a
    // record that another program has removed fails: neither of the two
    // others reaches the table, and all three stay pending.
    app().base().mainList().setCurrentRow(2); // Zenith
    app().base().mainList().deleteCurrent();
    app().base().mainList().insert();
    app().base().mainList().setFieldValue("IndexUn", 9.0);
    app().base().mainList().setFieldValue("Reference", "Nouveau");
    QVERIFY(execOnFile(f.install.baseFile(3), "delete from COLLECT3 where Reference = 'Ariane'"));
    // The insertion is posted with the hook held back, so that two changes
    // are pending when the modification is posted.
    auto hook = app().base().mainList().afterPost;
    app().base().mainList().afterPost = nullptr;
    app().base().mainList().post();
    app().base().mainList().afterPost = hook;
    QCOMPARE(app().base().mainList().pendingChanges().size(), 2);
    app().base().mainList().locate(2.0); // Ariane, gone from the table
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Mode", "AM");
    app().base().setLastRecordCommand(PendingChange::Modification);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, app().base().mainList().post());
    QCOMPARE(app().base().mainList().pendingChanges().size(), 3);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Zenith"));
    QCOMPARE(rows[1].value("Reference").toString(), QStringLiteral("Philips"));
}

void UpdateSqlTest::retriedSaveKeepsTheNewestValues()
{
    // A save fails and stays pending; the user changes the record again and
    // saves once more: the table ends with the newer values, not the older
    // pending ones.
    Fixture f(ThreeRadios);
    QVERIFY(execOnFile(f.install.baseFile(3),
                       "CREATE TRIGGER refuse BEFORE UPDATE ON COLLECT3 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    app().base().mainList().setCurrentRow(0); // Ariane
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Year2", "1936");
    app().base().setLastRecordCommand(PendingChange::Modification);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, app().base().mainList().post());
    QVERIFY(execOnFile(f.install.baseFile(3), "DROP TRIGGER refuse"));
    app().base().mainList().edit();
    app().base().mainList().setFieldValue("Year2", "1937");
    app().base().setLastRecordCommand(PendingChange::Modification);
    app().base().mainList().post();
    QVERIFY(app().base().mainList().pendingChanges().isEmpty());
    QCOMPARE(f.stored()[1].value("Year2").toString(), QStringLiteral("1937"));
}

QTEST_MAIN(UpdateSqlTest)
#include "tst_updatesql.moc"
