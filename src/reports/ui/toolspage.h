#pragma once
// The tools page: the field statistics of the open base (shown, summed by a
// row click, printed), the missing-picture check, and the emptying of the
// open base or of one field of every record. The statistics and the check
// are reports; the emptying steps are the bases' own (bases/emptying.h),
// the page only asks, runs them and shows their progress.

#include "shell/ui/framepage.h"
#include "reports/picturecheck.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TForm1;

class ToolsPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit ToolsPage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void BitBtn24Click();
    // A mouse release over the statistics grid, on the given row (-1: no row).
    void SG2MouseUp(int row);
    void BitBtn45Click();
    void BitBtn44Click();
    void BitBtn69Click();
    // A mouse release over the field list, on the given row (-1: no row).
    void SG6MouseUp(int row);
    void BitBtn63Click();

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
    TForm1 &m_form;
    QPushButton *BitBtn24 = nullptr;
    QTableWidget *SG2 = nullptr;
    QPushButton *BitBtn45 = nullptr;
    QPushButton *BitBtn44 = nullptr;
    QPushButton *BitBtn69 = nullptr;
    QTableWidget *SG6 = nullptr;
    QProgressBar *ProgressBar8 = nullptr;
    QPushButton *BitBtn63 = nullptr;
    QProgressBar *ProgressBar4 = nullptr;
    QLabel *Label146 = nullptr;
};
