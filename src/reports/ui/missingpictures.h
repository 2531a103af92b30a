#pragma once
// The list window of the missing-picture check: the records whose first
// picture file is missing, numbered, with their count, and buttons to save
// the list as a text file, print it and close the window. It floats above
// the main window, which stays usable while it is open.
//
// Object name  Member
// SG4          grid
// Label_10_1   countLabel
// BitBtn3      saveButton
// BitBtn1      printButton
// BitBtn2      closeButton

#include "reports/picturecheck.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class MissingPictureModel;
class BaseSession;
class PageFrame;

class MissingPicturesWindow : public QWidget
{
    Q_OBJECT
public:
    // The window owns the list; the list runs its commands through the
    // frame and prints the open base's name above its rows.
    MissingPicturesWindow(BaseSession &session, PageFrame &frame, QWidget *parent);
    ~MissingPicturesWindow() override;

    QTableView *grid = nullptr;
    QLabel *countLabel = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Puts a check's result in the window: the header from the captions
    // of the reference and of the first picture, the rows, the count, and
    // the save and print buttons shown only when there is a row.
    void setList(const QString &referenceCaption, const QString &pictureCaption,
                 QVector<reports::MissingPicture> rows);
    const QVector<reports::MissingPicture> &rows() const;
    // setList(), then the window shown.
    void showList(const QString &referenceCaption, const QString &pictureCaption,
                  const QVector<reports::MissingPicture> &rows);

    void onShown();
    void onPrintList();
    void onCloseList();
    void onSaveList();

signals:
    // The window came up with its list: the check that filled it is over.
    void listShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    BaseSession &m_session;
    PageFrame &m_frame;
    MissingPictureModel *m_model = nullptr;
};
