/*
 * Lays out and drives the inputs shared by the Modification and Création pages. The constructor
 * names the page by its kind and keeps the labels in step with the base's captions. buildInputs
 * places every slot's label and input, then the note and the file choosers, and records the
 * command row; placeCommands then spreads the page's buttons over that row. A pick list is read by
 * FillPickList when its box drops down; the result goes to showPickList on this page and, through
 * pickListRead, to the other page. The card functions read and write an input's text whatever its
 * widget kind.
 */
#include "card/ui/editingpage.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "card/editinputs.h"
#include "card/editrules.h"
#include "card/recordedits.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/controls/noteedit.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/pagekit/widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace card {

QString inputText(const QWidget *input)
{
    // The combo box is tested first; any widget that is none of the three kinds gives an empty
    // string.
    if (auto *combo = qobject_cast<const QComboBox *>(input))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(input))
        return edit->text();
    if (auto *memo = qobject_cast<const ui::NoteEdit *>(input))
        return memo->toPlainText();
    return QString();
}

void setInputText(QWidget *input, const QString &text)
{
    // A widget of another kind is left unchanged.
    if (auto *combo = qobject_cast<QComboBox *>(input))
        combo->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(input))
        edit->setText(text);
    else if (auto *memo = qobject_cast<ui::NoteEdit *>(input))
        memo->setPlainText(text);
}

} // namespace card

namespace {

// Fills a box's list; the text typed in it stays. Each value is listed as
// far as a line shows it, which is more than the field's box takes.
void replaceList(QComboBox *box, const QStringList &entries)
{
    // Text and cursor are taken before clear(), which would otherwise empty the edit text.
    const QString text = box->currentText();
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    QStringList shown;
    shown.reserve(entries.size());
    // The box lists each entry as shownvalue::of gives it, not the raw value.
    for (const QString &entry : entries)
        shown << shownvalue::of(entry);
    box->clear();
    box->addItems(shown);
    // No entry is selected, so the text typed before stays as it was rather than becoming the
    // first listed value.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);
}

void bold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The pages' plan, in pixels.
constexpr int LeftColumnSlots = 12; // Reference to Supply
constexpr int ColumnLeft[2] = {8, 370};
constexpr int ColumnWidth = 350;
constexpr int PageTop = 6;
constexpr int PageBottom = 626;
constexpr int CaptionWidth = 300;
constexpr int CaptionHeight = 14;
constexpr int InputHeight = 21;
constexpr int SlotHeight = 38;
constexpr int BevelHeight = 6;
constexpr int QuantityWidth = 100;
constexpr int ChooserWidth = 22;
constexpr int CommandHeight = 28;

} // namespace

EditingPage::EditingPage(BaseSession &session, PageFrame &frame, QWidget *parent, Kind kind)
    : FramePage(parent)
    , m_session(session)
    , m_frame(frame)
    , m_kind(kind)
{
    // Only the object name differs by kind here; buildInputs uses m_kind for the controls' names.
    setObjectName(kind == Kind::Modification ? QStringLiteral("_Modification") : QStringLiteral("_Creation"));
    // The labels follow the open base's captions; the note has none here.
    connect(&session, &BaseSession::captionsChanged, this, [this](const QStringList &captions) {
        // Slot s takes captions[s - 1]; value() gives an empty string past the list's end. The
        // loop stops before SlotCount, so the note's slot gets no caption.
        for (int s = 1; s < fields::SlotCount; ++s)
            setFieldCaption(s, captions.value(s - 1));
    });
}

void EditingPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void EditingPage::buildInputs(const char *const (&choosers)[card::FileSlotCount], std::function<void()> afterChoosing)
{
    const bool modification = m_kind == Kind::Modification;
    // Pointers to members pick, once, which of each slot's two name sets is used, so the loop
    // below reads controls.*inputName whatever the kind.
    const char *ui::SlotControls::*inputName = modification ? &ui::SlotControls::modifInput : &ui::SlotControls::createInput;
    const char *ui::SlotControls::*labelName = modification ? &ui::SlotControls::modifLabel : &ui::SlotControls::createLabel;
    // Two columns in the card's order, each input under its caption: the
    // left from Reference to Supply, the right from Use to Etat, then below
    // a bevel the quantity at the right, the three files and the commands.
    // The slots are made in that order, which is the order of the tab key.
    int columnTop[2] = {PageTop, PageTop};
    // Each column keeps its own running top; a slot goes left when its number is at most
    // LeftColumnSlots and right otherwise, and its slot grows that column by SlotHeight.
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == fields::SlotCount)
            break;
        const int column = s.number <= LeftColumnSlots ? 0 : 1;
        int &y = columnTop[column];
        // The bevel is drawn at the right column's x, so the quantity slot is placed in that
        // column just below it.
        if (s.number == card::QuantitySlot) {
            auto *bevel = new QFrame(this);
            bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            bevel->setGeometry(ColumnLeft[1], y + 1, ColumnWidth, 2);
            y += BevelHeight;
        }
        const int x = ColumnLeft[column];
        const ui::SlotControls &controls = ui::slotControls(s.number);
        const QString name = QLatin1String(controls.*inputName);
        QLabel *label = ui::label(this, QLatin1String(controls.*labelName), QRect(x, y, CaptionWidth, CaptionHeight), QString::fromUtf8(s.designCaption));
        ui::setTextColor(label, Qt::blue);
        m_labels[s.number - 1] = label;
        const int width = fields::fieldWidth(QLatin1String(s.field));
        const QRect place(x, y + CaptionHeight, ColumnWidth, InputHeight);
        QWidget *input;
        if (card::inputKind(s.number) == card::InputKind::PickList) {
            auto *box = qobject_cast<ui::DropDownComboBox *>(ui::combo(this, name, place, width));
            const QString field = QLatin1String(s.field);
            // A dropped-down box reads its field's values through the frame's runCommand; the
            // field name is copied into the lambda.
            connect(box, &ui::DropDownComboBox::dropDown, this,
                    [this, field] { m_frame.runCommand([this, field] { FillPickList(field); }); });
            input = box;
        } else
            input = ui::edit(this, name, place, width);
        m_inputs[s.number - 1] = input;
        // Slot 1's input is set in bold.
        if (s.number == 1)
            bold(input);
        if (s.number == card::QuantitySlot) {
            // The short quantity stands at the column's right end, under
            // its caption.
            input->setGeometry(x + ColumnWidth - QuantityWidth, y + CaptionHeight, QuantityWidth, InputHeight);
            label->setGeometry(x, y, ColumnWidth, CaptionHeight);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (card::isFileSlot(s.number)) {
            // A file input is shortened so its chooser fits: 350 - 22 - 2 = 326 pixels wide, with
            // the 22-pixel chooser starting at x + 328, leaving a 2-pixel gap.
            input->resize(ColumnWidth - ChooserWidth - 2, InputHeight);
            // choosers is indexed from 0, so a file slot's chooser name and m_choosers entry are
            // at s.number - FirstFileSlot.
            m_choosers[s.number - card::FirstFileSlot] =
                ui::button(this, QLatin1String(choosers[s.number - card::FirstFileSlot]),
                           QRect(x + ColumnWidth - ChooserWidth, y + CaptionHeight, ChooserWidth, InputHeight), QStringLiteral("..."));
        }
        y += SlotHeight;
    }
    // The commands sit just below the right column's last slot; placeCommands later fills this
    // row.
    m_commands = QRect(ColumnLeft[1], columnTop[1] + 2, ColumnWidth, CommandHeight);
    // The note starts 6 pixels below whichever is lower, the left column or the command row. E.g.
    // left column ending at 462 and commands at top 400, height 28: max(462, 428) + 6 = 468, and
    // the note is 626 - 468 = 158 high.
    const int memoTop = std::max(columnTop[0], m_commands.bottom() + 1) + 6;
    // The note spans both columns: 370 + 350 - 8 = 712 pixels wide.
    auto *note = ui::memo(this, QLatin1String(ui::slotControls(fields::SlotCount).*inputName),
                          QRect(ColumnLeft[0], memoTop, ColumnLeft[1] + ColumnWidth - ColumnLeft[0], PageBottom - memoTop), false);
    m_inputs[fields::SlotCount - 1] = note;

    for (int file = 0; file < card::FileSlotCount; ++file)
        connect(m_choosers[file], &QPushButton::clicked, this, [this, file, afterChoosing] {
            // Choosing runs through runCommand; afterChoosing runs after chooseFile and only when
            // it was given.
            m_frame.runCommand([this, file, afterChoosing] {
                chooseFile(card::FirstFileSlot + file);
                if (afterChoosing)
                    afterChoosing();
            });
        });
    // Called after every input exists, since it reads the quantity and file inputs through
    // m_inputs.
    markSpecialInputs();
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void EditingPage::placeCommands(const QList<std::pair<QPushButton *, int>> &row)
{
    int used = 0;
    for (const auto &command : row)
        used += command.second;
    // The space left over is shared equally between buttons. E.g. three buttons of 80 on the
    // 350-wide row: used 240, gap (350 - 240) / 2 = 55, buttons at x 370, 505 and 640. One button
    // gets no gap.
    const int gap = row.size() > 1 ? (m_commands.width() - used) / int(row.size() - 1) : 0;
    int x = m_commands.left();
    for (const auto &[button, width] : row) {
        button->setGeometry(x, m_commands.top(), width, m_commands.height());
        x += width + gap;
    }
    // The note below both columns comes after the commands for the tab key.
    if (!row.isEmpty())
        setTabOrder(row.last().first, input(fields::SlotCount));
}

