// The settings page of the real main window: the options panel, the skin,
// the management tab's idle state, the colours and the two folders.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "shell/settingspage.h"
#include "shell/shellstate.h"
#include "shell/ui/skin.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/pagekit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testenv;

namespace {

// Uses the widget's own hidden flag rather than isVisible, so the answer holds even while its page
// or the window is not on screen.
bool shown(TForm1 &f, const char *name)
{
    return !f.control(QLatin1String(name))->isHidden();
}

// Labels draw their text in the WindowText role, which is how the caption colours are applied and
// read back.
QColor textColor(TForm1 &f, const char *name)
{
    return f.control(QLatin1String(name))->palette().color(QPalette::WindowText);
}

// The pixels of a control's drawing that are clearly red.
int redPixels(QWidget *w)
{
    // The widget is rendered offscreen. Red above 200 with green below 80 counts red text and its
    // edges, while a yellow background (255, 255, 0) fails on green.
    const QImage image = w->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
    return red;
}

// Swatch EditN stands for slot N−55, and Edit55 for the window. For example, Edit60 is slot 5 and
// Edit79 is slot 24. The swatch's colour is its Base role, the edit's background.
QColor swatchColor(TForm1 &f, int edit)
{
    return f.control(QStringLiteral("Edit%1").arg(edit))->palette().color(QPalette::Base);
}

// A double click opens the colour dialog on that swatch, and its answer is taken from the front of
// env.prompter.colors.
void doubleClick(TForm1 &f, int edit)
{
    QTest::mouseDClick(f.control(QStringLiteral("Edit%1").arg(edit)), Qt::LeftButton);
}

// Makes the settings page the one on view.
void showSettingsPage(TForm1 &f)
{
    // Two steps are needed: first the management main page, then the inner tab widget PageControl3
    // moved to its _Parametres tab.
    f.setActivePage(QStringLiteral("_Gestion"));
    f.ctl<QTabWidget>(QStringLiteral("PageControl3"))->setCurrentWidget(f.control(QStringLiteral("_Parametres")));
}

} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void optionsPanelShowsStoredLanguage_data();
    void optionsPanelShowsStoredLanguage();
    void savingOptionsStoresThemAndSwitchesLanguage_data();
    void savingOptionsStoresThemAndSwitchesLanguage();
    void emptyLanguageBoxChangesNothing();
    void saveWithoutSettingsKeyStopsAtFirstWrite();
    void languageBoxTakesOneTypedCharacter();
    void skinActsAtOnceAndKeepsUserColours();
    void skinAtStartKeepsCaptionColours_data();
    void skinAtStartKeepsCaptionColours();
    void designedCursorAndTabStops();
    void managementTabComesBackIdle();
    void colourRoundTrip_data();
    void colourRoundTrip();
    void colourPanelSaveAppliesAndStores();
    void colourPanelCancelForgetsChoices();
    void cancelledColourDialogKeepsWorkingColour();
    void pictureFolderIsStoredForOpenBase();
    void cancelledFolderChoiceChangesNothing();
    void databaseFolderNeedsEveryBase_data();
    void databaseFolderNeedsEveryBase();
    void databaseFolderWithAllBasesIsStoredForNextStart();
};

void SettingsPageTest::optionsPanelShowsStoredLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownText");
    // Only a stored value of exactly F shows Français. F followed by more letters, or an empty
    // value, falls back to English.
    QTest::newRow("F") << "F" << QStringLiteral("Français");
    QTest::newRow("E") << "E" << "English";
    QTest::newRow("Fr is not exactly F") << "Fr" << "English";
    QTest::newRow("empty") << "" << "English";
}

