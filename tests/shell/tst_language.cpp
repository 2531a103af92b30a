// The interface language: the two text sets, the help pages, the language
// dialog at the first start and the help tab.

#include "testenv.h"

#include "platform/settingsstore.h"
#include "shell/pagekit/controltexts.h"
#include "shell/appstate.h"
#include "shell/pagekit/widgets.h"
#include "shell/ui/mainpages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace testenv;
using langtexts::Property;
using langtexts::Window;

class LanguageTest : public QObject
{
    Q_OBJECT
private slots:
    void everyRowFindsItsControl();
    void switchingRestoresEveryRow();
    void storedSetting_data();
    void storedSetting();
    void missingHelpPage();
    void helpPageThatIsNotRichText();
    void languageDialog();
    void languageDialogWithoutSettings();
    void helpTabShowsFirstPage();
    void interfaceFont();
    void mainTabsHaveTheirPictures();
    void importAbortHintsSayTheBaseStays_data();
    void importAbortHintsSayTheBaseStays();
};

namespace {

// Main rows are looked up on the main form, and only when hasControl finds the name, so a missing
// control gives nullptr and the caller can name it. Rows for any other window are looked up in the
// print dialog.
QWidget *find(const App &app, Window window, const QString &name)
{
    if (window == Window::Main)
        return app.form->hasControl(name) ? app.form->control(name) : nullptr;
    return app.printDialog->control(name);
}

// Hint rows are read through ui::hint; every other property is read through langtexts::caption.
QString shown(QWidget *w, Property p)
{
    return p == Property::Hint ? ui::hint(w) : langtexts::caption(w);
}

// Every row of the set shows its text; the first wrong one is named. After
// the start-up the card has since rewritten the hints of its picture and of
// its two picture names.
// The text Qt gives its own Cancel button, as in a box or a file dialog.
QString qtCancelText()
{
    // A throwaway box yields the text Qt currently gives its standard Cancel button. The '&'
    // marking the shortcut is removed, so "&Cancel" compares as "Cancel".
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
}

// Walks the three row sets: the general rows, the help tab rows and the page list's caption rows.
// Each control's shown text is compared with the row's French or English text. With cardShownSince
// set, only the Main hints of Image1, DBText6 and DBText7 are skipped.
void expectSet(const App &app, bool french, bool cardShownSince = false)
{
    const QStringList rewritten{QStringLiteral("Image1"), QStringLiteral("DBText6"), QStringLiteral("DBText7")};
    // captionRows returns its rows by value, so they are held in a local that outlives the loop
    // over the pointer list.
    const std::vector<langtexts::Row> tabs = shell::pages::captionRows();
    for (const auto *set : {&langtexts::rows(), &langtexts::helpTabRows(), &tabs})
        for (const langtexts::Row &row : *set) {
            // A row whose control cannot be found fails here with the control's name, before its
            // text is read.
            QWidget *w = find(app, row.window, row.control);
            QVERIFY2(w, qPrintable(row.control));
            if (cardShownSince && row.property == Property::Hint && row.window == Window::Main
                && rewritten.contains(row.control))
                continue;
            QCOMPARE(shown(w, row.property), row.text(french));
        }
}

QString helpText(const App &app, int k)
{
    // Help page k is shown in the main form's text box RichEdit_k, for k from 0 to 5.
    return app.form->ctl<QTextEdit>(QStringLiteral("RichEdit_%1").arg(k))->toPlainText();
}

// The first line of a help file as the program shows it.
QString helpTitle(const QString &folder, int k, bool french)
{
    // The page is loaded with the same loader the program uses, so the expected first line follows
    // the file on disk. A page that fails to load stops the whole run.
    QTextEdit box;
    if (!langtexts::loadHelpPage(&box, QDir(folder).filePath(langtexts::helpFileName(k, french))))
        qFatal("no help page %d", k);
    return box.toPlainText().section(QLatin1Char('\n'), 0, 0);
}

// A program folder holding the help pages but the ones named.
QString programFolderWithout(const QTemporaryDir &dir, const QStringList &left)
{
    // Every HelpTab*.rtf of the data folder is copied except the names given. The trailing slash
    // on the returned path matches how InstallDir is compared in missingHelpPage.
    const QDir data(QStringLiteral(VITRO_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("HelpTab*.rtf")}, QDir::Files))
        if (!left.contains(name))
            QFile::copy(data.filePath(name), QDir(dir.path()).filePath(name));
    return dir.path() + QLatin1Char('/');
}

} // namespace

