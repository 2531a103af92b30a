// The Création page: a new record with the next index, built from the
// page's inputs or copied from the current record.

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "card/cardstate.h"
#include "card/editinputs.h"
#include "card/editingwiring.h"
#include "card/editrules.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QLineEdit>

using shell::tr2;

namespace {

// The inputs whose change opens a creation.
const char *const ChangeInputs[] = {"Edit17", "Edit22", "Edit23", "Edit25", "Edit27", "Memo1"};

// Set while the show handler empties the inputs: that is no change.
bool g_showing = false;

// Every input of the page is written through here, so an unchanged memo is skipped before the
// shared card::setInputText runs.
void setInputText(TForm1 &form, const QString &name, const QString &text)
{
    // Setting the memo's own text again would count as a change and open a
    // creation.
    if (auto *memo = qobject_cast<ui::NoteEdit *>(form.control(name)); memo && memo->toPlainText() == text)
        return;
    card::setInputText(form, name, text);
}

// Clears the six text inputs and all the pick boxes, then disables the empty and store commands,
// which stay off until Edit17_35Change sees a change.
void emptyInputs(TForm1 &form)
{
    static const char *const order[] = {"Edit17", "Edit22", "Edit23", "Edit25", "Edit27", "Memo1",
                                        "ComboBox2", "ComboBox4", "ComboBox6", "ComboBox8", "ComboBox12", "ComboBox13"};
    for (const char *name : order)
        setInputText(form, QLatin1String(name), QString());
    // ComboBox26 to ComboBox37, twelve boxes, are cleared by number rather than by name.
    for (int n = 26; n <= 37; ++n)
        setInputText(form, QStringLiteral("ComboBox%1").arg(n), QString());
    form.control(QStringLiteral("BitBtn13"))->setEnabled(false);
    form.control(QStringLiteral("BitBtn14"))->setEnabled(false);
}

void endCreation(TForm1 &form)
{
    card::CreationOpen = false;
    form.SetOtherTabsVisible(QStringLiteral("_Creation"), true);
}

} // namespace

void TForm1::_CreationShow()
{
    // Emptying the inputs fires their change signals; the flag makes Edit17_35Change return early,
    // so showing the page never counts as starting a creation.
    g_showing = true;
    emptyInputs(*this);
    g_showing = false;
    // Showing the page always starts with no creation open.
    card::CreationOpen = false;
    static const char *const choosers[] = {"BitBtn11", "BitBtn12", "BitBtn31"};
    card::showCaptionedInputs(*this, &fields::Slot::createInput, choosers);
}

void TForm1::Edit17_35Change()
{
    // Only a change made while the Création page is active counts, a copy by BitBtn43 included; it
    // enables empty and store, marks the creation open and hides the other tabs until endCreation
    // shows them again.
    if (g_showing || activePageName() != QLatin1String("_Creation"))
        return;
    control(QStringLiteral("BitBtn13"))->setEnabled(true);
    control(QStringLiteral("BitBtn14"))->setEnabled(true);
    card::CreationOpen = true;
    SetOtherTabsVisible(QStringLiteral("_Creation"), false);
}

void TForm1::BitBtn11Click()
{
    card::choosePicture(*this, QStringLiteral("Edit22"));
}

void TForm1::BitBtn12Click()
{
    card::choosePicture(*this, QStringLiteral("Edit23"));
}

void TForm1::BitBtn31Click()
{
    card::chooseAttachedFile(*this, QStringLiteral("Edit27"));
}

void TForm1::BitBtn13Click()
{
    emptyInputs(*this);
}

void TForm1::BitBtn43Click()
{
    const CollectionRecord r = card::currentOrEmpty();
    // Each slot copies its field into its creation input; each write counts as a change, so the
    // copy opens a creation.
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        // The quantity is copied with every digit it has, so a copy stores
        // the same number.
        const QString text = field == QLatin1String("Quantity") ? editing::quantityText(r.value(field)) : r.text(field);
        setInputText(*this, QLatin1String(s.createInput), text);
    }
}

void TForm1::BitBtn15Click()
{
    endCreation(*this);
    setActivePage(QStringLiteral("_Fiche"));
}

