#pragma once
// The search page: the criteria boxes, the run over the base and its
// results, the detail of the current result and its two small pictures.
// It owns its controls and their handlers; the record pop-up and the
// picture window it asks for are the window's, reached through its signals.

#include "bases/fields.h"
#include "search/searchsql.h"

#include <QColor>
#include <QList>
#include <QVector>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultModel;
class TForm1;
namespace reports {
enum class ListKind;
}

class SearchPage : public QWidget
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit SearchPage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);
    // The bar that shows a result export's progress (the query page's too).
    QProgressBar *exportBar() const { return ProgressBar3; }
    // The command that a long command walking the base puts out of use.
    QPushButton *baseCommand() const { return BitBtn55; }
    // The Note's caption, which stands on this page rather than on the card.
    QLabel *noteCaption() const { return Label90; }

    // Empties the criteria, the results and the detail. After a base change
    // the count stays as it was; the clear button sets it to 0.
    void ResetSearchTab(bool fromBaseChange = true);
    void _RechercheShow();
    void _RechercheHide();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn16Click();
    void BitBtn55Click();
    void CheckBox6Click();
    // A mouse release over the result grid: on a title (its column) or over
    // the rows (column -1).
    void DBGrid2MouseUp(Qt::MouseButton button, bool onTitle, int column);
    void DBGrid2CellClick();
    void DBGrid2KeyUp(int key);
    void ShowSearchRecordDetail();
    void Image4DblClick();
    void Image5DblClick();
    // Drops the results, keeping the criteria (the base they came from was
    // emptied).
    void ClearSearchResults();

    // What the window changes on the page. A field's (1..24) caption titles
    // its criteria label (the Note's caption for the Note) and its result
    // column.
    void setFieldCaption(int slot, const QString &caption);
    void setCaptionColor(int slot, const QColor &color);
    void setResultTitle(int slot, const QString &title);
    QString resultTitle(int slot) const;
    // The result columns back at their default widths, in their place.
    void resetResultColumnWidths();
    // The page as the window's first show leaves it: the wildcard notes, the
    // shrink button, and both boxes unchecked.
    void prepareFirstShow(const QString &anyChars, const QString &oneChar);
    // The list previews print the pictures unless this box is checked.
    bool withoutPictures() const;
    // The criteria of the last run and the WHERE text it made, which the
    // re-sort of its results reads again.
    const search::SavedSearch &savedSearch() const { return m_saved; }

signals:
    // The record pop-up on the current result row: the rows (caption,
    // value), the window's height, the colour of the value cells.
    void recordPopupRequested(const QVector<search::PopupRow> &rows, int height, const QColor &valueCells);
    void popupHideRequested();
    // The full-size picture window on the picture the card shows now.
    void pictureWindowRequested();

private:
    void buildCriteria();
    void buildResults(int top);
    void connectControls();
    void clearDetail();
    void setResultCommandsEnabled(bool enabled);
    void markTitle(int column, const QColor &color);
    void attachResults();
    void dropResults();
    void runResults(const search::Statement &st);
    void openPictureWindow(bool firstPicture);
    void previewResultList(reports::ListKind kind);
    QLineEdit *criterionBox(const search::Criterion &c) const;

    TForm1 &m_form;
    // By field slot (index slot - 1): the criteria label (none for the
    // note), the first criteria box, the detail label, and every control
    // that shows only while the field has a caption.
    std::array<QLabel *, fields::SlotCount> m_captionLabels{};
    std::array<QLineEdit *, fields::SlotCount> m_boxes{};
    std::array<QLabel *, fields::SlotCount> m_details{};
    std::array<QList<QWidget *>, fields::SlotCount> m_fieldControls{};
    // The boxes of the criteria in their clause order.
    std::array<QLineEdit *, search::CriterionCount> m_criterionBoxes{};
    QLineEdit *Edit9 = nullptr;  // the quantity range
    QLineEdit *Edit10 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn16 = nullptr;
    QPushButton *BitBtn55 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QLabel *Label28 = nullptr;
    QLabel *Label90 = nullptr;
    QLabel *Image4 = nullptr;
    QLabel *Image5 = nullptr;
    QTableView *DBGrid2 = nullptr;
    ResultModel *m_results = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    QLabel *Label104 = nullptr;
    QLabel *Label105 = nullptr;
    search::SavedSearch m_saved;
    // The result columns' widths as the shrink button found them, for the
    // button that brings them back.
    std::array<int, 23> m_unshrunkWidths{};
};
