// The HTML table of the whole base: its exact bytes, and the command of the
// base management page that writes it.

#include "reportfiles.h"
#include "testenv.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/ui/mainlistview.h"
#include "platform/basestore.h"
#include "reports/htmltable.h"
#include "shell/shellstate.h"
#include "shell/pagekit/widgets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace testenv;
using reportfiles::readFile;

namespace {

// The design captions of slots 1 to 23 as the titles give them.
QByteArray designTitles()
{
    QByteArray out = "<TH>Index</TH>";
    for (int s = 1; s <= 23; ++s) {
        out += s == 1 ? "<TH BgColor=\"White\">" : "<TH>";
        out += QString::fromUtf8(fields::slot(s).designCaption).toLatin1();
        out += "</TH>";
    }
    return out;
}

QList<Record> twoRadios()
{
    return {{{"IndexUn", 2.0}, {"Reference", "Philips 830A"}, {"Alias", "Super Inductance"}, {"Country", "Pays-Bas"},
             {"Year2", "1932"}, {"Quantity", 7.0}, {"Etat", "Très bon & \"rare\" Ω"}, {"Picture1", "p\\830a.jpg"},
             {"Note", "never written"}},
            {{"IndexUn", 1.0}, {"Reference", "Ducretet C5"}, {"Country", "France"}, {"Quantity", 2.5},
             {"Descriptio", "Poste <b>& co</b>"}}};
}

QByteArray cells(std::initializer_list<QByteArray> values)
{
    QByteArray out = "<TR BgColor=\"Yellow\">";
    int c = 0;
    for (const QByteArray &v : values)
        out += (c++ == 1 ? "<TD BgColor=\"White\">" : "<TD>") + v + "</TD>";
    return out + "</TR>\r\n";
}

// Slots: Reference, Alias, Country, Year2, NumSerie, Tubes, Descriptio, Type,
// Frequency, Mode, Builder, Supply, Use, Power, Range, Weight, Doc,
// QteCollect, Etat, Quantity, Picture1, Picture2, Schema2.
QByteArray goldenFrench()
{
    return "<B>Ce fichier a \xE9t\xE9 cr\xE9\xE9 en utilisant Vitrorama</B><br>\r\n"
           "Il liste le contenu de la base de donn\xE9" "es \"Ma base &amp; moi\"<P>\r\n"
           "<Table Width=\"100%\" BgColor=\"Maroon\">\r\n"
           "<TR BgColor=\"Yellow\">" + designTitles() + "</TR>\r\n"
         + cells({"1", "Ducretet C5", "", "France", "", "", "", "Poste &lt;b&gt;&amp; co&lt;/b&gt;", "", "", "", "", "",
                  "", "", "", "", "", "", "", "2.5", "", "", ""})
         + cells({"2", "Philips 830A", "Super Inductance", "Pays-Bas", "1932", "", "", "", "", "", "", "", "", "", "",
                  "", "", "", "", "Tr\xE8s bon &amp; &quot;rare&quot; &#937;", "7", "p\\830a.jpg", "", ""})
         + "</Table>La base de donn\xE9" "es \"Ma base &amp; moi\" contient 2 fiches.<P>\r\n";
}

} // namespace

class HtmlTableTest : public QObject
{
    Q_OBJECT
private slots:
    void titles()
    {
        QStringList captions;
        for (int s = 1; s <= 24; ++s)
            captions << QStringLiteral("C%1").arg(s);
        captions[0] = QString();
        captions[6] = QString();
        const QStringList t = reports::htmlTableTitles(captions);
        QCOMPARE(t.size(), 24);
        QCOMPARE(t.mid(0, 3), (QStringList{"Index", "Reference", "C2"}));
        QCOMPARE(t[7], QStringLiteral("-07-"));
        QCOMPARE(t[23], QStringLiteral("C23"));
    }

    // Two records through the real command, in French, the main list in its
    // own order (by Reference) standing on its first record.
    void goldenTwoRecords()
    {
        Session s(QStringLiteral("F"), twoRadios());
        app().session().saveCaptions(app().session().captions(), QStringLiteral("Ma base & moi"));
        QVERIFY(app().base().mainList().locate(1.0));
        const QString path = s.install.databaseFolder() + QStringLiteral("table.htm");
        s.prompter.files << path;
        click(s.form(), "BitBtn47");
        QCOMPARE(readFile(path), goldenFrench());
        // The list and the card are left on the list's last record.
        QCOMPARE(app().base().mainList().currentRecord().indexUn(), 2.0);
        QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Philips 830A"));
        const prompts::FileDialogRequest &r = s.prompter.fileRequests.last();
        QCOMPARE(r.folder, app().session().databaseFolder());
        QCOMPARE(r.fileName, QStringLiteral("Vitrorama_ManualSave1.htm"));
        QCOMPARE(r.title, QStringLiteral("Nom du fichier Html à créer"));
        QCOMPARE(r.defaultExtension, QStringLiteral("htm"));
        QCOMPARE(r.filter, QStringLiteral("Html (*.htm)|*.HTM"));
        QCOMPARE(s.prompter.messages,
                 QStringList{QStringLiteral("Le fichier suivant à été créé :\n%1\n\nIl contient 2 fiches.").arg(path)});
        QVERIFY(!s.form().control(QStringLiteral("Label111"))->isVisible());
        QVERIFY(s.form().control(QStringLiteral("BitBtn47"))->isVisibleTo(s.form().control(QStringLiteral("_Import_Export"))));
        QCOMPARE(QDir(s.install.databaseFolder()).entryList({"*.htm*"}, QDir::Files), QStringList{"table.htm"});
    }

