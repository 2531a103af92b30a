// The statements of the record commands and the commands' writes, each
// change checked through a second connection to the base file.

#include "coreenv.h"

#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "bases/updatesql.h"
#include "card/recordedits.h"
#include "shell/appstate.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "shell/shellstate.h"

#include <QSignalSpy>
#include <QTest>

using namespace testenv;

// Every slot but statementTexts builds its own Fixture, so each starts from a freshly written base
// file and a new data module, and nothing carries over from the slot before.
class UpdateSqlTest : public QObject
{
    Q_OBJECT
private slots:
    void statementTexts_data();
    void statementTexts();
    void modificationReachesTheFile();
    void insertionReachesTheFileAndCanBeEditedAgain();
    void deletionReachesTheFile();
    void deletingTheLastRecordLeavesTheBaseEmpty();
    void valuesAreBoundNotPasted();
    void commandOnARowGoneFailsAndWritesNothing_data();
    void commandOnARowGoneFailsAndWritesNothing();
    void rowsAreFoundByTheirRowIdWhateverTheirIndex_data();
    void rowsAreFoundByTheirRowIdWhateverTheirIndex();
    void failedCommandsLeaveTheBaseWritable();
    void retriedSaveKeepsTheNewestValues();
};

namespace {

// A temporary installation with base 3 open on a data module.
struct Fixture {
    TempInstall install;
    // Records the texts of the message boxes the code under test shows. A test compares all() with
    // the boxes it expects, and an empty list means no box was shown.
    RecordingPrompter prompter;

    // The records are written into the file before the data module is made and before openTable
    // reads the list, so the list holds them. The update statements are built last, once table 3
    // is open.
    explicit Fixture(const QList<Record> &records)
    {
        insertRecords(install.baseFile(3), 3, records);
        app().session().setDatabaseFolder(install.databaseFolder());
        app().makeBase();
        app().base().table().setDatabaseName(app().session().databaseFolder());
        app().session().openTable(3);
        app().base().buildUpdateStatements();
    }
    // The base is dropped before the shared connection is closed, so the next test's fixture opens
    // the file anew.
    ~Fixture()
    {
        app().dropBase();
        basestore::Connection::instance().close();
    }
    // Reads the file by its own path, not through the data module, so the checks see only what
    // reached the file. Rows come back in file order, not list order.
    QList<Record> stored() const { return readRecords(install.baseFile(3), 3); }
};

// The file order is Zenith (IndexUn 1), Ariane (2), Philips (3). The list sorts by Reference, so
// list row 0 is Ariane (file row 1), row 1 is Philips (file row 2) and row 2 is Zenith (file row
// 0).
const QList<Record> ThreeRadios = {
    {{"IndexUn", 1.0}, {"Reference", "Zenith"}, {"Country", "USA"}, {"Note", "long note"}},
    {{"IndexUn", 2.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Quantity", 4.0}},
    {{"IndexUn", 3.0}, {"Reference", "Philips"}, {"Country", "Pays-Bas"}},
};

// Stores the given fields into the current record as the list shows it.
DataModule::Result storeResult(const QVector<QPair<QString, QVariant>> &changes)
{
    // storeEdit receives the record as the list shows it together with only the changed fields.
    // The Result carries an outcome and, on failure, an error text.
    return app().base().storeEdit(app().base().mainList().currentRecord(), changes);
}

// For tests that check only the outcome and not the error text.
DataModule::Outcome store(const QVector<QPair<QString, QVariant>> &changes)
{
    return storeResult(changes).outcome;
}

} // namespace

// The two tables show that the table name is the only part of the texts that varies.
void UpdateSqlTest::statementTexts_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("base 1") << "COLLECT1";
    QTest::newRow("base 7") << "COLLECT7";
}

void UpdateSqlTest::statementTexts()
{
    QFETCH(QString, table);
    // Each statement is a list of text lines. Modify and delete find their row by rowid, bound as
    // :OLD_RowId, never by IndexUn.
    const UpdateStatements s = buildUpdateStatements(table);
    // The set clause names all 25 columns. The Note check in modificationReachesTheFile shows that
    // fields left out of a change keep their stored values.
    QCOMPARE(s.ModifySQL,
             QStringList({"update " + table,
                          "set IndexUn = :IndexUn, Reference = :Reference, Descriptio = :Descriptio, Country= :Country, "
                          "Year2 = :Year2, Note = :Note, Picture1 = :Picture1, Picture2 = :Picture2, Alias = :Alias, "
                          "Type = :Type, Quantity = :Quantity, Frequency = :Frequency, Mode = :Mode, Builder = :Builder, "
                          "Supply = :Supply, Use = :Use, Power = :Power, Tubes = :Tubes, Range = :Range, "
                          "Weight = :Weight, Doc = :Doc, QteCollect = :QteCollect, Etat = :Etat, Schema2 = :Schema2, "
                          "NumSerie = :NumSerie",
                          "where rowid = :OLD_RowId"}));
    // The insert names no rowid, so the file gives the new row its own.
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
    // List row 2 is Zenith, which is file row 0.
    Fixture f(ThreeRadios);
    // The list is ordered by Reference: Ariane, Philips, Zenith.
    app().base().mainList().setCurrentRow(2);
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Zenith"));
    // Counts the changesWritten signals. A successful command emits exactly one.
    QSignalSpy written(&app().base(), &DataModule::changesWritten);
    // Quantity is given as the int 7 and read back from the file as the double 7.0.
    QVERIFY(store({{"Builder", "Zenith Radio Corp."}, {"Quantity", 7}}) == DataModule::Outcome::Stored);
    QCOMPARE(written.size(), 1);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value("Builder").toString(), QStringLiteral("Zenith Radio Corp."));
    QCOMPARE(rows[0].value("Quantity").toDouble(), 7.0);
    QCOMPARE(rows[0].value("Note").toString(), QStringLiteral("long note"));
    // File row 1 is Ariane, which must stay untouched.
    QVERIFY(rows[1].value("Builder").toString().isEmpty());
    // The list shows the record as stored, in its place.
    QCOMPARE(app().base().mainList().currentRow(), 2);
    // Changing Builder does not change the Reference order, so Zenith stays at row 2 and shows the
    // stored value.
    QCOMPARE(app().base().mainList().currentRecord().text("Builder"), QStringLiteral("Zenith Radio Corp."));
    // A successful store shows no message box.
    QVERIFY(f.prompter.all().isEmpty());
}

