#include "card/ui/modificationpage.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/editrules.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/controls/noteedit.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

using card::QuantitySlot;
using language::tr2;

namespace {

QString emptyBaseMessage()
{
    return tr2(QStringLiteral("La base de données est vide.\nIl n'y a rien à modifier"),
               QStringLiteral("The database is empty. \nNothing can be modified"));
}

bool proceedAfterWarning(const QString &question)
{
    return prompts::current().ask(question, prompts::Icon::Warning, prompts::Answer::Yes, prompts::Answer::Cancel)
           == prompts::Answer::Yes;
}

QString recordChangedMessage()
{
    return tr2(QStringLiteral("La fiche a été modifiée par un autre programme depuis son affichage.\n"
                              "Elle vient d'être relue ; vos saisies sont restées à l'écran.\n\n"
                              "Validez à nouveau pour les enregistrer."),
               QStringLiteral("The record was changed by another program since it was shown.\n"
                              "It has been read again; your entries are still on screen.\n\n"
                              "Validate again to store them."));
}

} // namespace

ModificationPage::ModificationPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : EditingPage(session, frame, parent, Kind::Modification)
{
    build();
    connect(&session, &BaseSession::opened, this, &ModificationPage::followCurrentRecord);
    connect(&session, &BaseSession::replaced, this, &ModificationPage::followCurrentRecord);
    if (session.hasData()) {
        DataModule &data = session.data();
        connect(&data.mainList(), &MainList::currentChanged, this, &ModificationPage::followCurrentRecord);
        // A stored change shows as stored, whatever page is in front.
        connect(&data, &DataModule::changesWritten, this, &ModificationPage::followCurrentRecord);
    }
}

void ModificationPage::followCurrentRecord()
{
    if (m_reloading || m_session.isChangingBase() || !m_session.data().cardFollowsList())
        return;
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
}

void ModificationPage::build()
{
    // A file chosen is an edit.
    static const char *const choosers[card::FileSlotCount] = {"BitBtn6", "BitBtn7", "BitBtn26"};
    buildInputs(choosers, [this] { BeginRecordEdit(); });
    m_reference = lineInput(1);
    m_quantity = lineInput(QuantitySlot);
    m_note = qobject_cast<ui::NoteEdit *>(input(fields::SlotCount));
    m_delete = ui::button(this, QStringLiteral("BitBtn10"), QRect(), QStringLiteral("Suppression fiche"));
    ui::setBoldTextColor(m_delete, Qt::red);
    m_cancel = ui::button(this, QStringLiteral("BitBtn9"), QRect(), QStringLiteral("Annulation modif."));
    m_cancel->setEnabled(false);
    m_store = ui::button(this, QStringLiteral("BitBtn8"), QRect(), QStringLiteral("Validation modif."));
    ui::setBoldTextColor(m_store, Qt::red);
    m_store->setEnabled(false);
    placeCommands({{m_delete, 114}, {m_cancel, 114}, {m_store, 114}});

    ui::onClick(m_frame, m_store, this, &ModificationPage::onStore);
    ui::onClick(m_frame, m_cancel, this, &ModificationPage::onCancel);
    ui::onClick(m_frame, m_delete, this, &ModificationPage::onDelete);

    // The editors whose released keys open an edit: the lines and the note.
    for (const fields::Slot &s : fields::SlotOrder) {
        if (card::inputKind(s.number) == card::InputKind::PickList)
            continue;
        QWidget *w = input(s.number);
        w->installEventFilter(this);
        // A change made with the mouse (paste, cut) is an edit as well.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            connect(edit, &QLineEdit::textEdited, this, [this] { react(&ModificationPage::onEditorTyped); });
    }
    connect(m_note, &ui::NoteEdit::undoAvailable, this, [this](bool available) {
        if (available)
            react(&ModificationPage::onEditorTyped);
    });
    for (const fields::Slot &s : fields::SlotOrder) {
        auto *combo = qobject_cast<ui::DropDownComboBox *>(input(s.number));
        if (!combo)
            continue;
        // Typed or picked by the user; filling the box from the record, or
        // opening and closing its list, is no edit.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { react(&ModificationPage::onBoxChanged); });
        connect(combo, &ui::DropDownComboBox::picked, this, [this] { react(&ModificationPage::onBoxChanged); });
    }
}

bool ModificationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        react(&ModificationPage::onEditorTyped);
    return EditingPage::eventFilter(watched, event);
}

void ModificationPage::react(void (ModificationPage::*handler)())
{
    if (m_frame.isCommandRunning())
        (this->*handler)();
    else
        m_frame.runCommand([this, handler] { (this->*handler)(); });
}

void ModificationPage::setBrowseButtons(bool editing)
{
    m_store->setEnabled(editing);
    m_cancel->setEnabled(editing);
    m_delete->setEnabled(!editing);
}

void ModificationPage::rememberLoaded(const CollectionRecord &record)
{
    MainList &list = m_session.data().mainList();
    m_loaded.rowid = list.isActive() ? list.rowIdAt(list.currentRow()) : -1;
    m_loaded.record = record;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        m_loaded.texts[slot - 1] = inputText(slot);
    emit editorsLoaded(record);
}

bool ModificationPage::editorChanged(int slot) const
{
    return inputText(slot) != m_loaded.texts[slot - 1];
}

// The stored record is no longer the one the editors were loaded from: the
// record is read again and shown, the editors the user left alone take its
// new values, and those the user changed keep what was typed. Nothing the
// other program stored and nothing the user typed is lost; the edit stays
// open for the user to save again.
void ModificationPage::reloadKeepingTypedValues(RowsToRead rows)
{
    QHash<int, QString> typed;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        if (editorChanged(slot))
            typed.insert(slot, inputText(slot));
    QScopedValueRollback<bool> reloading(m_reloading, true);
    // The typed values are safe above before the list tells of any change.
    MainList &list = m_session.data().mainList();
    if (rows == RowsToRead::All)
        list.readAgain();
    else
        list.forgetCurrentRecord();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
        card::setInputText(input(it.key()), it.value());
}

