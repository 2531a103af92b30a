// The shared save dialog: what it proposes, what it keeps between uses, and
// that it leaves the question of an existing file to its caller.

#include "coreenv.h"

#include "reports/savedialog.h"

#include <QFile>
#include <QTest>

using namespace testenv;

// Each test builds its own RecordingPrompter and SaveDialog; the prompter answers each file
// request with the next path queued in files and records the request in fileRequests, so what the
// dialog proposed can be checked after the run.
class SaveDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // Every value the caller passes reaches the prompter's request unchanged, the filter with its
    // "|" separator included, and the chosen path comes back as the prompter gave it.
    void passesTheCallersValues()
    {
        RecordingPrompter prompter;
        reports::SaveDialog dialog;
        prompter.files << QStringLiteral("/data/Bases/Vitrorama_ManualSave3.htm");
        const QString path = reports::RunSaveDialog(dialog, QStringLiteral("/data/Bases/"),
                                                    QStringLiteral("Vitrorama_ManualSave3.htm"),
                                                    QStringLiteral("Html file to create"), QStringLiteral("htm"),
                                                    QStringLiteral("Html (*.htm)|*.HTM"));
        QCOMPARE(path, QStringLiteral("/data/Bases/Vitrorama_ManualSave3.htm"));
        QCOMPARE(prompter.fileRequests.size(), 1);
        const prompts::FileDialogRequest &r = prompter.fileRequests.first();
        QCOMPARE(r.folder, QStringLiteral("/data/Bases/"));
        QCOMPARE(r.fileName, QStringLiteral("Vitrorama_ManualSave3.htm"));
        QCOMPARE(r.title, QStringLiteral("Html file to create"));
        QCOMPARE(r.defaultExtension, QStringLiteral("htm"));
        QCOMPARE(r.filter, QStringLiteral("Html (*.htm)|*.HTM"));
    }

    // A use without a name proposes the name chosen last, whoever asked;
    // a cancel keeps the name that was proposed.
    void keepsTheNameOfItsLastUse()
    {
        RecordingPrompter prompter;
        reports::SaveDialog dialog;
        prompter.files << QStringLiteral("/elsewhere/Radios.txt");
        reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QStringLiteral("Vitrorama_1.txt"), QString(),
                               QStringLiteral("txt"), QStringLiteral("Texte (*.txt)|*.TXT"));
        // No path is queued for this run, so it returns an empty QString, which stands for a
        // cancel; the name proposed is still "Radios.txt", the name part of the last chosen path,
        // while the folder is the caller's "/b/" and not "/elsewhere/".
        QCOMPARE(reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QString(), QString(), QStringLiteral("htm"),
                                        QString()),
                 QString());
        QCOMPARE(prompter.fileRequests.last().fileName, QStringLiteral("Radios.txt"));
        QCOMPARE(prompter.fileRequests.last().folder, QStringLiteral("/b/"));

        // This run also gets no answer, yet the name it proposed, "Missing_1.txt", is what the
        // next nameless run proposes: a cancel keeps the name passed in, not the one chosen before
        // it.
        reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QStringLiteral("Missing_1.txt"), QString(),
                               QStringLiteral("txt"), QString());
        reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QString(), QString(), QStringLiteral("txt"), QString());
        QCOMPARE(prompter.fileRequests.last().fileName, QStringLiteral("Missing_1.txt"));
    }

    // A name typed without an extension gets the default one; one typed
    // with any extension keeps it.
    void addsTheDefaultExtension()
    {
        RecordingPrompter prompter;
        reports::SaveDialog dialog;
        // The first answer "/b/liste" has no extension, so "htm" is added to give "/b/liste.htm";
        // the second, "/b/liste.html", already has one and is returned as it is.
        prompter.files << QStringLiteral("/b/liste") << QStringLiteral("/b/liste.html");
        QCOMPARE(reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QString(), QString(), QStringLiteral("htm"),
                                        QString()),
                 QStringLiteral("/b/liste.htm"));
        // dialog.fileName keeps only the name with its added extension, without the folder, and is
        // what a later use without a name proposes.
        QCOMPARE(dialog.fileName, QStringLiteral("liste.htm"));
        QCOMPARE(reports::RunSaveDialog(dialog, QStringLiteral("/b/"), QString(), QString(), QStringLiteral("htm"),
                                        QString()),
                 QStringLiteral("/b/liste.html"));
    }

    // Choosing an existing file asks nothing and leaves the file alone: the
    // command that writes asks.
    void asksNoQuestionOfItsOwn()
    {
        // TempInstall gives a real folder, so the chosen file exists on disk before the dialog
        // runs.
        TempInstall install;
        RecordingPrompter prompter;
        const QString existing = install.databaseFolder() + QStringLiteral("old.htm");
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        prompter.files << existing;
        reports::SaveDialog dialog;
        QCOMPARE(reports::RunSaveDialog(dialog, install.databaseFolder(), QStringLiteral("old.htm"), QString(),
                                        QStringLiteral("htm"), QString()),
                 existing);
        // No question and no other prompt of any kind comes from the dialog, and the file still
        // holds "old": confirming an overwrite is left to the command that writes.
        QVERIFY(prompter.questions.isEmpty());
        QVERIFY(prompter.all().isEmpty());
        QFile back(existing);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(SaveDialogTest)
#include "tst_savedialog.moc"