QLineEdit *EditingPage::lineInput(int slot) const
{
    return qobject_cast<QLineEdit *>(input(slot));
}

void EditingPage::setFieldCaption(int slot, const QString &caption)
{
    // Only slots 1 to SlotCount - 1 have labels; other numbers, the note's among them, are
    // ignored.
    if (slot >= 1 && slot < fields::SlotCount)
        m_labels[slot - 1]->setText(caption);
}

void EditingPage::setFieldColor(int slot, const QColor &color)
{
    if (slot >= 1 && slot < fields::SlotCount)
        ui::setTextColor(m_labels[slot - 1], color);
}

void EditingPage::showCaptionedInputs()
{
    for (const fields::Slot &s : fields::SlotOrder) {
        // Slot 1 is skipped, so its visibility is never changed here.
        if (s.number == 1)
            continue;
        const bool shown = !m_session.caption(s.number).isEmpty();
        input(s.number)->setVisible(shown);
        if (card::isFileSlot(s.number))
            m_choosers[s.number - card::FirstFileSlot]->setVisible(shown);
    }
}

void EditingPage::markSpecialInputs()
{
    QWidget *quantity = input(card::QuantitySlot);
    QPalette yellow = quantity->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    quantity->setPalette(yellow);
    for (int slot = card::FirstFileSlot; slot < card::FirstFileSlot + card::FileSlotCount; ++slot) {
        QPalette p = input(slot)->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        input(slot)->setPalette(p);
    }
}

bool EditingPage::isShownPage() const
{
    return m_frame.isPageShown(this);
}

void EditingPage::chooseFile(int slot)
{
    // The last file slot holds an attached file, the others pictures.
    const bool attached = slot == card::FirstFileSlot + card::FileSlotCount - 1;
    // An empty result is taken as a cancelled choice and leaves the input as it was.
    const QString chosen = attached ? card::askAttachedFile() : card::askPictureFile(m_session.picturesFolder());
    if (!chosen.isEmpty())
        lineInput(slot)->setText(chosen);
}

void EditingPage::FillPickList(const QString &field)
{
    const fields::Slot *slot = fields::slotByField(field);
    // An unknown field, or a field whose input is not a combo box, raises VitroError before
    // anything is read.
    if (!slot || !qobject_cast<QComboBox *>(input(slot->number)))
        throw VitroError(QStringLiteral("Champ inconnu : %1").arg(field));
    const QStringList values = card::fieldValues(m_session.data(), field);
    // This page's box is filled first; the signal then lets the other editing page fill or empty
    // its own box from the same values.
    showPickList(field, values);
    emit pickListRead(field, values);
}

void EditingPage::showPickList(const QString &field, const QStringList &values)
{
    const fields::Slot *slot = fields::slotByField(field);
    // On the page not shown an empty list is put in the box, so only the shown page lists values.
    if (auto *box = slot ? qobject_cast<QComboBox *>(input(slot->number)) : nullptr)
        replaceList(box, isShownPage() ? values : QStringList());
}