void SettingsPageTest::optionsPanelShowsStoredLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, shownText);
    Session env(stored);
    TForm1 &f = env.form();
    showSettingsPage(f);
    QVERIFY(!shown(f, "ComboBox1"));
    // The junk text typed while the panel is closed shows that opening the panel reloads the box
    // from the stored setting.
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("x"));
    click(f, "BitBtn21");
    for (const char *name : {"ComboBox1", "Label144", "CheckBox2", "CheckBox3", "CheckBox4", "BitBtn42"})
        QVERIFY2(shown(f, name), name);
    QCOMPARE(f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->currentText(), shownText);
    // The same button closes the panel, storing nothing.
    f.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(false);
    click(f, "BitBtn21");
    for (const char *name : {"ComboBox1", "Label144", "CheckBox2", "CheckBox3", "CheckBox4", "BitBtn42"})
        QVERIFY2(!shown(f, name), name);
    // Backup is still 1 although CheckBox2 was unticked, because closing with BitBtn21 writes
    // nothing. The tick itself is left as the user set it.
    QCOMPARE(env.readInteger(QStringLiteral("Backup")), 1);
    QVERIFY(!f.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked());
}

void SettingsPageTest::savingOptionsStoresThemAndSwitchesLanguage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("setting");
    // The match is case-sensitive: only F or the word Français gives F, while lower-case f,
    // English or any other letter gives E.
    QTest::newRow("upper-case F") << "F" << "F";
    QTest::newRow("lower-case f") << "f" << "E";
    QTest::newRow("Français") << QStringLiteral("Français") << "F";
    QTest::newRow("English") << "English" << "E";
    QTest::newRow("other letter") << "x" << "E";
}

// BitBtn42 stores the language, then Backup from CheckBox2, Ima1_icone from CheckBox3 and Skin
// from CheckBox4, switches the language code at once and closes the panel.
void SettingsPageTest::savingOptionsStoresThemAndSwitchesLanguage()
{
    QFETCH(QString, typed);
    QFETCH(QString, setting);
    Session env(QStringLiteral("E"));
    TForm1 &f = env.form();
    showSettingsPage(f);
    click(f, "BitBtn21");
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setEditText(typed);
    f.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(false);
    f.ctl<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
    f.ctl<QCheckBox>(QStringLiteral("CheckBox4"))->setChecked(true);
    click(f, "BitBtn42");
    // Saving must show no message, error or dialog of any kind.
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().shell().LanguageSetting, setting);
    QCOMPARE(language::code(), setting.at(0));
    QCOMPARE(env.readString(QStringLiteral("Language")), setting);
    QCOMPARE(env.readInteger(QStringLiteral("Backup")), 0);
    QCOMPARE(env.readInteger(QStringLiteral("Ima1_icone")), 1);
    QCOMPARE(env.readInteger(QStringLiteral("Skin")), 1);
    QVERIFY(!shown(f, "ComboBox1"));
    QVERIFY(!shown(f, "BitBtn42"));
    // Opening the panel again shows the language as stored.
    click(f, "BitBtn21");
    QCOMPARE(f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->currentText(),
             setting == QLatin1String("F") ? QStringLiteral("Français") : QStringLiteral("English"));
}

void SettingsPageTest::emptyLanguageBoxChangesNothing()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    showSettingsPage(f);
    click(f, "BitBtn21");
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setEditText(QString());
    f.ctl<QCheckBox>(QStringLiteral("CheckBox2"))->setChecked(false);
    click(f, "BitBtn42");
    QCOMPARE(env.prompter.errors.size(), 1);
    QCOMPARE(app().shell().LanguageSetting, QStringLiteral("F"));
    // Backup stays 1 although CheckBox2 was unticked, so the empty box is rejected before anything
    // is written. The panel stays open for a retry.
    QCOMPARE(env.readInteger(QStringLiteral("Backup")), 1);
    QVERIFY(shown(f, "ComboBox1"));
}

