// Saving and deleting on the Modification page over bases that another
// program wrote or is writing at the same time: a save or a delete changes
// exactly the row shown and exactly the fields the user changed, and an
// edit made meanwhile by someone else is never overwritten unseen.

#include "testenv.h"
#include "shell/appstate.h"

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "shell/controls/noteedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace testenv;

namespace {

// Keys typed at the end of a box's value, as after a click there: a value
// the program put in the box shows its start, the cursor with it.
void typeAtEnd(QLineEdit *box, const QString &keys)
{
    box->setFocus();
    box->end(false);
    QTest::keyClicks(box, keys);
}

} // namespace

namespace {

// The program started over base 1 holding the rows the statements insert.
struct Program : Session {
    explicit Program(const QStringList &inserts)
    {
        setLanguage(QStringLiteral("F"));
        setDword(QStringLiteral("LastUsed"), 1);
        for (const QString &sql : inserts)
            if (!execOnFile(install.baseFile(1), sql))
                qFatal("cannot insert: %s", qPrintable(sql));
        start();
    }
    QList<RawRow> raw() { return rawRows(install.baseFile(1), 1); }
    // Another copy of the program (or any other program) writes the base.
    void otherCopy(const QString &sql) { QVERIFY(execOnFile(install.baseFile(1), sql)); }

    QLineEdit *edit(const char *name) { return form().ctl<QLineEdit>(QLatin1String(name)); }
    QComboBox *combo(const char *name) { return form().ctl<QComboBox>(QLatin1String(name)); }
    bool editing() { return form().control(QStringLiteral("BitBtn8"))->isEnabled(); }

