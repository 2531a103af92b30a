#include "card/ui/creationpage.h"

#include "bases/datamodule.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/editrules.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/controls/noteedit.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using language::tr2;

namespace {

constexpr int QuantitySlot = 20;

} // namespace

CreationPage::CreationPage(TForm1 &form)
    : EditingPage(form, false)
{
}

void CreationPage::build()
{
    TForm1 &f = m_form;
    static const char *const choosers[] = {"BitBtn11", "BitBtn12", "BitBtn31"};
    const std::array<QPushButton *, 3> chooserButtons = buildInputs(choosers);
    BitBtn11 = chooserButtons[0];
    BitBtn12 = chooserButtons[1];
    BitBtn31 = chooserButtons[2];
    Edit17 = lineInput(1);
    Edit25 = lineInput(QuantitySlot);
    Edit22 = lineInput(21);
    Edit23 = lineInput(22);
    Edit27 = lineInput(23);
    Memo1 = qobject_cast<ui::NoteEdit *>(input(fields::SlotCount));
    BitBtn13 = ui::button(this, QStringLiteral("BitBtn13"), QRect(), QStringLiteral("Effacer"));
    BitBtn13->setEnabled(false);
    BitBtn43 = ui::button(this, QStringLiteral("BitBtn43"), QRect(), QStringLiteral("Dupliquer"));
    BitBtn15 = ui::button(this, QStringLiteral("BitBtn15"), QRect(), QStringLiteral("Abandon création"));
    BitBtn14 = ui::button(this, QStringLiteral("BitBtn14"), QRect(), QStringLiteral("Valider création"));
    ui::setBoldTextColor(BitBtn14, Qt::red);
    BitBtn14->setEnabled(false);
    placeCommands({{BitBtn13, 64}, {BitBtn43, 64}, {BitBtn15, 107}, {BitBtn14, 107}});

    onClick(BitBtn11, &CreationPage::BitBtn11Click);
    onClick(BitBtn12, &CreationPage::BitBtn12Click);
    onClick(BitBtn31, &CreationPage::BitBtn31Click);
    onClick(BitBtn13, &CreationPage::BitBtn13Click);
    onClick(BitBtn43, &CreationPage::BitBtn43Click);
    onClick(BitBtn14, &CreationPage::BitBtn14Click);
    onClick(BitBtn15, &CreationPage::BitBtn15Click);
    // The change rule reacts to typing and to the page's own commands alike;
    // it only switches states, so it runs inside whatever caused the change.
    for (QLineEdit *edit : {Edit17, Edit22, Edit23, Edit25, Edit27})
        connect(edit, &QLineEdit::textChanged, this, &CreationPage::Edit17_35Change);
    connect(Memo1, &ui::NoteEdit::textChanged, this, &CreationPage::Edit17_35Change);
    markSpecialInputs();
    Edit25->setMaxLength(32767);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CreationPage::setInputText(int slot, const QString &text)
{
    // Setting the memo's own text again would count as a change and open a
    // creation.
    if (input(slot) == Memo1 && Memo1->toPlainText() == text)
        return;
    card::setInputText(input(slot), text);
}

void CreationPage::emptyInputs()
{
    // The inputs whose change opens a creation first (Edit17, Edit22,
    // Edit23, Edit25, Edit27, Memo1), then the boxes.
    for (int slot : {1, 21, 22, QuantitySlot, 23, fields::SlotCount})
        setInputText(slot, QString());
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        if (qobject_cast<QComboBox *>(input(slot)))
            setInputText(slot, QString());
    BitBtn13->setEnabled(false);
    BitBtn14->setEnabled(false);
}

bool CreationPage::creationOpen() const
{
    return app().editMode() == AppState::EditMode::Creation;
}

void CreationPage::endCreation()
{
    app().leaveEditMode(AppState::EditMode::Creation);
}

void CreationPage::_CreationShow()
{
    m_showing = true;
    emptyInputs();
    m_showing = false;
    app().leaveEditMode(AppState::EditMode::Creation);
    showCaptionedInputs();
}

void CreationPage::Edit17_35Change()
{
    if (m_showing || !isShownPage())
        return;
    BitBtn13->setEnabled(true);
    BitBtn14->setEnabled(true);
    app().setEditMode(AppState::EditMode::Creation);
}

void CreationPage::BitBtn11Click()
{
    choosePicture(Edit22);
}

void CreationPage::BitBtn12Click()
{
    choosePicture(Edit23);
}

void CreationPage::BitBtn31Click()
{
    chooseAttachedFile(Edit27);
}

void CreationPage::BitBtn13Click()
{
    emptyInputs();
}

void CreationPage::BitBtn43Click()
{
    const CollectionRecord r = card::currentOrEmpty();
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString field = QLatin1String(s.field);
        // The quantity is copied with every digit it has, so a copy stores
        // the same number.
        const QString text = s.number == QuantitySlot ? editing::quantityText(r.value(field)) : r.text(field);
        setInputText(s.number, text);
    }
}