void SettingsPageTest::saveWithoutSettingsKeyStopsAtFirstWrite()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    showSettingsPage(f);
    click(f, "BitBtn21");
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("E"));
    // With the settings file removed, the first write of the save, Backup, fails with the
    // write-failed error, and the remaining values are not tried.
    QVERIFY(QFile::remove(env.install.settingsFile()));
    click(f, "BitBtn42");
    QCOMPARE(env.prompter.errors,
             QStringList{errorBoxText(settings::AppPathsKey::writeFailedMessage(QStringLiteral("Backup")))});
    // The language is taken before the first write; the panel stays open.
    QCOMPARE(app().shell().LanguageSetting, QStringLiteral("E"));
    QCOMPARE(language::code(), QLatin1Char('E'));
    QVERIFY(shown(f, "ComboBox1"));
    // The failed save does not recreate the settings file.
    QVERIFY(!QFile::exists(env.install.settingsFile()));
}

void SettingsPageTest::languageBoxTakesOneTypedCharacter()
{
    Session env;
    TForm1 &f = env.start();
    showSettingsPage(f);
    click(f, "BitBtn21");
    QLineEdit *edit = f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->lineEdit();
    edit->clear();
    // Of the two typed characters only F remains: the box takes one typed character.
    QTest::keyClicks(edit, QStringLiteral("Fx"));
    QCOMPARE(edit->text(), QStringLiteral("F"));
    // Picked while the user works in the box: the cursor is theirs.
    edit->setFocus();
    f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->setCurrentIndex(1);
    QCOMPARE(edit->text(), QStringLiteral("Français"));
    // Backspace removes just the last letter of the picked entry, so the one-character limit holds
    // for typing and not for a picked text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("Françai"));
}

void SettingsPageTest::skinActsAtOnceAndKeepsUserColours()
{
    Session env;
    env.setDword(QStringLiteral("Skin"), 0);
    // Stored colours put red in the low byte: 0x00FFFF gives red FF, green FF and blue 00, which
    // is yellow. Likewise 0x0000FF is red.
    env.setDword(QStringLiteral("Color"), 0x00FFFF); // yellow
    env.setDword(QStringLiteral("L01Color"), 0x0000FF); // red
    env.setLanguage(QStringLiteral("F"));
    TForm1 &f = env.start();
    QVERIFY(!shell::skinActive());
    f.ctl<QCheckBox>(QStringLiteral("CheckBox4"))->setChecked(true);
    QVERIFY(shell::skinActive());
    QCOMPARE(app().shell().SkinEnabled, 1);
    // Ticking the box applies the skin and SkinEnabled at once, but the stored Skin stays 0 until
    // the options are saved.
    QCOMPARE(env.readInteger(QStringLiteral("Skin")), 0);
    // The zero wait lets pending layout and paint events run before the window is grabbed.
    QTest::qWait(0);
    // The window and the caption labels keep the user's colours under the skin.
    const QImage window = f.grab().toImage();
    QCOMPARE(window.pixelColor(100, 5), QColor(255, 255, 0));
    QCOMPARE(textColor(f, "Label1"), QColor(255, 0, 0));
    const QImage caption = f.control(QStringLiteral("Label1"))->grab().toImage();
    int red = 0;
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x)
            red += caption.pixelColor(x, y).red() > 200 && caption.pixelColor(x, y).green() < 80;
    QVERIFY(red > 0);
    f.ctl<QCheckBox>(QStringLiteral("CheckBox4"))->setChecked(false);
    QVERIFY(!shell::skinActive());
    QCOMPARE(app().shell().SkinEnabled, 0);
}

void SettingsPageTest::skinAtStartKeepsCaptionColours_data()
{
    QTest::addColumn<int>("skin");
    QTest::newRow("skin off") << 0;
    QTest::newRow("skin on") << 1;
}

