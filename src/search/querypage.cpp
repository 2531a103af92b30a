// The query page: the 24-row query form, its statement and results, the
// query form files, the hidden free-SQL editor and the quantity statistics.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/wholefile.h"
#include "search/queryfile.h"
#include "search/querypage.h"
#include "search/querysql.h"
#include "search/recordjump.h"
#include "search/resultmodel.h"
#include "search/windowhooks.h"
#include "shell/interface.h"
#include "shell/mainwindow.h"
#include "shell/questionform.h"
#include "shell/shellstate.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>

using shell::tr2;

namespace {

// Background colour handed to the query popup hook in DBGrid3ColEnter.
const QColor Yellow(0xFF, 0xFF, 0x00);

// Control name for a form row: the kind prefix followed by fields::twoDigits of the row number,
// the naming every per-row lookup in this file relies on.
QString rowName(const char *kind, int row)
{
    return QLatin1String(kind) + fields::twoDigits(row);
}

QTableView *queryGrid(const TForm1 &f)
{
    return f.ctl<QTableView>(QStringLiteral("DBGrid3"));
}

// Every caller uses the cast result at once, so DBGrid3's model is expected to be a ResultModel.
ResultModel *queryModel(const TForm1 &f)
{
    return qobject_cast<ResultModel *>(queryGrid(f)->model());
}

// Shows the query results in the grid and their number on the count.
void attachQueryResults(TForm1 &f)
{
    // Both the grid and the count Label113 read DM->Query6, so this runs after Query6 has been
    // replaced or rerun.
    queryModel(f)->show(DM->Query6.results());
    f.ctl<QLabel>(QStringLiteral("Label113"))->setText(QString::number(DM->Query6.recordCount()));
}

// The editor is shown by the command box's word, whatever page is in front.
bool editorShown(const TForm1 &f)
{
    return !f.control(QStringLiteral("RichEdit1"))->isHidden();
}

void showEditor(TForm1 &f, bool shown)
{
    QWidget *grid = queryGrid(f);
    // The grid shrinks to 170 pixels high while the editor and its run button are shown and
    // returns to 277 when they are hidden.
    grid->resize(grid->width(), shown ? 170 : 277);
    f.control(QStringLiteral("RichEdit1"))->setVisible(shown);
    f.control(QStringLiteral("BitBtn61"))->setVisible(shown);
}

// After a free statement changed the base: the main list, the card and the
// count line show what the base now holds, on the same record if it is
// still there.
void reloadMainList(TForm1 &f)
{
    // The current row's index value and the sort order are read before close, since both are gone
    // once the list is closed; with no current row (-1) nothing is located afterwards.
    const int row = DM->Query2.currentRow();
    const double index = row >= 0 ? DM->Query2.indexAt(row) : 0;
    const QList<MainList::SortKey> order = DM->Query2.order();
    DM->Query2.close();
    // The statement is rebuilt for the same table and order, so rows that the free statement added
    // or removed show up in the list.
    DM->Query2.setStatement(DM->Table1.sqlName(), order);
    DM->Query2.open();
    // locate looks the record up by its saved index value rather than by position, as rows before
    // it may have been added or deleted.
    if (row >= 0)
        DM->Query2.locate(index);
    f.RefreshRecordView();
    f.UpdateRecordCountLine();
}

} // namespace

namespace search {

// Form row r, numbered from 1 in the control names, becomes rows[r - 1]; the priority is whatever
// caption the row's button shows.
query::FormRows readQueryForm(const TForm1 &f)
{
    query::FormRows rows;
    for (int r = 1; r <= query::RowCount; ++r) {
        query::FormRow &row = rows[r - 1];
        row.op = f.ctl<QComboBox>(rowName("ComboBox_", r))->currentIndex();
        row.value = f.ctl<QLineEdit>(rowName("Edit_", r))->text();
        row.priority = f.ctl<QPushButton>(rowName("BitBt_", r))->text();
    }
    return rows;
}

void writeQueryForm(TForm1 &f, const query::FormRows &rows)
{
    for (int r = 1; r <= query::RowCount; ++r) {
        const query::FormRow &row = rows[r - 1];
        auto *op = f.ctl<QComboBox>(rowName("ComboBox_", r));
        // An index outside the combo box's items, such as -1 or one from a file made for a longer
        // operator list, clears the selection instead of picking an item.
        op->setCurrentIndex(row.op >= 0 && row.op < op->count() ? row.op : -1);
        f.ctl<QLineEdit>(rowName("Edit_", r))->setText(row.value);
        f.ctl<QPushButton>(rowName("BitBt_", r))->setText(row.priority);
    }
}

} // namespace search