    // Makes the row whose Reference begins with text the current record.
    void select(const QString &reference)
    {
        for (int row = 0; row < ::app().base().mainList().recordCount(); ++row) {
            if (::app().base().mainList().textAt(row, 1).startsWith(reference)) {
                ::app().base().mainList().setCurrentRow(row);
                form().RefreshRecordView();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row %1").arg(reference)));
    }
    void openModification() { form().setActivePage(QStringLiteral("_Modification")); }
    void save() { click(form(), "BitBtn8"); }
    void remove()
    {
        prompter.answers << true;
        click(form(), "BitBtn10");
    }
};

QString insert(const QString &index, const QString &reference, const QString &more = QString())
{
    return QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference%1) VALUES (%2, '%3'%4)")
        .arg(more.isEmpty() ? QString() : QStringLiteral(", ") + more.section(QLatin1Char('='), 0, 0),
             index, reference,
             more.isEmpty() ? QString() : QStringLiteral(", ") + more.section(QLatin1Char('='), 1));
}

// Rows that another program wrote: indexes that are empty, a word, 0, and
// one shared by two rows.
const QStringList ForeignIndexes = {
    insert(QStringLiteral("NULL"), QStringLiteral("Nul")),
    insert(QStringLiteral("'abc'"), QStringLiteral("Mot")),
    insert(QStringLiteral("0"), QStringLiteral("Zero")),
    insert(QStringLiteral("7"), QStringLiteral("Sept A")),
    insert(QStringLiteral("7"), QStringLiteral("Sept B")),
    insert(QStringLiteral("1"), QStringLiteral("Un")),
};

QString longText(QChar c) { return QString(10000, c); }

} // namespace

class StoredRowsTest : public QObject
{
    Q_OBJECT
private slots:
    void saveAndDeleteChangeTheRowShown_data();
    void saveAndDeleteChangeTheRowShown();
    void untouchedFieldsStayByteIdentical_data();
    void untouchedFieldsStayByteIdentical();
    void anEditOfALargeNoteStoresExactlyThatEdit_data();
    void anEditOfALargeNoteStoresExactlyThatEdit();
    void anotherCopysEditOfOtherFieldsIsKept();
    void anotherCopysEditOfTheSameFieldIsShownNotOverwritten();
};

void StoredRowsTest::saveAndDeleteChangeTheRowShown_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("deletion");
    for (const char *target : {"Nul", "Mot", "Zero", "Sept A", "Sept B"}) {
        QTest::newRow(qPrintable(QStringLiteral("save %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << false;
        QTest::newRow(qPrintable(QStringLiteral("delete %1").arg(QLatin1String(target)))) << QString::fromLatin1(target) << true;
    }
}

void StoredRowsTest::saveAndDeleteChangeTheRowShown()
{
    QFETCH(QString, target);
    QFETCH(bool, deletion);
    Program p(ForeignIndexes);
    const QList<RawRow> before = p.raw();
    p.select(target);
    p.openModification();
    QCOMPARE(p.edit("DBEdit1")->text(), target);
    if (deletion) {
        p.remove();
    } else {
        typeAtEnd(p.edit("DBEdit1"), QStringLiteral(" !"));
        p.save();
    }
    QCOMPARE(p.prompter.messages, QStringList());
    QList<RawRow> expected;
    for (RawRow r : before) {
        if (r.value("Reference") == rawText(target)) {
            if (deletion)
                continue;
            r["Reference"] = rawText(target + QStringLiteral(" !"));
        }
        expected << r;
    }
    QCOMPARE(p.raw(), expected);
    QCOMPARE(::app().base().mainList().recordCount(), expected.size());
}

void StoredRowsTest::untouchedFieldsStayByteIdentical_data()
{
    // The editor the user changes, what is typed, and the field it stores.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("a combo box") << "ComboBox22" << "Bon" << "Etat";
    QTest::newRow("the quantity") << "DBEdit7" << "3" << "Quantity";
    QTest::newRow("the name") << "DBEdit1" << "Philips" << "Reference";
}

void StoredRowsTest::untouchedFieldsStayByteIdentical()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    // Values no editor can hold as stored: longer than the editors' widths,
    // bytes that are not UTF-8 (Latin-1 "é", a lone continuation byte), CR
    // LF line breaks, a number in a text field, a word as the quantity and a
    // blob.
    const QString a = longText(QLatin1Char('a'));
    Program p({QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Alias, Descriptio, Country, Year2, Note, "
                              "Picture1, Quantity, Doc, Etat) VALUES (1, 'P', '%1', '%2', CAST(X'4672616EE7616973' AS "
                              "TEXT), 1936, CAST(X'6C69676E6520310D0A80E9' AS TEXT) || '%1', '%3', 'beaucoup', "
                              "X'00FF10', '')")
                   .arg(a, longText(QLatin1Char('d')), longText(QLatin1Char('p')))});
    const QList<RawRow> before = p.raw();
    p.openModification();
    QWidget *w = p.form().control(editor);
    QLineEdit *line = qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : qobject_cast<QComboBox *>(w)->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, typed);
    p.save();
    QCOMPARE(p.prompter.all(), QStringList());
    const QList<RawRow> after = p.raw();
    QCOMPARE(after.size(), 1);
    for (auto it = before[0].constBegin(); it != before[0].constEnd(); ++it)
        if (it.key() != field)
            QCOMPARE(after[0].value(it.key()), it.value());
    QCOMPARE(readRecords(p.install.baseFile(1), 1)[0].value(field).toString(), typed);
}

void StoredRowsTest::anEditOfALargeNoteStoresExactlyThatEdit_data()
{
    // The stored note, where the cursor goes (-1: the end), what is typed,
    // and whether the typing is undone and the name changed instead.
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("undone");
    QString shortLines;
    for (int i = 0; i < 100000; ++i)
        shortLines += QStringLiteral("L%1\r\n").arg(i % 1000, 3, 10, QLatin1Char('0'));
    const QString oneLine = QStringLiteral("EL84\u00A0ECC83 EZ80 ").repeated(50000);
    const QString odd = QStringLiteral("ligne\r seule\u2028séparée\u2029fin\r\n").repeated(20000);
    QTest::newRow("short CR LF lines, one character added at the end") << shortLines << -1 << "!" << false;
    QTest::newRow("one line with no-break spaces, typed in the middle") << oneLine << 500001 << "ab" << false;
    QTest::newRow("a lone CR and separators, a line break typed") << odd << 7 << "\n" << false;
    QTest::newRow("a lone CR and separators, the typing undone") << odd << -1 << "x" << true;
}