    // The command leaves the list on its last record, and the card shows that
    // record whole: its picture too, not the one of the record it stood on.
    void cardShowsTheLastRecordWhole()
    {
        Session s;
        const QString folder = s.install.picturesFolder(1);
        QDir().mkpath(folder);
        for (const char *name : {"a.jpg", "b.jpg"}) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(folder + QLatin1String(name), "JPEG"));
        }
        s.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Alpha"}, {"Picture1", "a.jpg"}},
                     {{"IndexUn", 2.0}, {"Reference", "Beta"}, {"Picture1", "b.jpg"}}});
        TForm1 &f = s.start();
        QCOMPARE(ui::hint(f.control(QStringLiteral("Image1"))), folder + QStringLiteral("a.jpg"));
        s.prompter.files << s.install.databaseFolder() + QStringLiteral("whole.htm");
        click(f, "BitBtn47");
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Beta"));
        QCOMPARE(ui::hint(f.control(QStringLiteral("Image1"))), folder + QStringLiteral("b.jpg"));
        QVERIFY(!f.ctl<QLabel>(QStringLiteral("Image1"))->pixmap().isNull());
        QCOMPARE(s.prompter.messages.size(), 1);
    }

    // The rows follow the main list's order, whatever it is.
    void rowsInTheMainListsOrder()
    {
        Session s(twoRadios());
        app().setSortDescendingNext(false);
        s.form().mainList()->mainListTitleSort(4); // Country
        s.form().mainList()->mainListTitleSort(4); // the second time descending
        const QString path = s.install.databaseFolder() + QStringLiteral("t.htm");
        s.prompter.files << path;
        click(s.form(), "BitBtn47");
        const QByteArray file = readFile(path);
        QVERIFY(file.indexOf("Pays-Bas") >= 0);
        QVERIFY(file.indexOf("Pays-Bas") < file.indexOf("France"));
    }

    void emptyBaseInEnglish()
    {
        Session s(QStringLiteral("E"));
        app().session().saveCaptions(app().session().captions(), QStringLiteral("Tubes"));
        const QString path = s.install.databaseFolder() + QStringLiteral("empty.htm");
        s.prompter.files << path;
        click(s.form(), "BitBtn47");
        QCOMPARE(readFile(path), "<B>This file has been created by Vitrorama</B><br>\r\n"
                                 "It shows the contents of database \"Tubes\"<P>\r\n"
                                 "<Table Width=\"100%\" BgColor=\"Maroon\">\r\n"
                                 "<TR BgColor=\"Yellow\">" + designTitles() + "</TR>\r\n"
                                 "</Table>The database \"Tubes\" has 0 records.<P>\r\n");
        QCOMPARE(s.prompter.messages,
                 QStringList{QStringLiteral("The following file has been created :\n%1\n\nIt contains 0 record cards.")
                                 .arg(path)});
        QCOMPARE(s.prompter.fileRequests.last().title, QStringLiteral("Html file to create"));
    }

    // Values outside the code page, and line breaks, which would split the
    // record's line.
    void valuesKeepTheirCharactersAndLine()
    {
        CollectionRecord r;
        r.setValue(QStringLiteral("IndexUn"), 3.0);
        r.setValue(QStringLiteral("Reference"), QStringLiteral("Œil № 5"));
        r.setValue(QStringLiteral("Alias"), QStringLiteral("deux\nlignes"));
        QByteArray out;
        reports::appendHtmlTableRow(out, r);
        QVERIFY(out.startsWith("<TR BgColor=\"Yellow\"><TD>3</TD><TD BgColor=\"White\">\x8Cil &#8470; 5</TD>"
                               "<TD>deux<BR>lignes</TD>"));
        QCOMPARE(out.count("\r\n"), 1);
        QVERIFY(out.endsWith("</TR>\r\n"));
    }

    // More rows than an old cap of 50,000: every one is written and counted.
    void noRowCap()
    {
        Session s;
        s.start();
        QSqlDatabase db = basestore::Connection::instance().database();
        QSqlQuery q(db);
        QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50003) "
                       "INSERT INTO COLLECT1 (IndexUn, Reference) SELECT i, 'R' || i FROM n"));
        const QString path = s.install.databaseFolder() + QStringLiteral("big.htm");
        reports::HtmlTableSetup setup;
        setup.titles = reports::htmlTableTitles({});
        QCOMPARE(reports::writeHtmlTable(db, path, QStringLiteral("COLLECT1"), {}, setup), qint64(50003));
        const QByteArray file = readFile(path);
        QCOMPARE(file.count("<TR "), 50004);
        QVERIFY(file.contains("<TD>50003</TD>"));
        QVERIFY(file.endsWith(" contient 50003 fiches.<P>\r\n"));
    }

    void cancelAndExistingFile()
    {
        Session s(twoRadios());
        click(s.form(), "BitBtn47"); // cancelled
        QVERIFY(s.prompter.questions.isEmpty());
        QVERIFY(s.prompter.messages.isEmpty());

        const QString path = s.install.databaseFolder() + QStringLiteral("Vitrorama_ManualSave1.htm");
        const QByteArray old(200000, 'o');
        writeFile(path, old);
        s.prompter.files << path;
        s.prompter.answers << false;
        click(s.form(), "BitBtn47");
        QCOMPARE(s.prompter.questions,
                 QStringList{QStringLiteral("Le fichier\n%1\nexiste déja dans le même repertoire.\n\n"
                                            "Voulez vous l'écraser ?").arg(path)});
        QCOMPARE(readFile(path), old);
        QVERIFY(s.prompter.messages.isEmpty());

        // Replaced whole: no tail of the longer old file.
        s.prompter.files << path;
        s.prompter.answers << true;
        click(s.form(), "BitBtn47");
        QVERIFY(readFile(path).endsWith(" contient 2 fiches.<P>\r\n"));
        // The dialog proposed the name of its last use.
        QCOMPARE(s.prompter.fileRequests.last().fileName, QStringLiteral("Vitrorama_ManualSave1.htm"));
    }

    // While the box that ends the command is up, whether it says the file
    // was created or not, the page still shows the command at work; it is
    // back at rest once the box is closed.
    void pageWorksUntilTheBoxIsClosed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("written");
        QTest::newRow("created") << QStringLiteral("t.htm") << true;
        QTest::newRow("not written") << QStringLiteral("nowhere/t.htm") << false;
    }
    void pageWorksUntilTheBoxIsClosed()
    {
        QFETCH(QString, file);
        QFETCH(bool, written);
        Session s(twoRadios());
        QWidget *page = s.form().control(QStringLiteral("_Import_Export"));
        QWidget *label = s.form().control(QStringLiteral("Label111"));
        QWidget *button = s.form().control(QStringLiteral("BitBtn47"));
        s.form().setActivePage(QStringLiteral("_Gestion"));
        s.prompter.files << s.install.databaseFolder() + file;
        QStringList seen;
        s.prompter.whileShown = [&](const QString &) {
            seen << QStringLiteral("label %1, button %2")
                        .arg(label->isVisibleTo(page) ? "shown" : "hidden", button->isVisibleTo(page) ? "shown" : "hidden");
        };
        click(s.form(), "BitBtn47");
        s.prompter.whileShown = nullptr;
        QCOMPARE(s.prompter.messages.size(), written ? 1 : 0);
        QCOMPARE(s.prompter.errors.size(), written ? 0 : 1);
        QCOMPARE(seen, QStringList{QStringLiteral("label shown, button hidden")});
        QVERIFY(!label->isVisibleTo(page));
        QVERIFY(button->isVisibleTo(page));
    }

    // A file that cannot be written: a clear message, nothing reported as
    // created, the older file as it was, the page back at rest.
    void fileThatCannotBeWritten()
    {
        Session s(twoRadios());
        s.prompter.files << s.install.root() + QStringLiteral("/nowhere/t.htm");
        click(s.form(), "BitBtn47");
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY(s.prompter.errors.first().contains(QStringLiteral("nowhere")));
        QVERIFY(s.prompter.messages.isEmpty());
        QVERIFY(!s.form().control(QStringLiteral("Label111"))->isVisible());

        // A full disk half-way: the older file stays whole.
        const QString path = s.install.databaseFolder() + QStringLiteral("full.htm");
        writeFile(path, "older");
        QSqlQuery q(basestore::Connection::instance().database());
        QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO COLLECT1 (IndexUn, Reference) SELECT i, 'Radio ' || i FROM n"));
        s.prompter.clear();
        s.prompter.files << path;
        s.prompter.answers << true;
        {
            FileSizeLimit limit(50000);
            QVERIFY(limit.ok());
            click(s.form(), "BitBtn47");
        }
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY(s.prompter.messages.isEmpty());
        QCOMPARE(readFile(path), QByteArray("older"));
        QCOMPARE(QDir(s.install.databaseFolder()).entryList({"full.htm*"}, QDir::Files), QStringList{"full.htm"});
    }
};

QTEST_MAIN(HtmlTableTest)
#include "tst_htmltable.moc"
