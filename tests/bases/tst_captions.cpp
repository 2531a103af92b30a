// The caption editor of the settings page and the rules that the captions
// carry, on the real main window.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/ui/captioneditor.h"
#include "platform/settingsstore.h"
#include "shell/shellstate.h"
#include "shell/ui/settingspage.h"
#include "shell/pagekit/slotcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace testenv;

class CaptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void editorShowsTheLiveCaptions_data();
    void editorShowsTheLiveCaptions();
    void saveStoresAndAppliesTheCaptions();
    void captionBeingTypedIsSaved();
    void privateFlagFollowsTheUnderscore();
    void cancelStoresNothing();
    void unknownBaseNumberWritesNothing();
    void saveBeforeOpeningWritesNothing();
    void fullDiskKeepsWhatWasTyped();
};

namespace {

QString cell(const TForm1 &f, int row, int column)
{
    const QTableWidgetItem *item = f.ctl<QTableWidget>("SG1")->item(row, column);
    return item ? item->text() : QString();
}

void setCell(TForm1 &f, int row, const QString &text)
{
    f.ctl<QTableWidget>("SG1")->item(row, 2)->setText(text);
}

// The controls of the editor that are shown (the page itself being shown).
QStringList shownEditorControls(TForm1 &f)
{
    QStringList shown;
    for (const char *name : {"BitBtn27", "BitBtn28", "BitBtn29", "Label143", "Edit54", "SG1"})
        if (f.control(QLatin1String(name))->isVisibleTo(&f))
            shown << QLatin1String(name);
    return shown;
}

const QStringList EditorOpen{"BitBtn28", "BitBtn29", "Label143", "Edit54", "SG1"};
const QStringList EditorClosed{"BitBtn27"};

// Opens the management page's settings sheet and the editor.
void openEditor(TForm1 &f)
{
    f.setActivePage(QStringLiteral("_Gestion"));
    mouseClick(f, "BitBtn27");
}

// The editor open, a caption and the name typed and not yet saved.
void typeCaptionAndName(TForm1 &f)
{
    openEditor(f);
    setCell(f, 1, QStringLiteral("Modèle"));
    f.ctl<QLineEdit>("Edit54")->setText(QStringLiteral("Nouveau nom"));
}

} // namespace

void CaptionsTest::editorShowsTheLiveCaptions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("lengths"); // rows 19 to 24
    QTest::newRow("French") << "F" << QStringList{"CHAMP", "LONGUEUR", "LIBELLÉ"}
                            << QStringList{"150", "Numérique", "200  Photo1", "200  Photo2", "200  Fichier", "Memo"};
    QTest::newRow("English") << "E" << QStringList{"FIELD", "LENGTH", "LABEL"}
                             << QStringList{"150", "Numeric", "200  Pict1", "200  Pict2", "200  File", "Memo"};
}

