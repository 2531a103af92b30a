// The pick lists of the editing pages' combo boxes: each list is rebuilt,
// when it drops down, from the values its field already holds in the base.

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "card/editingwiring.h"
#include "card/editrules.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "shell/dropdowncombo.h"
#include "shell/mainwindow.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Empties a box's list; the text typed in it stays.
void replaceList(QComboBox *box, const QStringList &entries)
{
    // The typed text and cursor are saved first because clear() and addItems() change what the
    // edit line shows.
    const QString text = box->currentText();
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    box->clear();
    box->addItems(entries);
    // With no entry selected, the first item of the new list does not replace the user's text.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);
}

// Links a field to the drop-down handler of its combo boxes.
struct PickListHandler {
    const char *field;
    void (TForm1::*handler)();
};

// Each field has two boxes, one on the Modification page and one on the Création page, and
// wirePickLists connects both of them to the same handler.
const PickListHandler Handlers[] = {
    {"Country", &TForm1::ComboBox2DropDown},   {"Type", &TForm1::ComboBox4DropDown},
    {"Mode", &TForm1::ComboBox6DropDown},      {"Builder", &TForm1::ComboBox8DropDown},
    {"Alias", &TForm1::ComboBox10DropDown},    {"Range", &TForm1::ComboBox11DropDown},
    {"Year2", &TForm1::ComboBox14DropDown},    {"Frequency", &TForm1::ComboBox15DropDown},
    {"Supply", &TForm1::ComboBox16DropDown},   {"Use", &TForm1::ComboBox17DropDown},
    {"Power", &TForm1::ComboBox18DropDown},    {"Weight", &TForm1::ComboBox19DropDown},
    {"Doc", &TForm1::ComboBox20DropDown},      {"QteCollect", &TForm1::ComboBox21DropDown},
    {"Etat", &TForm1::ComboBox22DropDown},     {"NumSerie", &TForm1::ComboBox23DropDown},
    {"Tubes", &TForm1::ComboBox24DropDown},    {"Descriptio", &TForm1::ComboBox25DropDown},
};

} // namespace

void TForm1::FillPickList(const QString &field)
{
    // A field missing from the slot table raises VitroError before the base is queried.
    const fields::Slot *slot = fields::slotByField(field);
    if (!slot)
        throw VitroError(QStringLiteral("Champ inconnu : %1").arg(field));
    // The statement runs first: when it fails both lists stay as they were.
    const QStringList values =
        editing::distinctValues(basestore::Connection::instance().database(), DM->Table1.sqlName(), field);
    auto *modifBox = ctl<QComboBox>(QLatin1String(slot->modifInput));
    auto *createBox = ctl<QComboBox>(QLatin1String(slot->createInput));
    const QString page = activePageName();
    // Only the box on the active page gets the values; the other box is emptied, so it never shows
    // a list read earlier.
    replaceList(createBox, page == QLatin1String("_Creation") ? values : QStringList());
    replaceList(modifBox, page == QLatin1String("_Modification") ? values : QStringList());
}

// Each handler reads the list of its own field whenever the box drops down, so the values the base
// already holds are current.
void TForm1::ComboBox2DropDown() { FillPickList(QStringLiteral("Country")); }
void TForm1::ComboBox4DropDown() { FillPickList(QStringLiteral("Type")); }
void TForm1::ComboBox6DropDown() { FillPickList(QStringLiteral("Mode")); }
void TForm1::ComboBox8DropDown() { FillPickList(QStringLiteral("Builder")); }
void TForm1::ComboBox10DropDown() { FillPickList(QStringLiteral("Alias")); }
void TForm1::ComboBox11DropDown() { FillPickList(QStringLiteral("Range")); }
void TForm1::ComboBox14DropDown() { FillPickList(QStringLiteral("Year2")); }
void TForm1::ComboBox15DropDown() { FillPickList(QStringLiteral("Frequency")); }
void TForm1::ComboBox16DropDown() { FillPickList(QStringLiteral("Supply")); }
void TForm1::ComboBox17DropDown() { FillPickList(QStringLiteral("Use")); }
void TForm1::ComboBox18DropDown() { FillPickList(QStringLiteral("Power")); }
void TForm1::ComboBox19DropDown() { FillPickList(QStringLiteral("Weight")); }
void TForm1::ComboBox20DropDown() { FillPickList(QStringLiteral("Doc")); }
void TForm1::ComboBox21DropDown() { FillPickList(QStringLiteral("QteCollect")); }
void TForm1::ComboBox22DropDown() { FillPickList(QStringLiteral("Etat")); }
void TForm1::ComboBox23DropDown() { FillPickList(QStringLiteral("NumSerie")); }
void TForm1::ComboBox24DropDown() { FillPickList(QStringLiteral("Tubes")); }
void TForm1::ComboBox25DropDown() { FillPickList(QStringLiteral("Descriptio")); }

namespace card {

void wirePickLists(TForm1 &form)
{
    TForm1 *f = &form;
    for (const PickListHandler &h : Handlers) {
        const fields::Slot *slot = fields::slotByField(QLatin1String(h.field));
        for (const char *box : {slot->modifInput, slot->createInput}) {
            // A control that is not a DropDownComboBox has no dropDown signal and is skipped.
            auto *combo = qobject_cast<ui::DropDownComboBox *>(form.control(QLatin1String(box)));
            if (!combo)
                continue;
            // The member pointer is copied so that the lambda captures it by value rather than
            // through the loop's reference.
            auto handler = h.handler;
            // The handler runs through runCommand, like the other card commands.
            QObject::connect(combo, &ui::DropDownComboBox::dropDown, f,
                             [f, handler] { f->runCommand([f, handler] { (f->*handler)(); }); });
        }
    }
}

} // namespace card
