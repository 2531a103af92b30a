// The spreadsheet exchange commands of the window: export of the base,
// of the search results and of the query results, and the import that
// replaces the base.

#include "bases/ui/baseinstall.h"
#include "bases/basestate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/excelexchange.h"
#include "exchange/exchangewiring.h"
#include "exchange/exportend.h"
#include "exchange/importend.h"
#include "exchange/progress.h"
#include "exchange/resultexport.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <limits>

using shell::tr2;

namespace {

// One caption per slot, from 1 through fields::SlotCount in slot order; runExport passes the list
// to writeSheetFile with the rows.
QStringList masterCaptions(const TForm1 &form)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << form.masterCaption(s);
    return captions;
}

// Asks before an existing file is replaced; true to go on.
bool mayWrite(const QString &path)
{
    // With no file at that path there is nothing to replace, so the user is not asked.
    if (!QFileInfo::exists(path))
        return true;
    // Only an Ok answer returns true; Abort leaves the existing file as it is and the caller
    // returns before writing.
    return prompts::current().ask(tr2(QStringLiteral("Le fichier ") + path
                                          + QStringLiteral("\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?"),
                                      QStringLiteral("The file \n\n") + path
                                          + QStringLiteral("\nalready exist in the same directory.\n\nDo you want to destroy it ?")),
                                  prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           == prompts::Answer::Ok;
}

// Gives an empty note when nothing was cut, so the report has no line about cuts; otherwise the
// fr/en text with %1 replaced by the count. For example, cut 3 gives a note that begins with two
// line breaks and then "3 text(s)".
QString cutNote(int cut, const QString &fr, const QString &en)
{
    return cut == 0 ? QString() : tr2(fr, en).arg(cut);
}

void reportExport(const QString &path, const exchange::SheetExport &r)
{
    // In the French text the record count fills %1 of the literal before the path is joined, so a
    // "%1" inside the path is left as it is. The English text names no count. The cut note is
    // appended after either.
    prompts::current().message(
        tr2(QStringLiteral("Fichier  ") + path + QStringLiteral(" créè\n\nIl contient %1 entrées").arg(r.records),
            QStringLiteral("File \n\n") + path + QStringLiteral(" \n\nsuccessfully created."))
            + cutNote(r.cutCells, QStringLiteral("\n\n%1 texte(s) trop long(s) pour une cellule (32767 caractères) ont été coupés."),
                      QStringLiteral("\n\n%1 text(s) too long for a cell (32767 characters) were cut.")),
        prompts::Icon::Information);
}

// Written means the writer returned without result.aborted, Aborted means it returned with that
// flag set, and Failed means an error was thrown and has already been reported.
enum class ExportEnd { Written, Aborted, Failed };

// Runs one export. A failed write is reported, naming the file the user
// chose, and never shown as success.
ExportEnd runExport(TForm1 &form, const QString &path, const exchange::RunControls &controls, qint64 total,
                    const exchange::RowSource &rows, exchange::SheetExport &result)
{
    // The ExchangeRun lives only inside the try, so it is destroyed before either handler beeps
    // and shows its message.
    try {
        exchange::ExchangeRun run(&form, exchange::AbortFlag::Export, controls);
        // exportResults names no label, so for result exports no status text is set.
        if (!controls.label.isEmpty())
            form.ctl<QLabel>(controls.label)->setText(tr2(QStringLiteral("Exportation vers Excel en cours..."),
                                                         QStringLiteral("Exporting toward Excel...")));
        // The progress callback passes done and all straight to ProgressAbortLoop and returns its
        // answer to the writer.
        result = exchange::writeSheetFile(path, form.windowTitle(), masterCaptions(form), total, rows,
                                          [&run](qint64 done, qint64 all) { return run.ProgressAbortLoop(done, all); });
    } catch (const workbook::WorkbookError &e) {
        // A WorkbookError and a VitroError are handled in the same way: a beep, their message, and
        // Failed, so the caller shows no success report.
        prompts::beep();
        prompts::message(e.message());
        return ExportEnd::Failed;
    } catch (const VitroError &e) {
        prompts::beep();
        prompts::message(e.message());
        return ExportEnd::Failed;
    }
    // A run that was stopped counts as Aborted even though writeSheetFile returned normally.
    return result.aborted ? ExportEnd::Aborted : ExportEnd::Written;
}

} // namespace

