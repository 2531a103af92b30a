#pragma once
// The search page: the criteria boxes, the run over the base and its
// results, the detail of the current result and its two small pictures.
// It owns its controls and their handlers; the record pop-up and the
// picture window it asks for are the window's, reached through its signals.
//
// Object name -> member:
//   _Recherche -> the page          Edit9, Edit10 -> m_quantityMin, m_quantityMax
//   BitBtn1 -> m_runSearch          BitBtn2 -> m_clearSearch
//   BitBtn3 -> m_shrinkColumns      BitBtn4 -> m_restoreColumns
//   BitBtn5 -> m_previewOneColumn   BitBtn16 -> m_previewThreeColumns
//   BitBtn55 -> m_exportResults     ProgressBar3 -> m_exportBar
//   CheckBox1 -> m_withoutPictures  CheckBox6 -> m_globalSearch
//   Label28 -> m_foundCount         Label90 -> m_noteCaption
//   Label104, Label105 -> m_anyCharsNote, m_oneCharNote
//   Image4, Image5 -> m_picture1, m_picture2
//   DBGrid2 -> m_resultGrid
//   per field slot: the criteria labels -> m_captionLabels, the first
//   criteria boxes -> m_boxes, Label19..Label138 -> m_details

#include "bases/basesession.h"
#include "shell/pagekit/framepage.h"
#include "bases/fields.h"
#include "search/searchsql.h"
#include "search/ui/resultgrid.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>

class PageFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultModel;
namespace reports {
enum class ListKind;
}

class SearchPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    SearchPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);
    // The bar that shows a result export's progress (the query page's too).
    QProgressBar *exportBar() const { return m_exportBar; }
    // The Note's caption, which stands on this page rather than on the card.
    QLabel *noteCaption() const { return m_noteCaption; }

    // Empties the criteria, the results and the detail. After a base change
    // the count stays as it was; the clear button sets it to 0.
    void reset(bool fromBaseChange = true);
    // The page comes to the front: the boxes and columns of the fields that
    // have a caption show (in the global mode, only the one box). Leaving
    // it hides the record pop-up.
    void onShown();
    void onHidden();
    void onRunSearch();
    void onClearSearch();
    void onShrinkColumns();
    void onRestoreColumns();
    void onPreviewOneColumn();
    void onPreviewThreeColumns();
    void onExportResults();
    void onGlobalSearchClicked();
    // A mouse release over the result grid: on a title (its column) or over
    // the rows (column -1).
    void onResultMouseUp(Qt::MouseButton button, bool onTitle, int column);
    void onResultClicked();
    void onResultKeyUp(int key);
    void showCurrentResultDetail();
    void onPicture1DoubleClicked();
    void onPicture2DoubleClicked();
    // Drops the results, keeping the criteria (the base they came from was
    // emptied).
    void clearResults();

    // What the window changes on the page. A field's (1..24) caption titles
    // its criteria label (the Note's caption for the Note) and its result
    // column.
    // The captions of the open base on the criteria and the result columns.
    void showCaptions(const QStringList &captions, BaseSession::CaptionChange change);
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
    // The label that shows a field's caption: its criteria label, the
    // Note's caption for the note.
    QLabel *captionLabel(int slot) const;
    QStringList captions() const { return QStringList(m_captions.begin(), m_captions.end()); }

    BaseSession &m_session;
    PageFrame &m_frame;
    // The base's captions by slot (index slot - 1), as they were last given.
    std::array<QString, fields::SlotCount> m_captions;
    // By field slot (index slot - 1): the criteria label (none for the
    // note), the first criteria box, the detail label, and every control
    // that shows only while the field has a caption.
    std::array<QLabel *, fields::SlotCount> m_captionLabels{};
    std::array<QLineEdit *, fields::SlotCount> m_boxes{};
    std::array<QLabel *, fields::SlotCount> m_details{};
    std::array<QList<QWidget *>, fields::SlotCount> m_fieldControls{};
    // The boxes of the criteria in their clause order.
    std::array<QLineEdit *, search::CriterionCount> m_criterionBoxes{};
    QLineEdit *m_quantityMin = nullptr;
    QLineEdit *m_quantityMax = nullptr;
    QPushButton *m_runSearch = nullptr;
    QPushButton *m_clearSearch = nullptr;
    QPushButton *m_shrinkColumns = nullptr;
    QPushButton *m_restoreColumns = nullptr;
    QPushButton *m_previewOneColumn = nullptr;
    QPushButton *m_previewThreeColumns = nullptr;
    QPushButton *m_exportResults = nullptr;
    QCheckBox *m_withoutPictures = nullptr;
    QCheckBox *m_globalSearch = nullptr;
    QLabel *m_foundCount = nullptr;
    QLabel *m_noteCaption = nullptr;
    QLabel *m_picture1 = nullptr;
    QLabel *m_picture2 = nullptr;
    QTableView *m_resultGrid = nullptr;
    ResultModel *m_results = nullptr;
    QProgressBar *m_exportBar = nullptr;
    QLabel *m_anyCharsNote = nullptr;
    QLabel *m_oneCharNote = nullptr;
    search::SavedSearch m_saved;
    // The result columns' widths as the shrink button found them, for the
    // button that brings them back.
    std::array<int, search::NoteColumn> m_unshrunkWidths{};
};