void TForm1::_SQLShow()
{
    QTableView *grid = queryGrid(*this);
    ResultModel *m = queryModel(*this);
    // Each of the first 23 result columns is shown, 80 wide, only when the model gives it a title,
    // and is hidden otherwise.
    for (int c = 0; c < 23; ++c) {
        const bool titled = !m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        grid->setColumnHidden(c, !titled);
        if (titled)
            grid->setColumnWidth(c, 80);
    }
    // The note's row keeps its own label and shows whatever its caption.
    for (int r = 1; r <= 23; ++r) {
        const QString caption = masterCaption(r);
        const bool shown = !caption.isEmpty();
        if (shown)
            ctl<QLabel>(rowName("Label_", r))->setText(caption);
        for (const char *kind : {"Label_", "ComboBox_", "Edit_", "BitBt_"})
            control(rowName(kind, r))->setVisible(shown);
        // The statistics button follows the visibility of the quantity row, so it is offered only
        // when that row has a caption.
        if (r == query::QuantityRow)
            control(QStringLiteral("BitBtn62"))->setVisible(shown);
    }
}

void TForm1::BitBt_Click(int row)
{
    auto *button = ctl<QPushButton>(rowName("BitBt_", row));
    // Each click moves the caption on to the priority that query::nextPriority gives for the
    // caption the button shows now.
    button->setText(query::nextPriority(button->text()));
}

void TForm1::BitBtn56Click()
{
    // The statement is built from the table's SQL name and the form as it stands; refusedRow is
    // the number of a row whose value had to be a number, or 0.
    const query::Statement st = query::buildStatement(DM->Table1.sqlName(), search::readQueryForm(*this));
    if (st.refusedRow) {
        // Caption and value are read back from that row's controls, so the warning names the row
        // as the user sees it.
        const QString caption = ctl<QLabel>(rowName("Label_", st.refusedRow))->text();
        const QString value = ctl<QLineEdit>(rowName("Edit_", st.refusedRow))->text();
        prompts::current().message(
            tr2(caption + QStringLiteral(" : valeur numérique seule (\"") + value + QStringLiteral("\" n'est pas un nombre)."),
                caption + QStringLiteral(" : numerical value only (\"") + value + QStringLiteral("\" is not a number).")),
            prompts::Icon::Warning);
        return;
    }
    // With the editor shown, the statement's text goes into the editor for editing and nothing is
    // run.
    if (editorShown(*this)) {
        ctl<QTextEdit>(QStringLiteral("RichEdit1"))->setPlainText(st.text);
        return;
    }
    // A statement the engine refuses leaves the previous results in place.
    ResultQuery results;
    // The query is prepared and opened in a local ResultQuery, and only afterwards copied into
    // DM->Query6 and shown.
    search::Statement run;
    run.table = DM->Table1.sqlName();
    run.lines << st.runText;
    results.setStatement(run);
    results.open();
    DM->Query6 = results;
    attachQueryResults(*this);
}

void TForm1::BitBtn57Click()
{
    // A default-constructed set of rows goes through the same writer as a loaded file, replacing
    // the operator, value and priority of every row with FormRow's defaults.
    search::writeQueryForm(*this, query::FormRows());
}

