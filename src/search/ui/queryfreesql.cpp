// The hidden free-SQL editor: the command box's words that show and hide
// it, the run of its text with the window that lets the user stop it, and
// the main list made again when the text changed the base. Apart from the
// form because it runs any text the user types, with its own dangers.

#include "search/ui/querypage.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/job.h"
#include "platform/ui/windowevents.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <memory>

using language::tr2;

namespace {

// The run of a free text as the window sees it: the busy cursor, the
// session busy, and the window of a text that runs long. The text runs as a
// job, on the base's own connection inside the savepoint that undoes it
// whole, while the window's event loop goes on here, outside it. The
// window, with the rows read so far and a stop button, shows once the text
// has run half a second, over the main window, and keeps the rest of the
// program out of reach while it shows. Until then the window repaints but
// takes no click, so no command starts while the text holds the base.
//
// The connection is the window's too, and the engine's connections are not
// to be used by two threads at once: nothing this loop may run uses it.
// The user's input waits or goes only to the stop window, the commands
// refuse to start inside this one, the main list and the card show what
// they hold in memory, and the result grids read no rows while the
// connection is lent.
class FreeTextRun
{
public:
    FreeTextRun(QWidget *owner, BaseSession &session) : m_owner(owner), m_session(session)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~FreeTextRun()
    {
        m_window.reset();
        QApplication::restoreOverrideCursor();
    }
    FreeTextRun(const FreeTextRun &) = delete;
    FreeTextRun &operator=(const FreeTextRun &) = delete;

    ResultQuery::FreeResult run(const QString &text)
    {
        ResultQuery::FreeResult result;
        // Lent before the job starts and until it has ended, so that no
        // grid is reading when the text begins.
        const ResultQuery::LentConnection lent;
        const SessionBusy busy(m_session, m_job);
        QEventLoop loop;
        bool done = false;
        bool windowOpened = false;
        QObject::connect(&m_job, &Job::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            if (!m_window) {
                if (clock.elapsed() < ShowAfterMs)
                    return;
                open(lent);
                // The loop runs again, the user's input let through.
                windowOpened = true;
                loop.quit();
            }
            showRowsRead();
        });
        pace.start(int(LabelEveryMs));
        m_job.start([this, &result, &lent, &text] {
            result = ResultQuery::executeFree(lent, text, [this](qint64 rowsRead) {
                m_rowsRead.store(rowsRead);
                return m_job.stopRequested();
            });
        });
        while (!done) {
            loop.exec(m_window ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            if (done)
                break;
            // The application is quitting, which ends every event loop: the
            // text is stopped and waited for, never left running behind the
            // objects it uses.
            if (!windowOpened) {
                m_job.requestStop();
                lent.interrupt();
                windowevents::untilDoneWhileQuitting(done);
                break;
            }
            windowOpened = false;
        }
        m_job.rethrow();
        return result;
    }

private:
    static constexpr qint64 ShowAfterMs = 500;
    static constexpr qint64 LabelEveryMs = 50;

    // The session busy with the job for as long as it runs, whatever way
    // the run is left.
    struct SessionBusy {
        SessionBusy(BaseSession &session, Job &job) : session(session), job(job) { session.beginJob(job); }
        ~SessionBusy() { session.endJob(job); }
        BaseSession &session;
        Job &job;
    };

    void open(const ResultQuery::LentConnection &lent)
    {
        m_window = std::make_unique<QProgressDialog>(m_owner);
        m_window->setObjectName(QStringLiteral("FreeTextProgress"));
        m_window->setWindowTitle(QStringLiteral("Vitrorama"));
        m_window->setCancelButtonText(tr2(QStringLiteral("Arrêter"), QStringLiteral("Stop")));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        // How long the text runs is not known: the bar only shows it works.
        m_window->setRange(0, 0);
        m_window->setMinimumWidth(320);
        // The statement running ends at once, even inside a row that
        // takes long to make; the progress says why at its next question.
        QObject::connect(m_window.get(), &QProgressDialog::canceled, &m_job, [this, &lent] {
            m_job.requestStop();
            lent.interrupt();
        });
        m_window->show();
    }

    void showRowsRead()
    {
        m_window->setLabelText(tr2(QStringLiteral("Exécution du texte SQL\n%1 lignes lues"),
                                   QStringLiteral("Running the SQL text\n%1 rows read"))
                                   .arg(m_rowsRead.load()));
    }

    QWidget *m_owner;
    BaseSession &m_session;
    Job m_job;
    std::atomic<qint64> m_rowsRead{0};
    std::unique_ptr<QProgressDialog> m_window;
};

} // namespace

// The editor is shown by the command box's word, whatever page is in front.
bool QueryPage::editorShown() const
{
    return !m_freeTextEditor->isHidden();
}

