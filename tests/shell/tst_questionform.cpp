// The shared overwrite question and the safe replacement of a file.

#include "testenv.h"

#include "platform/errors.h"
#include "shell/ui/questionform.h"
#include "shell/appstate.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testenv;

namespace {

// Fills in every text of the question except the title, with the path as the only part that
// changes. answerDecidesAndSetsFlags sets the title itself to check that the window shows it.
overwrite::Question question(const QString &path)
{
    overwrite::Question q;
    q.fileKind = QStringLiteral("Fichier requête :");
    q.path = path;
    q.existsLine = QStringLiteral("existe déjà.");
    q.question = QStringLiteral("Voulez-vous le remplacer ?");
    q.overwriteText = QStringLiteral("Remplacer");
    q.cancelText = QStringLiteral("Annuler");
    return q;
}

// Clicks the push button with that object name and returns the dialog's result afterwards. That
// result is the value the scripted prompter hands back as the user's answer.
int clickButton(QDialog &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    return dialog.result();
}

} // namespace

class QuestionFormTest : public QObject
{
    Q_OBJECT
private slots:
    void missingFileIsNotAsked();
    void answerDecidesAndSetsFlags_data();
    void answerDecidesAndSetsFlags();
    void eachCallerClearsOnlyItsOwnFlag();
    void overwriteButtonHasFocusAndEscapeDoesNothing();
    void replaceFileKeepsOldUntilNewIsInPlace();
};

// The sql flag is set beforehand to show that asking about a file that does not exist still
// answers yes. No window appears and no beep sounds.
void QuestionFormTest::missingFileIsNotAsked()
{
    TempInstall install;
    ScriptedPrompter prompter;
    QuestionForm form;
    overwrite::cancelFlags().sql = true;
    QVERIFY(overwrite::ask(question(install.root() + QStringLiteral("/none.sql")), overwrite::cancelFlags().sql));
    QCOMPARE(prompter.dialogs, QStringList());
    QCOMPARE(prompter.beeps, 0);
}

void QuestionFormTest::answerDecidesAndSetsFlags_data()
{
    QTest::addColumn<int>("answer"); // 0 overwrite button, 1 cancel button, 2 close button
    QTest::addColumn<bool>("overwrite");
    // Only the overwrite button answers yes. Row 2 queues no scripted answer, so the dialog ends
    // without either button being pressed.
    QTest::newRow("overwrite") << 0 << true;
    QTest::newRow("cancel") << 1 << false;
    QTest::newRow("closed otherwise") << 2 << false;
}

void QuestionFormTest::answerDecidesAndSetsFlags()
{
    QFETCH(int, answer);
    QFETCH(bool, overwrite);
    TempInstall install;
    ScriptedPrompter prompter;
    QuestionForm form;
    const QString path = install.root() + QStringLiteral("/q.sql");
    writeFile(path, "old");
    QString shownPath;
    bool label4Shown = true;
    bool closedByButton = false;
    // The scripted answer records what the window showed at the moment it was asked: the path in
    // Label02, whether Label04 was hidden, and whether the click hid the window.
    if (answer < 2)
        prompter.dialogAnswers << [&](QDialog &d) {
            shownPath = form.findChild<QLabel *>("Label02")->text();
            label4Shown = !form.findChild<QLabel *>("Label04")->isHidden();
            // Either button closes the window on screen.
            d.show();
            const int result = clickButton(d, answer == 0 ? "BitBtn01" : "BitBtn02");
            closedByButton = !d.isVisible();
            return result;
        };
    overwrite::Question q = question(path);
    q.title = QStringLiteral("Vitrorama");
    QCOMPARE(overwrite::ask(q, overwrite::cancelFlags().zip), overwrite);
    // The question appears as the dialog named Form9, after exactly one beep.
    QCOMPARE(prompter.dialogs, QStringList{QStringLiteral("Form9")});
    QCOMPARE(prompter.beeps, 1);
    // Both the caller's zip flag and the sql flag end up as the opposite of the answer, so a
    // refusal marks both kinds of caller as cancelled.
    QCOMPARE(overwrite::cancelFlags().zip, !overwrite);
    QCOMPARE(overwrite::cancelFlags().sql, !overwrite);
    QCOMPARE(form.windowTitle(), QStringLiteral("Vitrorama"));
    QCOMPARE(form.findChild<QPushButton *>("BitBtn01")->text(), QStringLiteral("Remplacer"));
    QCOMPARE(form.findChild<QPushButton *>("BitBtn02")->text(), QStringLiteral("Annuler"));
    QCOMPARE(form.findChild<QLabel *>("Label05")->text(), QStringLiteral("Voulez-vous le remplacer ?"));
    if (answer < 2) {
        QCOMPARE(shownPath, path);
        QVERIFY(!label4Shown);
        QVERIFY(closedByButton);
    }
    // Asking never touches the file itself.
    QCOMPARE(fileBytes(path), QByteArray("old"));
}