// Ends edit mode in the window: commands back to browse, list usable, tabs shown.
void ModificationPage::leaveEditMode()
{
    setBrowseButtons(false);
    m_frame.state().leaveEditMode(AppState::EditMode::Modification);
}

bool ModificationPage::editOpen() const
{
    return m_frame.state().editMode() == AppState::EditMode::Modification;
}

void ModificationPage::BeginRecordEdit()
{
    setBrowseButtons(true);
    // The window holds the list's current record while the edit is open.
    m_frame.state().setEditMode(AppState::EditMode::Modification);
}

void ModificationPage::onEditorTyped()
{
    BeginRecordEdit();
}

void ModificationPage::onBoxChanged()
{
    BeginRecordEdit();
}

void ModificationPage::loadModificationEditors(const CollectionRecord &record)
{
    for (const fields::Slot &s : fields::SlotOrder)
        card::setInputText(input(s.number), record.text(QLatin1String(s.field)));
    rememberLoaded(record);
}

void ModificationPage::onShown()
{
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
    setBrowseButtons(false);
    showCaptionedInputs();
    // A base that could not be opened (a damaged file) is not an empty one.
    DataModule &data = m_session.data();
    if (!data.table().isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    if (data.table().recordCount() == 0) {
        prompts::error(emptyBaseMessage());
        m_frame.showPage(PageFrame::Page::Creation);
    }
}

void ModificationPage::onStore()
{
    MainList &list = m_session.data().mainList();
    if (!list.isActive() || list.currentRow() < 0) {
        // The base became empty while the page was shown: there is no record
        // to store the editors into, and a blank one must not be made here.
        list.forgetCurrentRecord();
        leaveEditMode();
        loadModificationEditors(CollectionRecord());
        prompts::error(emptyBaseMessage());
        return;
    }
    const QString quantity = m_quantity->text();
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (editorChanged(QuantitySlot) && parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    if (m_loaded.rowid != list.rowIdAt(list.currentRow())) {
        // The editors hold another row than the list's current one.
        reloadKeepingTypedValues(RowsToRead::Current);
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    }

    // Only what the user changed is written: an editor left as loaded keeps
    // the stored value exactly, even one longer than the editor's width or
    // holding bytes that are not text.
    QVector<QPair<QString, QVariant>> changes;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (!editorChanged(s.number))
            continue;
        const QString text = inputText(s.number);
        QVariant value;
        if (s.number == QuantitySlot) {
            if (parsed.kind == editing::ParsedQuantity::Number)
                value = parsed.value;
        } else if (!text.isEmpty()) {
            value = text;
        }
        changes.append({QLatin1String(s.field), value});
    }
    switch (m_session.data().storeEdit(m_loaded.record, changes).outcome) {
    case DataModule::Outcome::ChangedElsewhere:
        // Another program wrote to the table: the list shows what it holds.
        reloadKeepingTypedValues(RowsToRead::All);
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    case DataModule::Outcome::Failed:
        prompts::message(postFailureText(tr2(QStringLiteral("Erreur Post durant mise à jour reference"),
                                             QStringLiteral("Post Error, update Reference"))));
        return;
    case DataModule::Outcome::Stored:
        break;
    }
    leaveEditMode();
    m_frame.showPage(PageFrame::Page::Card);
}

void ModificationPage::onCancel()
{
    QScopedValueRollback<bool> reloading(m_reloading, true);
    m_session.data().mainList().forgetCurrentRecord();
    leaveEditMode();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
    // Three tones: 500 Hz, 200 Hz, 500 Hz; the desktop offers one sound.
    for (int i = 0; i < 3; ++i)
        prompts::beep();
}

void ModificationPage::onDelete()
{
    DataModule &data = m_session.data();
    if (!m_frame.state().shell().FormReady || !data.table().isOpen() || data.table().recordCount() == 0)
        return;
    const QString question =
        tr2(QStringLiteral("L'enregistrement selectionné va etre supprimé\nLes données correspondantes seront "
                           "definitivement perdues\n\nContinuer ?"),
            QStringLiteral("The currently selected record will be destroyed\nAll Data will definitly be lost.\n\n"
                           "                        Proceed ?"));
    if (!proceedAfterWarning(question))
        return;
    if (!data.mainList().isActive() || data.mainList().currentRow() < 0)
        return;
    // The editors are loaded once, below.
    QScopedValueRollback<bool> reloading(m_reloading, true);
    if (data.deleteCurrent().outcome != DataModule::Outcome::Stored)
        prompts::message(postFailureText(tr2(QStringLiteral("Erreur Post durant suppression reference"),
                                             QStringLiteral("Post Error during delete reference"))));
    m_frame.updateRecordCountLine();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
    setBrowseButtons(false);
}

bool ModificationPage::confirmLeave()
{
    if (!editOpen())
        return true;
    const QString question =
        tr2(QStringLiteral("La fiche en cours de modification n'a pas été enregistrée.\n"
                           "Les modifications seront perdues.\n\nContinuer ?"),
            QStringLiteral("The card being modified has not been saved.\nThe modifications will be lost.\n\nProceed ?"));
    if (!proceedAfterWarning(question))
        return false;
    QScopedValueRollback<bool> reloading(m_reloading, true);
    m_session.data().mainList().forgetCurrentRecord();
    leaveEditMode();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty(m_session.data().mainList()));
    return true;
}
