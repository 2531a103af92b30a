#include "card/ui/modificationpage.h"

#include "bases/datamodule.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/editrules.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/controls/noteedit.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

using language::tr2;

namespace {

constexpr int QuantitySlot = 20;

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

ModificationPage::ModificationPage(TForm1 &form)
    : EditingPage(form, true)
{
}

void ModificationPage::build()
{
    TForm1 &f = m_form;
    static const char *const choosers[] = {"BitBtn6", "BitBtn7", "BitBtn26"};
    const std::array<QPushButton *, 3> chooserButtons = buildInputs(choosers);
    BitBtn6 = chooserButtons[0];
    BitBtn7 = chooserButtons[1];
    BitBtn26 = chooserButtons[2];
    DBEdit1 = lineInput(1);
    DBEdit7 = lineInput(QuantitySlot);
    Edit15 = lineInput(21);
    Edit16 = lineInput(22);
    Edit53 = lineInput(23);
    DBMemo2 = qobject_cast<ui::NoteEdit *>(input(fields::SlotCount));
    BitBtn10 = ui::button(this, QStringLiteral("BitBtn10"), QRect(), QStringLiteral("Suppression fiche"));
    ui::setBoldTextColor(BitBtn10, Qt::red);
    BitBtn9 = ui::button(this, QStringLiteral("BitBtn9"), QRect(), QStringLiteral("Annulation modif."));
    BitBtn9->setEnabled(false);
    BitBtn8 = ui::button(this, QStringLiteral("BitBtn8"), QRect(), QStringLiteral("Validation modif."));
    ui::setBoldTextColor(BitBtn8, Qt::red);
    BitBtn8->setEnabled(false);
    placeCommands({{BitBtn10, 114}, {BitBtn9, 114}, {BitBtn8, 114}});

    onClick(BitBtn8, &ModificationPage::BitBtn8Click);
    onClick(BitBtn9, &ModificationPage::BitBtn9Click);
    onClick(BitBtn10, &ModificationPage::BitBtn10Click);
    onClick(BitBtn6, &ModificationPage::BitBtn6Click);
    onClick(BitBtn7, &ModificationPage::BitBtn7Click);
    onClick(BitBtn26, &ModificationPage::BitBtn26Click);

    // The editors whose released keys open an edit.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, DBEdit7, DBMemo2, Edit15, Edit16, Edit53}) {
        w->installEventFilter(this);
        // A change made with the mouse (paste, cut) is an edit as well.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            connect(edit, &QLineEdit::textEdited, this, [this] { react(&ModificationPage::DBEdit1_17KeyUp); });
    }
    connect(DBMemo2, &ui::NoteEdit::undoAvailable, this, [this](bool available) {
        if (available)
            react(&ModificationPage::DBEdit1_17KeyUp);
    });
    for (const fields::Slot &s : fields::SlotOrder) {
        auto *combo = qobject_cast<ui::DropDownComboBox *>(input(s.number));
        if (!combo)
            continue;
        // Typed or picked by the user; filling the box from the record, or
        // opening and closing its list, is no edit.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { react(&ModificationPage::ComboBox3579Change); });
        connect(combo, &ui::DropDownComboBox::picked, this, [this] { react(&ModificationPage::ComboBox3579Change); });
    }

    markSpecialInputs();
    DBMemo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool ModificationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        react(&ModificationPage::DBEdit1_17KeyUp);
    return EditingPage::eventFilter(watched, event);
}

void ModificationPage::react(void (ModificationPage::*handler)())
{
    if (TForm1::commandRunning())
        (this->*handler)();
    else
        m_form.runCommand([this, handler] { (this->*handler)(); });
}

void ModificationPage::setBrowseButtons(bool editing)
{
    BitBtn8->setEnabled(editing);
    BitBtn9->setEnabled(editing);
    BitBtn10->setEnabled(!editing);
}

void ModificationPage::rememberLoaded(const CollectionRecord &record)
{
    m_loaded.rowid = app().base().mainList.isActive() ? app().base().mainList.rowIdAt(app().base().mainList.currentRow()) : -1;
    m_loaded.record = record;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        m_loaded.texts[slot - 1] = inputText(slot);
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
void ModificationPage::reloadKeepingTypedValues()
{
    QHash<int, QString> typed;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        if (editorChanged(slot))
            typed.insert(slot, inputText(slot));
    app().base().mainList.cancelUpdates();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty());
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
        card::setInputText(input(it.key()), it.value());
}

// Ends edit mode in the window: commands back to browse, list usable, tabs shown.
void ModificationPage::leaveEditMode()
{
    setBrowseButtons(false);
    app().leaveEditMode(AppState::EditMode::Modification);
}

bool ModificationPage::editOpen() const
{
    return app().editMode() == AppState::EditMode::Modification;
}

void ModificationPage::BeginRecordEdit()
{
    setBrowseButtons(true);
    // The window holds the list's current record while the edit is open.
    app().setEditMode(AppState::EditMode::Modification);
}

void ModificationPage::DBEdit1_17KeyUp()
{
    BeginRecordEdit();
}

void ModificationPage::ComboBox3579Change()
{
    BeginRecordEdit();
}

