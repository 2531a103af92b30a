#pragma once
// The tools page: the field statistics of the open base (shown, summed by a
// row click, printed), the missing-picture check, and the emptying of the
// open base or of one field of every record. The statistics and the check
// are reports; the emptying steps are the bases' own (bases/emptying.h),
// the page only asks, runs them and shows their progress.
//
// Object name   Member
// BitBtn24      m_showStatistics      (shows or hides the statistics)
// Label146      m_statisticsBaseName  (the base's name above them)
// SG2           m_statistics
// BitBtn45      m_printStatistics
// BitBtn44      m_emptyBase
// BitBtn69      m_emptyField          (shows or hides the field list)
// SG6           m_fieldList
// ProgressBar8  m_emptyFieldBar
// BitBtn63      m_checkPictures
// ProgressBar4  m_pictureCheckBar

#include "shell/pagekit/framepage.h"
#include "reports/picturecheck.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class BaseSession;
class PageFrame;

class ToolsPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    ToolsPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void onShowStatistics();
    // A mouse release over the statistics grid, on the given row (-1: no
    // row): the sum of that row's field.
    void onStatisticsRowClicked(int row);
    void onPrintStatistics();
    void onEmptyBase();
    void onShowFieldList();
    // A mouse release over the field list, on the given row (-1: no row):
    // that field emptied in every record.
    void onFieldListClicked(int row);
    void onCheckPictures();

    // The statistics panel back to its idle state, hidden.
    void hideStatistics();
    // The management page came to the front.
    void onShown() override { hideStatistics(); }
    // The two progress bars hidden, as the window shows first.
    void hideProgressBars();
    // The two emptying commands, out of use while a long command walks the
    // base.
    QList<QWidget *> baseCommands() const;
    // The missing-picture check's bar hidden, once its list is up.
    void hidePictureCheckBar();

signals:
    // The missing-picture check is over: its list is to come up, headed by
    // the captions of the reference and of the first picture.
    void missingPicturesFound(const QString &referenceCaption, const QString &pictureCaption,
                              const QVector<reports::MissingPicture> &rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BaseSession &m_session;
    PageFrame &m_frame;
    QPushButton *m_showStatistics = nullptr;
    QTableWidget *m_statistics = nullptr;
    QPushButton *m_printStatistics = nullptr;
    QPushButton *m_emptyBase = nullptr;
    QPushButton *m_emptyField = nullptr;
    QTableWidget *m_fieldList = nullptr;
    QProgressBar *m_emptyFieldBar = nullptr;
    QPushButton *m_checkPictures = nullptr;
    QProgressBar *m_pictureCheckBar = nullptr;
    QLabel *m_statisticsBaseName = nullptr;
};