namespace exchange {

void exportResults(TForm1 &form, const ResultQuery &results, const QString &stem, const QString &code)
{
    const int n = bases::CurrentBase;
    // Only bases 1 through 7 are exported; any other number shows the caller's code and nothing is
    // written.
    if (n < 1 || n > 7) {
        prompts::message(QStringLiteral("Base inconnue.  Erreur ") + code);
        return;
    }
    if (!results.isActive()) {
        prompts::message(tr2(QStringLiteral("Il n'y a pas encore de résultat à exporter."),
                             QStringLiteral("There is no result to export yet.")));
        return;
    }
    // For example, stem "R" with base 3 gives DatabasePath + "R3.xlsx". The name is fixed, so an
    // earlier export of the same base is only replaced after mayWrite agrees.
    const QString path = shell::DatabasePath + stem + QString::number(n) + QStringLiteral(".xlsx");
    if (!mayWrite(path))
        return;
    exchange::RunControls controls;
    controls.bar = QStringLiteral("ProgressBar3");
    controls.red = true;
    // The rows are those of the result as it stands; a new search during
    // the export cannot change them.
    const QSharedPointer<const ResultSet> set = results.results();
    exchange::SheetExport r;
    // Both the progress total and the rows come from the same shared set, so the total matches
    // what is written. Only a Written end is reported here, because Failed was already reported
    // and Aborted stays silent.
    if (runExport(form, path, controls, set->size(), exchange::resultRows(*set), r) == ExportEnd::Written)
        reportExport(path, r);
}

} // namespace exchange

void TForm1::BitBtn17Click()
{
    const int n = bases::CurrentBase;
    prompts::FileDialogRequest request;
    request.folder = shell::DatabasePath;
    // When BaseNumberSwitch(n, 30) holds, the dialog proposes a name with the base number in it,
    // for example base 2 gives "_2.xlsx" at its end; otherwise no name is proposed.
    if (bases::BaseNumberSwitch(n, 30))
        request.fileName = QStringLiteral("Vitrorama_%1.xlsx").arg(n);
    request.title = tr2(QStringLiteral("Nom du fichier Xlsx à créer"), QStringLiteral("Xlsx file to create"));
    request.defaultExtension = QStringLiteral("xlsx");
    request.filter = QStringLiteral("Excel (*.xlsx)|*.xlsx");
    const QString path = prompts::current().saveFile(request);
    // An empty path means the dialog was cancelled. A cancel or a refused overwrite ends the
    // command before the table is touched.
    if (path.isEmpty() || !mayWrite(path))
        return;
    // The table is refreshed when it is closed, before its SQL name is read for the count and the
    // rows.
    if (!DM->Table1.isOpen())
        RefreshRecordView();
    QSqlDatabase db = basestore::Connection::instance().database();
    const QString table = DM->Table1.sqlName();

    exchange::RunControls controls;
    controls.bar = QStringLiteral("ProgressBar1");
    controls.abortButton = QStringLiteral("BitBtn18");
    controls.label = QStringLiteral("Label87");
    controls.ownButton = QStringLiteral("BitBtn17");
    controls.red = true;
    controls.wholeBase = true;
    exchange::SheetExport r;
    // The total and the rows come from the same connection and table, so progress runs against
    // that table's record count.
    const ExportEnd end = runExport(*this, path, controls, exchange::baseRecordCount(db, table), exchange::baseRows(db, table), r);
    // The main list follows the order of the workbook; after an abort it
    // stands on the record after the last one written.
    exchange::listByReference(end == ExportEnd::Aborted ? r.records
                              : end == ExportEnd::Written ? r.records - 1
                                                          : std::numeric_limits<qint64>::max());
    // An aborted export shows no report and leaves the active page as it was.
    if (end == ExportEnd::Aborted)
        return;
    if (end == ExportEnd::Written)
        reportExport(path, r);
    // Written or not, the card shows the last record exported.
    setActivePage(QStringLiteral("_Fiche"));
}