void UpdateSqlTest::insertionReachesTheFileAndCanBeEditedAgain()
{
    Fixture f(ThreeRadios);
    CollectionRecord telefunken;
    telefunken.setValue("Reference", "Telefunken");
    telefunken.setValue("Note", "acheté en 1998");
    const card::Creation created = card::createRecord(app().base(), telefunken);
    QCOMPARE(created.outcome, card::Creation::Stored);
    // With IndexUn 1 to 3 already stored, the new record gets 4.
    QCOMPARE(created.indexUn, qint64(4));
    QCOMPARE(app().base().table().recordCount(), 4);
    QList<Record> rows = f.stored();
    // A new row is appended, so it is the last one in file order.
    QCOMPARE(rows.last().value("IndexUn").toDouble(), 4.0);
    QCOMPARE(rows.last().value("Reference").toString(), QStringLiteral("Telefunken"));
    QCOMPARE(rows.last().value("Note").toString(), QStringLiteral("acheté en 1998"));

    // The new record is a stored one: once the list is read again, a
    // modification finds it.
    app().base().mainList().readAgain();
    // locate finds the record by its IndexUn, here 4.0, and makes it current.
    QVERIFY(app().base().mainList().locate(4.0));
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Telefunken"));
    QVERIFY(store({{"Country", "Allemagne"}}) == DataModule::Outcome::Stored);
    rows = f.stored();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last().value("Country").toString(), QStringLiteral("Allemagne"));
}

void UpdateSqlTest::deletionReachesTheFile()
{
    Fixture f(ThreeRadios);
    // List row 1 is Philips, which is file row 2.
    app().base().mainList().setCurrentRow(1); // Philips
    QSignalSpy written(&app().base(), &DataModule::changesWritten);
    QVERIFY(app().base().deleteCurrent().outcome == DataModule::Outcome::Stored);
    QCOMPARE(written.size(), 1);
    QCOMPARE(app().base().table().recordCount(), 2);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Zenith"));
    // Only Zenith and Ariane remain, still in file order.
    QCOMPARE(rows[1].value("Reference").toString(), QStringLiteral("Ariane"));
    QCOMPARE(app().base().mainList().recordCount(), 2);
    // The record after the deleted one is current.
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Zenith"));
}