void TForm1::BitBtn14Click()
{
    // Each check stops before the base is written: an empty reference, a form not ready
    // (silently), no open base, then a quantity that does not parse.
    const QString reference = card::inputText(*this, QStringLiteral("Edit17"));
    if (reference.isEmpty()) {
        prompts::error(tr2(QStringLiteral("La référence ne peut etre nulle."), QStringLiteral("The reference cannot be empty.")));
        return;
    }
    if (!shell::FormReady)
        return;
    if (!DM->Table1.isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    const QString quantity = card::inputText(*this, QStringLiteral("Edit25"));
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    QSqlDatabase db = basestore::Connection::instance().database();
    const QString table = DM->Table1.sqlName();
    // An existing reference only raises a question: Ok stores a duplicate, any other answer
    // returns with the inputs kept.
    if (editing::referenceExists(db, table, reference)) {
        const QString question =
            tr2(QStringLiteral("La référence \"%1\"\nexiste déja dans la base.\n\nVoulez vous créer un doublon ?").arg(reference),
                QStringLiteral("The reference \"%1\"\nalready exist in the database.\n\nDo you want to create it twice ?").arg(reference));
        if (prompts::current().ask(question, prompts::Icon::Question, prompts::Answer::Ok, prompts::Answer::Cancel)
            != prompts::Answer::Ok)
            return;
    }

    // Built from every slot: the quantity comes from the parse above, so an entry that is neither
    // Invalid nor a Number stores 0.0, and any empty input stores null rather than empty text.
    CollectionRecord record;
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        if (field == QLatin1String("Quantity")) {
            record.setValue(field, parsed.kind == editing::ParsedQuantity::Number ? parsed.value : 0.0);
            continue;
        }
        const QString text = card::inputText(*this, QLatin1String(s.createInput));
        record.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    card::LastPostOperation = 2;
    try {
        // The insert picks the index; an IndexRangeError shows its own message, while any other
        // VitroError shows a generic post message.
        card::NewIndexUn = qint64(editing::insertWithNextIndex(db, table, record));
    } catch (const editing::IndexRangeError &e) {
        prompts::error(e.message());
        return;
    } catch (const VitroError &) {
        // Nothing was stored; the page keeps its inputs for another try.
        prompts::message(tr2(QStringLiteral("Erreur Post durant insertion reference"),
                             QStringLiteral("Post Error while insert reference")));
        return;
    }
    // The record is in the table: the creation is over whatever follows.
    endCreation(*this);
    // The list is closed and reopened so it reads the new record, then located by the new index; a
    // record not found is only warned about, and the page still moves to the card.
    DM->Query2.close();
    DM->Query2.setStatement(table, QStringLiteral("Reference, Country"));
    DM->Query2.open();
    DM->Query2.setTitleColor(1, QColor(0x00, 0xFF, 0x00));
    DM->Query2.setTitleColor(3, palette().color(QPalette::Button));
    if (!DM->Query2.locate(double(card::NewIndexUn)))
        prompts::current().message(
            tr2(QStringLiteral("La fiche   %1 n'a pas été trouvée dans la base de données").arg(card::NewIndexUn),
                QStringLiteral("Record  %1 not found anymore in the database").arg(card::NewIndexUn)),
            prompts::Icon::Warning);
    setActivePage(QStringLiteral("_Fiche"));
    UpdateRecordCountLine();
}

namespace card {

// Connects each button of the page to its handler and each change input to Edit17_35Change; the
// form is the context of every connection, so none outlives it.
void wireRecordCreation(TForm1 &form)
{
    TForm1 *f = &form;
    ui::onClicks(form, {{"BitBtn11", &TForm1::BitBtn11Click}, {"BitBtn12", &TForm1::BitBtn12Click},
                        {"BitBtn31", &TForm1::BitBtn31Click}, {"BitBtn13", &TForm1::BitBtn13Click},
                        {"BitBtn43", &TForm1::BitBtn43Click}, {"BitBtn14", &TForm1::BitBtn14Click},
                        {"BitBtn15", &TForm1::BitBtn15Click}});
    // The change rule reacts to typing and to the page's own commands alike;
    // it only switches states, so it runs inside whatever caused the change.
    for (const char *name : ChangeInputs) {
        QWidget *w = form.control(QLatin1String(name));
        // A listed input that is neither a line edit nor a note edit gets no change connection.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            QObject::connect(edit, &QLineEdit::textChanged, f, [f] { f->Edit17_35Change(); });
        else if (auto *memo = qobject_cast<ui::NoteEdit *>(w))
            QObject::connect(memo, &ui::NoteEdit::textChanged, f, [f] { f->Edit17_35Change(); });
    }
    markSpecialInputs(form, QStringLiteral("Edit25"), {"Edit22", "Edit23", "Edit27"});
    form.ctl<QLineEdit>(QStringLiteral("Edit25"))->setMaxLength(32767);
    form.ctl<ui::NoteEdit>(QStringLiteral("Memo1"))->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace card