void CaptionsTest::editorShowsTheLiveCaptions()
{
    QFETCH(QString, language);
    QFETCH(QStringList, header);
    QFETCH(QStringList, lengths);
    Session env(language);
    TForm1 &f = env.form();
    // A caption put on the window by another command (an import) and not
    // stored: the editor shows it.
    testenv::showCaption(2, QStringLiteral("Surnom"));
    f.ctl<QLineEdit>("Edit54")->setText(QStringLiteral("tapé avant"));
    openEditor(f);
    QCOMPARE(shownEditorControls(f), EditorOpen);
    QCOMPARE(QStringList({cell(f, 0, 0), cell(f, 0, 1), cell(f, 0, 2)}), header);
    for (int s = 1; s <= 24; ++s) {
        QCOMPARE(cell(f, s, 0), QString::number(s));
        QCOMPARE(cell(f, s, 1), s < 19 ? QStringLiteral("150") : lengths[s - 19]);
        QCOMPARE(cell(f, s, 2), app().session().caption(s));
    }
    QCOMPARE(cell(f, 2, 2), QStringLiteral("Surnom"));
    QCOMPARE(cell(f, 3, 2), QStringLiteral("Pays"));
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), QStringLiteral("tapé avant"));
    // Only the captions can be edited.
    auto *grid = f.ctl<QTableWidget>("SG1");
    QVERIFY(!(grid->item(0, 2)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(grid->item(5, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(grid->item(5, 2)->flags() & Qt::ItemIsEditable);
    QCOMPARE(grid->item(5, 0)->background().color(), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(env.prompter.all(), QStringList());
}

void CaptionsTest::saveStoresAndAppliesTheCaptions()
{
    Session env;
    env.setDword(QStringLiteral("LastUsed"), 2);
    TForm1 &f = env.start();
    openEditor(f);
    for (int s = 1; s <= 24; ++s)
        setCell(f, s, QStringLiteral("Libellé %1").arg(s));
    setCell(f, 8, QString());
    f.ctl<QLineEdit>("Edit54")->setText(QStringLiteral("Lampes de réception"));
    mouseClick(f, "BitBtn28");

    QCOMPARE(env.prompter.all(), QStringList());
    QCOMPARE(shownEditorControls(f), EditorClosed);
    // The settings file.
    for (int s = 1; s <= 24; ++s) {
        const QString expected = s == 8 ? QString() : QStringLiteral("Libellé %1").arg(s);
        QCOMPARE(env.readString(QStringLiteral("2L%1").arg(fields::twoDigits(s))), expected);
        QCOMPARE(env.readString(QStringLiteral("1L%1").arg(fields::twoDigits(s))),
                 QString::fromUtf8(fields::slot(s).designCaption));
    }
    QCOMPARE(env.readString(QStringLiteral("NameBase2")), QStringLiteral("Lampes de réception"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes radio"));
    // The window.
    QCOMPARE(f.windowTitle(), QStringLiteral("Lampes de réception"));
    QCOMPARE(app().session().baseName(2), QStringLiteral("Lampes de réception"));
    QCOMPARE(f.control("BitBtn34")->property("hint").toString(), QStringLiteral("Lampes de réception"));
    QCOMPARE(f.control("BitBtn33")->property("hint").toString(), QStringLiteral("Postes radio"));
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString c = s.number == 8 ? QString() : QStringLiteral("Libellé %1").arg(s.number);
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).masterLabel))->text(), c);
        QCOMPARE(title(f, "DBGrid2", s.number - 1), c);
        QCOMPARE(title(f, "DBGrid3", s.number - 1), c);
        if (s.number == 24)
            continue;
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).modifLabel))->text(), c);
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).createLabel))->text(), c);
        QCOMPARE(f.ctl<QLabel>(QLatin1String(ui::slotControls(s.number).searchLabel))->text(), c);
        QCOMPARE(title(f, "DBGrid1", s.tableIndex), c);
    }
    QCOMPARE(f.ctl<QLabel>("Label132")->text(), QStringLiteral("Libellé 5"));
    QCOMPARE(f.ctl<QLabel>("Label133")->text(), QStringLiteral("Libellé 23"));

    // The captions come back with the base.
    QTest::mouseClick(f.ctl<QPushButton>("BitBtn33"), Qt::LeftButton);
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Reference"));
    QTest::mouseClick(f.ctl<QPushButton>("BitBtn34"), Qt::LeftButton);
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Libellé 1"));
    QCOMPARE(f.ctl<QLabel>("Label8")->text(), QString());
    // An empty caption hides the field's value on the card.
    QVERIFY(f.control("DBText8")->isHidden());
    QVERIFY(!f.control("DBText2")->isHidden());
    QCOMPARE(f.windowTitle(), QStringLiteral("Lampes de réception"));
}

// A caption still in its cell editor (no Enter pressed) when "Enregistrer"
// is clicked is saved as typed: the buttons take no focus, so nothing else
// closes the editor first.
void CaptionsTest::captionBeingTypedIsSaved()
{
    Session env;
    TForm1 &f = env.start();
    openEditor(f);
    auto *grid = f.ctl<QTableWidget>("SG1");
    grid->editItem(grid->item(2, 2));
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(2, 2)));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Surnom"));
    mouseClick(f, "BitBtn28");
    QCOMPARE(env.readString(QStringLiteral("1L02")), QStringLiteral("Surnom"));
    QCOMPARE(f.ctl<QLabel>("Label2")->text(), QStringLiteral("Surnom"));
    openEditor(f);
    QCOMPARE(cell(f, 2, 2), QStringLiteral("Surnom"));
    QCOMPARE(env.prompter.all(), QStringList());
}