void UpdateSqlTest::deletingTheLastRecordLeavesTheBaseEmpty()
{
    Fixture f({{{"IndexUn", 1.0}, {"Reference", "Seul"}}});
    QVERIFY(app().base().deleteCurrent().outcome == DataModule::Outcome::Stored);
    QCOMPARE(app().base().mainList().recordCount(), 0);
    // An empty list has no current row, shown by -1.
    QCOMPARE(app().base().mainList().currentRow(), -1);
    QCOMPARE(app().base().table().recordCount(), 0);
    QVERIFY(f.stored().isEmpty());
    // Nothing is left to store into or to delete; nothing is written.
    QVERIFY(store({{"Reference", "Fantôme"}}) == DataModule::Outcome::Failed);
    QVERIFY(app().base().deleteCurrent().outcome == DataModule::Outcome::Failed);
    QVERIFY(f.stored().isEmpty());
}

void UpdateSqlTest::valuesAreBoundNotPasted()
{
    Fixture f(ThreeRadios);
    // The text holds a single quote, a double quote, a statement separator, a comment marker and
    // something that looks like a parameter name. Pasted into the statement, any one of these
    // would change the SQL.
    const QString hostile = QStringLiteral("O'Neil\"; delete from COLLECT3; -- :Country");
    // List row 0 is Ariane, which is file row 1.
    app().base().mainList().setCurrentRow(0);
    // The Descriptio value has the shape of a named parameter, so it would be bound in its place
    // if the values were pasted in.
    QVERIFY(store({{"Reference", hostile}, {"Descriptio", ":OLD_IndexUn"}}) == DataModule::Outcome::Stored);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].value("Reference").toString(), hostile);
    QCOMPARE(rows[1].value("Descriptio").toString(), QStringLiteral(":OLD_IndexUn"));
    // Country keeps France, so the ":Country" inside the Reference text was not taken as a
    // parameter.
    QCOMPARE(rows[1].value("Country").toString(), QStringLiteral("France"));
}

void UpdateSqlTest::commandOnARowGoneFailsAndWritesNothing_data()
{
    // A store's failure goes back to the command alone, which has its own
    // message for it; a deletion's is shown first with the statement's
    // message.
    QTest::addColumn<bool>("deletion");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("store") << false << QStringList();
    // The box text ends with a period. The Result's error text tested below has none.
    QTest::newRow("deletion") << true << QStringList{QStringLiteral("Echec de la mise à jour.")};
}

void UpdateSqlTest::commandOnARowGoneFailsAndWritesNothing()
{
    QFETCH(bool, deletion);
    QFETCH(QStringList, boxes);
    Fixture f(ThreeRadios);
    // Another program removed Ariane after the list was read.
    QVERIFY(execOnFile(f.install.baseFile(3), "delete from COLLECT3 where IndexUn = 2"));
    app().base().mainList().setCurrentRow(0);
    QSignalSpy written(&app().base(), &DataModule::changesWritten);
    // Both commands target the same missing row. Only the kind of command differs.
    const DataModule::Result r = deletion ? app().base().deleteCurrent() : storeResult({{"Year2", "1936"}});
    QVERIFY(r.outcome == DataModule::Outcome::Failed);
    QCOMPARE(r.error, QStringLiteral("Echec de la mise à jour"));
    QCOMPARE(f.prompter.all(), boxes);
    QCOMPARE(written.size(), 0);
    // The list is as it was and shows nothing the table does not hold.
    QCOMPARE(app().base().mainList().recordCount(), 3);
    QCOMPARE(app().base().mainList().currentRow(), 0);
    // The shown record does not take on the refused value.
    QVERIFY(app().base().mainList().currentRecord().text("Year2").isEmpty());
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    for (const Record &row : rows)
        QVERIFY(row.value("Year2").toString().isEmpty());
    // Read again, the list gives the table's records.
    app().base().mainList().readAgain();
    // Only after readAgain does the list drop Ariane, going from 3 rows to 2.
    QCOMPARE(app().base().mainList().recordCount(), 2);
}

