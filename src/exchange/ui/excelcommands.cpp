// The spreadsheet exchange commands: export of the base and the import
// that replaces it (the exchange page), and the export of the search and
// of the query results.

#include "bases/basereplace.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basecount.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/excelexchange.h"
#include "exchange/exchangeprompts.h"
#include "exchange/exportend.h"
#include "exchange/importend.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/slotrows.h"
#include "exchange/ui/exchangepage.h"
#include "exchange/ui/exchangerun.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <exception>
#include <limits>
#include <memory>
#include <new>

using language::tr2;

namespace {

QString cutNote(int cut, const QString &fr, const QString &en)
{
    return cut == 0 ? QString() : tr2(fr, en).arg(cut);
}

void reportExport(const QString &path, const exchange::SheetExport &r)
{
    prompts::current().message(
        tr2(QStringLiteral("Fichier  ") + path + QStringLiteral(" créè\n\nIl contient %1 entrées").arg(r.records),
            QStringLiteral("File \n\n") + path + QStringLiteral(" \n\nsuccessfully created."))
            + cutNote(r.cutCells, QStringLiteral("\n\n%1 texte(s) trop long(s) pour une cellule (32767 caractères) ont été coupés."),
                      QStringLiteral("\n\n%1 text(s) too long for a cell (32767 characters) were cut.")),
        prompts::Icon::Information);
}

enum class ExportEnd { Written, Aborted, Failed };

// Runs one export. A failed write is reported, naming the file the user
// chose, and never shown as success.
// The writing of the workbook on the job thread, given the step it reports to.
using SheetWriting = std::function<exchange::SheetExport(const exchange::Step &step)>;

ExportEnd runExport(PageFrame &frame, BaseSession &session, const exchange::RunControls &controls,
                    const SheetWriting &write, exchange::SheetExport &result)
{
    try {
        exchange::ExchangeRun run(&frame, &session, controls);
        if (controls.label)
            controls.label->setText(tr2(QStringLiteral("Exportation vers Excel en cours..."),
                                        QStringLiteral("Exporting toward Excel...")));
        run.run([&] { result = write([&run](qint64 done, qint64 all) { return run.ProgressAbortLoop(done, all); }); });
    } catch (const workbook::WorkbookError &e) {
        prompts::beep();
        prompts::message(e.message());
        return ExportEnd::Failed;
    } catch (const VitroError &e) {
        prompts::beep();
        prompts::message(e.message());
        return ExportEnd::Failed;
    }
    return result.aborted ? ExportEnd::Aborted : ExportEnd::Written;
}

} // namespace

void ExchangePage::onExportWorkbook()
{
    const int n = m_session.number();
    prompts::FileDialogRequest request;
    request.folder = m_session.databaseFolder();
    if (bases::BaseNumberSwitch(n, 30))
        request.fileName = QStringLiteral("Vitrorama_%1.xlsx").arg(n);
    request.title = tr2(QStringLiteral("Nom du fichier Xlsx à créer"), QStringLiteral("Xlsx file to create"));
    request.defaultExtension = QStringLiteral("xlsx");
    request.filter = QStringLiteral("Excel (*.xlsx)|*.xlsx");
    const QString path = prompts::current().saveFile(request);
    if (path.isEmpty() || !exchange::mayReplaceFile(path))
        return;
    if (!m_session.data().table().isOpen())
        m_frame.refreshRecordView();
    const QString baseFile = m_session.data().table().filePath();
    const QString table = m_session.data().table().sqlName();

    exchange::RunControls controls;
    controls.bar = m_workbookExportBar;
    controls.abortButton = m_abortWorkbookExport;
    controls.label = m_workbookExportRunning;
    controls.ownButton = m_exportWorkbook;
    controls.otherButton = m_exportText;
    controls.red = true;
    controls.wholeBase = true;
    exchange::SheetExport r;
    const QString baseName = m_session.shownName();
    const QStringList captions = m_session.captions();
    const ExportEnd end = runExport(m_frame, m_session, controls, [&](const exchange::Step &step) {
        const basestore::ReadingConnection reading(baseFile);
        const QSqlDatabase db = reading.database();
        return exchange::writeSheetFile(path, baseName, captions, exchange::baseRecordCount(db, table),
                                        exchange::baseRows(db, table), step);
    }, r);
    // The main list follows the order of the workbook; after an abort it
    // stands on the record after the last one written.
    exchange::listByReference(m_session.data(), end == ExportEnd::Aborted ? r.records
                              : end == ExportEnd::Written ? r.records - 1
                                                          : std::numeric_limits<qint64>::max());
    if (end == ExportEnd::Aborted)
        return;
    if (end == ExportEnd::Written)
        reportExport(path, r);
    // Written or not, the card shows the last record exported.
    m_frame.showPage(PageFrame::Page::Card);
}

