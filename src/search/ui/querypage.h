#pragma once
// The query page: the 24-row query form, its statement and results, the
// query form files, the hidden free-SQL editor and the quantity statistics.
// It owns its controls and their handlers; the record pop-up it fills and
// hides is the window's, reached through the page's signals.

#include "search/querysql.h"
#include "search/searchsql.h"

#include <QColor>
#include <QVector>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class ResultModel;
class TForm1;

class QueryPage : public QWidget
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it. The hidden command
    // box that shows and hides the free-SQL editor is the window's own,
    // made before the pages' controls and handed over before build().
    explicit QueryPage(TForm1 &form);
    void attachCommandBox(QLineEdit *box) { Edit18 = box; }
    // The command that a long command walking the base puts out of use.
    QPushButton *baseCommand() const { return BitBtn60; }
    void build();

    void _SQLShow();
    void BitBtn56Click();
    void BitBtn57Click();
    void BitBtn58Click();
    void BitBtn59Click();
    void BitBtn60Click();
    void BitBtn61Click();
    void BitBtn62Click();
    // The sort-priority buttons BitBt_01 .. BitBt_24, by row.
    void BitBt_Click(int row);
    void DBGrid3ColEnter();
    void DBGrid3MouseUp(Qt::MouseButton button);
    void Edit18KeyUp();
    void Edit18Enter();
    // Drops the results (the base they came from was emptied): the grid
    // shows no rows and the count reads 0.
    void clearQueryResults();

    // What the window changes on the page. The result grid's column of a
    // field (1..24) is titled by the field's caption.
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

    TForm1 &m_form;
    // Row r of the form at index r - 1.
    std::array<QLabel *, query::RowCount> Label_{};
    std::array<QComboBox *, query::RowCount> ComboBox_{};
    std::array<QLineEdit *, query::RowCount> Edit_{};
    std::array<QPushButton *, query::RowCount> BitBt_{};
    QPushButton *BitBtn56 = nullptr;
    QPushButton *BitBtn57 = nullptr;
    QPushButton *BitBtn58 = nullptr;
    QPushButton *BitBtn59 = nullptr;
    QPushButton *BitBtn60 = nullptr;
    QPushButton *BitBtn61 = nullptr;
    QPushButton *BitBtn62 = nullptr;
    QTableView *DBGrid3 = nullptr;
    ResultModel *m_results = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QLabel *Label112 = nullptr;
    QLabel *Label113 = nullptr;
    QLabel *Label114 = nullptr;
    QLabel *Label115 = nullptr;
    QLineEdit *Edit18 = nullptr;
};
