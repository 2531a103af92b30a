#pragma once
// The exchange page "Import Export": the exports of the base to a workbook,
// a text file and an HTML table, and the imports that replace the base with
// a workbook, a text file or a table of an Access database. It owns its
// controls and their handlers; each handler reads its controls, calls the
// plain routines of the exchange and reports folders, and shows the result.

#include "shell/ui/framepage.h"
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TForm1;

class ExchangePage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit ExchangePage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // Excel: export of the base, import into it.
    void BitBtn17Click();
    void BitBtn22Click();
    // Text export and import.
    void BitBtn52Click();
    void BitBtn53Click();
    // Access import: the table list, then the import of the table whose row
    // (1 for the first) the mouse released over (-1 outside the rows).
    void BitBtn67Click();
    void SG5MouseUp(int row);
    // The HTML table of the whole base.
    void BitBtn47Click();
    // The abort commands: exports (BitBtn18, BitBtn64), imports (BitBtn23,
    // BitBtn65, BitBtn68).
    void BitBtn18Click();
    void BitBtn23Click();

    // The page's commands that a long command puts out of use meanwhile.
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

    TForm1 &m_form;
    // The Access database whose tables the list SG5 shows, and the base that
    // was active when it was listed (0 when no list is shown).
    QString m_accessFile;
    int m_accessListBase = 0;

    QLabel *Label118 = nullptr;
    QPushButton *BitBtn17 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label87 = nullptr;
    QPushButton *BitBtn18 = nullptr;
    QPushButton *BitBtn52 = nullptr;
    QProgressBar *ProgressBar5 = nullptr;
    QPushButton *BitBtn64 = nullptr;
    QPushButton *BitBtn47 = nullptr;
    QLabel *Label111 = nullptr;
    QLabel *Label139 = nullptr;
    QPushButton *BitBtn22 = nullptr;
    QLabel *Label141 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QPushButton *BitBtn23 = nullptr;
    QPushButton *BitBtn53 = nullptr;
    QProgressBar *ProgressBar6 = nullptr;
    QPushButton *BitBtn65 = nullptr;
    QPushButton *BitBtn67 = nullptr;
    QLabel *Label116 = nullptr;
    QTableWidget *SG5 = nullptr;
    QProgressBar *ProgressBar7 = nullptr;
    QPushButton *BitBtn68 = nullptr;
    const QObject *m_sg5Viewport = nullptr;
};
