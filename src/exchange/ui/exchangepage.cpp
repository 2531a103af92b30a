// The exchange page's controls, their wiring and its abort commands. The
// commands themselves are in excelcommands.cpp, textaccesscommands.cpp and
// htmlcommand.cpp beside this file.

#include "exchange/ui/exchangepage.h"

#include "bases/basereplace.h"
#include "shell/pagekit/controltexts.h"
#include "shell/appstate.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>


// The page keeps references to the session and the frame, not copies, so both must outlive it.
ExchangePage::ExchangePage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("_Import_Export"));
    // The command list is handed over as a function, so it is read each time it is needed; the
    // widgets it names only exist once build has run.
    new BusyControls(m_session, this, [this] { return baseCommands(); });
}

void ExchangePage::retranslate(bool french)
{
    // The language texts are applied first, so the hints edited below are already in the chosen
    // language when their clause is looked for.
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
    // The imports' hints say where the old base goes as it goes here: where
    // the bases' folder has no trash it stays beside the new one.
    for (QPushButton *button : {m_importWorkbook, m_importText, m_importAccess}) {
        // If a hint lacks the exact clause for the current language, replace finds nothing and the
        // hint is set back unchanged; calling this twice in the same language also finds nothing
        // the second time, because the clause was already replaced.
        QString text = ui::hint(button);
        text.replace(french ? QStringLiteral("l'ancienne va dans la corbeille.") : QStringLiteral("the old one goes to the trash."),
                     bases::oldBaseGoesClause(m_session.databaseFolder()));
        ui::setHint(button, text);
    }
}

// Each progress bar, running label and abort button starts hidden. The workbook export's abort
// button has the same rectangle as its export button (25, 32, 180, 25), and the text export's
// abort button the same as its own (25, 64), so each appears in place of its command. The import
// aborts sit to the right, at x 475.
void ExchangePage::build()
{
    m_exportTitle = ui::label(this, QStringLiteral("Label118"), QRect(25, 10, 200, 16), QStringLiteral("EXPORT"));
    m_exportWorkbook = ui::button(this, QStringLiteral("BitBtn17"), QRect(25, 32, 180, 25), QStringLiteral(" Exporter vers Excel"));
    m_workbookExportBar = ui::progress(this, QStringLiteral("ProgressBar1"), QRect(215, 36, 250, 17));
    m_workbookExportBar->setVisible(false);
    m_workbookExportRunning = ui::label(this, QStringLiteral("Label87"), QRect(475, 36, 200, 16), QStringLiteral("Exportation en cours..."));
    m_workbookExportRunning->setVisible(false);
    m_abortWorkbookExport = ui::button(this, QStringLiteral("BitBtn18"), QRect(25, 32, 180, 25), QStringLiteral("Abandonner"));
    m_abortWorkbookExport->setVisible(false);
    m_exportText = ui::button(this, QStringLiteral("BitBtn52"), QRect(25, 64, 180, 25), QStringLiteral("  Exporter vers Ascii"));
    m_textExportBar = ui::progress(this, QStringLiteral("ProgressBar5"), QRect(215, 68, 250, 17));
    m_textExportBar->setVisible(false);
    m_abortTextExport = ui::button(this, QStringLiteral("BitBtn64"), QRect(25, 64, 180, 25), QStringLiteral("Abandonner"));
    m_abortTextExport->setVisible(false);
    // Its caption follows the language; this hint is the form's own in both.
    ui::setHint(m_abortTextExport, QStringLiteral("Abandonner l'exportation vers Excel"));
    m_exportHtml = ui::button(this, QStringLiteral("BitBtn47"), QRect(25, 96, 180, 25), QStringLiteral("  Exporter vers Html"));
    m_htmlExportRunning = ui::label(this, QStringLiteral("Label111"), QRect(25, 100, 260, 16), QStringLiteral("Exportation vers Html en cours..."));
    ui::setBoldTextColor(m_htmlExportRunning, Qt::red);
    m_htmlExportRunning->setVisible(false);

    m_importTitle = ui::label(this, QStringLiteral("Label139"), QRect(25, 150, 200, 16), QStringLiteral("IMPORT"));
    m_importWorkbook = ui::button(this, QStringLiteral("BitBtn22"), QRect(25, 172, 180, 25), QStringLiteral("Importer depuis Excel"));
    m_workbookImportRunning = ui::label(this, QStringLiteral("Label141"), QRect(25, 176, 180, 16), QStringLiteral("Importation en cours..."));
    m_workbookImportRunning->setVisible(false);
    m_workbookImportBar = ui::progress(this, QStringLiteral("ProgressBar2"), QRect(215, 176, 250, 17));
    m_workbookImportBar->setVisible(false);
    m_abortWorkbookImport = ui::button(this, QStringLiteral("BitBtn23"), QRect(475, 172, 100, 25), QStringLiteral("Abandonner"));
    m_abortWorkbookImport->setVisible(false);
    m_importText = ui::button(this, QStringLiteral("BitBtn53"), QRect(25, 204, 180, 25), QStringLiteral("Importer depuis  Ascii"));
    m_textImportBar = ui::progress(this, QStringLiteral("ProgressBar6"), QRect(215, 208, 250, 17));
    m_textImportBar->setVisible(false);
    m_abortTextImport = ui::button(this, QStringLiteral("BitBtn65"), QRect(475, 204, 100, 25), QStringLiteral("Abandonner"));
    m_abortTextImport->setVisible(false);
    m_importAccess = ui::button(this, QStringLiteral("BitBtn67"), QRect(25, 236, 180, 25), QStringLiteral("Importer depuis Access"));
    // The listed database's path, above its tables.
    m_accessFileName = ui::label(this, QStringLiteral("Label116"), QRect(25, 268, 500, 16));
    ui::setBoldTextColor(m_accessFileName, QColor(0, 0, 0x80));
    m_accessFileName->setVisible(false);
    // The three column widths, 64 + 253 + 64 = 381, fit within the grid's 385 pixels.
    m_accessTables = ui::stringGrid(this, QStringLiteral("SG5"), QRect(25, 286, 385, 110), 3, 6);
    m_accessTables->setColumnWidth(0, 64);
    m_accessTables->setColumnWidth(1, 253);
    m_accessTables->setColumnWidth(2, 64);
    m_accessTables->setVisible(false);
    m_accessImportBar = ui::progress(this, QStringLiteral("ProgressBar7"), QRect(215, 240, 250, 17));
    m_accessImportBar->setVisible(false);
    m_abortAccessImport = ui::button(this, QStringLiteral("BitBtn68"), QRect(475, 236, 100, 25), QStringLiteral("Abandonner"));
    m_abortAccessImport->setVisible(false);

    // The abort buttons are not commands of their own, which would be
    // refused while another runs: each command's run ties its own button to
    // its job while it runs (exchangerun.h).
    ui::onClick(m_frame, m_exportWorkbook, this, &ExchangePage::onExportWorkbook);
    // Each command goes through the frame rather than a bare signal connection, so the frame sees
    // every command the page starts.
    ui::onClick(m_frame, m_importWorkbook, this, &ExchangePage::onImportWorkbook);
    ui::onClick(m_frame, m_exportText, this, &ExchangePage::onExportText);
    ui::onClick(m_frame, m_importText, this, &ExchangePage::onImportText);
    ui::onClick(m_frame, m_importAccess, this, &ExchangePage::onListAccessTables);
    ui::onClick(m_frame, m_exportHtml, this, &ExchangePage::onExportHtml);
    // A mouse release over the table list, with any button.
    m_accessTablesViewport = m_accessTables->viewport();
    // The filter sits on the viewport rather than the table, because the viewport is the widget
    // that receives the table's mouse events.
    m_accessTables->viewport()->installEventFilter(this);
}

