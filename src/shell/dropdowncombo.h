#pragma once
// An editable combo box that says when its list is about to drop down, so
// the list can be rebuilt before it shows.

#include <QComboBox>

namespace ui {

class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        emit dropDown();
        QComboBox::showPopup();
    }

signals:
    void dropDown();
};

} // namespace ui
