/*
 * Records the text before each way of picking (list, key, wheel) and emits picked only when
 * activation changed it.
 */
#include "shell/controls/dropdowncombo.h"

namespace ui {

DropDownComboBox::DropDownComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] {
        const QString text = currentText();
        if (text != m_textBefore) {
            m_textBefore = text;
            emit picked();
        }
    });
}

void DropDownComboBox::showPopup()
{
    // dropDown is emitted before the base shows the list, so a handler can refill the items first.
    m_textBefore = currentText();
    emit dropDown();
    QComboBox::showPopup();
}

void DropDownComboBox::keyPressEvent(QKeyEvent *e)
{
    m_textBefore = currentText();
    QComboBox::keyPressEvent(e);
}

void DropDownComboBox::wheelEvent(QWheelEvent *e)
{
    m_textBefore = currentText();
    QComboBox::wheelEvent(e);
}

} // namespace ui
