// The 24-row query form: its rows read and set, the statement it makes and
// runs, its files saved and loaded, and the statistics of its quantity row.
// Apart from the page's making so that what the form does reads on its own.

#include "search/ui/querypage.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/reasons.h"
#include "platform/prompts.h"
#include "platform/shownvalue.h"
#include "platform/wholefile.h"
#include "search/queryfile.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/questionform.h"
#include "shell/pagekit/widgets.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>

using language::tr2;

// Slot r holds form row r + 1: the operator's index (-1 when none is picked), the value's text and
// the priority button's text.
query::FormRows QueryPage::formRows() const
{
    query::FormRows rows;
    for (int r = 0; r < query::RowCount; ++r) {
        rows[r].op = m_rowOperators[r]->currentIndex();
        rows[r].value = m_rowValues[r]->text();
        rows[r].priority = m_rowPriorities[r]->text();
    }
    return rows;
}

void QueryPage::setFormRows(const query::FormRows &rows)
{
    for (int r = 0; r < query::RowCount; ++r) {
        const query::FormRow &row = rows[r];
        QComboBox *op = m_rowOperators[r];
        // An index outside the list, as a loaded file may hold, leaves nothing chosen instead of
        // raising an error.
        op->setCurrentIndex(row.op >= 0 && row.op < op->count() ? row.op : -1);
        m_rowValues[r]->setText(row.value);
        m_rowPriorities[r]->setText(row.priority);
    }
}

void QueryPage::onPriority(int row)
{
    // Rows are counted from 1, as connectControls passes them.
    QPushButton *button = m_rowPriorities[row - 1];
    button->setText(query::nextPriority(button->text()));
}

void QueryPage::onRunQuery()
{
    // refusedRow counts rows from 1 and is 0 when every row was accepted; a non-numeric value in a
    // numeric row stops the run before anything is shown.
    const query::Statement st = query::buildStatement(m_session.data().table().sqlName(), formRows());
    if (st.refusedRow) {
        const QString caption = m_rowCaptions[st.refusedRow - 1]->text();
        const QString value = m_rowValues[st.refusedRow - 1]->text();
        prompts::current().message(
            tr2(caption + QStringLiteral(" : valeur numérique seule (\"") + value + QStringLiteral("\" n'est pas un nombre)."),
                caption + QStringLiteral(" : numerical value only (\"") + value + QStringLiteral("\" is not a number).")),
            prompts::Icon::Warning);
        return;
    }
    if (editorShown()) {
        // With the editor shown, the statement's text goes into it to be changed and run from
        // there; nothing runs now.
        m_freeTextEditor->setPlainText(st.text);
        return;
    }
    // A statement the engine refuses leaves the previous results in place.
    ResultQuery results;
    search::Statement run;
    run.table = m_session.data().table().sqlName();
    // The run takes runText, one line, which need not be the text that the editor would receive.
    run.lines << st.runText;
    results.setStatement(run);
    results.open();
    // The opened results replace the previous ones in the frame's state, and attachQueryResults
    // shows them in the grid.
    m_frame.state().queryResults() = results;
    attachQueryResults();
}

void QueryPage::onClearForm()
{
    // Every row is set from a default-made FormRows.
    setFormRows(query::FormRows());
}

void QueryPage::onSaveForm()
{
    prompts::FileDialogRequest request;
    request.title = tr2(QStringLiteral("Nom du fichier Sql à créer"), QStringLiteral("Sql file to create"));
    request.folder = m_session.databaseFolder();
    request.fileName = m_session.data().table().tableName() + QStringLiteral("_1");
    request.filter = QStringLiteral("SQL|*.sql");
    request.defaultExtension = QStringLiteral("sql");
    const QString path = prompts::current().saveFile(request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;

    // Encoded before the overwrite question, so a value that cannot be kept stops the save without
    // asking anything; unencodableRow counts from 1, and 0 means none.
    const query::EncodedFile file = query::encodeFile(formRows());
    if (file.unencodableRow) {
        const QString row = m_rowCaptions[file.unencodableRow - 1]->text();
        prompts::current().message(
            tr2(QStringLiteral("La valeur de la ligne ") + row
                    + QStringLiteral(" contient un caractère qu'un fichier Sql ne peut pas garder.\nRien n'a été écrit."),
                QStringLiteral("The value of the row ") + row
                    + QStringLiteral(" holds a character that an Sql file cannot keep.\nNothing was written.")),
            prompts::Icon::Warning);
        return;
    }

    const overwrite::Question question =
        overwrite::question(QStringLiteral("Le fichier Sql :"), QStringLiteral("The Sql file :"), path);
    // A refused overwrite leaves the old file as it was.
    if (!overwrite::ask(question, overwrite::cancelFlags().sql))
        return;

    // Written whole beside the old file and put in its place, or not at all.
    QString reason;
    // A failed write throws with the reason it gives, and the old file keeps its place.
    if (!wholefile::write(path, file.bytes, &reason))
        throw VitroError(tr2(QStringLiteral("Impossible d'écrire le fichier %1 : %2"),
                             QStringLiteral("Cannot write the file %1 : %2"))
                             .arg(path, reason));
}

void QueryPage::onLoadForm()
{
    prompts::FileDialogRequest request;
    request.folder = m_session.databaseFolder();
    request.filter = QStringLiteral("SQL|*.sql");
    // Cancelling the dialog gives an empty path, and nothing is loaded.
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    QFile in(path);
    // A file that cannot be opened throws with the file's own reason.
    if (!in.open(QIODevice::ReadOnly))
        throw VitroError(tr2(QStringLiteral("Impossible de lire le fichier %1 : %2"),
                             QStringLiteral("Cannot read the file %1 : %2"))
                             .arg(path, reasons::fromFile(in)));
    // Whatever follows the 24th record is not part of the form.
    const QByteArray bytes = in.read(query::FileSize);
    // No rows come back when the bytes fall short of FileSize; a 100-byte file is reported as 100
    // bytes instead of FileSize, and the form is kept.
    const std::optional<query::FormRows> rows = query::decodeFile(bytes);
    if (!rows) {
        prompts::current().message(
            tr2(QStringLiteral("Le fichier %1 est trop court pour un fichier de requète Sql : %2 octets au lieu de %3.\n"
                               "La requète reste inchangée."),
                QStringLiteral("The file %1 is too short for an Sql request file: %2 bytes instead of %3.\n"
                               "The request stays unchanged."))
                .arg(path)
                .arg(bytes.size())
                .arg(query::FileSize),
            prompts::Icon::Warning);
        return;
    }
    setFormRows(*rows);
}

void QueryPage::onStatistics()
{
    // A query of its own: the query results stay as they are.
    QSqlQuery q(m_session.data().table().database());
    // Runs on the table named by the session's number and needs exactly one row; an engine failure
    // or an empty result throws the engine's error.
    if (!q.exec(query::statisticsStatement(basestore::tableName(m_session.number()))) || !q.next())
        throw DatabaseError::fromEngine(q.lastError());
    const bool french = language::french();
    // A text kept in the quantity field is its own minimum or maximum: the
    // box lays out only as much of it as a line shows.
    const auto figure = [&q, french](int column) {
        // Each of the four result columns is formatted for the language, then cut to what a line
        // shows.
        return shownvalue::of(query::statisticsFigure(q.value(column), french));
    };
    // The message is titled by the quantity row's current caption, so it follows the base's own
    // field name.
    prompts::current().message(query::statisticsMessage(french, m_rowCaptions[query::QuantityRow - 1]->text(), figure(0),
                                                        figure(1), figure(2), figure(3)),
                               prompts::Icon::Information);
}
