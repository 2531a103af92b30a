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
#include "platform/ui/windowevents.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTextEdit>

#include <memory>

using language::tr2;

namespace {

// The busy cursor and the window of a free text that runs long. The
// window, with the rows read so far and a stop button, shows once the text
// has run half a second, over the main window, and keeps the rest of the
// program out of reach while it shows. Until then the window repaints but
// takes no click, so no command starts inside the text's transaction.
// The text cannot run as a job: it runs on the base's own connection,
// inside the savepoint that undoes it whole, and the engine calls step()
// from inside the statement, in the window's thread.
class FreeTextProgress
{
public:
    explicit FreeTextProgress(QWidget *owner) : m_owner(owner)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_clock.start();
    }
    ~FreeTextProgress()
    {
        m_window.reset();
        QApplication::restoreOverrideCursor();
    }
    FreeTextProgress(const FreeTextProgress &) = delete;
    FreeTextProgress &operator=(const FreeTextProgress &) = delete;

    // True once the user asked to stop.
    bool step(qint64 rowsRead)
    {
        if (!m_window && m_clock.elapsed() >= ShowAfterMs)
            open();
        if (!m_window) {
            windowevents::repaintOnly();
            return false;
        }
        m_window->setLabelText(tr2(QStringLiteral("Exécution du texte SQL\n%1 lignes lues"),
                                   QStringLiteral("Running the SQL text\n%1 rows read"))
                                   .arg(rowsRead));
        windowevents::withModalInput();
        return m_window->wasCanceled();
    }

private:
    static constexpr qint64 ShowAfterMs = 500;

    void open()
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
        m_window->show();
    }

    QWidget *m_owner;
    QElapsedTimer m_clock;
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
    ResultQuery::FreeRun run;
    {
        FreeTextProgress progress(window());
        run = m_frame.state().queryResults().runFree(m_freeTextEditor->toPlainText(),
                                                     [&progress](qint64 rowsRead) { return progress.step(rowsRead); });
    }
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
