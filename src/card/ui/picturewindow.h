#pragma once
// The full-size picture window: the card's picture at its natural size, in
// a tool window above the main window. Hidden until asked for; closing it
// only hides it.
//
// Object names -> members:
//   Form4                             -> the window itself
//   Image1                            -> m_picture (pictureLabel())

#include <QWidget>

class QLabel;
class QPixmap;

class PictureWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PictureWindow(QWidget *parent = nullptr);
    ~PictureWindow() override;

    QLabel *pictureLabel() const { return m_picture; }

    void clearPicture();
    // Shows the picture at its natural size and sizes the window to it.
    void setPicture(const QPixmap &picture);
    bool hasPicture() const;
    // The card's picture, the window titled by its file.
    void showPicture(const QPixmap &picture, const QString &path);
    // Makes the window visible and brings it to the front, on the picture
    // the card last gave it.
    void showWindow();

protected:
    void showEvent(QShowEvent *event) override;
    // Escape hides the window, as a double click does.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyOuterSize();

    QLabel *m_picture = nullptr;
    QSize m_outer; // the size asked for, frame included; empty at design size
};