void LanguageTest::everyRowFindsItsControl()
{
    Session env;
    env.create();
    // The tabs' captions are the page list's.
    QCOMPARE(langtexts::rows().size(), std::size_t(248));
    QCOMPARE(langtexts::helpTabRows().size(), std::size_t(6));
    const std::vector<langtexts::Row> tabs = shell::pages::captionRows();
    QCOMPARE(tabs.size(), std::size_t(11));
    QSet<QString> seen;
    for (const auto *set : {&langtexts::rows(), &langtexts::helpTabRows(), &tabs})
        for (const langtexts::Row &row : *set) {
            QWidget *w = find(env.app(), row.window, row.control);
            QVERIFY2(w, qPrintable(row.control));
            // The key joins window, control and property. Two rows may name the same control only
            // for different properties; a repeated key fails with the key itself.
            const QString key = QStringLiteral("%1/%2/%3").arg(int(row.window)).arg(row.control).arg(int(row.property));
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
            // A caption row must reach a control that has a caption.
            if (row.property == Property::Caption) {
                // Writing "x" and reading it back shows that the row reaches a control whose
                // caption can be both set and read, not merely a control of that name.
                langtexts::setCaption(w, QStringLiteral("x"));
                QVERIFY2(langtexts::caption(w) == QLatin1String("x"), qPrintable(row.control));
            }
        }
}

void LanguageTest::switchingRestoresEveryRow()
{
    Session env(QStringLiteral("F"));
    const QString folder = env.install.programFolder();
    // The session starts in French and the card has been shown since, so the rewritten hints are
    // skipped here. The checks after each switch compare every row.
    expectSet(env.app(), true, true);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(helpText(env.app(), k).section(QLatin1Char('\n'), 0, 0), helpTitle(folder, k, true));

    ::app().setLanguageSetting(QStringLiteral("E"));
    // Each switch sets three things in this order: the stored setting, the language code, then
    // ApplyLanguageTexts to redraw the form.
    language::setCode(QLatin1Char('E'));
    env.form().ApplyLanguageTexts();
    expectSet(env.app(), false);
    // Qt's own Cancel text follows the switch too, so boxes and file dialogs speak the chosen
    // language.
    QCOMPARE(qtCancelText(), QStringLiteral("Cancel"));
    for (int k = 0; k < 6; ++k)
        QCOMPARE(helpText(env.app(), k).section(QLatin1Char('\n'), 0, 0), helpTitle(folder, k, false));
    TForm1 &f = env.form();
    QCOMPARE(f.ctl<QCheckBox>("CheckBox3")->text(), QStringLiteral("Picture 1 = icon"));
    QCOMPARE(f.ctl<QCheckBox>("CheckBox3")->toolTip(), QStringLiteral("No resize for image 1\nin order to use it as an icon"));
    QCOMPARE(f.ctl<QTabWidget>("PageControl2")->tabText(3), QStringLiteral("Excel Export "));
    // The one hint with a bar: five lines as the tooltip, a blank for the status bar.
    const QString grid2 = ui::hint(f.control(QStringLiteral("DBGrid2")));
    // Four line breaks, so the tooltip part of DBGrid2's hint has five lines.
    QCOMPARE(f.control(QStringLiteral("DBGrid2"))->toolTip().count(QLatin1Char('\n')), 4);
    QCOMPARE(ui::longHint(grid2), QStringLiteral(" "));

    ::app().setLanguageSetting(QStringLiteral("F"));
    language::setCode(QLatin1Char('F'));
    env.form().ApplyLanguageTexts();
    expectSet(env.app(), true);
    QCOMPARE(qtCancelText(), QStringLiteral("Annuler"));
    // After switching back to French, Edit55 shows its French text again.
    QCOMPARE(f.ctl<QLineEdit>("Edit55")->text(), QStringLiteral("Fenêtre"));
    QCOMPARE(f.ctl<QCheckBox>("CheckBox3")->text(), QStringLiteral("Image 1 = icône"));
    for (int k = 0; k < 6; ++k)
        QCOMPARE(helpText(env.app(), k).section(QLatin1Char('\n'), 0, 0), helpTitle(folder, k, true));
    // Texts no set changes keep the form's own, in both languages.
    for (const char *language : {"E", "F"}) {
        ::app().setLanguageSetting(QLatin1String(language));
        language::setCode(QLatin1Char(language[0]));
        env.form().ApplyLanguageTexts();
        // None of these texts belongs to any set, so ApplyLanguageTexts must leave them as the
        // form made them in both languages.
        QCOMPARE(f.ctl<QTabWidget>("PageControl3")->tabText(0), QStringLiteral("Parametres"));
        QCOMPARE(f.ctl<QPushButton>("BitBtn63")->text(), QStringLiteral("Validité des photos"));
        QCOMPARE(f.ctl<QLabel>("Label145")->text(), QStringLiteral("Vitrorama V 2.7b"));
        QCOMPARE(f.ctl<QPushButton>("BitBtn67")->text(), QStringLiteral("Importer depuis Access"));
        QCOMPARE(ui::hint(f.control(QStringLiteral("BitBtn64"))), QStringLiteral("Abandonner l'exportation vers Excel"));
    }
    // BitBtn64's caption stays as the form made it after the last switch.
    QCOMPARE(f.ctl<QPushButton>("BitBtn64")->text(), QStringLiteral("Abandonner"));
    // No switch may raise a box.
    QVERIFY(env.prompter.all().isEmpty());
}