// The caption colours hold whether the skin was on before the window was
// first shown or not: each page's labels are drawn in them when it shows.
void SettingsPageTest::skinAtStartKeepsCaptionColours()
{
    QFETCH(int, skin);
    Session env;
    env.setDword(QStringLiteral("Skin"), skin);
    // L05Color is slot 5's caption colour, so each slot-5 label checked below must come out red.
    env.setDword(QStringLiteral("L05Color"), 0x0000FF); // red
    env.setDword(QStringLiteral("Color"), 0x00FFFF); // yellow
    env.setLanguage(QStringLiteral("F"));
    TForm1 &f = env.start();
    QCOMPARE(shell::skinActive(), skin == 1);
    QTest::qWait(0);
    QCOMPARE(f.grab().toImage().pixelColor(100, 5), QColor(255, 255, 0));
    // slotControls(5) names slot 5's label on each of the four record pages, so the same colour is
    // checked on every page in turn.
    const ui::SlotControls &slot = ui::slotControls(5);
    const QList<std::pair<const char *, const char *>> labels{{"_Fiche", slot.masterLabel},
                                                              {"_Modification", slot.modifLabel},
                                                              {"_Creation", slot.createLabel},
                                                              {"_Recherche", slot.searchLabel}};
    for (const auto &[page, label] : labels) {
        f.setActivePage(QLatin1String(page));
        // The zero wait lets the newly active page show and paint before its label is grabbed.
        QTest::qWait(0);
        QCOMPARE(textColor(f, label), QColor(255, 0, 0));
        QVERIFY2(redPixels(f.control(QLatin1String(label))) > 0, label);
    }
}

// The window swatch shows the hand like the other swatches; the options'
// and colours' buttons are out of the keyboard's tab order.
void SettingsPageTest::designedCursorAndTabStops()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    QCOMPARE(f.control(QStringLiteral("Edit55"))->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.control(QStringLiteral("Edit56"))->cursor().shape(), Qt::PointingHandCursor);
    for (const char *name : {"BitBtn40", "BitBtn41", "BitBtn42"})
        QVERIFY2(!(f.control(QLatin1String(name))->focusPolicy() & Qt::TabFocus), name);
}

// The options and colour panels are opened and the exchange controls left half-way. Leaving for
// _Fiche and returning to _Gestion must bring back the start buttons and hide everything else.
void SettingsPageTest::managementTabComesBackIdle()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    showSettingsPage(f);
    click(f, "BitBtn21");
    click(f, "BitBtn30");
    f.ctl<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(false);
    // Leave the exchange controls as a broken-off command would.
    for (const char *name : {"ProgressBar1", "Label87", "BitBtn18", "ProgressBar2", "Label141", "BitBtn23", "Label111",
                             "BitBtn28", "BitBtn29", "Label146", "Label143", "Edit54", "SG1", "SG2", "BitBtn45"})
        f.control(QLatin1String(name))->setVisible(true);
    for (const char *name : {"BitBtn17", "BitBtn52", "BitBtn22", "BitBtn53", "BitBtn47", "BitBtn27"})
        f.control(QLatin1String(name))->setVisible(false);
    f.control(QStringLiteral("BitBtn66"))->setVisible(false); // the backup page is left alone

    f.setActivePage(QStringLiteral("_Fiche"));
    f.setActivePage(QStringLiteral("_Gestion"));

    for (const char *name : {"BitBtn17", "BitBtn52", "BitBtn22", "BitBtn53", "BitBtn47", "BitBtn27", "BitBtn30"})
        QVERIFY2(shown(f, name), name);
    for (const char *name : {"ProgressBar1", "Label87", "BitBtn18", "ProgressBar2", "Label141", "BitBtn23", "Label111",
                             "ComboBox1", "Label144", "CheckBox2", "CheckBox3", "CheckBox4", "BitBtn42", "BitBtn28",
                             "BitBtn29", "Label146", "Label143", "Edit54", "SG1", "SG2", "BitBtn45", "BitBtn40",
                             "BitBtn41"})
        QVERIFY2(!shown(f, name), name);
    // Edit55 to Edit79 are the window swatch plus the 24 slot swatches, and all of them must be
    // hidden again.
    for (int e = 55; e <= 79; ++e)
        QVERIFY(f.control(QStringLiteral("Edit%1").arg(e))->isHidden());
    // BitBtn66 was hidden before leaving and is still hidden, because the reset does not touch the
    // backup page.
    QVERIFY(f.control(QStringLiteral("BitBtn66"))->isHidden());
    // The ticks stay as they were left.
    click(f, "BitBtn21");
    QVERIFY(!f.ctl<QCheckBox>(QStringLiteral("CheckBox3"))->isChecked());
}