void QueryPage::showEditor(bool shown)
{
    m_freeTextEditor->setVisible(shown);
    m_runFreeText->setVisible(shown);
    fitGridToEditor();
}

// After a free statement changed the base: the main list, the card and the
// count line show what the base now holds, on the same record if it is
// still there.
void QueryPage::reloadMainList()
{
    DataModule &data = m_session.data();
    const int row = data.mainList().currentRow();
    const double index = row >= 0 ? data.mainList().indexAt(row) : 0;
    const QList<MainList::SortKey> order = data.mainList().order();
    data.mainList().close();
    data.mainList().setStatement(data.table().sqlName(), order);
    data.mainList().open();
    if (row >= 0)
        data.mainList().locate(index);
    m_frame.refreshRecordView();
    m_frame.updateRecordCountLine();
}

void QueryPage::onRunFreeText()
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    const QString text = m_freeTextEditor->toPlainText();
    ResultQuery::FreeResult result;
    {
        FreeTextRun running(window(), m_session);
        result = running.run(text);
    }
    m_frame.state().queryResults().takeFree(text, result);
    const ResultQuery::FreeRun &run = result.run;
    // Rows the grid asked for while the text ran were left empty.
    m_resultGrid->viewport()->update();
    const QString nothingDone = tr2(QStringLiteral("\n\nRien n'a été exécuté : la base reste telle qu'elle était."),
                                    QStringLiteral("\n\nNothing has been run: the database stays as it was."));
    switch (run.outcome) {
    case Outcome::Done:
        attachQueryResults();
        if (run.changedData)
            reloadMainList();
        if (run.cut == ResultQuery::FreeRun::Cut::Rows)
            prompts::current().message(tr2(QStringLiteral("Le résultat compte plus de %1 lignes : seules les %1 premières sont montrées."),
                                           QStringLiteral("The result has more than %1 rows: only the first %1 are shown."))
                                           .arg(ResultQuery::FreeRowLimit),
                                       prompts::Icon::Information);
        else if (run.cut == ResultQuery::FreeRun::Cut::Text)
            prompts::current().message(tr2(QStringLiteral("Le résultat dépasse %1 Mo de texte : seules ses %2 premières lignes sont montrées."),
                                           QStringLiteral("The result holds more than %1 MB of text: only its first %2 rows are shown."))
                                           .arg(ResultQuery::FreeTextLimit >> 20)
                                           .arg(m_frame.state().queryResults().recordCount()),
                                       prompts::Icon::Information);
        return;
    case Outcome::Stopped:
        prompts::current().message(tr2(QStringLiteral("L'exécution du texte SQL a été arrêtée."),
                                       QStringLiteral("The SQL text was stopped."))
                                       + nothingDone,
                                   prompts::Icon::Information);
        return;
    case Outcome::NoStatement:
        throw DatabaseError(tr2(QStringLiteral("Aucune instruction SQL"), QStringLiteral("No SQL statement")));
    case Outcome::NulCharacter:
        throw DatabaseError(tr2(QStringLiteral("Le texte SQL contient un caractère nul (ligne %1), qu'aucune instruction "
                                               "ne peut contenir : retirez-le et relancez le texte."),
                                QStringLiteral("The SQL text holds a NUL character (line %1), which no statement may "
                                               "hold: remove it and run the text again."))
                                .arg(text.left(text.indexOf(QChar(0))).count(QLatin1Char('\n')) + 1)
                            + nothingDone);
    case Outcome::TransactionStatement:
        throw DatabaseError(tr2(QStringLiteral("Le texte s'exécute en entier ou pas du tout : BEGIN, COMMIT, ROLLBACK, "
                                               "SAVEPOINT et RELEASE n'y ont pas leur place."),
                                QStringLiteral("The text runs whole or not at all: BEGIN, COMMIT, ROLLBACK, SAVEPOINT and "
                                               "RELEASE have no place in it."))
                            + nothingDone);
    case Outcome::EngineError:
        break;
    }
    throw DatabaseError(language::withReason(tr2(QStringLiteral("La base de données a refusé l'opération."),
                                              QStringLiteral("The database refused the operation.")),
                                          run.error)
                        + nothingDone);
}

void QueryPage::onCommandBoxEntered()
{
    m_commandBox->clear();
}

void QueryPage::onCommandBoxKeyUp()
{
    const QString text = m_commandBox->text();
    if (text == QLatin1String(query::ShowEditorWord)) {
        prompts::message(QStringLiteral("SQL editor shown"));
        showEditor(true);
    }
    if (text == QLatin1String(query::HideEditorWord)) {
        prompts::message(QStringLiteral("SQL editor hidden"));
        showEditor(false);
    }
}