bool ExchangePage::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is only compared by address: the filter also sees the
    // events the list gets while it is being taken apart.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_accessTablesViewport) {
        // In Qt 6 the position is in floating point, and toPoint rounds it to the pixel that
        // indexAt expects.
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_accessTables->indexAt(pos);
        // A release below the last row or outside any cell gives row -1, and onAccessTableClicked
        // receives that value.
        const int row = index.isValid() ? index.row() : -1;
        // Only the row is captured, by value, because the event object is valid only during this
        // call.
        m_frame.runCommand([this, row] { onAccessTableClicked(row); });
    }
    // The base class returns false, so the release still reaches the table and its own handling.
    return QWidget::eventFilter(watched, event);
}

QList<QWidget *> ExchangePage::baseCommands() const
{
    // The table list is included alongside the six command buttons, so it is treated like the
    // buttons whenever these widgets are asked for.
    return {m_exportWorkbook, m_exportText, m_exportHtml, m_importWorkbook, m_importText, m_importAccess, m_accessTables};
}

void ExchangePage::showIdle()
{
    // Only the workbook export and import widgets and the Html label are reset here; the text and
    // Access bars and abort buttons keep whatever state they have.
    for (QWidget *w : QList<QWidget *>{m_workbookExportBar, m_workbookExportRunning, m_abortWorkbookExport, m_workbookImportBar, m_workbookImportRunning, m_abortWorkbookImport, m_htmlExportRunning})
        w->setVisible(false);
    // The Access import button is left out, so a table list shown in its place stays as it is.
    for (QWidget *w : QList<QWidget *>{m_exportWorkbook, m_exportText, m_importWorkbook, m_importText, m_exportHtml})
        w->setVisible(true);
}

void ExchangePage::showTableListHeader()
{
    const QStringList header{QString(), QStringLiteral("TABLES"), QStringLiteral("RECORDS")};
    // On an empty grid one row is added, so that setItem has a row 0 to write into.
    if (m_accessTables->rowCount() < 1)
        m_accessTables->setRowCount(1);
    // The loop stops at the grid's column count, so a grid with fewer than three columns takes
    // only the first headers; each setItem replaces the item already in that cell.
    for (int c = 0; c < header.size() && c < m_accessTables->columnCount(); ++c)
        m_accessTables->setItem(0, c, new QTableWidgetItem(header[c]));
}

void ExchangePage::hideTableList()
{
    m_accessTables->setVisible(false);
    m_accessFileName->setVisible(false);
    // The Access import button is shown again once the list that stood in its place is hidden.
    m_importAccess->setVisible(true);
    // m_accessListBase is set back to 0 whenever the list is hidden.
    m_accessListBase = 0;
}