void LanguageTest::storedSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("frenchTexts");
    QTest::addColumn<bool>("frenchMessages");
    QTest::addColumn<bool>("dialog");
    // Only "F" and "E" exactly pick a text set and skip the dialog; "Fr", lower case and empty
    // show the dialog with English texts. Messages are French for "F", "Fr" and empty, and English
    // for "E", "f" and "e".
    QTest::newRow("F") << QStringLiteral("F") << true << true << false;
    QTest::newRow("E") << QStringLiteral("E") << false << false << false;
    QTest::newRow("Fr") << QStringLiteral("Fr") << false << true << true;
    QTest::newRow("f") << QStringLiteral("f") << false << false << true;
    QTest::newRow("e") << QStringLiteral("e") << false << false << true;
    QTest::newRow("empty") << QString() << false << true << true;
}

void LanguageTest::storedSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, frenchTexts);
    QFETCH(bool, frenchMessages);
    QFETCH(bool, dialog);
    Session env(stored);
    TForm1 &f = env.form();
    // The setting is kept exactly as stored, even when it names no language.
    QCOMPARE(::app().shell().LanguageSetting, stored);
    QCOMPARE(f.pageControl1()->tabText(0), frenchTexts ? QStringLiteral("Visualisation") : QStringLiteral("Visualization"));
    QCOMPARE(f.ctl<QTabWidget>("PageControl2")->tabText(0), frenchTexts ? QStringLiteral("Base de données") : QStringLiteral("General"));
    QCOMPARE(helpText(env.app(), 1).section(QLatin1Char('\n'), 0, 0), helpTitle(env.install.programFolder(), 1, frenchTexts));
    // Label103's record count is built from the message texts, so it follows frenchMessages rather
    // than frenchTexts.
    QCOMPARE(f.ctl<QLabel>("Label103")->text(), frenchMessages ? QStringLiteral("0  enregistrements") : QStringLiteral("0  records"));
    QCOMPARE(env.app().languageDialog->isVisible(), dialog);
    // Qt's Cancel text follows the message language too.
    QCOMPARE(qtCancelText(), frenchMessages ? QStringLiteral("Annuler") : QStringLiteral("Cancel"));
    QVERIFY(env.prompter.all().isEmpty());
}

// One English page missing: the others load, the texts are English, the tabs
// are named, one error box names the file, and the start-up goes on.
void LanguageTest::missingHelpPage()
{
    Session env;
    QTemporaryDir program;
    const QString folder = programFolderWithout(program, {QStringLiteral("HelpTab3_Eng.rtf")});
    // The program path is set inside the copied folder, which the start then takes as InstallDir.
    env.setString(QString(), folder + QStringLiteral("vitrorama"));
    env.setLanguage(QStringLiteral("E"));
    env.start();
    QCOMPARE(::app().shell().InstallDir, folder);
    QCOMPARE(env.prompter.errors.size(), 1);
    // The error names the missing file with native separators.
    QVERIFY2(env.prompter.errors[0].contains(QDir::toNativeSeparators(folder + QStringLiteral("HelpTab3_Eng.rtf"))),
             qPrintable(env.prompter.errors[0]));
    QVERIFY(env.prompter.errors[0].startsWith(QLatin1String("Cannot open file")));
    expectSet(env.app(), false, true);
    for (int k : {0, 1, 2, 4, 5})
        QCOMPARE(helpText(env.app(), k).section(QLatin1Char('\n'), 0, 0), helpTitle(folder, k, false));
    // The box of the missing page still holds the text "RichEdit_3", so a failed load writes
    // nothing into it.
    QCOMPARE(helpText(env.app(), 3), QStringLiteral("RichEdit_3"));
    // The rest of the show handler ran.
    QCOMPARE(env.form().ctl<QTableWidget>("SG5")->item(0, 1)->text(), QStringLiteral("TABLES"));

    // Back to French: the French page loads, nothing is reported.
    env.prompter.clear();
    ::app().setLanguageSetting(QStringLiteral("F"));
    language::setCode(QLatin1Char('F'));
    env.form().ApplyLanguageTexts();
    // The French page 3 was copied, so switching back loads it without a box.
    QVERIFY(env.prompter.all().isEmpty());
    QCOMPARE(helpText(env.app(), 3).section(QLatin1Char('\n'), 0, 0), helpTitle(folder, 3, true));
}

