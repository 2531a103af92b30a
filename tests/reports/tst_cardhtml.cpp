// The card HTML file: the template filled for each card of the print
// dialog's range, and the command of the dialog's third button.

#include "reportfiles.h"
#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "reports/cardhtml.h"
#include "reports/htmltext.h"
#include "reports/ui/drawingprogress.h"
#include "reports/ui/printdialog.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace testenv;
using reportfiles::readFile;

namespace {

CollectionRecord cardRecord(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    CollectionRecord r;
    for (const auto &[field, value] : values)
        r.setValue(QLatin1String(field), value);
    return r;
}

// Every caption as designed, nothing private, both photos and the note.
reports::CardHtmlSetup everything()
{
    reports::CardHtmlSetup setup;
    for (int s = 1; s <= fields::SlotCount; ++s)
        setup.captions[size_t(s)] = QString::fromUtf8(fields::slot(s).designCaption);
    setup.photo1 = setup.photo2 = setup.note = true;
    return setup;
}

QByteArray row(const QByteArray &caption, const QByteArray &value)
{
    return "<TR><TD><I><FONT SIZE=2 COLOR=\"#0000FF\">" + caption + "</FONT></I></TD><TD>" + value + "</TD></TR>";
}

QByteArray fill(const QByteArray &templ, const CollectionRecord &record,
                const reports::CardHtmlSetup &setup = everything())
{
    return reports::fillCardTemplate(templ, record, setup);
}

QList<Record> radios()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Alpha"}, {"Country", "France"}, {"Picture1", "alpha.jpg"}},
            {{"IndexUn", 2.0}, {"Reference", "Bravo"}, {"Country", "France"}, {"Quantity", 4.0}},
            {{"IndexUn", 3.0}, {"Reference", "Charlie"}, {"Country", "France"}, {"Alias", "C <b>&</b>"}},
            {{"IndexUn", 4.0}, {"Reference", "Delta"}, {"Country", "USA"}}};
}

// Opens the print dialog on the first card, the main list sorted by
// reference, for the range Alpha..last.
void openRange(TForm1 &f, const QString &last)
{
    QVERIFY(app().base().mainList().locate(1.0));
    click(f, "BitBtn46");
    qobject_cast<QLineEdit *>(runningApp().printDialog->control(QStringLiteral("Edit_1")))->setText(QStringLiteral("Alpha"));
    qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1")))->setEditText(last);
}

void pressHtml() { qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_3")))->click(); }

const QByteArray SmallTemplate = "<div><#IMAGE ImageID=1></div><table><#Label1><#Label2><#Label9></table>\r\n";

} // namespace