void UpdateSqlTest::rowsAreFoundByTheirRowIdWhateverTheirIndex_data()
{
    // A table edited by another program: indexes that are empty, words,
    // shared by two rows, or 0 beside an empty one. A modification and a
    // deletion change the row acted on and no other.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("deletion");
    // Five targets, each with a modify row and a delete row, make ten data rows, named for example
    // "modify Nul".
    for (const char *target : {"Nul", "Mot", "Double A", "Double B", "Zero"}) {
        QTest::newRow(qPrintable(QStringLiteral("modify %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << false;
        QTest::newRow(qPrintable(QStringLiteral("delete %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << true;
    }
}

void UpdateSqlTest::rowsAreFoundByTheirRowIdWhateverTheirIndex()
{
    QFETCH(QString, target);
    QFETCH(bool, deletion);
    // IndexUn values are null, the text "abc", 5.0 twice and 0.0. None of them can pick out a
    // single row, but the rowid can.
    Fixture f({{{"IndexUn", QVariant()}, {"Reference", "Nul"}},
               {{"IndexUn", "abc"}, {"Reference", "Mot"}},
               {{"IndexUn", 5.0}, {"Reference", "Double A"}},
               {{"IndexUn", 5.0}, {"Reference", "Double B"}},
               {{"IndexUn", 0.0}, {"Reference", "Zero"}}});
    // The raw file contents are captured before the command, to build the expected result from.
    const QList<RawRow> before = rawRows(f.install.baseFile(3), 3);
    int row = -1;
    // Each Reference is unique, so at most one row matches.
    for (int i = 0; i < app().base().mainList().recordCount(); ++i)
        if (app().base().mainList().textAt(i, 1) == target)
            row = i;
    QVERIFY(row >= 0);
    app().base().mainList().setCurrentRow(row);
    if (deletion)
        QVERIFY(app().base().deleteCurrent().outcome == DataModule::Outcome::Stored);
    else
        QVERIFY(store({{"Etat", "restauré"}}) == DataModule::Outcome::Stored);
    const QList<RawRow> after = rawRows(f.install.baseFile(3), 3);
    QList<RawRow> expected;
    // The expected rows are the ones from before: the target is removed for a deletion or gets its
    // new Etat, and every other row, including the other 5.0 row, stays as it was.
    for (RawRow r : before) {
        if (r.value("Reference") == rawText(target)) {
            if (deletion)
                continue;
            r["Etat"] = rawText(QStringLiteral("restauré"));
        }
        expected << r;
    }
    // The comparison is exact, so changing any other row or reordering the rows fails the test.
    QCOMPARE(after, expected);
}

void UpdateSqlTest::failedCommandsLeaveTheBaseWritable()
{
    // Each command runs in a transaction of its own: one that fails leaves
    // none open, and the next command writes.
    Fixture f(ThreeRadios);
    // Ariane leaves the file but stays in the list. The trigger then makes every deletion abort.
    QVERIFY(execOnFile(f.install.baseFile(3), "delete from COLLECT3 where Reference = 'Ariane'"));
    QVERIFY(execOnFile(f.install.baseFile(3),
                       "CREATE TRIGGER keep BEFORE DELETE ON COLLECT3 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    app().base().mainList().setCurrentRow(0); // Ariane, gone from the table
    // This store fails because its row is gone.
    QVERIFY(store({{"Mode", "AM"}}) == DataModule::Outcome::Failed);
    app().base().mainList().setCurrentRow(2); // Zenith
    // This deletion fails because the trigger aborts it.
    QVERIFY(app().base().deleteCurrent().outcome == DataModule::Outcome::Failed);
    QCOMPARE(app().base().mainList().currentRecord().text("Reference"), QStringLiteral("Zenith"));
    // This store succeeds only if neither failure left a transaction open.
    QVERIFY(store({{"Mode", "FM"}}) == DataModule::Outcome::Stored);
    const QList<Record> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("Zenith"));
    QCOMPARE(rows[0].value("Mode").toString(), QStringLiteral("FM"));
    // File rows are now Zenith and Philips. Philips got no Mode.
    QVERIFY(rows[1].value("Mode").toString().isEmpty());
}

void UpdateSqlTest::retriedSaveKeepsTheNewestValues()
{
    // A save fails; the user changes the record again and saves once more
    // from the same shown record: the table ends with the newer values.
    Fixture f(ThreeRadios);
    // The trigger makes every update abort.
    QVERIFY(execOnFile(f.install.baseFile(3),
                       "CREATE TRIGGER refuse BEFORE UPDATE ON COLLECT3 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    app().base().mainList().setCurrentRow(0); // Ariane
    // Both store attempts use this same copy of the shown record.
    const CollectionRecord shown = app().base().mainList().currentRecord();
    QVERIFY(app().base().storeEdit(shown, {{"Year2", "1936"}}).outcome == DataModule::Outcome::Failed);
    QVERIFY(execOnFile(f.install.baseFile(3), "DROP TRIGGER refuse"));
    // The second attempt goes through once the trigger is dropped.
    QVERIFY(app().base().storeEdit(shown, {{"Year2", "1937"}}).outcome == DataModule::Outcome::Stored);
    // File row 1 is Ariane. It holds 1937, not the 1936 of the refused attempt.
    QCOMPARE(f.stored()[1].value("Year2").toString(), QStringLiteral("1937"));
}

// Creates the application object and runs each slot, together with its data rows.
QTEST_MAIN(UpdateSqlTest)
#include "tst_updatesql.moc"