void SettingsPageTest::colourRoundTrip_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QColor>("colour");
    // Values are stored in BGR order, so 0x123456 reads as red 0x56, green 0x34 and blue 0x12.
    QTest::newRow("red in the low byte") << quint32(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("blue in the high byte") << quint32(0xFF0000) << QColor(0, 0, 255);
    QTest::newRow("pale green window") << quint32(0xC0DCC0) << QColor(0xC0, 0xDC, 0xC0);
    QTest::newRow("preset E") << quint32(0xFF0404) << QColor(0x04, 0x04, 0xFF);
    QTest::newRow("mixed") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
}

void SettingsPageTest::colourRoundTrip()
{
    QFETCH(quint32, stored);
    QFETCH(QColor, colour);
    QCOMPARE(ui::fromBgr(stored), colour);
    QCOMPARE(ui::toBgr(colour), stored);

    TempInstall install;
    app().setWindowColor(stored);
    for (int s = 1; s <= fields::SlotCount; ++s)
        app().setLabelColor(s, stored ^ quint32(s));
    settings::AppPathsKey key;
    shell::writeColors(key);
    app().setWindowColor(0);
    // Zeroing the colours, slot 0 included, before reading proves that the values checked come
    // back from storage and not from memory.
    for (int s = 0; s <= fields::SlotCount; ++s)
        app().setLabelColor(s, 0);
    // A fresh key reads back what the first key wrote.
    settings::AppPathsKey again;
    shell::readColors(again);
    QCOMPARE(app().shell().WindowColor, stored);
    for (int s = 1; s <= fields::SlotCount; ++s)
        QCOMPARE(app().shell().LabelColors[s], stored ^ quint32(s));
}

void SettingsPageTest::colourPanelSaveAppliesAndStores()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setString(QStringLiteral("1L16"), QString()); // a hidden field
    TForm1 &f = env.start();
    showSettingsPage(f);
    click(f, "BitBtn30");
    QVERIFY(!shown(f, "BitBtn30"));
    QVERIFY(shown(f, "BitBtn40") && shown(f, "BitBtn41") && shown(f, "Edit55") && shown(f, "Edit79"));
    // A swatch's hint is the slot's caption. Slot 16 was stored empty, so its hint is empty.
    QCOMPARE(ui::hint(f.control(QStringLiteral("Edit60"))), QStringLiteral("Num série"));
    QCOMPARE(ui::hint(f.control(QStringLiteral("Edit71"))), QString());
    QCOMPARE(swatchColor(f, 55), ui::fromBgr(app().shell().WindowColor));

    // The queued colours are used in the order of the double clicks: red for slot 5, blue for the
    // window and green (0, 128, 0) for slot 16.
    env.prompter.colors << QColor(255, 0, 0) << QColor(0, 0, 255) << QColor(0, 128, 0);
    doubleClick(f, 60); // slot 05
    doubleClick(f, 55); // window
    doubleClick(f, 71); // hidden slot 16
    QCOMPARE(swatchColor(f, 60), QColor(255, 0, 0));
    QCOMPARE(swatchColor(f, 55), QColor(0, 0, 255));
    // Nothing is applied before the save.
    QVERIFY(textColor(f, "Label122") != QColor(255, 0, 0));
    QVERIFY(f.palette().color(QPalette::Window) != QColor(0, 0, 255));

    click(f, "BitBtn40");
    QCOMPARE(env.prompter.all(), QStringList());
    // All four labels take slot 5's new red after the save.
    for (const char *name : {"Label122", "Label126", "Label130", "Label132"})
        QCOMPARE(textColor(f, name), QColor(255, 0, 0));
    QCOMPARE(textColor(f, "Label38"), QColor(0, 128, 0));
    QCOMPARE(f.palette().color(QPalette::Window), QColor(0, 0, 255));
    // The BGR order gives 0x0000FF for red, 0xFF0000 for blue and 0x008000 for (0, 128, 0).
    QCOMPARE(env.readInteger(QStringLiteral("L05Color")), 0x0000FF);
    QCOMPARE(env.readInteger(QStringLiteral("Color")), 0xFF0000);
    QCOMPARE(env.readInteger(QStringLiteral("L16Color")), 0x008000);
    QVERIFY(shown(f, "BitBtn30"));
    QVERIFY(!shown(f, "BitBtn40") && !shown(f, "Edit55") && !shown(f, "Edit79"));

    // The colours belong to the program, not to a base.
    f.switchToBase(5);
    QCOMPARE(textColor(f, "Label122"), QColor(255, 0, 0));
}