class CardHtmlTest : public QObject
{
    Q_OBJECT
private slots:
    void fieldRows_data()
    {
        QTest::addColumn<QByteArray>("templ");
        QTest::addColumn<CollectionRecord>("record");
        QTest::addColumn<QByteArray>("expected");
        const CollectionRecord plain = cardRecord({{"Reference", "R1"}, {"Alias", "Le petit"}, {"Quantity", 3.0}});
        QTest::newRow("a filled field") << QByteArray("<#Label2>") << plain << row("Alias", "Le petit");
        QTest::newRow("empty alias: no row") << QByteArray("[<#Label2>]") << cardRecord({{"Reference", "R1"}})
                                             << QByteArray("[]");
        QTest::newRow("empty reference keeps its row") << QByteArray("<#Label1>") << cardRecord({{"Alias", "x"}})
                                                       << row("Reference", "");
        QTest::newRow("name in other case vanishes") << QByteArray("[<#label2>]") << plain << QByteArray("[]");
        QTest::newRow("parameters are ignored") << QByteArray("<#Label2 Align=left>") << plain
                                                << row("Alias", "Le petit");
        QTest::newRow("quantity 3") << QByteArray("<#Label9>") << plain << row("Nombre tubes", "3");
        QTest::newRow("quantity 0: no row") << QByteArray("[<#Label9>]") << cardRecord({{"Quantity", 0.0}})
                                            << QByteArray("[]");
        QTest::newRow("quantity 0.5 rounds to 0") << QByteArray("[<#Label9>]") << cardRecord({{"Quantity", 0.5}})
                                                  << QByteArray("[]");
        QTest::newRow("quantity 1.5 rounds to 2") << QByteArray("<#Label9>") << cardRecord({{"Quantity", 1.5}})
                                                  << row("Nombre tubes", "1.5");
        QTest::newRow("no quantity: no row") << QByteArray("[<#Label9>]") << cardRecord({{"Reference", "R"}})
                                             << QByteArray("[]");
        QTest::newRow("note keeps its lines") << QByteArray("<#Label90>") << cardRecord({{"Note", "Ligne 1\r\nLigne 2"}})
                                              << row("Note", "Ligne 1<BR>Ligne 2");
        QTest::newRow("picture row shows the name") << QByteArray("<#Label6>") << cardRecord({{"Picture1", "a/b.jpg"}})
                                                    << row("Image 1", "a/b.jpg");
        QTest::newRow("markup in a value is shown, not run")
            << QByteArray("<#Label2>") << cardRecord({{"Alias", "<script>alert(\"x\")</script> & 'co'"}})
            << row("Alias", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;co&#39;");
        // The euro sign has its byte in the code page; Greek and an emoji
        // do not.
        QTest::newRow("characters outside the code page")
            << QByteArray("<#Label2>") << cardRecord({{"Alias", QStringLiteral("€ é Ω \U0001F4FB")}})
            << row("Alias", "\x80 \xE9 &#937; &#128251;");
        QTest::newRow("a field's own name gives its value")
            << QByteArray("<#reference>|<#Quantity>|<#Reference x=1>|<#Unknown>|<#TABLE>")
            << cardRecord({{"Reference", "A&B"}, {"Quantity", 2.0}}) << QByteArray("A&amp;B|2|||");
        QTest::newRow("text outside tags is copied byte for byte")
            << QByteArray("\xE9t\xE9 <# pas un tag> <b>\x81</b> <#") << plain
            << QByteArray("\xE9t\xE9 <# pas un tag> <b>\x81</b> <#");
    }
    void fieldRows()
    {
        QFETCH(QByteArray, templ);
        QFETCH(CollectionRecord, record);
        QFETCH(QByteArray, expected);
        QCOMPARE(fill(templ, record), expected);
    }

    // A hidden field (empty caption) and a private one give no row; the note
    // only when its box is ticked; a caption is escaped too.
    void rowsFollowTheSetup()
    {
        const CollectionRecord r = cardRecord({{"Alias", "x"}, {"Country", "France"}, {"Note", "n"}, {"Year2", "1950"}});
        reports::CardHtmlSetup setup = everything();
        setup.captions[2] = QString();
        setup.privateField[3] = true;
        setup.note = false;
        setup.captions[4] = QStringLiteral("Année <i>");
        QCOMPARE(fill("<#Label2>|<#Label3>|<#Label90>|<#Label4>", r, setup),
                 "|||" + row("Ann\xE9" "e &lt;i&gt;", "1950"));
    }

    void imageTags_data()
    {
        QTest::addColumn<QByteArray>("templ");
        QTest::addColumn<QString>("picture1");
        QTest::addColumn<bool>("photo1");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("photo 1") << QByteArray("<#IMAGE ImageID=1>") << "radios/philips.jpg" << true
                                 << QByteArray("<IMG SRC=\"radios/philips.jpg\" ALT=\"radios/philips.jpg\">");
        QTest::newRow("name in any case, quoted value") << QByteArray("<#image ImageID=\"1\">") << "a.png" << true
                                                        << QByteArray("<IMG SRC=\"a.png\" ALT=\"a.png\">");
        QTest::newRow("written with /, quoted, escaped")
            << QByteArray("<#IMAGE ImageID=1>") << "Mes photos\\Poste \"A\" #2.jpg" << true
            << QByteArray("<IMG SRC=\"Mes photos/Poste &quot;A&quot; %232.jpg\" "
                          "ALT=\"Mes photos\\Poste &quot;A&quot; #2.jpg\">");
        QTest::newRow("no extension: no image") << QByteArray("[<#IMAGE ImageID=1>]") << "photos.v2\\philips" << true
                                                << QByteArray("[]");
        QTest::newRow("box not ticked") << QByteArray("[<#IMAGE ImageID=1>]") << "a.jpg" << false << QByteArray("[]");
        QTest::newRow("no parameter") << QByteArray("[<#IMAGE>]") << "a.jpg" << true << QByteArray("[]");
        QTest::newRow("not the first parameter") << QByteArray("[<#IMAGE Border=0 ImageID=1>]") << "a.jpg" << true
                                                 << QByteArray("[]");
        QTest::newRow("no picture") << QByteArray("[<#IMAGE ImageID=1>]") << "" << true << QByteArray("[]");
    }
    void imageTags()
    {
        QFETCH(QByteArray, templ);
        QFETCH(QString, picture1);
        QFETCH(bool, photo1);
        QFETCH(QByteArray, expected);
        reports::CardHtmlSetup setup = everything();
        setup.photo1 = photo1;
        QCOMPARE(fill(templ, cardRecord({{"Picture1", picture1}, {"Picture2", "deux.jpg"}}), setup), expected);
    }

    void secondPhotoHasItsOwnBox()
    {
        const CollectionRecord r = cardRecord({{"Picture1", "un.jpg"}, {"Picture2", "deux.jpg"}});
        reports::CardHtmlSetup setup = everything();
        QCOMPARE(fill("<#IMAGE ImageID=2>", r, setup), QByteArray("<IMG SRC=\"deux.jpg\" ALT=\"deux.jpg\">"));
        setup.photo2 = false;
        QCOMPARE(fill("[<#IMAGE ImageID=2>]", r, setup), QByteArray("[]"));
    }

    // The template shipped beside the program places both photos and a row
    // for every field, and leaves no tag behind.
    void shippedTemplateShowsEveryField()
    {
        const QByteArray templ = readFile(QStringLiteral(VITRO_DATA_DIR "/") + reports::cardTemplateName());
        QVERIFY(templ.contains("<#IMAGE ImageID=1>"));
        CollectionRecord r;
        for (int s = 1; s <= fields::SlotCount; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            if (field == QLatin1String("Quantity"))
                r.setValue(field, 7.0);
            else if (field.startsWith(QLatin1String("Picture")))
                r.setValue(field, field + QStringLiteral(".jpg"));
            else
                r.setValue(field, QStringLiteral("valeur %1").arg(s));
        }
        const QByteArray page = fill(templ, r);
        QVERIFY(!page.contains("<#"));
        QVERIFY(page.contains("<IMG SRC=\"Picture1.jpg\""));
        QVERIFY(page.contains("<IMG SRC=\"Picture2.jpg\""));
        for (int s = 1; s <= fields::SlotCount; ++s) {
            const QString field = QLatin1String(fields::slot(s).field);
            const QByteArray value = field == QLatin1String("Quantity") ? QByteArray("7")
                                                                        : r.text(field).toLatin1();
            QVERIFY2(page.contains("</FONT></I></TD><TD>" + value + "</TD>"), qPrintable(field));
        }
        QVERIFY(page.contains("\r\n"));
        QVERIFY(!page.contains("\n\n"));
    }

    // Three cards: the template filled three times, one after the other,
    // and the message counts them.
    void threeCards()
    {
        Session s(radios());
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), SmallTemplate);
        openRange(s.form(), QStringLiteral("Charlie"));
        pressHtml();
        QVERIFY(!runningApp().printDialog->isVisible());
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        QByteArray expected;
        for (int i = 0; i < 3; ++i)
            expected += fill(SmallTemplate, app().cardRange().record(i));
        QCOMPARE(readFile(path), expected);
        QVERIFY(expected.contains("alpha.jpg"));
        QVERIFY(expected.contains("C &lt;b&gt;&amp;&lt;/b&gt;"));
        QCOMPARE(s.prompter.messages,
                 QStringList{QStringLiteral("Le fichier suivant à été créé :\n%1\n\nIl contient 3 fiches.").arg(path)});
        QVERIFY(s.prompter.errors.isEmpty());
        // No file is ever left beside it.
        QCOMPARE(QDir(app().session().picturesFolder()).entryList({"Vitrorama*"}, QDir::Files), QStringList{"Vitrorama_1.htm"});
    }

    // The file reads its own range: the main list and the card stay on the
    // card the user chose, so the next range starts there again.
    void listStaysOnTheChosenCard()
    {
        Session s(radios());
        QVERIFY(app().base().mainList().locate(2.0));
        click(s.form(), "BitBtn46");
        qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1")))
            ->setEditText(QStringLiteral("Charlie"));
        pressHtml();
        QCOMPARE(s.prompter.messages.size(), 1);
        QVERIFY(s.prompter.messages.first().endsWith(QStringLiteral("Il contient 2 fiches.")));
        QCOMPARE(app().base().mainList().currentRecord().indexUn(), 2.0);
        QCOMPARE(s.form().ctl<QLabel>(QStringLiteral("DBText1"))->text(), QStringLiteral("Bravo"));
        click(s.form(), "BitBtn46");
        QCOMPARE(runningApp().printDialog->windowTitle(), QStringLiteral("Bravo"));
    }

    // An existing file: Abort keeps it and the dialog; OK replaces it
    // whole.
    void existingFile()
    {
        Session s(radios());
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        const QByteArray old(100000, 'x');
        writeFile(path, old);
        openRange(s.form(), QStringLiteral("Alpha"));
        s.prompter.answers << false;
        pressHtml();
        QCOMPARE(s.prompter.questions,
                 QStringList{QStringLiteral("Le fichier\n%1\nexiste déja dans le même repertoire.\n\n"
                                            "Voulez vous l'écraser ?").arg(path)});
        QCOMPARE(readFile(path), old);
        QVERIFY(runningApp().printDialog->isVisible());
        QVERIFY(s.prompter.messages.isEmpty());

        s.prompter.answers << true;
        pressHtml();
        const QByteArray now = readFile(path);
        QVERIFY(now.size() < old.size());
        QVERIFY(now.contains("Alpha"));
        QCOMPARE(s.prompter.messages.size(), 1);
    }

    // A missing template or a file that cannot be written: a clear message,
    // nothing reported created, an older file untouched.
    void failures()
    {
        Session s(radios());
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        writeFile(path, "older");
        openRange(s.form(), QStringLiteral("Delta"));
        pressHtml();
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY(s.prompter.errors.first().contains(QStringLiteral("Vitrorama_Ref.htm")));
        QVERIFY(s.prompter.questions.isEmpty());
        QVERIFY(s.prompter.messages.isEmpty());
        QCOMPARE(readFile(path), QByteArray("older"));
        QVERIFY(runningApp().printDialog->isVisible());

        // A picture folder that does not exist.
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), SmallTemplate);
        app().session().setPicturesFolder(s.install.root() + QStringLiteral("/nowhere/"));
        s.prompter.clear();
        pressHtml();
        QCOMPARE(s.prompter.errors.size(), 1);
        QVERIFY(s.prompter.errors.first().contains(s.install.root() + QStringLiteral("/nowhere/Vitrorama_1.htm")));
        QVERIFY(s.prompter.messages.isEmpty());
        QVERIFY(!QFileInfo::exists(app().session().picturesFolder()));
    }

    // Values longer than the pieces the file is written in, cut where a
    // character of two bytes, a surrogate pair or a CR LF would straddle a
    // piece's end: the file holds them whole, escaped as a whole value is,
    // and so does the template filled in memory.
    void longValuesWrittenWhole()
    {
        constexpr qsizetype Piece = 1 << 20;
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The note's UTF-8 has a CR at byte Piece - 1 and 'é' from byte
        // 2 * Piece - 1; its UTF-16 a pair from unit Piece - 1.
        QString note = QString(Piece - 1, QLatin1Char('a')) + QStringLiteral("\r\n<b>&")
                       + QString(Piece - 7, QLatin1Char('b')) + QStringLiteral("é\"'") + QString(Piece, QLatin1Char('c'));
        QString reference = QString(Piece - 1, QLatin1Char('R')) + smile + QStringLiteral("\r\n") + QString(3, QChar(u'œ'));
        Session s(QList<Record>{{{"IndexUn", 1.0}, {"Reference", reference}, {"Country", "France"}, {"Note", note}}});
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        const QByteArray templ = "<p><#Reference>|<#Note>|<#Country></p>\r\n";
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), templ);
        click(s.form(), "BitBtn46");
        pressHtml();
        QCOMPARE(s.prompter.messages.size(), 1);
        const QByteArray expected = "<p>" + reports::htmlText(reference) + "|" + reports::htmlText(note) + "|France</p>\r\n";
        QVERIFY(expected.contains("<BR>&lt;b&gt;&amp;") && expected.contains("&#128512;<BR>"));
        const QByteArray written = readFile(app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm"));
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
        QVERIFY(fill(templ, app().cardRange().record(0)) == expected);
    }

    // A base made by another tool, kept as UTF-16, may hold a value as
    // bytes: the engine reads it as the text those bytes make. The file
    // shows that text, and leaves the field's row out when it makes none,
    // whatever the number of bytes stored.
    void bytesInABaseKeptAsUtf16_data()
    {
        QTest::addColumn<QByteArray>("alias"); // as SQL writes it
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("three characters in six bytes") << QByteArray("x'430044004500'") << row("Alias", "CDE");
        QTest::newRow("one byte: no character") << QByteArray("x'43'") << QByteArray();
        QTest::newRow("no byte") << QByteArray("x''") << QByteArray();
    }
    void bytesInABaseKeptAsUtf16()
    {
        QFETCH(QByteArray, alias);
        QFETCH(QByteArray, rows);
        Session s;
        const QString file = s.install.baseFile(1);
        QVERIFY(makeBaseKeptIn(file, 1, QStringLiteral("UTF-16le")));
        s.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Alpha"}}});
        QVERIFY(execOnFile(file, QStringLiteral("UPDATE COLLECT1 SET Alias = %1").arg(QString::fromLatin1(alias))));
        s.start();
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), "<#Label1><#Label2>\r\n");
        click(s.form(), "BitBtn46");
        pressHtml();
        QVERIFY(s.prompter.errors.isEmpty());
        QCOMPARE(readFile(app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm")),
                 row("Reference", "Alpha") + rows + "\r\n");
    }

    // A long writing shows the progress window; its cancel button or its
    // Escape key, as the user sends them, ends the command with its
    // message, and no file is claimed as written: the older one stays as it
    // was and nothing is left beside it. Meanwhile the main window takes no
    // click or key, as the window system hands them to it: a page changed
    // there could start a second command inside this one.
    void stopLeavesTheOlderFile_data()
    {
        QTest::addColumn<ProgressStop::How>("how");
        QTest::newRow("cancel button") << ProgressStop::CancelButton;
        QTest::newRow("Escape key") << ProgressStop::EscapeKey;
    }
    void stopLeavesTheOlderFile()
    {
        QFETCH(ProgressStop::How, how);
        QList<Record> cards = radios();
        cards[0].insert(QStringLiteral("Note"), QString(3 << 20, QLatin1Char('n')));
        Session s(cards);
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), SmallTemplate + "<#Note>");
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        writeFile(path, "older");
        reports::DrawingProgress::setShowDelay(0);
        openRange(s.form(), QStringLiteral("Delta"));
        s.prompter.answers << true;
        QWidget &main = s.form();
        QTabBar *pages = s.form().pageControl1()->tabBar();
        const int page = pages->currentIndex();
        const int other = page == 0 ? 1 : 0;
        pages->setFocus();
        // Due before the work begins: it runs once the command is under way,
        // before the progress window shows.
        bool busy = false;
        QTimer::singleShot(0, &main, [&] {
            busy = app().session().isBusy();
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                              pages->mapTo(&main, pages->tabRect(other).center()));
            QTest::keyClick(main.windowHandle(), Qt::Key_Right);
        });
        ProgressStop stop(how);
        pressHtml();
        reports::DrawingProgress::setShowDelay(1000);
        QVERIFY(stop.seen);
        QVERIFY(busy);
        QCOMPARE(pages->currentIndex(), page);
        QVERIFY2(stop.label.startsWith(QStringLiteral("Écriture du fichier HTML\n")), qPrintable(stop.label));
        QCOMPARE(s.prompter.messages,
                 QStringList{QStringLiteral("L'écriture du fichier\n%1\na été arrêtée.\n\n"
                                            "Aucun fichier n'a été créé ni modifié.").arg(path)});
        QVERIFY(s.prompter.errors.isEmpty());
        QCOMPARE(readFile(path), QByteArray("older"));
        QCOMPARE(QDir(app().session().picturesFolder()).entryList({"Vitrorama*"}, QDir::Files), QStringList{"Vitrorama_1.htm"});
    }

    // An empty range writes an empty file and says so.
    void emptyRange()
    {
        Session s(radios());
        openRange(s.form(), QStringLiteral("A"));
        pressHtml();
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(readFile(path), QByteArray());
        QCOMPARE(s.prompter.messages.size(), 1);
        QVERIFY(s.prompter.messages.first().endsWith(QStringLiteral("Il contient 0 fiches.")));
    }

    // The photo boxes of the dialog decide the image tags; English texts.
    void dialogBoxesAndLanguage()
    {
        Session s(QStringLiteral("E"), radios());
        QTemporaryDir program;
        app().setInstallDir(program.path() + QLatin1Char('/'));
        writeFile(app().shell().InstallDir + QStringLiteral("Vitrorama_Ref.htm"), SmallTemplate);
        openRange(s.form(), QStringLiteral("Alpha"));
        qobject_cast<QCheckBox *>(runningApp().printDialog->control(QStringLiteral("CheckBox3")))->click();
        pressHtml();
        const QString path = app().session().picturesFolder() + QStringLiteral("Vitrorama_1.htm");
        QVERIFY(!readFile(path).contains("<IMG"));
        QCOMPARE(s.prompter.messages,
                 QStringList{QStringLiteral("The following file has been created :\n%1\n\nIt contains 1 record cards.")
                                 .arg(path)});
        openRange(s.form(), QStringLiteral("Alpha"));
        pressHtml();
        QVERIFY(s.prompter.questions.last().startsWith(QStringLiteral("The file \n\n") + path));
    }
};

QTEST_MAIN(CardHtmlTest)
#include "tst_cardhtml.moc"