void TForm1::BitBtn22Click()
{
    const int n = bases::CurrentBase;
    // A beep comes before the warning that the current base will be lost.
    prompts::beep();
    const QString name = ctl<QLineEdit>(QStringLiteral("Edit54"))->text();
    const prompts::Answer answer = prompts::current().ask(
        tr2(QStringLiteral("ATTENTION !!!     La base de données \"") + name
                + QStringLiteral("\" va être définitivement\n                            détruite pour être remplacée par celle créée à partir du fichier Excel.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES."),
            QStringLiteral("WARNING !!!     The database \"") + name
                + QStringLiteral("\" Will be definitly\n                            destroyed to be replaced by a new one created with the Excel file.\n\nWARNING : THE CURRENT DATA WILL DEFINITLY BE LOST.")),
        prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort);
    // Only Abort stops the command here; Ok goes on to choose the file.
    if (answer == prompts::Answer::Abort)
        return;

    prompts::FileDialogRequest request;
    request.folder = shell::DatabasePath;
    // Both .xlsx and .xls are offered; workbook::openSheet is given the path whatever its
    // extension.
    request.filter = QStringLiteral("Excel|*.xlsx;*.xls");
    request.title = tr2(QStringLiteral("Choix du fichier Excel à importer"), QStringLiteral("Choose the Excel file to import"));
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    // Nothing is touched before a readable file is chosen.
    if (!QFileInfo(path).isFile()) {
        // This is reached for a path that is missing or is not a regular file, such as a folder,
        // and the base stays as it is.
        prompts::message(tr2(QStringLiteral("Le fichier \"%1\" n'existe pas. La base n'a pas été modifiée."),
                             QStringLiteral("The file \"%1\" does not exist. The database has not been changed."))
                             .arg(path));
        return;
    }
    // The base's own file must exist before it can be replaced; otherwise error 33 is shown and
    // nothing changes.
    if (!bases::BaseNumberSwitch(n, 28)
        || !QFileInfo::exists(basestore::baseFilePath(shell::DatabasePath, basestore::tableName(n)))) {
        prompts::message(tr2(QStringLiteral("Base de données non trouvée, erreur 33"), QStringLiteral("Database not found, error 33")));
        return;
    }

    exchange::SheetImport imported;
    bases::ReplaceResult r;
    try {
        // The sheet is opened before replaceActiveBase is called, so a file that cannot be opened
        // throws WorkbookError while the base is untouched.
        std::unique_ptr<workbook::SheetReader> sheet = workbook::openSheet(path, fields::SlotCount);
        // The lambda fills out and identity from the sheet. It returns false when
        // readSheetIntoBase was stopped, and the outcome is read from r after this call.
        r = bases::replaceActiveBase(*this, [&](bases::NewBaseFile &out, bases::BaseIdentity &identity) {
            exchange::RunControls controls;
            controls.bar = QStringLiteral("ProgressBar2");
            controls.abortButton = QStringLiteral("BitBtn23");
            controls.label = QStringLiteral("Label141");
            controls.ownButton = QStringLiteral("BitBtn22");
            controls.wholeBase = true;
            // The run is scoped to the lambda, so its progress and abort controls last only while
            // the sheet is read.
            exchange::ExchangeRun run(this, exchange::AbortFlag::Import, controls);
            imported = exchange::readSheetIntoBase(*sheet, out, identity, [&run](qint64 done, qint64 total) {
                return run.ProgressAbortLoop(done, total);
            });
            return !imported.aborted;
        });
    } catch (const workbook::WorkbookError &e) {
        prompts::message(e.message());
        return;
    }
    if (r.outcome == bases::ReplaceOutcome::Aborted) {
        prompts::message(tr2(QStringLiteral("Importation abandonnée : la base n'a pas été modifiée."),
                             QStringLiteral("Import cancelled: the database has not been changed.")));
        return;
    }
    // The cut note is empty when imported.cutValues is 0, so the report then carries no line about
    // cut texts.
    exchange::reportImport(QStringLiteral("EXCEL"), path, n, r,
                           cutNote(imported.cutValues,
                                   QStringLiteral("\n\n%1 texte(s) plus long(s) que leur champ ont été coupés."),
                                   QStringLiteral("\n\n%1 text(s) longer than their field were cut.")));
}

namespace exchange {

void wireExcelCommands(TForm1 &form)
{
    // Connects the export button BitBtn17 and the import button BitBtn22 to their handlers.
    ui::onClicks(form, {{"BitBtn17", &TForm1::BitBtn17Click}, {"BitBtn22", &TForm1::BitBtn22Click}});
}

} // namespace exchange