void SettingsPageTest::colourPanelCancelForgetsChoices()
{
    Session env;
    env.setLanguage(QStringLiteral("F"));
    env.setDword(QStringLiteral("L24Color"), 0x0000FF);
    TForm1 &f = env.start();
    showSettingsPage(f);
    click(f, "BitBtn30");
    env.prompter.colors << QColor(0, 255, 0);
    doubleClick(f, 79);
    // A colour chosen in the panel goes into the working colours at once, and the cancel reads the
    // stored value back.
    QCOMPARE(app().shell().LabelColors[24], 0x00FF00u);
    click(f, "BitBtn41");
    QCOMPARE(app().shell().LabelColors[24], 0x0000FFu);
    QCOMPARE(textColor(f, "Label90"), QColor(255, 0, 0));
    QVERIFY(shown(f, "BitBtn30") && !shown(f, "Edit79"));
    click(f, "BitBtn30");
    // Reopening the panel shows the stored red again, not the cancelled green.
    QCOMPARE(swatchColor(f, 79), QColor(255, 0, 0));

    // A cancel whose value is missing stops at it: the values before it are
    // taken back, the panel stays open.
    env.prompter.colors << QColor(0, 255, 0) << QColor(0, 255, 0);
    doubleClick(f, 56);
    doubleClick(f, 79);
    // The cancel reads the slots in turn: slot 1, changed through Edit56, gets its stored value
    // back. The read of slot 10 fails, so slot 24 keeps its working green.
    env.removeValue(QStringLiteral("L10Color"));
    click(f, "BitBtn41");
    QCOMPARE(env.prompter.errors, QStringList{errorBoxText(settings::AppPathsKey::readFailedMessage(QStringLiteral("L10Color")))});
    QCOMPARE(app().shell().LabelColors[1], quint32(env.readInteger(QStringLiteral("L01Color"))));
    QCOMPARE(app().shell().LabelColors[24], 0x00FF00u);
    QVERIFY(shown(f, "BitBtn40"));
}

void SettingsPageTest::cancelledColourDialogKeepsWorkingColour()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    showSettingsPage(f);
    click(f, "BitBtn30");
    env.prompter.colors << QColor(1, 2, 3);
    doubleClick(f, 57);
    // The second double click has no queued answer, which cancels the dialog, so the swatch keeps
    // the colour from the first.
    doubleClick(f, 57); // no answer: the dialog is cancelled
    QCOMPARE(swatchColor(f, 57), QColor(1, 2, 3));
    // (1, 2, 3) stored as BGR puts red 01 in the low byte and blue 03 in the high byte: 0x030201.
    QCOMPARE(app().shell().LabelColors[2], 0x030201u);
}

void SettingsPageTest::pictureFolderIsStoredForOpenBase()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    f.switchToBase(2);
    const QString folder = env.install.root() + QStringLiteral("/photos2");
    QDir().mkpath(folder);
    // The queued folder answers the folder choice. It is stored with a trailing slash, for base 2
    // only.
    env.prompter.files << folder;
    click(f, "BitBtn20");
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().session().picturesFolder(), folder + QLatin1Char('/'));
    QCOMPARE(env.readString(QStringLiteral("PathPicturesBase2")), folder + QLatin1Char('/'));
    QCOMPARE(env.readString(QStringLiteral("PathPicturesBase3")), env.install.picturesFolder(3));
    QVERIFY(!shown(f, "Edit43"));
    // Switching bases loads each base's own picture folder, and base 3 still has the install's
    // default.
    f.switchToBase(3);
    QCOMPARE(app().session().picturesFolder(), env.install.picturesFolder(3));
    f.switchToBase(2);
    QCOMPARE(app().session().picturesFolder(), folder + QLatin1Char('/'));
}

