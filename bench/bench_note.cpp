// Times a large note with the real main window (offscreen): a record whose
// note is about 5 MB, in three shapes (lines of a few thousand characters,
// a million short lines, one line without a break). For each: opening the
// record on the card, showing the Modification page, scrolling both notes
// to their end, and saving an edit of the note; and the peak memory.
//
// Then the same steps on the two note controls alone, ours and Qt's
// QPlainTextEdit, each shape and control in a process of its own (run by
// this one, so the peaks of memory are the control's alone), one after the
// other on the same machine: the card's read-only note and the Modification
// page's editor at their sizes in the window; the first character typed, then
// the mean of the next ones at the end and at the start of the text. Clock
// and processor times are both given: on a loaded machine the processor time
// tells more.
//
//   bench_note [--megabytes N] [--controls-only] [--keep DIR | --use DIR]
//
// The installations of the three shapes go into DIR/shape1 to DIR/shape3
// with --keep; --use takes them again (the notes then hold the characters
// the earlier runs saved too).

#include "benchsupport.h"
#include "shell/appstate.h"

#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "shell/ui/appwindows.h"
#include "shell/installer.h"
#include "shell/controls/noteedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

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
void scrollToEnd(QAbstractScrollArea *memo)
{
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
    memo->viewport()->grab();
}

const QStringList Shapes = {QStringLiteral("long lines"), QStringLiteral("short lines"), QStringLiteral("no break")};

struct Lap {
    QElapsedTimer clock;
    double cpu = 0;
    Lap() { restart(); }
    QString restart()
    {
        const QString figure = QStringLiteral("%1 ms (cpu %2)").arg(clock.restart()).arg(qRound(benchsupport::processCpuMs() - cpu));
        cpu = benchsupport::processCpuMs();
        return figure;
    }
};

// The steps of the window on one kind of control alone: the card's note
// and the Modification page's note get the text (the page hidden), the
// card is painted; the page is shown; both scroll to their end; a "!"
// typed at the end (the first edit), more at the end and at the start; the
// text read back, as saving does.
template <class Control>
int timeControl(const QString &shape, qsizetype megabytes)
{
    QTextStream out(stdout);
    const QString text = note(shape, megabytes * 1000 * 1000);
    const qint64 before = benchsupport::statusKb("VmRSS:");
    benchsupport::resetPeak();
    Control card;
    Control editor;
    card.setReadOnly(true);
    card.resize(400, 590);
    editor.resize(712, 300);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    card.show();
    QApplication::processEvents();

    Lap lap;
    card.setPlainText(text);
    editor.setPlainText(text);
    card.viewport()->grab();
    QApplication::processEvents();
    const QString open = lap.restart();
    editor.show();
    editor.viewport()->grab();
    QApplication::processEvents();
    const QString page = lap.restart();
    scrollToEnd(&editor);
    scrollToEnd(&card);
    QApplication::processEvents();
    const QString scroll = lap.restart();
    editor.setFocus();
    QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &toEnd);
    lap.restart();
    const auto typeOne = [&editor] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->grab();
    };
    typeOne();
    const QString type = lap.restart();
    // The keystrokes after the first, at the end and then at the start of
    // the text, each painted: the mean of each run.
    constexpr int Run = 20;
    QElapsedTimer each;
    each.start();
    for (int i = 0; i < Run; ++i)
        typeOne();
    const double atEnd = each.nsecsElapsed() / 1e6 / Run;
    QKeyEvent toStart(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &toStart);
    each.restart();
    for (int i = 0; i < Run; ++i)
        typeOne();
    const double atStart = each.nsecsElapsed() / 1e6 / Run;
    lap.restart();
    const QString saved = editor.toPlainText();
    const QString save = lap.restart();
    const qint64 peak = benchsupport::statusKb("VmHWM:");
    const QString bangs(Run, QLatin1Char('!'));
    const bool stored = saved == bangs + text + QLatin1Char('!') + bangs;
    out << QStringLiteral("open %1, Modification page %2, scroll %3, type a character %4, the next ones %5 ms "
                          "at the end and %6 ms at the start, save %7, peak memory %8 MB over the text%9\n")
               .arg(open, page, scroll, type)
               .arg(atEnd, 0, 'f', 2)
               .arg(atStart, 0, 'f', 2)
               .arg(save)
               .arg((peak - before) / 1024)
               .arg(stored ? QString() : QStringLiteral("  (EDIT LOST)"));
    return stored ? 0 : 1;
}