void TForm1::BitBtn59Click()
{
    prompts::FileDialogRequest request;
    request.title = tr2(QStringLiteral("Nom du fichier Sql à créer"), QStringLiteral("Sql file to create"));
    request.folder = shell::DatabasePath;
    // Proposed file name: the table name followed by _1, in the database folder.
    request.fileName = DM->Table1.tableName + QStringLiteral("_1");
    request.filter = QStringLiteral("SQL|*.sql");
    request.defaultExtension = QStringLiteral("sql");
    const QString path = prompts::current().saveFile(request);
    if (path.isEmpty())
        return;

    // The form is encoded before the overwrite question, so a value that the Windows code page
    // cannot hold is reported while the old file is still untouched.
    const query::EncodedFile file = query::encodeFile(search::readQueryForm(*this));
    if (file.unencodableRow) {
        prompts::current().message(
            tr2(QStringLiteral("La valeur de la ligne ") + ctl<QLabel>(rowName("Label_", file.unencodableRow))->text()
                    + QStringLiteral(" contient un caractère qu'un fichier Sql ne peut pas garder.\nRien n'a été écrit."),
                QStringLiteral("The value of the row ") + ctl<QLabel>(rowName("Label_", file.unencodableRow))->text()
                    + QStringLiteral(" holds a character that an Sql file cannot keep.\nNothing was written.")),
            prompts::Icon::Warning);
        return;
    }

    const shell::OverwriteQuestion question =
        shell::overwriteQuestion(QStringLiteral("Le fichier Sql :"), QStringLiteral("The Sql file :"), path);
    // Nothing is written unless askOverwrite agrees to replace the file.
    if (!shell::askOverwrite(question, shell::SqlOverwriteCancelled))
        return;

    // Written whole beside the old file and put in its place, or not at all.
    QString reason;
    // A failed write throws VitroError with the path and the reason that wholefile::write gave.
    if (!wholefile::write(path, file.bytes, &reason))
        throw VitroError(tr2(QStringLiteral("Impossible d'écrire le fichier %1 : %2"),
                             QStringLiteral("Cannot write the file %1 : %2"))
                             .arg(path, reason));
}

void TForm1::BitBtn58Click()
{
    prompts::FileDialogRequest request;
    request.folder = shell::DatabasePath;
    request.filter = QStringLiteral("SQL|*.sql");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    QFile in(path);
    // An unreadable file throws with QFile's error text, and the form is left as it was.
    if (!in.open(QIODevice::ReadOnly))
        throw VitroError(tr2(QStringLiteral("Impossible de lire le fichier %1 : %2"),
                             QStringLiteral("Cannot read the file %1 : %2"))
                             .arg(path, in.errorString()));
    // Whatever follows the 24th record is not part of the form.
    const QByteArray bytes = in.read(query::FileSize);
    // decodeFile refuses fewer than ReadableSize bytes: a 6000-byte file gets a message naming
    // 6000 and 6144 and leaves the form unchanged, while a file of 6142 bytes, lacking only the
    // final CR LF, is still loaded.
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
    search::writeQueryForm(*this, *rows);
}

void TForm1::BitBtn61Click()
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    // Dropping or reshaping a base's table takes every record, or the
    // program's hold on them, with it: the user says so first.
    const auto mayChange = [](const QString &table, ResultQuery::TableChange change) {
        const QString text =
            change == ResultQuery::TableChange::Drop
                ? tr2(QStringLiteral("Le texte SQL supprime la table %1 et toutes ses fiches.\n\nContinuer ?"),
                      QStringLiteral("The SQL text drops the table %1 and all its records.\n\nDo you want to go on ?"))
                : tr2(QStringLiteral("Le texte SQL modifie la structure de la table %1.\n\nContinuer ?"),
                      QStringLiteral("The SQL text alters the structure of the table %1.\n\nDo you want to go on ?"));
        return prompts::current().ask(text.arg(table), prompts::Icon::Warning, prompts::Answer::Ok,
                                      prompts::Answer::Abort)
               == prompts::Answer::Ok;
    };
    // The editor's whole text is handed to runFree, which reports one outcome; the results and the
    // main list are touched only on Done.
    const ResultQuery::FreeRun run =
        DM->Query6.runFree(ctl<QTextEdit>(QStringLiteral("RichEdit1"))->toPlainText(), mayChange);
    const QString nothingDone = tr2(QStringLiteral("\n\nRien n'a été exécuté : la base reste telle qu'elle était."),
                                    QStringLiteral("\n\nNothing has been run: the database stays as it was."));
    switch (run.outcome) {
    case Outcome::Done:
        attachQueryResults(*this);
        // The main list is reloaded only when the run changed data, and it keeps the current
        // record where it can.
        if (run.changedData)
            reloadMainList(*this);
        return;
    case Outcome::Declined:
        // Declined ends silently, without a message.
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
        // EngineError leaves the switch for the throw below, which adds the engine's reason from
        // run.error and the note that nothing was run.
        break;
    }
    throw DatabaseError(shell::withReason(tr2(QStringLiteral("La base de données a refusé l'opération."),
                                              QStringLiteral("The database refused the operation.")),
                                          run.error)
                        + nothingDone);
}