// A cancel through the sql caller also sets the zip flag. A later overwrite through the zip caller
// clears only zip, and sql stays set from the cancel.
void QuestionFormTest::eachCallerClearsOnlyItsOwnFlag()
{
    TempInstall install;
    ScriptedPrompter prompter;
    QuestionForm form;
    const QString path = install.root() + QStringLiteral("/a.zip");
    writeFile(path, "zip");
    prompter.dialogAnswers << [](QDialog &d) { return clickButton(d, "BitBtn02"); };
    QVERIFY(!overwrite::ask(question(path), overwrite::cancelFlags().sql));
    QVERIFY(overwrite::cancelFlags().zip);
    prompter.dialogAnswers << [](QDialog &d) { return clickButton(d, "BitBtn01"); };
    QVERIFY(overwrite::ask(question(path), overwrite::cancelFlags().zip));
    QVERIFY(overwrite::cancelFlags().sql);
    QVERIFY(!overwrite::cancelFlags().zip);
}

// Escape must leave the window open. Space on the focused widget then presses the overwrite
// button, so ask returns yes and the form ends up hidden.
void QuestionFormTest::overwriteButtonHasFocusAndEscapeDoesNothing()
{
    TempInstall install;
    ScriptedPrompter prompter;
    QuestionForm form;
    const QString path = install.root() + QStringLiteral("/q.sql");
    writeFile(path, "old");
    bool focused = false;
    bool placed = false;
    bool stayedOpen = false;
    prompter.dialogAnswers << [&](QDialog &d) {
        d.show();
        d.activateWindow();
        // A zero wait lets the pending show and activation events run, so that focus and geometry
        // have settled before they are read.
        QTest::qWait(0);
        // At its designed place and size.
        placed = d.geometry() == QRect(237, 241, 567, 222);
        focused = d.focusWidget() == form.findChild<QPushButton *>("BitBtn01");
        QTest::keyClick(&d, Qt::Key_Escape);
        stayedOpen = d.isVisible();
        QTest::keyClick(d.focusWidget(), Qt::Key_Space);
        return d.result();
    };
    QVERIFY(overwrite::ask(question(path), overwrite::cancelFlags().sql));
    QVERIFY(focused);
    QVERIFY(placed);
    QVERIFY(stayedOpen);
    QVERIFY(!form.isVisible());
}

// newFileBeside gives a name that differs from the target and does not exist yet. The target keeps
// its old bytes until replaceFile, which leaves no file under the fresh name.
void QuestionFormTest::replaceFileKeepsOldUntilNewIsInPlace()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("base.zip"));
    writeFile(target, "old");
    const QString fresh = overwrite::newFileBeside(target);
    QVERIFY(fresh != target);
    QVERIFY(!QFile::exists(fresh));
    writeFile(fresh, "new");
    QCOMPARE(fileBytes(target), QByteArray("old"));
    overwrite::replaceFile(fresh, target);
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QVERIFY(!QFile::exists(fresh));

    // A replacement that cannot be put in place leaves both files.
    const QString other = overwrite::newFileBeside(target);
    writeFile(other, "newer");
    // A destination inside a folder that does not exist makes replaceFile throw VitroError, and
    // the two files keep their bytes.
    QVERIFY_THROWS_EXCEPTION(VitroError, overwrite::replaceFile(other, dir.filePath(QStringLiteral("missing/base.zip"))));
    QCOMPARE(fileBytes(other), QByteArray("newer"));
    QCOMPARE(fileBytes(target), QByteArray("new"));
}

QTEST_MAIN(QuestionFormTest)
#include "tst_questionform.moc"
