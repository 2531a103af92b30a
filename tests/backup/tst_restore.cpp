// The restore of the open base from its automatic archive: a good archive
// puts back the base, its captions and its name; an archive that is
// missing, damaged or not one of ours leaves the open base as it was.

#include "backupfixture.h"

#include "backup/backupcommands.h"
#include "backup/labelsfile.h"
#include "bases/datamodule.h"
#include "shell/shellstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace testenv;
using namespace backupfixture;

namespace {

// Base 3 open, saved in its automatic archive under the name "Lampes rares"
// and the caption "Modèle" for its first field, then changed: one more
// record, another name and another caption, for bases 3 and 1.
struct Restorable : Session {
    explicit Restorable(const QString &language = QStringLiteral("F"))
    {
        setLanguage(language);
        insert(3, records(4, QStringLiteral("Ancien")));
        setString(QStringLiteral("NameBase3"), QStringLiteral("Lampes rares"));
        setString(QStringLiteral("3L01"), QStringLiteral("Modèle"));
        setDword(QStringLiteral("LastUsed"), 3);
        start();
        backup::backUpAllBases(install.databaseFolder());
        archive = install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave3.zip");
        insert(3, {Record{{QStringLiteral("IndexUn"), 5}, {QStringLiteral("Reference"), QStringLiteral("Nouveau")}}});
        setString(QStringLiteral("NameBase3"), QStringLiteral("Nom changé"));
        setString(QStringLiteral("3L01"), QStringLiteral("Autre"));
        setString(QStringLiteral("NameBase1"), QStringLiteral("Postes revus"));
        click(form(), "BitBtn34");
        click(form(), "BitBtn35");
        form().setActivePage(QStringLiteral("_Gestion"));
        prompter.clear();
    }
    QString archive;
};

QString warningFr(const QString &name)
{
    return QStringLiteral("ATTENTION !!! La base de données \"%1\" va être détruite\npour être remplacée par la sauvegarde "
                          "plus ancienne.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES.")
        .arg(name);
}

QStringList references(const QString &baseFile, int n)
{
    QStringList out;
    for (const Record &r : readRecords(baseFile, n))
        out << r.value(QStringLiteral("Reference")).toString();
    return out;
}

} // namespace

class RestoreTest : public QObject
{
    Q_OBJECT
private slots:
    void goodArchivePutsBaseCaptionsAndNameBack();
    void abortAtWarningChangesNothing();
    void badArchiveLeavesBaseOpenAndUnchanged_data();
    void badArchiveLeavesBaseOpenAndUnchanged();
    void shortLabelsKeepCurrentCaptions();
};

void RestoreTest::goodArchivePutsBaseCaptionsAndNameBack()
{
    Restorable s;
    QCOMPARE(DM->Query2.rowCount(), 5);
    // The name box as the user left it, not yet saved.
    s.form().ctl<QLineEdit>(QStringLiteral("Edit54"))->setText(QStringLiteral("tapé à l'instant"));
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.questions, QStringList{warningFr(QStringLiteral("tapé à l'instant"))});
    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(s.prompter.messages,
             QStringList{QStringLiteral("Restauration de la sauvegarde\n\n\"%1\" \n\ncorrectement effectuée.").arg(s.archive)});
    QCOMPARE(references(s.install.baseFile(3), 3),
             (QStringList{QStringLiteral("Ancien 1"), QStringLiteral("Ancien 2"), QStringLiteral("Ancien 3"), QStringLiteral("Ancien 4")}));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Lampes rares"));
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Modèle"));
    // Only base 3's values are written.
    QCOMPARE(s.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes revus"));

    QVERIFY(DM->Table1.isOpen());
    QCOMPARE(DM->Query2.rowCount(), 4);
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Lampes rares"));
    QCOMPARE(s.form().ctl<QLineEdit>(QStringLiteral("Edit54"))->text(), QStringLiteral("Lampes rares"));
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Modèle"));
    QCOMPARE(s.form().activePageName(), QStringLiteral("_Fiche"));
    for (int b = 1; b <= 7; ++b)
        QCOMPARE(s.form().ctl<QPushButton>(QStringLiteral("BitBtn%1").arg(32 + b))->isEnabled(), b != 3);
    // The replaced base went to the trash; the folder holds no leftover.
    QVERIFY(QFileInfo::exists(s.install.root() + QStringLiteral("/xdg-data/Trash/files/COLLECT3.DB")));
    QStringList expected;
    for (int n = 1; n <= 7; ++n)
        expected << QStringLiteral("COLLECT%1.DB").arg(n) << QStringLiteral("Vitrorama_AutoSave%1.zip").arg(n);
    expected.sort();
    QCOMPARE(listing(s.install.databaseFolder()), expected);
}

