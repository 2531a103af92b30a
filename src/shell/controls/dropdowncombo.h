#pragma once
// An editable combo box that says when its list is about to drop down, so
// the list can be rebuilt before it shows, and when the user's pick changed
// its text.

#include <QComboBox>

namespace ui {

class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget *parent = nullptr);
    void showPopup() override;

signals:
    void dropDown();
    // An item taken from the list (mouse, arrow keys, wheel) that changed the
    // text. Qt reports the item under the pointer as activated when a list
    // merely opens and closes over it; that changes nothing and is no pick.
    void picked();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    QString m_textBefore;
};

} // namespace ui