void TForm1::BitBtn62Click()
{
    // A query of its own: the query results stay as they are.
    QSqlQuery q(basestore::Connection::instance().database());
    // Throws with the engine's error text either when the statement is refused or when it yields
    // no row.
    if (!q.exec(query::statisticsStatement(basestore::tableName(bases::CurrentBase))) || !q.next())
        throw DatabaseError::fromEngine(q.lastError().text());
    const bool french = shell::french();
    // figure formats a column of the single result row in the user's language; columns 0, 2 and 3
    // use ValueDecimals and column 1 uses MeanDecimals.
    const auto figure = [&q, french](int column, int decimals) {
        return query::statisticsFigure(q.value(column), french, decimals);
    };
    prompts::current().message(query::statisticsMessage(french, ctl<QLabel>(QStringLiteral("Label_20"))->text(),
                                                        figure(0, query::ValueDecimals), figure(1, query::MeanDecimals),
                                                        figure(2, query::ValueDecimals), figure(3, query::ValueDecimals)),
                               prompts::Icon::Information);
}

void TForm1::DBGrid3ColEnter()
{
    ResultModel *m = queryModel(*this);
    const int row = DM->Query6.currentRow();
    // Nothing happens until results are attached and Query6 has a current row.
    if (!m->isAttached() || row < 0)
        return;
    // A result without some field (a free statement's own columns) shows it
    // empty; without IndexUn nothing is located.
    const ResultRow current = DM->Query6.row(row);
    // Captions and values fill slots 1 to fields::SlotCount into arrays sized 24, with slot s
    // going to index s - 1.
    std::array<QString, 24> captions, values;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        captions[s - 1] = masterCaption(s);
        values[s - 1] = current.values.value(s - 1);
    }
    // The popup hook may be unset; the popup, titled with Edit54's text, is shown only when one is
    // installed.
    if (search::windowHooks().showQueryPopup)
        search::windowHooks().showQueryPopup(ctl<QLineEdit>(QStringLiteral("Edit54"))->text(),
                                             search::popupRows(captions, values), Yellow);
    if (current.indexUn.isEmpty())
        return;
    // With an IndexUn, the main list moves to that record and the card is refreshed to show it.
    search::locateResultRecord(current.indexUn);
    RefreshRecordView();
}

void TForm1::DBGrid3MouseUp(Qt::MouseButton)
{
    // Releasing the mouse on the grid hides the popup that entering a column showed, when a hide
    // hook is installed.
    if (search::windowHooks().hidePopup)
        search::windowHooks().hidePopup();
}

void TForm1::Edit18Enter()
{
    // Clearing on entry means the box holds only what is typed next, so a command word is matched
    // on its own.
    ctl<QLineEdit>(QStringLiteral("Edit18"))->clear();
}

void TForm1::Edit18KeyUp()
{
    const QString text = ctl<QLineEdit>(QStringLiteral("Edit18"))->text();
    // The whole text is compared on every key release, so the editor switches as soon as the last
    // letter of a word is typed; the two words are tested independently.
    if (text == QLatin1String(query::ShowEditorWord)) {
        prompts::message(QStringLiteral("SQL editor shown"));
        showEditor(*this, true);
    }
    if (text == QLatin1String(query::HideEditorWord)) {
        prompts::message(QStringLiteral("SQL editor hidden"));
        showEditor(*this, false);
    }
}

void TForm1::clearQueryResults()
{
    // Only the results and their count are reset; the query form's rows are left as they are.
    DM->Query6.close();
    queryModel(*this)->clear();
    ctl<QLabel>(QStringLiteral("Label113"))->setText(QStringLiteral("0"));
}
