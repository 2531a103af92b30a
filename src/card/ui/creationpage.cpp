/*
 * Runs the page that creates a record from inputs built by EditingPage. Any change to a line or to
 * the note, made on the page in front, puts the app in Creation edit mode and enables Clear and
 * Store. onShown empties the inputs while m_showing is set, so that emptying opens no creation.
 * onStore checks the reference, the shell's readiness, the open table, the quantity and any
 * duplicate reference. It then stores the record, reopens the main list in Reference, Country
 * order on the new record and shows the card. confirmLeave asks before typed inputs are lost.
 */
#include "card/ui/creationpage.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/editrules.h"
#include "card/recordedits.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/controls/noteedit.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using card::QuantitySlot;
using language::tr2;

namespace {

// The inputs whose change opens a creation: the lines and the note, in
// the order the page empties them.
constexpr int LineAndNoteSlots[] = {1, card::FirstFileSlot, card::FirstFileSlot + 1, QuantitySlot,
                                    card::FirstFileSlot + 2, fields::SlotCount};

} // namespace

CreationPage::CreationPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : EditingPage(session, frame, parent, Kind::Creation)
{
    build();
}

void CreationPage::build()
{
    static const char *const choosers[card::FileSlotCount] = {"BitBtn11", "BitBtn12", "BitBtn31"};
    buildInputs(choosers, {});
    m_reference = lineInput(1);
    m_quantity = lineInput(QuantitySlot);
    // The Note slot's input must be a ui::NoteEdit, since m_note is connected and compared below.
    m_note = qobject_cast<ui::NoteEdit *>(input(fields::SlotCount));
    m_clear = ui::button(this, QStringLiteral("BitBtn13"), QRect(), QStringLiteral("Effacer"));
    // Clear and Store start disabled; only onInputChanged enables them, and emptyInputs and
    // confirmLeave disable them again.
    m_clear->setEnabled(false);
    m_duplicate = ui::button(this, QStringLiteral("BitBtn43"), QRect(), QStringLiteral("Dupliquer"));
    m_abandon = ui::button(this, QStringLiteral("BitBtn15"), QRect(), QStringLiteral("Abandon création"));
    m_store = ui::button(this, QStringLiteral("BitBtn14"), QRect(), QStringLiteral("Valider création"));
    ui::setBoldTextColor(m_store, Qt::red);
    m_store->setEnabled(false);
    placeCommands({{m_clear, 64}, {m_duplicate, 64}, {m_abandon, 107}, {m_store, 107}});

    ui::onClick(m_frame, m_clear, this, &CreationPage::onClear);
    ui::onClick(m_frame, m_duplicate, this, &CreationPage::onDuplicate);
    ui::onClick(m_frame, m_store, this, &CreationPage::onStore);
    ui::onClick(m_frame, m_abandon, this, &CreationPage::onAbandon);
    // The change rule reacts to typing and to the page's own commands alike;
    // it only switches states, so it runs inside whatever caused the change.
    for (int slot : LineAndNoteSlots)
        if (auto *edit = lineInput(slot))
            connect(edit, &QLineEdit::textChanged, this, &CreationPage::onInputChanged);
    connect(m_note, &ui::NoteEdit::textChanged, this, &CreationPage::onInputChanged);
    m_quantity->setMaxLength(32767);
}

void CreationPage::setInputText(int slot, const QString &text)
{
    // Setting the memo's own text again would count as a change and open a
    // creation.
    if (input(slot) == m_note && m_note->toPlainText() == text)
        return;
    card::setInputText(input(slot), text);
}

void CreationPage::emptyInputs()
{
    // The inputs whose change opens a creation first, then the boxes.
    for (int slot : LineAndNoteSlots)
        setInputText(slot, QString());
    // Every pick-list slot is then emptied too.
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        if (card::inputKind(slot) == card::InputKind::PickList)
            setInputText(slot, QString());
    // Disabling comes after the emptying because any change signals it raises reach onInputChanged
    // and enable the commands again. After Clear, the commands stay off even though the edit mode
    // may be Creation.
    m_clear->setEnabled(false);
    m_store->setEnabled(false);
}

bool CreationPage::creationOpen() const
{
    return m_frame.state().editMode() == AppState::EditMode::Creation;
}

void CreationPage::endCreation()
{
    m_frame.state().leaveEditMode(AppState::EditMode::Creation);
}

void CreationPage::onShown()
{
    // While m_showing is set, onInputChanged ignores the changes caused by emptying, and the
    // creation mode is left afterwards, so the page comes up with no creation open.
    m_showing = true;
    emptyInputs();
    m_showing = false;
    m_frame.state().leaveEditMode(AppState::EditMode::Creation);
    showCaptionedInputs();
}

void CreationPage::onInputChanged()
{
    // A change made while the page is not in front opens no creation.
    if (m_showing || !isShownPage())
        return;
    m_clear->setEnabled(true);
    m_store->setEnabled(true);
    m_frame.state().setEditMode(AppState::EditMode::Creation);
}