void ExchangePage::onImportWorkbook()
{
    const int n = m_session.number();
    if (!exchange::confirmBaseReplace(m_session.name(), QStringLiteral("fichier Excel"), QStringLiteral("Excel file")))
        return;

    prompts::FileDialogRequest request;
    request.folder = m_session.databaseFolder();
    request.filter = QStringLiteral("Excel|*.xlsx;*.xls");
    request.title = tr2(QStringLiteral("Choix du fichier Excel à importer"), QStringLiteral("Choose the Excel file to import"));
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    // Nothing is touched before a readable file is chosen.
    if (!QFileInfo(path).isFile()) {
        prompts::message(tr2(QStringLiteral("Le fichier \"%1\" n'existe pas. La base n'a pas été modifiée."),
                             QStringLiteral("The file \"%1\" does not exist. The database has not been changed."))
                             .arg(path));
        return;
    }
    if (!exchange::activeBaseFileExists(m_session, QStringLiteral("33")))
        return;

    exchange::SheetImport imported;
    bases::ReplaceResult r;
    try {
        exchange::RunControls controls;
        controls.bar = m_workbookImportBar;
        controls.abortButton = m_abortWorkbookImport;
        controls.label = m_workbookImportRunning;
        controls.ownButton = m_importWorkbook;
        controls.wholeBase = true;
        const QString folder = m_session.databaseFolder();
        bases::BaseIdentity identity;
        std::unique_ptr<bases::NewBaseFile> file;
        {
            exchange::ExchangeRun run(&m_frame, &m_session, controls);
            // The workbook is opened where it is read: an old workbook's
            // helper process lives in the job's thread.
            run.run([&] {
                std::unique_ptr<workbook::SheetReader> sheet = exchange::openSheetToImport(path);
                file = bases::fillNewBase(folder, n, [&](bases::NewBaseFile &out, bases::BaseIdentity &id) {
                    imported = exchange::readSheetIntoBase(*sheet, out, id, [&run](qint64 done, qint64 total) {
                        return run.ProgressAbortLoop(done, total);
                    });
                    return !imported.aborted;
                }, identity);
            });
        }
        r = m_session.installNewBase(std::move(file), identity);
    } catch (const workbook::WorkbookError &e) {
        // The new base is only put in place once the whole sheet is read.
        prompts::message(e.message() + exchange::baseUnchanged());
        return;
    } catch (const std::bad_alloc &) {
        // A workbook within the reader's limits may still ask more memory
        // than the machine has: said as the workbook's own fault is.
        prompts::message(workbook::tooLargeForMemory(path).message() + exchange::baseUnchanged());
        return;
    }
    if (r.outcome == bases::ReplaceOutcome::Aborted) {
        prompts::message(tr2(QStringLiteral("Importation abandonnée : la base n'a pas été modifiée."),
                             QStringLiteral("Import cancelled: the database has not been changed.")));
        return;
    }
    const QString emptyRows = imported.emptyRows == 0
                                  ? QString()
                                  : tr2(QStringLiteral("\n- %1 ligne(s) vide(s), sautée(s)"), QStringLiteral("\n- %1 empty row(s), skipped"))
                                        .arg(imported.emptyRows);
    exchange::reportImport(QStringLiteral("EXCEL"), path, m_session.databaseFolder(), n, r,
                           emptyRows
                               + cutNote(imported.cutValues,
                                         QStringLiteral("\n\n%1 texte(s) plus long(s) que leur champ ont été coupés."),
                                         QStringLiteral("\n\n%1 text(s) longer than their field were cut.")));
}

namespace exchange {

namespace {

// A result reads its rows from the base through the window's connection as
// they are first needed, and its grid reads them too: the rows are taken
// in the window's thread, a block at a time, for a workbook written on the
// job thread.
RowSource rowsReadInWindowThread(RowSource rows)
{
    QObject *context = QCoreApplication::instance();
    constexpr int BlockRows = 512;
    struct Block {
        QList<QStringList> rows;
        int next = 0;
        bool last = false;
    };
    auto block = std::make_shared<Block>();
    return [context, rows = std::move(rows), block](QStringList &cells) {
        if (block->next == block->rows.size()) {
            if (block->last)
                return false;
            block->rows.clear();
            block->next = 0;
            std::exception_ptr failure;
            QMetaObject::invokeMethod(context, [&] {
                try {
                    QStringList row;
                    while (block->rows.size() < BlockRows) {
                        if (!rows(row)) {
                            block->last = true;
                            break;
                        }
                        block->rows.append(row);
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
            }, Qt::BlockingQueuedConnection);
            if (failure)
                std::rethrow_exception(failure);
            if (block->rows.isEmpty())
                return false;
        }
        cells = block->rows[block->next++];
        return true;
    };
}

} // namespace

void exportResults(PageFrame &frame, QProgressBar *bar, const ResultQuery &results, const QString &stem, const QString &code)
{
    BaseSession &session = frame.state().session();
    const int n = session.number();
    if (!bases::isBaseNumber(n)) {
        prompts::message(QStringLiteral("Base inconnue.  Erreur ") + code);
        return;
    }
    if (!results.isActive()) {
        prompts::message(tr2(QStringLiteral("Il n'y a pas encore de résultat à exporter."),
                             QStringLiteral("There is no result to export yet.")));
        return;
    }
    const QString path = session.databaseFolder() + stem + QString::number(n) + QStringLiteral(".xlsx");
    if (!exchange::mayReplaceFile(path))
        return;
    RunControls controls;
    controls.bar = bar;
    controls.red = true;
    // The rows are those of the result as it stands; a new search during
    // the export cannot change them.
    const QSharedPointer<const ResultSet> set = results.results();
    const QString baseName = session.shownName();
    const QStringList captions = session.captions();
    SheetExport r;
    if (runExport(frame, session, controls, [&](const Step &step) {
            return writeSheetFile(path, baseName, captions, set->size(), rowsReadInWindowThread(resultRows(*set)), step);
        }, r) == ExportEnd::Written)
        reportExport(path, r);
}

} // namespace exchange
