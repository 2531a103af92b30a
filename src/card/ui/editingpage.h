#pragma once
// What the Modification and Création pages share: the labels and inputs of
// the slots laid out in two columns, the three file choosers, the pick lists
// of values already used, and the inputs read and written whatever their
// kind.

#include "bases/fields.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

namespace card {
// The text of a line edit, an editable combo box or a note control.
QString inputText(const QWidget *input);
void setInputText(QWidget *input, const QString &text);
} // namespace card

class EditingPage : public QWidget
{
    Q_OBJECT
public:
    // The page's input of a slot (1..24).
    QWidget *input(int slot) const { return m_inputs[slot - 1]; }
    QString inputText(int slot) const { return card::inputText(input(slot)); }

    // The caption and the colour of a slot's label; the note has none.
    void setFieldCaption(int slot, const QString &caption);
    void setFieldColor(int slot, const QColor &color);
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // Reads the values a field already holds in the base for its box's
    // list. When the statement fails, no list changes.
    void FillPickList(const QString &field);
    // The shown page's box lists the values, the other page's box lists
    // none; the text typed in a box stays.
    void showPickList(const QString &field, const QStringList &values);

signals:
    // A field's values were read for a list: the other editing page's box
    // follows them.
    void pickListRead(const QString &field, const QStringList &values);

protected:
    EditingPage(TForm1 &form, bool modification);

    // Puts the labels and inputs on the page, with the choosers beside the
    // three file slots and the note below; returns the choosers.
    std::array<QPushButton *, 3> buildInputs(const char *const (&choosers)[3]);
    // Puts the page's commands, left to right with the given widths, on
    // their row under the right column.
    void placeCommands(const QList<std::pair<QPushButton *, int>> &row);
    QLineEdit *lineInput(int slot) const;
    // Shows a slot's input, and the chooser beside the three file slots,
    // only where the slot has a caption. The name slot is always shown.
    void showCaptionedInputs();
    // The quantity input in yellow and the file inputs in grey, so the
    // inputs that want care stand out.
    void markSpecialInputs();
    bool isShownPage() const;
    // A click on the button runs the handler as a command.
    template <class Page> void onClick(QPushButton *button, void (Page::*handler)())
    {
        runOnClick(button, [page = static_cast<Page *>(this), handler] { (page->*handler)(); });
    }
    void runOnClick(QPushButton *button, std::function<void()> command);
    // A chosen picture goes into the input relative to the base's picture
    // folder; an attached file with its full path.
    static void choosePicture(QLineEdit *input);
    static void chooseAttachedFile(QLineEdit *input);

    TForm1 &m_form;

private:
    const bool m_modification;
    std::array<QWidget *, fields::SlotCount> m_inputs{};
    std::array<QLabel *, fields::SlotCount - 1> m_labels{};
    std::array<QPushButton *, 3> m_choosers{};
    QRect m_commands;
};
