#pragma once
// The list window of the missing-picture check: the records whose first
// picture file is missing, numbered, with their count, and buttons to save
// the list as a text file, print it and close the window. It floats above
// the main window, which stays usable while it is open.

#include "reports/picturecheck.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class MissingPictureModel;
class TForm1;

class MissingPicturesWindow : public QWidget
{
    Q_OBJECT
public:
    // The window owns the list; the list runs its commands through it and
    // prints the open base's name, the window's title, above its rows.
    explicit MissingPicturesWindow(TForm1 &form);
    ~MissingPicturesWindow() override;

    QTableView *SG4 = nullptr;
    QLabel *Label_10_1 = nullptr;
    QPushButton *BitBtn3 = nullptr; // save
    QPushButton *BitBtn1 = nullptr; // print
    QPushButton *BitBtn2 = nullptr; // close

    // Puts a check's result in the window: the header from the captions
    // of the reference and of the first picture, the rows, the count, and
    // the save and print buttons shown only when there is a row.
    void setList(const QString &referenceCaption, const QString &pictureCaption,
                 QVector<reports::MissingPicture> rows);
    const QVector<reports::MissingPicture> &rows() const;
    // setList(), then the window shown.
    void showList(const QString &referenceCaption, const QString &pictureCaption,
                  const QVector<reports::MissingPicture> &rows);

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

signals:
    // The window came up with its list: the check that filled it is over.
    void listShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TForm1 &m_form;
    MissingPictureModel *m_model = nullptr;
};