void LanguageTest::helpPageThatIsNotRichText()
{
    QTemporaryDir program;
    QFile f(QDir(program.path()).filePath(QStringLiteral("page.rtf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes hold a Latin-1 é, a brace group and a CR LF break. The expected result shows them
    // kept as plain text: é decoded, the braces left as written and CR LF folded to one line
    // break.
    f.write("Caf\xe9 {\\b not rich}\r\nsecond line");
    f.close();
    QTextEdit box;
    box.setPlainText(QStringLiteral("before"));
    QVERIFY(langtexts::loadHelpPage(&box, f.fileName()));
    QCOMPARE(box.toPlainText(), QStringLiteral("Café {\\b not rich}\nsecond line"));
    // A missing file returns false and leaves the box's earlier text in place.
    QVERIFY(!langtexts::loadHelpPage(&box, QDir(program.path()).filePath(QStringLiteral("none.rtf"))));
    QVERIFY(box.toPlainText().startsWith(QStringLiteral("Café")));
}

void LanguageTest::languageDialog()
{
    TempInstall install;
    ScriptedPrompter prompter;
    // "x" names no language, so the start shows the dialog.
    setString(install.settingsFile(), QStringLiteral("Language"), QStringLiteral("x"));
    {
        App app;
        app.start();
        LanguageDialog &d = *app.languageDialog;
        QVERIFY(d.isVisible());
        // The dialog is not modal, stays on top and has no close button. Its button starts
        // disabled, and no radio is chosen (itemIndex -1).
        QVERIFY(!d.isModal());
        auto *button = d.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        auto *english = d.findChild<QRadioButton *>(QStringLiteral("RadioGroup1_0"));
        auto *french = d.findChild<QRadioButton *>(QStringLiteral("RadioGroup1_1"));
        QVERIFY(button && english && french);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("   OK"));
        QCOMPARE(d.itemIndex(), -1);
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        // The desktop draws no frame, so no window manager can add title-bar
        // buttons; the dialog shows its title above its controls itself.
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QLabel *title = nullptr;
        for (QLabel *label : d.findChildren<QLabel *>())
            if (label->text() == QLatin1String("Vitrorama"))
                title = label;
        QVERIFY(title && title->isVisible());
        // The title label sits at the dialog's top-left corner, and the radio group starts no
        // higher than the label's height.
        QCOMPARE(title->mapTo(&d, QPoint()), QPoint());
        QVERIFY(d.findChild<QGroupBox *>(QStringLiteral("RadioGroup1"))->mapTo(&d, QPoint()).y() >= title->height());

        // Neither Escape nor a close request dismisses it.
        QTest::keyClick(&d, Qt::Key_Escape);
        // Neither Escape nor close() may hide it; only the button does.
        d.close();
        QVERIFY(d.isVisible());

        english->click();
        QVERIFY(button->isEnabled());
        // The button's caption follows the radio picked: "Save" for English, "Sauvegarder" for
        // French.
        QCOMPARE(button->text(), QStringLiteral("Save"));
        french->click();
        QCOMPARE(button->text(), QStringLiteral("Sauvegarder"));
        button->click();
        QVERIFY(!d.isVisible());
        // Saving French sets the shell setting, the language code and the stored key. It then
        // applies the French set and help pages without any box.
        QCOMPARE(::app().shell().LanguageSetting, QStringLiteral("F"));
        QCOMPARE(language::code(), QLatin1Char('F'));
        QCOMPARE(settings::AppPathsKey().readString(QStringLiteral("Language")), QStringLiteral("F"));
        expectSet(app, true);
        QCOMPARE(helpText(app, 0).section(QLatin1Char('\n'), 0, 0), helpTitle(install.programFolder(), 0, true));
        QVERIFY(prompter.all().isEmpty());
    }
    // The next start asks no more.
    App again;
    // A fresh App reads the settings file just written, so the dialog stays hidden and the tabs
    // start in French.
    again.start();
    QVERIFY(!again.languageDialog->isVisible());
    QCOMPARE(again.form->pageControl1()->tabText(5), QStringLiteral("Gestion base"));
}

// The settings cannot be written: the error is shown, nothing changes and
// the dialog stays open for another try.
void LanguageTest::languageDialogWithoutSettings()
{
    Session env;
    env.start();
    QVERIFY(env.app().languageDialog->isVisible());
    // With the settings file removed, writing the choice fails.
    QVERIFY(QFile::remove(env.install.settingsFile()));
    env.app().languageDialog->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_0"))->click();
    env.app().languageDialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(env.prompter.errors.size(), 1);
    QVERIFY(env.prompter.errors[0].contains(QLatin1String("Language")));
    QVERIFY(env.app().languageDialog->isVisible());
    // Nothing changes: the setting stays empty, and the code stays at F, the value it had before
    // the click.
    QCOMPARE(::app().shell().LanguageSetting, QString());
    QCOMPARE(language::code(), QLatin1Char('F'));
}

void LanguageTest::helpTabShowsFirstPage()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    auto *help = f.ctl<QTabWidget>("PageControl2");
    f.setActivePage(QStringLiteral("_Aide"));
    help->setCurrentIndex(3);
    f.setActivePage(QStringLiteral("_Fiche"));
    f.setActivePage(QStringLiteral("_Aide"));
    // Leaving the help page and coming back resets PageControl2 to its first tab, whichever tab
    // was chosen before.
    QCOMPARE(help->currentIndex(), 0);
}

// Every window and Qt's own boxes use the interface font, Liberation Sans at
// 8 points, the face the designed places are measured against.
void LanguageTest::interfaceFont()
{
    Session env(QStringLiteral("F"));
    // QFontInfo reports the face actually resolved, not the one requested, so a font missing from
    // the system fails here.
    const QFontInfo app(QApplication::font());
    QCOMPARE(app.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QApplication::font().pointSize(), 8);
    // These are the windows checked for the interface font.
    const QList<QWidget *> windows{env.app().form, env.app().pictureWindow, env.app().recordPopup, env.app().printDialog,
                                   env.app().languageDialog, env.app().questionForm};
    for (QWidget *w : windows) {
        QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(w->font().pointSize(), 8);
    }
}

void LanguageTest::mainTabsHaveTheirPictures()
{
    Session env(QStringLiteral("F"));
    QTabWidget *tabs = env.form().pageControl1();
    QSet<QByteArray> pictures;
    for (int i = 0; i < tabs->count(); ++i) {
        QVERIFY(!tabs->tabIcon(i).isNull());
        // Each icon is drawn at 16 by 16 in one pixel format, so equal bytes mean equal pictures.
        // Since the set keeps one entry per distinct picture, its size equals the tab count only
        // if no two tabs share one.
        const QImage image = tabs->tabIcon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes())));
    }
    // Seven pictures, one apart from the other.
    QCOMPARE(pictures.size(), tabs->count());
}

void LanguageTest::importAbortHintsSayTheBaseStays_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stays");
    // Each abort button is checked in both languages for the phrase saying the current base stays
    // as it was.
    for (const char *button : {"BitBtn23", "BitBtn65", "BitBtn68"}) {
        QTest::addRow("%s French", button) << "F" << button << "la base actuelle reste telle qu'elle était";
        QTest::addRow("%s English", button) << "E" << button << "the current database stays as it was";
    }
}

// An aborted import leaves the old base as it was (the exchange tests
// show it); no abort button may send the user to restore it.
void LanguageTest::importAbortHintsSayTheBaseStays()
{
    QFETCH(QString, language);
    QFETCH(QString, button);
    QFETCH(QString, stays);
    Session env(language);
    const QString hint = ui::hint(env.form().control(button));
    QVERIFY2(hint.contains(stays), qPrintable(hint));
    // Neither the French nor the English stem of restore may appear, in any case.
    QVERIFY2(!hint.contains(QStringLiteral("restaur"), Qt::CaseInsensitive)
                 && !hint.contains(QStringLiteral("restore"), Qt::CaseInsensitive),
             qPrintable(hint));
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