void ModificationPage::showRecordValues(const CollectionRecord &r)
{
    DBEdit1->setText(r.text(QStringLiteral("Reference")));
    DBEdit7->setText(r.text(QStringLiteral("Quantity")));
    DBMemo2->setPlainText(r.text(QStringLiteral("Note")));
}

void ModificationPage::fillModificationEditors(const CollectionRecord &r)
{
    for (const fields::Slot &s : fields::SlotOrder) {
        QWidget *editor = input(s.number);
        if (editor == DBEdit1 || editor == DBEdit7 || editor == DBMemo2)
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(r.text(QLatin1String(s.field)));
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(r.text(QLatin1String(s.field)));
    }
    rememberLoaded(r);
}

void ModificationPage::loadModificationEditors(const CollectionRecord &record)
{
    for (const fields::Slot &s : fields::SlotOrder)
        card::setInputText(input(s.number), record.text(QLatin1String(s.field)));
    rememberLoaded(record);
}

void ModificationPage::_ModificationShow()
{
    app().setLastPostOperation(1);
    loadModificationEditors(card::currentOrEmpty());
    setBrowseButtons(false);
    showCaptionedInputs();
    // A base that could not be opened (a damaged file) is not an empty one.
    if (!app().base().table.isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    if (app().base().table.recordCount() == 0) {
        prompts::error(emptyBaseMessage());
        m_form.setActivePage(QStringLiteral("_Creation"));
    }
}

void ModificationPage::BitBtn6Click()
{
    choosePicture(Edit15);
    BeginRecordEdit();
}

void ModificationPage::BitBtn7Click()
{
    choosePicture(Edit16);
    BeginRecordEdit();
}

void ModificationPage::BitBtn26Click()
{
    chooseAttachedFile(Edit53);
    BeginRecordEdit();
}

void ModificationPage::BitBtn8Click()
{
    if (!app().base().mainList.isActive() || app().base().mainList.currentRow() < 0) {
        // The base became empty while the page was shown: there is no record
        // to store the editors into, and a blank one must not be made here.
        app().base().mainList.cancelUpdates();
        leaveEditMode();
        loadModificationEditors(CollectionRecord());
        prompts::error(emptyBaseMessage());
        return;
    }
    const QString quantity = DBEdit7->text();
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (editorChanged(QuantitySlot) && parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    if (m_loaded.rowid != app().base().mainList.rowIdAt(app().base().mainList.currentRow())) {
        // The editors hold another row than the list's current one.
        reloadKeepingTypedValues();
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    }

    // Only what the user changed is written: an editor left as loaded keeps
    // the stored value exactly, even one longer than the editor's width or
    // holding bytes that are not text.
    app().base().mainList.edit(m_loaded.record);
    for (const fields::Slot &s : fields::SlotOrder) {
        if (!editorChanged(s.number))
            continue;
        const QString field = QLatin1String(s.field);
        const QString text = inputText(s.number);
        QVariant value;
        if (s.number == QuantitySlot) {
            if (parsed.kind == editing::ParsedQuantity::Number)
                value = parsed.value;
        } else if (!text.isEmpty()) {
            value = text;
        }
        app().base().mainList.setFieldValue(field, value);
    }
    app().setLastPostOperation(1);
    try {
        app().base().mainList.post();
    } catch (const RecordChangedError &) {
        reloadKeepingTypedValues();
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    } catch (const VitroError &) {
        prompts::message(postFailureText(QStringLiteral("Post Error, update Reference")));
        return;
    }
    leaveEditMode();
    m_form.setActivePage(QStringLiteral("_Fiche"));
}

void ModificationPage::BitBtn9Click()
{
    app().base().mainList.cancelUpdates();
    leaveEditMode();
    app().setLastPostOperation(1);
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty());
    // Three tones: 500 Hz, 200 Hz, 500 Hz; the desktop offers one sound.
    for (int i = 0; i < 3; ++i)
        prompts::beep();
}

void ModificationPage::BitBtn10Click()
{
    if (!app().shell().FormReady || !app().base().table.isOpen() || app().base().table.recordCount() == 0)
        return;
    const QString question =
        tr2(QStringLiteral("L'enregistrement selectionné va etre supprimé\nLes données correspondantes seront "
                           "definitivement perdues\n\nContinuer ?"),
            QStringLiteral("The currently selected record will be destroyed\nAll Data will definitly be lost.\n\n"
                           "                        Proceed ?"));
    if (!proceedAfterWarning(question))
        return;
    if (!app().base().mainList.isActive() || app().base().mainList.currentRow() < 0)
        return;
    const qint64 deletedRow = app().base().mainList.rowIdAt(app().base().mainList.currentRow());
    app().base().mainList.deleteCurrent();
    app().setLastPostOperation(3);
    try {
        app().base().applyPendingChanges();
    } catch (const VitroError &) {
        // The record is still in the table: the list shows it again, current.
        app().base().mainList.cancelUpdates();
        app().base().mainList.locateRowId(deletedRow);
        prompts::message(postFailureText(tr2(QStringLiteral("Erreur Post durant suppression reference"),
                                             QStringLiteral("Post Error during delete reference"))));
    }
    m_form.UpdateRecordCountLine();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty());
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
    app().base().mainList.cancelUpdates();
    leaveEditMode();
    emit currentRecordChanged();
    loadModificationEditors(card::currentOrEmpty());
    return true;
}