void StoredRowsTest::anEditOfALargeNoteStoresExactlyThatEdit()
{
    QFETCH(QString, note);
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(bool, undone);
    Program p({QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Note) VALUES (1, 'P', '%1')").arg(note)});
    const QList<RawRow> before = p.raw();
    p.openModification();
    auto *memo = p.form().ctl<ui::NoteEdit>(QStringLiteral("DBMemo2"));
    QCOMPARE(memo->toPlainText(), note);
    memo->setCursorPosition(position < 0 ? note.size() : position);
    if (typed == QLatin1String("\n"))
        QTest::keyClick(memo, Qt::Key_Return);
    else
        QTest::keyClicks(memo, typed);
    RawRow expected = before[0];
    if (undone) {
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        typeAtEnd(p.edit("DBEdit1"), QStringLiteral("-A"));
        expected["Reference"] = rawText(QStringLiteral("P-A"));
    } else {
        expected["Note"] = rawText(QString(note).insert(position < 0 ? note.size() : position, typed));
    }
    p.save();
    QCOMPARE(p.prompter.all(), QStringList());
    QCOMPARE(p.raw(), QList<RawRow>{expected});
}

void StoredRowsTest::anotherCopysEditOfOtherFieldsIsKept()
{
    // Copy B stores a new alias while this copy shows the record; this copy
    // then stores a new name. Both changes are in the base.
    Program p({insert(QStringLiteral("1"), QStringLiteral("EL84"), QStringLiteral("Alias='Ancien'"))});
    p.openModification();
    typeAtEnd(p.edit("DBEdit1"), QStringLiteral("-A"));
    p.otherCopy(QStringLiteral("UPDATE COLLECT1 SET Alias = 'Nouveau' WHERE IndexUn = 1"));
    p.save();
    QCOMPARE(p.prompter.all(), QStringList());
    QVERIFY(!p.editing());
    const QList<Record> rows = readRecords(p.install.baseFile(1), 1);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("EL84-A"));
    QCOMPARE(rows[0].value("Alias").toString(), QStringLiteral("Nouveau"));
}

void StoredRowsTest::anotherCopysEditOfTheSameFieldIsShownNotOverwritten()
{
    // Copy B changes the name and the alias while this copy edits the name:
    // the save stores nothing, says so, shows B's record, and keeps the
    // typed name on screen; saving again then stores it knowingly.
    Program p({insert(QStringLiteral("1"), QStringLiteral("EL84"), QStringLiteral("Alias='Ancien'"))});
    p.openModification();
    typeAtEnd(p.edit("DBEdit1"), QStringLiteral("-A"));
    p.otherCopy(QStringLiteral("UPDATE COLLECT1 SET Reference = 'EL84-B', Alias = 'Nouveau' WHERE IndexUn = 1"));
    p.save();
    QCOMPARE(p.prompter.messages.size(), 1);
    QVERIFY(p.prompter.messages[0].startsWith(QStringLiteral("La fiche a été modifiée par un autre programme")));
    QList<Record> rows = readRecords(p.install.baseFile(1), 1);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("EL84-B"));
    QCOMPARE(rows[0].value("Alias").toString(), QStringLiteral("Nouveau"));
    QVERIFY(p.editing());
    QCOMPARE(p.form().activePageName(), QStringLiteral("_Modification"));
    QCOMPARE(p.edit("DBEdit1")->text(), QStringLiteral("EL84-A"));
    QCOMPARE(p.combo("ComboBox10")->currentText(), QStringLiteral("Nouveau"));
    QCOMPARE(p.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("EL84-B"));

    p.prompter.clear();
    p.save();
    QCOMPARE(p.prompter.all(), QStringList());
    QVERIFY(!p.editing());
    rows = readRecords(p.install.baseFile(1), 1);
    QCOMPARE(rows[0].value("Reference").toString(), QStringLiteral("EL84-A"));
    QCOMPARE(rows[0].value("Alias").toString(), QStringLiteral("Nouveau"));
}

QTEST_MAIN(StoredRowsTest)
#include "tst_storedrows.moc"