void CreationPage::BitBtn15Click()
{
    endCreation();
    m_form.setActivePage(QStringLiteral("_Fiche"));
}

void CreationPage::BitBtn14Click()
{
    const QString reference = Edit17->text();
    if (reference.isEmpty()) {
        prompts::error(tr2(QStringLiteral("La référence ne peut etre nulle."), QStringLiteral("The reference cannot be empty.")));
        return;
    }
    if (!app().shell().FormReady)
        return;
    if (!app().base().table.isOpen()) {
        prompts::error(card::noBaseOpenMessage());
        return;
    }
    const QString quantity = Edit25->text();
    const editing::ParsedQuantity parsed = editing::parseQuantity(quantity);
    if (parsed.kind == editing::ParsedQuantity::Invalid) {
        prompts::error(card::invalidQuantityMessage(quantity));
        return;
    }
    QSqlDatabase db = basestore::Connection::instance().database();
    const QString table = app().base().table.sqlName();
    if (editing::referenceExists(db, table, reference)) {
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
            record.setValue(field, parsed.kind == editing::ParsedQuantity::Number ? parsed.value : 0.0);
            continue;
        }
        const QString text = inputText(s.number);
        record.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    app().setLastPostOperation(2);
    try {
        m_newIndexUn = qint64(editing::insertWithNextIndex(db, table, record));
    } catch (const editing::IndexRangeError &e) {
        prompts::error(e.message());
        return;
    } catch (const VitroError &) {
        // Nothing was stored; the page keeps its inputs for another try.
        prompts::message(postFailureText(tr2(QStringLiteral("Erreur Post durant insertion reference"),
                                             QStringLiteral("Post Error while insert reference"))));
        return;
    }
    // The record is in the table: the creation is over whatever follows.
    endCreation();
    app().base().mainList.close();
    app().base().mainList.setStatement(table, QStringLiteral("Reference, Country"));
    app().base().mainList.open();
    app().base().mainList.setTitleColor(1, QColor(0x00, 0xFF, 0x00));
    app().base().mainList.setTitleColor(3, m_form.palette().color(QPalette::Button));
    if (!app().base().mainList.locate(double(m_newIndexUn)))
        prompts::current().message(
            tr2(QStringLiteral("La fiche   %1 n'a pas été trouvée dans la base de données").arg(m_newIndexUn),
                QStringLiteral("Record  %1 not found anymore in the database").arg(m_newIndexUn)),
            prompts::Icon::Warning);
    m_form.setActivePage(QStringLiteral("_Fiche"));
    m_form.UpdateRecordCountLine();
}

bool CreationPage::confirmLeave()
{
    if (!creationOpen())
        return true;
    bool typed = false;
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
    BitBtn13->setEnabled(false);
    BitBtn14->setEnabled(false);
    app().leaveEditMode(AppState::EditMode::Creation);
    return true;
}
