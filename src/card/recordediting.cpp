// The Modification page: editing, storing, cancelling and deleting the
// current record of the main list.

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "card/cardstate.h"
#include "card/editinputs.h"
#include "card/editingwiring.h"
#include "card/editrules.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/dropdowncombo.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using shell::tr2;

namespace {

const char *const MainPages[] = {"_Fiche", "_Modification", "_Creation", "_Recherche", "_SQL", "_Gestion", "_Aide"};

// The editors whose released keys open an edit.
const char *const KeyEditors[] = {"DBEdit1", "DBEdit7", "DBMemo2", "Edit15", "Edit16", "Edit53"};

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

// The stored record is no longer the one the editors were loaded from: the
// record is read again and shown, the editors the user left alone take its
// new values, and those the user changed keep what was typed. Nothing the
// other program stored and nothing the user typed is lost; the edit stays
// open for the user to save again.
void reloadKeepingTypedValues(TForm1 &form)
{
    QHash<QString, QString> typed;
    for (const fields::Slot &s : fields::SlotOrder)
        if (card::editorChanged(form, s.modifInput))
            typed.insert(QLatin1String(s.modifInput), card::inputText(form, QLatin1String(s.modifInput)));
    DM->Query2.cancelUpdates();
    form.showCurrentRecord();
    form.loadModificationEditors(card::currentOrEmpty());
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
        card::setInputText(form, it.key(), it.value());
}

// Ends edit mode in the window: commands back to browse, list usable, tabs shown.
void leaveEditMode(TForm1 &form)
{
    card::setBrowseButtons(form, false);
    form.control(QStringLiteral("DBGrid1"))->setEnabled(true);
    card::RecordEditOpen = false;
    form.SetOtherTabsVisible(QStringLiteral("_Modification"), true);
}

// Runs a reaction to the user's input as a command of its own, or inside
// the command that caused it (a chooser, a copy).
void react(TForm1 &form, void (TForm1::*handler)())
{
    if (TForm1::commandRunning())
        (form.*handler)();
    else
        form.runCommand([&form, handler] { (form.*handler)(); });
}

class KeyReleaseWatcher : public QObject
{
public:
    KeyReleaseWatcher(TForm1 &form) : QObject(&form), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease)
            react(m_form, &TForm1::DBEdit1_17KeyUp);
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
};

} // namespace

void TForm1::SetOtherTabsVisible(const QString &pageName, bool visible)
{
    QTabWidget *tabs = pageControl1();
    QWidget *keep = control(pageName);
    QWidget *active = tabs->currentWidget();
    for (const char *name : MainPages) {
        QWidget *page = control(QLatin1String(name));
        if (page == keep || page == active)
            continue;
        tabs->setTabVisible(tabs->indexOf(page), visible);
    }
}

void TForm1::BeginRecordEdit()
{
    card::setBrowseButtons(*this, true);
    // The current record must not change under the edit.
    control(QStringLiteral("DBGrid1"))->setEnabled(false);
    card::RecordEditOpen = true;
    SetOtherTabsVisible(QStringLiteral("_Modification"), false);
}

void TForm1::DBEdit1_17KeyUp()
{
    BeginRecordEdit();
}

void TForm1::ComboBox3579Change()
{
    BeginRecordEdit();
}

void TForm1::loadModificationEditors(const CollectionRecord &record)
{
    for (const fields::Slot &s : fields::SlotOrder)
        card::setInputText(*this, QLatin1String(s.modifInput), record.text(QLatin1String(s.field)));
    card::rememberLoaded(*this, record);
}

void TForm1::fillModificationEditors(const CollectionRecord &r)
{
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString input = QLatin1String(s.modifInput);
        if (input.startsWith(QLatin1String("ComboBox")))
            ctl<QComboBox>(input)->setCurrentText(r.text(QLatin1String(s.field)));
        else if (input.startsWith(QLatin1String("Edit")))
            ctl<QLineEdit>(input)->setText(r.text(QLatin1String(s.field)));
    }
    card::rememberLoaded(*this, r);
}