void compareControls(qsizetype megabytes)
{
    QTextStream out(stdout);
    out << "\nThe note controls alone, ours beside Qt's QPlainTextEdit:\n";
    for (int s = 0; s < Shapes.size(); ++s) {
        for (const char *control : {"ours", "qt"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QApplication::applicationFilePath(),
                        {QStringLiteral("--control"), QLatin1String(control), QStringLiteral("--shape"), QString::number(s),
                         QStringLiteral("--megabytes"), QString::number(megabytes)});
            child.waitForFinished(-1);
            out << QStringLiteral("%1, %2: ").arg(Shapes[s], QLatin1String(control == QLatin1String("ours") ? "ours" : "Qt's"))
                << QString::fromUtf8(child.readAllStandardOutput());
            out.flush();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qsizetype megabytes = 5;
    QString control;
    int shapeIndex = 0;
    bool controlsOnly = false;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--megabytes") && i + 1 < args.size())
            megabytes = args[++i].toInt();
        else if (args[i] == QLatin1String("--control") && i + 1 < args.size())
            control = args[++i];
        else if (args[i] == QLatin1String("--shape") && i + 1 < args.size())
            shapeIndex = std::clamp(args[++i].toInt(), 0, int(Shapes.size()) - 1);
        else if (args[i] == QLatin1String("--controls-only"))
            controlsOnly = true;
    }
    if (control == QLatin1String("ours"))
        return timeControl<ui::NoteEdit>(Shapes[shapeIndex], megabytes);
    if (control == QLatin1String("qt"))
        return timeControl<QPlainTextEdit>(Shapes[shapeIndex], megabytes);
    QTextStream out(stdout);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 2);

    for (int s = 0; s < (controlsOnly ? 0 : int(Shapes.size())); ++s) {
        const QString shape = Shapes[s];
        benchsupport::Options own = options;
        const QString folder = QStringLiteral("/shape%1").arg(s + 1);
        if (!own.keep.isEmpty())
            own.keep += folder;
        if (!own.use.isEmpty())
            own.use += folder;
        benchsupport::Installation install(own);
        if (install.fresh())
            fillBase(install.baseFile(1), note(shape, megabytes * 1000 * 1000));

        shell::AppWindows windows;
        windows.start();
        TForm1 &form = windows.form;
        QApplication::processEvents();
        auto *card = form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo1"));
        auto *editor = form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo2"));

        QString text;
        benchsupport::measure(QStringLiteral("open ") + shape, [&] {
            form.runCommand([] { ::app().base().mainList().setCurrentRow(1); });
            card->viewport()->grab();
            QApplication::processEvents();
            text = ::app().base().mainList().currentRecord().text(QStringLiteral("Note"));
            return QStringLiteral("the record on the card, a note of %1 characters in %2 lines")
                .arg(text.size())
                .arg(text.count(QLatin1Char('\n')) + 1);
        });
        benchsupport::measure(QStringLiteral("page ") + shape, [&] {
            form.setActivePage(QStringLiteral("_Modification"));
            editor->viewport()->grab();
            QApplication::processEvents();
            return QStringLiteral("the Modification page shown");
        });
        benchsupport::measure(QStringLiteral("scroll ") + shape, [&] {
            scrollToEnd(editor);
            form.setActivePage(QStringLiteral("_Fiche"));
            scrollToEnd(card);
            QApplication::processEvents();
            return QStringLiteral("both notes scrolled to their end");
        });
        form.setActivePage(QStringLiteral("_Modification"));
        QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(editor, &toEnd);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(editor, &release);
        bool stored = false;
        benchsupport::measure(QStringLiteral("save ") + shape, [&] {
            form.ctl<QPushButton>(QStringLiteral("BitBtn8"))->click();
            QApplication::processEvents();
            stored = ::app().base().mainList().currentRecord().text(QStringLiteral("Note")) == text + QLatin1Char('!');
            return stored ? QStringLiteral("the edit saved") : QStringLiteral("NOT STORED");
        });
        form.hide();
    }
    out.flush();
    compareControls(megabytes);
    return 0;
}
