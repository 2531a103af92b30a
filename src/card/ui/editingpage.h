#pragma once
// What the Modification and Création pages share: the labels and inputs of
// the slots laid out in two columns, the three file choosers, the pick lists
// of values already used, and the inputs read and written whatever their
// kind.
//
// Object names -> members (each page's own names, by slot):
//   Label49.. / Label68..             -> m_labels
//   DBEdit1, ComboBox.., DBMemo2 / Edit17, ComboBox.., Memo1 -> m_inputs
//   the three choosers beside the file inputs -> m_choosers

#include "shell/pagekit/framepage.h"
#include "bases/fields.h"
#include "card/ui/slotinputs.h"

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
class BaseSession;
class PageFrame;

namespace card {
// The text of a line edit, an editable combo box or a note control.
QString inputText(const QWidget *input);
void setInputText(QWidget *input, const QString &text);
} // namespace card

class EditingPage : public FramePage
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
    // Which of the two pages: each names its controls its own way.
    enum class Kind { Modification, Creation };
    EditingPage(BaseSession &session, PageFrame &frame, QWidget *parent, Kind kind);

    // Puts the labels and inputs on the page, with the choosers (named
    // choosers, in slot order) beside the file slots and the note below.
    // A chooser puts the file chosen into its input, then runs
    // afterChoosing. The quantity and the files are marked, so the inputs
    // that want care stand out.
    void buildInputs(const char *const (&choosers)[card::FileSlotCount], std::function<void()> afterChoosing);
    // Puts the page's commands, left to right with the given widths, on
    // their row under the right column.
    void placeCommands(const QList<std::pair<QPushButton *, int>> &row);
    QLineEdit *lineInput(int slot) const;
    // Shows a slot's input, and the chooser beside the three file slots,
    // only where the slot has a caption. The name slot is always shown.
    void showCaptionedInputs();
    bool isShownPage() const;

    BaseSession &m_session;
    PageFrame &m_frame;

private:
    // The quantity input in yellow and the file inputs in grey.
    void markSpecialInputs();
    // A chosen picture goes into the input relative to the base's picture
    // folder; an attached file with its full path.
    void chooseFile(int slot);

    const Kind m_kind;
    std::array<QWidget *, fields::SlotCount> m_inputs{};
    // The note has no label.
    std::array<QLabel *, fields::SlotCount - 1> m_labels{};
    std::array<QPushButton *, card::FileSlotCount> m_choosers{};
    QRect m_commands;
};
