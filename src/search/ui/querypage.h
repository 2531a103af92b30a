#pragma once
// The query page: the 24-row query form, its statement and results, the
// query form files, the hidden free-SQL editor and the quantity statistics.
// It owns its controls and their handlers; the record pop-up it fills and
// hides is the window's, reached through the page's signals.
//
// Object name -> member:
//   _SQL -> the page
//   rows 01..24: Label_nn, ComboBox_nn, Edit_nn, BitBt_nn -> m_rowCaptions,
//     m_rowOperators, m_rowValues, m_rowPriorities (row r at index r - 1)
//   BitBtn56 -> m_runQuery          BitBtn57 -> m_clearForm
//   BitBtn58 -> m_loadForm          BitBtn59 -> m_saveForm
//   BitBtn60 -> m_exportResults     BitBtn61 -> m_runFreeText
//   BitBtn62 -> m_statistics        RichEdit1 -> m_freeTextEditor
//   DBGrid3 -> m_resultGrid         Label113 -> m_foundCount
//   Label114, Label115 -> m_anyCharsNote, m_oneCharNote
//   Edit18 (the window's) -> m_commandBox

#include "bases/basesession.h"
#include "bases/fields.h"
#include "shell/pagekit/framepage.h"
#include "search/querysql.h"
#include "search/searchsql.h"

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>

class PageFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class ResultModel;

class QueryPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it. The hidden command
    // box that shows and hides the free-SQL editor is the window's own,
    // made before the pages' controls and handed over before build().
    QueryPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void attachCommandBox(QLineEdit *box) { m_commandBox = box; }
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // The page comes to the front: the rows and columns of the fields that
    // have a caption show.
    void onShown();
    void onRunQuery();
    void onClearForm();
    void onLoadForm();
    void onSaveForm();
    void onExportResults();
    void onRunFreeText();
    void onStatistics();
    // A row's sort-priority button, by row (1..RowCount).
    void onPriority(int row);
    void onResultColumnEntered();
    void onResultMouseUp(Qt::MouseButton button);
    void onCommandBoxKeyUp();
    void onCommandBoxEntered();
    // Drops the results (the base they came from was emptied): the grid
    // shows no rows and the count reads 0.
    void clearQueryResults();

    // What the window changes on the page. A field's (1..24) caption names
    // its row and titles its result column; the title alone may differ
    // (an emptied base keeps the note's).
    // The captions of the open base on the criteria and the result columns.
    void showCaptions(const QStringList &captions, BaseSession::CaptionChange change);
    void setFieldCaption(int slot, const QString &caption);
    void setResultTitle(int slot, const QString &title);
    QString resultTitle(int slot) const;
    // The grid shows no rows; the results and the count stay (a base switch).
    void detachResults();
    // The notes under the results on the wildcards.
    void setWildcardTexts(const QString &anyChars, const QString &oneChar);
    // The grid's height follows the editor: shorter while it shows.
    void fitGridToEditor();

signals:
    // The record pop-up on the current result row: the rows (caption,
    // value) in one colour.
    void queryPopupRequested(const QVector<search::PopupRow> &rows, const QColor &colour);
    void popupHideRequested();

private:
    void buildForm();
    void connectControls();
    query::FormRows formRows() const;
    // An operator index outside the row's list leaves no operator chosen.
    void setFormRows(const query::FormRows &rows);
    void attachQueryResults();
    bool editorShown() const;
    void showEditor(bool shown);
    void reloadMainList();
    QStringList captions() const { return QStringList(m_captions.begin(), m_captions.end()); }

    BaseSession &m_session;
    PageFrame &m_frame;
    // The base's captions by slot (index slot - 1), as they were last given.
    std::array<QString, fields::SlotCount> m_captions;
    // Row r of the form at index r - 1.
    std::array<QLabel *, query::RowCount> m_rowCaptions{};
    std::array<QComboBox *, query::RowCount> m_rowOperators{};
    std::array<QLineEdit *, query::RowCount> m_rowValues{};
    std::array<QPushButton *, query::RowCount> m_rowPriorities{};
    QPushButton *m_runQuery = nullptr;
    QPushButton *m_clearForm = nullptr;
    QPushButton *m_loadForm = nullptr;
    QPushButton *m_saveForm = nullptr;
    QPushButton *m_exportResults = nullptr;
    QPushButton *m_runFreeText = nullptr;
    QPushButton *m_statistics = nullptr;
    QTableView *m_resultGrid = nullptr;
    ResultModel *m_results = nullptr;
    QTextEdit *m_freeTextEditor = nullptr;
    QLabel *m_foundCount = nullptr;
    QLabel *m_anyCharsNote = nullptr;
    QLabel *m_oneCharNote = nullptr;
    QLineEdit *m_commandBox = nullptr;
};
