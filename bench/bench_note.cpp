// Times a large note with the real main window (offscreen): a record whose
// note is about 5 MB, in three shapes (lines of a few thousand characters,
// a million short lines, one line without a break). For each: opening the
// record on the card, showing the Modification page, scrolling both notes
// to their end, and saving an edit of the note; and the peak memory.
//
//   bench_note [--megabytes N]

#include "benchsupport.h"

#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "shell/appwindows.h"
#include "shell/installer.h"
#include "shell/noteedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString note(const QString &shape, qsizetype size)
{
    QString text;
    text.reserve(size + 100);
    if (shape == QLatin1String("long lines")) {
        const QString line = QStringLiteral("Restauré en 1987, condensateurs changés, ébénisterie revernie. ").repeated(40);
        while (text.size() < size)
            text += line + QLatin1Char('\n');
    } else if (shape == QLatin1String("short lines")) {
        for (int i = 0; text.size() < size; ++i)
            text += QStringLiteral("L%1\n").arg(i % 1000, 3, 10, QLatin1Char('0'));
    } else {
        const QString words = QStringLiteral("EL84 ECC83 EZ80 ");
        while (text.size() < size)
            text += words;
    }
    return text;
}

void fillBase(const QString &baseFile, const QString &text)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(baseFile);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(baseFile));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Note) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 2; ++i) {
            q.addBindValue(double(i));
            q.addBindValue(i == 1 ? QStringLiteral("A petite note") : QStringLiteral("B grande note"));
            q.addBindValue(i == 1 ? QStringLiteral("courte") : text);
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
}

// Scrolls a note to its end and paints it there.
void scrollToEnd(ui::NoteEdit *memo)
{
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
    memo->viewport()->grab();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qsizetype megabytes = 5;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == QLatin1String("--megabytes") && i + 1 < args.size())
            megabytes = args[++i].toInt();
    QTextStream out(stdout);

    for (const QString shape : {QStringLiteral("long lines"), QStringLiteral("short lines"), QStringLiteral("no break")}) {
        QTemporaryDir temp;
        installer::Options o;
        o.settingsFile = temp.path() + QStringLiteral("/Vitrorama.reg");
        o.databaseFolder = temp.path() + QStringLiteral("/bases");
        o.picturesFolder = temp.path() + QStringLiteral("/pictures");
        o.executable = QApplication::applicationDirPath() + QStringLiteral("/../bin/vitrorama");
        const installer::Result installed = installer::install(o);
        if (!installed.errors.isEmpty())
            qFatal("install failed: %s", qPrintable(installed.errors.join(QLatin1Char('\n'))));
        qputenv("VITRORAMA_SETTINGS", o.settingsFile.toLocal8Bit());
        const QString text = note(shape, megabytes * 1000 * 1000);
        fillBase(o.databaseFolder + QStringLiteral("/COLLECT1.DB"), text);

        shell::AppWindows windows;
        windows.start();
        TForm1 &form = windows.form;
        QApplication::processEvents();
        auto *card = form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo1"));
        auto *editor = form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo2"));

        QElapsedTimer t;
        t.start();
        form.runCommand([] { DM->Query2.setCurrentRow(1); });
        card->viewport()->grab();
        QApplication::processEvents();
        const qint64 open = t.restart();
        form.setActivePage(QStringLiteral("_Modification"));
        editor->viewport()->grab();
        QApplication::processEvents();
        const qint64 page = t.restart();
        scrollToEnd(editor);
        form.setActivePage(QStringLiteral("_Fiche"));
        scrollToEnd(card);
        QApplication::processEvents();
        const qint64 scroll = t.restart();
        form.setActivePage(QStringLiteral("_Modification"));
        QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(editor, &toEnd);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(editor, &release);
        t.restart();
        form.ctl<QPushButton>(QStringLiteral("BitBtn8"))->click();
        QApplication::processEvents();
        const qint64 save = t.elapsed();
        const bool stored = DM->Query2.currentRecord().text(QStringLiteral("Note")) == text + QLatin1Char('!');

        out << QStringLiteral("%1 (%2 characters, %3 lines): open on the card %4 ms, Modification page %5 ms, "
                              "scroll both to the end %6 ms, save %7 ms%8\n")
                   .arg(shape)
                   .arg(text.size())
                   .arg(text.count(QLatin1Char('\n')) + 1)
                   .arg(open)
                   .arg(page)
                   .arg(scroll)
                   .arg(save)
                   .arg(stored ? QString() : QStringLiteral("  (NOT STORED)"));
        out.flush();
        form.hide();
    }
    out << "peak memory (VmHWM): " << benchsupport::statusKb("VmHWM:") / 1024 << " MB\n";
    return 0;
}
