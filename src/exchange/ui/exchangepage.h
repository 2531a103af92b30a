#pragma once
// The exchange page "Import Export": the exports of the base to a workbook,
// a text file and an HTML table, and the imports that replace the base with
// a workbook, a text file or a table of an Access database. It owns its
// controls and their handlers; each handler reads its controls, calls the
// plain routines of the exchange and reports folders, and shows the result.
//
// Object name   Member
// Label118      m_exportTitle
// BitBtn17      m_exportWorkbook
// ProgressBar1  m_workbookExportBar
// Label87       m_workbookExportRunning
// BitBtn18      m_abortWorkbookExport
// BitBtn52      m_exportText
// ProgressBar5  m_textExportBar
// BitBtn64      m_abortTextExport
// BitBtn47      m_exportHtml
// Label111      m_htmlExportRunning
// Label139      m_importTitle
// BitBtn22      m_importWorkbook
// Label141      m_workbookImportRunning
// ProgressBar2  m_workbookImportBar
// BitBtn23      m_abortWorkbookImport
// BitBtn53      m_importText
// ProgressBar6  m_textImportBar
// BitBtn65      m_abortTextImport
// BitBtn67      m_importAccess        (lists the Access database's tables)
// Label116      m_accessFileName
// SG5           m_accessTables
// ProgressBar7  m_accessImportBar
// BitBtn68      m_abortAccessImport

#include "shell/pagekit/framepage.h"
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class BaseSession;
class PageFrame;

class ExchangePage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    ExchangePage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // Excel: export of the base, import into it.
    void onExportWorkbook();
    void onImportWorkbook();
    // Text export and import.
    void onExportText();
    void onImportText();
    // Access import: the table list, then the import of the table whose row
    // (1 for the first) the mouse released over (-1 outside the rows).
    void onListAccessTables();
    void onAccessTableClicked(int row);
    // The HTML table of the whole base.
    void onExportHtml();
    // The page's commands that a long command puts out of use meanwhile
    // (the page follows the session's busyChanged).
    QList<QWidget *> baseCommands() const;
    // The transient panels back at rest, as the management page shows them.
    void showIdle();
    void onShown() override { showIdle(); }
    // The title row of the Access table list, as the window's first show
    // writes it.
    void showTableListHeader();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideTableList();

    BaseSession &m_session;
    PageFrame &m_frame;
    // The Access database whose tables the list m_accessTables shows, and
    // the base that was active when it was listed (0 when no list is shown).
    QString m_accessFile;
    int m_accessListBase = 0;

    QLabel *m_exportTitle = nullptr;
    QPushButton *m_exportWorkbook = nullptr;
    QProgressBar *m_workbookExportBar = nullptr;
    QLabel *m_workbookExportRunning = nullptr;
    QPushButton *m_abortWorkbookExport = nullptr;
    QPushButton *m_exportText = nullptr;
    QProgressBar *m_textExportBar = nullptr;
    QPushButton *m_abortTextExport = nullptr;
    QPushButton *m_exportHtml = nullptr;
    QLabel *m_htmlExportRunning = nullptr;
    QLabel *m_importTitle = nullptr;
    QPushButton *m_importWorkbook = nullptr;
    QLabel *m_workbookImportRunning = nullptr;
    QProgressBar *m_workbookImportBar = nullptr;
    QPushButton *m_abortWorkbookImport = nullptr;
    QPushButton *m_importText = nullptr;
    QProgressBar *m_textImportBar = nullptr;
    QPushButton *m_abortTextImport = nullptr;
    QPushButton *m_importAccess = nullptr;
    QLabel *m_accessFileName = nullptr;
    QTableWidget *m_accessTables = nullptr;
    QProgressBar *m_accessImportBar = nullptr;
    QPushButton *m_abortAccessImport = nullptr;
    const QObject *m_accessTablesViewport = nullptr;
};