void CaptionsTest::privateFlagFollowsTheUnderscore()
{
    Session env;
    TForm1 &f = env.start();
    // Slot 05 (NumSerie) stands at position 21 of the card order.
    const int k = fields::slot(5).cardPosition;
    QCOMPARE(k, 21);
    const QStringList steps{"_Num série", "", "Num série", "_N"};
    const QList<bool> flags{true, true, false, true};
    for (int i = 0; i < steps.size(); ++i) {
        openEditor(f);
        setCell(f, 5, steps[i]);
        mouseClick(f, "BitBtn28");
        QCOMPARE(f.ctl<QLabel>("Label122")->text(), steps[i]);
        QCOMPARE(app().session().isPrivate(k), flags[i]);
        for (int other = 1; other <= 24; ++other)
            if (other != k)
                QVERIFY(!app().session().isPrivate(other));
    }
}

void CaptionsTest::cancelStoresNothing()
{
    Session env;
    TForm1 &f = env.start();
    const QByteArray before = fileBytes(env.install.settingsFile());
    typeCaptionAndName(f);
    mouseClick(f, "BitBtn29");
    QCOMPARE(shownEditorControls(f), EditorClosed);
    QCOMPARE(fileBytes(env.install.settingsFile()), before);
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Reference"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Postes radio"));
    // Reopened: the live captions again, the name as typed.
    openEditor(f);
    QCOMPARE(cell(f, 1, 2), QStringLiteral("Reference"));
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), QStringLiteral("Nouveau nom"));
}

void CaptionsTest::unknownBaseNumberWritesNothing()
{
    Session env;
    TForm1 &f = env.start();
    openEditor(f);
    setCell(f, 1, QStringLiteral("Modèle"));
    app().session().setNumber(9);
    mouseClick(f, "BitBtn28");
    QCOMPARE(env.prompter.all(), QStringList{QStringLiteral("Base inconnue.  Erreur 36")});
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(env.readString(QStringLiteral("%1L01").arg(n)), QStringLiteral("Reference"));
    // The window still takes the grid's captions, and the editor closes.
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Modèle"));
    QCOMPARE(shownEditorControls(f), EditorClosed);
}

void CaptionsTest::saveBeforeOpeningWritesNothing()
{
    // The grid is empty until the editor is first opened: saving then would
    // wipe every caption of the base.
    Session env;
    TForm1 &f = env.start();
    f.settingsPage()->captionEditor()->onSave();
    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Reference"));
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Reference"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Postes radio"));
}

void CaptionsTest::fullDiskKeepsWhatWasTyped()
{
    // The settings file cannot be written: it stays as it was, the window
    // keeps its captions, and the editor stays open with what was typed,
    // saved as it is once there is room again.
    Session env;
    TForm1 &f = env.start();
    const QByteArray before = fileBytes(env.install.settingsFile());
    typeCaptionAndName(f);
    {
        FileSizeLimit full(before.size() / 2);
        QVERIFY(full.ok());
        mouseClick(f, "BitBtn28");
    }
    QCOMPARE(env.prompter.errors.size(), 1);
    QCOMPARE(fileBytes(env.install.settingsFile()), before);
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Reference"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Postes radio"));
    QCOMPARE(shownEditorControls(f), EditorOpen);
    QCOMPARE(cell(f, 1, 2), QStringLiteral("Modèle"));
    QCOMPARE(f.ctl<QLineEdit>("Edit54")->text(), QStringLiteral("Nouveau nom"));

    mouseClick(f, "BitBtn28");
    QCOMPARE(env.prompter.errors.size(), 1);
    QCOMPARE(env.readString(QStringLiteral("1L01")), QStringLiteral("Modèle"));
    QCOMPARE(env.readString(QStringLiteral("NameBase1")), QStringLiteral("Nouveau nom"));
    QCOMPARE(f.ctl<QLabel>("Label1")->text(), QStringLiteral("Modèle"));
    QCOMPARE(shownEditorControls(f), EditorClosed);
}

QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