void TForm1::_ModificationShow()
{
    card::LastPostOperation = 1;
    loadModificationEditors(card::currentOrEmpty());
    card::setBrowseButtons(*this, false);
    static const char *const choosers[] = {"BitBtn6", "BitBtn7", "BitBtn26"};
    card::showCaptionedInputs(*this, &fields::Slot::modifInput, choosers);
    // A base that could not be opened (a damaged file) is not an empty one.
    if (!DM->Table1.isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    if (DM->Table1.recordCount() == 0) {
        prompts::error(emptyBaseMessage());
        setActivePage(QStringLiteral("_Creation"));
    }
}

void TForm1::BitBtn6Click()
{
    card::choosePicture(*this, QStringLiteral("Edit15"));
    BeginRecordEdit();
}

void TForm1::BitBtn7Click()
{
    card::choosePicture(*this, QStringLiteral("Edit16"));
    BeginRecordEdit();
}

void TForm1::BitBtn26Click()
{
    card::chooseAttachedFile(*this, QStringLiteral("Edit53"));
    BeginRecordEdit();
}

void TForm1::BitBtn8Click()
{
    if (!DM->Query2.isActive() || DM->Query2.currentRow() < 0) {
        // The base became empty while the page was shown: there is no record
        // to store the editors into, and a blank one must not be made here.
        DM->Query2.cancelUpdates();
        leaveEditMode(*this);
        loadModificationEditors(CollectionRecord());
        prompts::error(emptyBaseMessage());
        return;
    }
    const card::LoadedRecord &shown = card::loadedRecord();
    const QString quantity = card::inputText(*this, QStringLiteral("DBEdit7"));
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (card::editorChanged(*this, "DBEdit7") && parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    if (shown.rowid != DM->Query2.rowIdAt(DM->Query2.currentRow())) {
        // The editors hold another row than the list's current one.
        reloadKeepingTypedValues(*this);
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    }

    // Only what the user changed is written: an editor left as loaded keeps
    // the stored value exactly, even one longer than the editor's width or
    // holding bytes that are not text.
    DM->Query2.edit(shown.record);
    for (const fields::Slot &s : fields::SlotOrder) {
        if (!card::editorChanged(*this, s.modifInput))
            continue;
        const QString field = QLatin1String(s.field);
        const QString text = card::inputText(*this, QLatin1String(s.modifInput));
        QVariant value;
        if (field == QLatin1String("Quantity")) {
            if (parsed.kind == editing::ParsedQuantity::Number)
                value = parsed.value;
        } else if (!text.isEmpty()) {
            value = text;
        }
        DM->Query2.setFieldValue(field, value);
    }
    card::LastPostOperation = 1;
    try {
        DM->Query2.post();
    } catch (const RecordChangedError &) {
        reloadKeepingTypedValues(*this);
        prompts::current().message(recordChangedMessage(), prompts::Icon::Warning);
        return;
    } catch (const VitroError &) {
        prompts::message(QStringLiteral("Post Error, update Reference"));
        return;
    }
    leaveEditMode(*this);
    setActivePage(QStringLiteral("_Fiche"));
}

void TForm1::BitBtn9Click()
{
    DM->Query2.cancelUpdates();
    leaveEditMode(*this);
    card::LastPostOperation = 1;
    showCurrentRecord();
    loadModificationEditors(card::currentOrEmpty());
    // Three tones: 500 Hz, 200 Hz, 500 Hz; the desktop offers one sound.
    for (int i = 0; i < 3; ++i)
        prompts::beep();
}

void TForm1::BitBtn10Click()
{
    if (!shell::FormReady || !DM->Table1.isOpen() || DM->Table1.recordCount() == 0)
        return;
    const QString question =
        tr2(QStringLiteral("L'enregistrement selectionné va etre supprimé\nLes données correspondantes seront "
                           "definitivement perdues\n\nContinuer ?"),
            QStringLiteral("The currently selected record will be destroyed\nAll Data will definitly be lost.\n\n"
                           "                        Proceed ?"));
    if (!proceedAfterWarning(question))
        return;
    if (!DM->Query2.isActive() || DM->Query2.currentRow() < 0)
        return;
    const qint64 deletedRow = DM->Query2.rowIdAt(DM->Query2.currentRow());
    DM->Query2.deleteCurrent();
    card::LastPostOperation = 3;
    try {
        DM->applyPendingChanges();
    } catch (const VitroError &) {
        // The record is still in the table: the list shows it again, current.
        DM->Query2.cancelUpdates();
        DM->Query2.locateRowId(deletedRow);
        prompts::message(tr2(QStringLiteral("Erreur Post durant suppression reference"),
                             QStringLiteral("Post Error during delete reference")));
    }
    UpdateRecordCountLine();
    showCurrentRecord();
    loadModificationEditors(card::currentOrEmpty());
    card::setBrowseButtons(*this, false);
}

bool TForm1::confirmLeaveEditing()
{
    if (card::RecordEditOpen) {
        const QString question =
            tr2(QStringLiteral("La fiche en cours de modification n'a pas été enregistrée.\n"
                               "Les modifications seront perdues.\n\nContinuer ?"),
                QStringLiteral("The card being modified has not been saved.\nThe modifications will be lost.\n\nProceed ?"));
        if (!proceedAfterWarning(question))
            return false;
        DM->Query2.cancelUpdates();
        leaveEditMode(*this);
        showCurrentRecord();
        loadModificationEditors(card::currentOrEmpty());
    }
    if (card::CreationOpen) {
        bool typed = false;
        for (const fields::Slot &s : fields::SlotOrder)
            typed = typed || !card::inputText(*this, QLatin1String(s.createInput)).isEmpty();
        if (typed) {
            const QString question =
                tr2(QStringLiteral("La fiche en cours de création n'a pas été enregistrée.\n"
                                   "Elle sera perdue.\n\nContinuer ?"),
                    QStringLiteral("The card being created has not been saved.\nIt will be lost.\n\nProceed ?"));
            if (!proceedAfterWarning(question))
                return false;
        }
        card::CreationOpen = false;
        control(QStringLiteral("BitBtn13"))->setEnabled(false);
        control(QStringLiteral("BitBtn14"))->setEnabled(false);
        SetOtherTabsVisible(QStringLiteral("_Creation"), true);
    }
    return true;
}

namespace card {

void wireRecordEditing(TForm1 &form)
{
    TForm1 *f = &form;
    ui::onClicks(form, {{"BitBtn8", &TForm1::BitBtn8Click}, {"BitBtn9", &TForm1::BitBtn9Click},
                        {"BitBtn10", &TForm1::BitBtn10Click}, {"BitBtn6", &TForm1::BitBtn6Click},
                        {"BitBtn7", &TForm1::BitBtn7Click}, {"BitBtn26", &TForm1::BitBtn26Click}});

    auto *watcher = new KeyReleaseWatcher(form);
    for (const char *name : KeyEditors) {
        QWidget *w = form.control(QLatin1String(name));
        w->installEventFilter(watcher);
        // A change made with the mouse (paste, cut) is an edit as well.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            QObject::connect(edit, &QLineEdit::textEdited, f, [f] { react(*f, &TForm1::DBEdit1_17KeyUp); });
        else if (auto *memo = qobject_cast<ui::NoteEdit *>(w))
            QObject::connect(memo, &ui::NoteEdit::undoAvailable, f, [f](bool available) {
                if (available)
                    react(*f, &TForm1::DBEdit1_17KeyUp);
            });
    }
    for (const fields::Slot &s : fields::SlotOrder) {
        auto *combo = qobject_cast<ui::DropDownComboBox *>(form.control(QLatin1String(s.modifInput)));
        if (!combo)
            continue;
        // Typed or picked by the user; filling the box from the record, or
        // opening and closing its list, is no edit.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, f, [f] { react(*f, &TForm1::ComboBox3579Change); });
        QObject::connect(combo, &ui::DropDownComboBox::picked, f, [f] { react(*f, &TForm1::ComboBox3579Change); });
    }

    markSpecialInputs(form, QStringLiteral("DBEdit7"), {"Edit15", "Edit16", "Edit53"});
    form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo2"))->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace card