void RestoreTest::abortAtWarningChangesNothing()
{
    Restorable s(QStringLiteral("E"));
    const QByteArray before = readFile(s.install.baseFile(3));
    click(s.form(), "BitBtn19");
    QCOMPARE(s.prompter.questions,
             QStringList{QStringLiteral("WARNING !!! The database \"Nom changé\" will be destroyed\nto be replaced by the "
                                        "backup which is older.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST.")});
    QCOMPARE(s.prompter.beeps, 1);
    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QVERIFY(DM->Table1.isOpen());
    QCOMPARE(DM->Query2.rowCount(), 5);
    QCOMPARE(s.form().activePageName(), QStringLiteral("_Gestion"));
}

void RestoreTest::badArchiveLeavesBaseOpenAndUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"missing", "truncated", "no labels file", "dot-dot entry", "other base's entry", "not a base"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void RestoreTest::badArchiveLeavesBaseOpenAndUnchanged()
{
    QFETCH(QString, kind);
    Restorable s;
    const auto good = entries(s.archive);
    const QPair<QString, QByteArray> labels = good[1];
    if (kind == QLatin1String("missing"))
        QFile::remove(s.archive);
    else if (kind == QLatin1String("truncated"))
        writeFile(s.archive, readFile(s.archive).left(int(QFileInfo(s.archive).size()) - 40));
    else if (kind == QLatin1String("no labels file"))
        makeZip(s.archive, {good[0]});
    else if (kind == QLatin1String("dot-dot entry"))
        makeZip(s.archive, {{QStringLiteral("../COLLECT3.DB"), good[0].second}, labels});
    else if (kind == QLatin1String("other base's entry"))
        makeZip(s.archive, {entries(s.install.databaseFolder() + QStringLiteral("Vitrorama_AutoSave2.zip"))[0], labels});
    else if (kind == QLatin1String("not a base"))
        makeZip(s.archive, {{QStringLiteral("COLLECT3.DB"), "IndexUn|Reference\n1|Ducretet\n"}, labels});

    const QByteArray before = readFile(s.install.baseFile(3));
    const QStringList folder = listing(s.install.databaseFolder());
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");

    QCOMPARE(s.prompter.messages, QStringList());
    QCOMPARE(s.prompter.errors.size(), 1);
    QVERIFY2(s.prompter.errors[0].startsWith(QStringLiteral("Il y a eu un problème durant la restauration de la "
                                                            "sauvegarde\n\n\"%1.\n\n").arg(s.archive)),
             qPrintable(s.prompter.errors[0]));
    QCOMPARE(readFile(s.install.baseFile(3)), before);
    QCOMPARE(listing(s.install.databaseFolder()), folder);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Nom changé"));
    QVERIFY(DM->Table1.isOpen());
    QCOMPARE(DM->Query2.rowCount(), 5);
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Nom changé"));
}

void RestoreTest::shortLabelsKeepCurrentCaptions()
{
    Restorable s;
    const auto good = entries(s.archive);
    makeZip(s.archive, {good[0], {good[1].first, good[1].second.left(3 * 416 - 1)}});
    s.prompter.answers << true;
    click(s.form(), "BitBtn19");
    QCOMPARE(s.prompter.errors, QStringList());
    QCOMPARE(DM->Query2.rowCount(), 4);
    QCOMPARE(s.readString(QStringLiteral("3L01")), QStringLiteral("Autre"));
    QCOMPARE(s.readString(QStringLiteral("NameBase3")), QStringLiteral("Nom changé"));
    QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Autre"));
    QCOMPARE(s.form().windowTitle(), QStringLiteral("Nom changé"));
}

QTEST_MAIN(RestoreTest)
#include "tst_restore.moc"