void SettingsPageTest::cancelledFolderChoiceChangesNothing()
{
    Session env(QStringLiteral("F"));
    TForm1 &f = env.form();
    const QString before = app().session().picturesFolder();
    // No folder is queued, so both choices, pictures and databases, are cancelled and nothing
    // changes or is shown.
    click(f, "BitBtn20");
    click(f, "BitBtn70");
    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(app().session().picturesFolder(), before);
    QCOMPARE(env.readString(QStringLiteral("PathPicturesBase1")), before);
    QCOMPARE(env.readString(QStringLiteral("PathDatabase")), env.install.databaseFolder());
    QVERIFY(!shown(f, "Edit43") && !shown(f, "Edit19"));
}

void SettingsPageTest::databaseFolderNeedsEveryBase_data()
{
    QTest::addColumn<int>("missingBase");
    QTest::newRow("first") << 1;
    QTest::newRow("fourth") << 4;
    QTest::newRow("last") << 7;
}

void SettingsPageTest::databaseFolderNeedsEveryBase()
{
    QFETCH(int, missingBase);
    Session env(QStringLiteral("E"));
    const QString folder = env.install.root() + QStringLiteral("/other");
    QDir().mkpath(folder);
    for (int n = 1; n <= 7; ++n)
        if (n != missingBase)
            QVERIFY(QFile::copy(env.install.baseFile(n), folder + QStringLiteral("/COLLECT%1.DB").arg(n)));
    QCOMPARE(shell::missingBaseFile(folder + QLatin1Char('/')), basestore::baseFileName(missingBase));
    env.prompter.files << folder;
    click(env.form(), "BitBtn70");
    QCOMPARE(env.prompter.errors.size(), 1);
    // The message starts with base 1's pair in every row, even when base 1 is present, so it is
    // not limited to the missing file.
    QVERIFY(env.prompter.errors.first().startsWith(QStringLiteral("The following files must be copied in the selected directory :\n\n- COLLECT1.DB + COLLECT1.MB \n")));
    QCOMPARE(env.prompter.messages, QStringList());
    QCOMPARE(env.readString(QStringLiteral("PathDatabase")), env.install.databaseFolder());
    QVERIFY(!shown(env.form(), "Edit19"));
}

void SettingsPageTest::databaseFolderWithAllBasesIsStoredForNextStart()
{
    Session env(QStringLiteral("F"));
    const QString folder = env.install.root() + QStringLiteral("/other");
    QDir().mkpath(folder);
    // Names match without regard to case.
    for (int n = 1; n <= 7; ++n)
        QVERIFY(QFile::copy(env.install.baseFile(n), folder + QStringLiteral("/collect%1.db").arg(n)));
    env.prompter.files << folder;
    click(env.form(), "BitBtn70");
    // The new folder applies only at the next start: it is stored with a trailing slash, while the
    // open session keeps the install folder.
    QCOMPARE(env.prompter.all(), QStringList{QStringLiteral("Le repertoire pour les bases de données a été modifié.\n"
                                                        "Cette modification prendra effet au prochain lancement de Vitrorama")});
    QCOMPARE(env.readString(QStringLiteral("PathDatabase")), folder + QLatin1Char('/'));
    QCOMPARE(app().session().databaseFolder(), env.install.databaseFolder());
    // Edit19 holds the new path even though it stays hidden.
    QCOMPARE(env.form().ctl<QLineEdit>(QStringLiteral("Edit19"))->text(), folder + QLatin1Char('/'));
    QVERIFY(!shown(env.form(), "Edit19"));
}

QTEST_MAIN(SettingsPageTest)
#include "tst_settingspage.moc"