void CreationPage::onClear()
{
    emptyInputs();
}

void CreationPage::onDuplicate()
{
    // The current record, or an empty one when there is none, is written into every slot. Each
    // change then opens a creation through onInputChanged.
    const CollectionRecord r = card::currentOrEmpty(m_session.data().mainList());
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        // The quantity is copied with every digit it has, so a copy stores
        // the same number.
        const QString text = s.number == QuantitySlot ? editing::quantityText(r.value(field)) : r.text(field);
        setInputText(s.number, text);
    }
}

void CreationPage::onAbandon()
{
    endCreation();
    m_frame.showPage(PageFrame::Page::Card);
}

void CreationPage::onStore()
{
    const QString reference = m_reference->text();
    // The reference is tested first, before the form-ready and open-table checks.
    if (reference.isEmpty()) {
        prompts::error(tr2(QStringLiteral("La référence ne peut etre nulle."), QStringLiteral("The reference cannot be empty.")));
        return;
    }
    // When the shell's form is not ready, the store returns without a message.
    if (!m_frame.state().shell().FormReady)
        return;
    DataModule &data = m_session.data();
    if (!data.table().isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    const QString quantity = m_quantity->text();
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    // A reference that is already stored only asks. Ok creates the duplicate, and any other answer
    // returns with the inputs kept.
    if (card::referenceExists(data, reference)) {
        const QString question =
            tr2(QStringLiteral("La référence \"%1\"\nexiste déja dans la base.\n\nVoulez vous créer un doublon ?").arg(reference),
                QStringLiteral("The reference \"%1\"\nalready exist in the database.\n\nDo you want to create it twice ?").arg(reference));
        if (prompts::current().ask(question, prompts::Icon::Question, prompts::Answer::Ok, prompts::Answer::Cancel)
            != prompts::Answer::Ok)
            return;
    }

    CollectionRecord record;
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        if (s.number == QuantitySlot) {
            // A parsed Number is stored as is; any kind other than Number and Invalid stores 0.0.
            record.setValue(field, parsed.kind == editing::ParsedQuantity::Number ? parsed.value : 0.0);
            continue;
        }
        const QString text = inputText(s.number);
        // An empty input is stored as a null QVariant, not as an empty string.
        record.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    const card::Creation created = card::createRecord(data, record);
    switch (created.outcome) {
    // The page keeps its inputs and the creation stays open.
    case card::Creation::NoIndexLeft:
        prompts::error(created.message);
        return;
    case card::Creation::Failed:
        // Nothing was stored; the page keeps its inputs for another try.
        prompts::message(postFailureText(tr2(QStringLiteral("Erreur Post durant insertion reference"),
                                             QStringLiteral("Post Error while insert reference"))));
        return;
    case card::Creation::Stored:
        break;
    }
    // The new index is kept so that the reopened list can be moved onto the record.
    m_newIndexUn = created.indexUn;
    // The record is in the table: the creation is over whatever follows.
    endCreation();
    MainList &list = data.mainList();
    // The list is closed, given its statement and then opened, so that it holds the new record in
    // Reference, Country order before locate searches it.
    list.close();
    list.setStatement(data.table().sqlName(), QStringLiteral("Reference, Country"));
    list.open();
    list.setTitleColor(1, QColor(0x00, 0xFF, 0x00));
    list.setTitleColor(3, window()->palette().color(QPalette::Button));
    // A failed locate only warns. The card page is still shown and the count line updated.
    if (!list.locate(double(m_newIndexUn)))
        prompts::current().message(
            tr2(QStringLiteral("La fiche   %1 n'a pas été trouvée dans la base de données").arg(m_newIndexUn),
                QStringLiteral("Record  %1 not found anymore in the database").arg(m_newIndexUn)),
            prompts::Icon::Warning);
    m_frame.showPage(PageFrame::Page::Card);
    m_frame.updateRecordCountLine();
}

bool CreationPage::confirmLeave()
{
    // With no creation open, leaving needs no question.
    if (!creationOpen())
        return true;
    bool typed = false;
    // Leaving asks only when some slot has text. After Clear, for example, the mode may still be
    // Creation with every input empty, and the page is left without a question.
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        typed = typed || !inputText(slot).isEmpty();
    if (typed) {
        const QString question =
            tr2(QStringLiteral("La fiche en cours de création n'a pas été enregistrée.\n"
                               "Elle sera perdue.\n\nContinuer ?"),
                QStringLiteral("The card being created has not been saved.\nIt will be lost.\n\nProceed ?"));
        if (prompts::current().ask(question, prompts::Icon::Warning, prompts::Answer::Yes, prompts::Answer::Cancel)
            != prompts::Answer::Yes)
            return false;
    }
    // The inputs are not emptied here; onShown empties them the next time the page is shown.
    m_clear->setEnabled(false);
    m_store->setEnabled(false);
    m_frame.state().leaveEditMode(AppState::EditMode::Creation);
    return true;
}
