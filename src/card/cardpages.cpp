// The card page and the two editing pages.

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "card/editingwiring.h"
#include "card/editinputs.h"
#include "card/ui/cardpage.h"
#include "card/ui/mainlistview.h"
#include "shell/pages.h"
#include "shell/widgets.h"

#include <QTabWidget>

namespace pages {

namespace {

void bold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The inputs of an editing page: the label above its input, two columns.
void buildEditingInputs(TForm1 &f, QWidget *page, bool modification)
{
    int row = 0;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == 24)
            break;
        const int column = row % 2;
        const int x = 8 + column * 362;
        const int y = 6 + (row / 2) * 38;
        const QString labelName = QLatin1String(modification ? s.modifLabel : s.createLabel);
        const QString inputName = QLatin1String(modification ? s.modifInput : s.createInput);
        auto *label = ui::label(f, page, labelName, QRect(x, y, 300, 14), QString::fromUtf8(s.designCaption));
        ui::setTextColor(label, Qt::blue);
        const int width = fields::fieldWidth(QLatin1String(s.field));
        QWidget *input;
        if (inputName.startsWith(QLatin1String("ComboBox")))
            input = ui::combo(f, page, inputName, QRect(x, y + 14, 350, 21), width);
        else
            input = ui::edit(f, page, inputName, QRect(x, y + 14, 350, 21), width);
        if (s.number == 1)
            bold(input);
        if (s.number >= 21) {
            input->resize(326, 21);
            static const char *const modChoosers[] = {"BitBtn6", "BitBtn7", "BitBtn26"};
            static const char *const newChoosers[] = {"BitBtn11", "BitBtn12", "BitBtn31"};
            const char *chooser = (modification ? modChoosers : newChoosers)[s.number - 21];
            ui::button(f, page, QLatin1String(chooser), QRect(x + 328, y + 14, 22, 21), QStringLiteral("..."));
        }
        ++row;
    }
    const int memoTop = 6 + ((row + 1) / 2) * 38 + 4;
    ui::memo(f, page, QLatin1String(modification ? "DBMemo2" : "Memo1"), QRect(8, memoTop, 712, 560 - memoTop), false);
}

void buildModification(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Modification"));
    buildEditingInputs(f, page, true);
    auto *del = ui::button(f, page, QStringLiteral("BitBtn10"), QRect(8, 570, 160, 28), QStringLiteral("Suppression fiche"));
    bold(del);
    ui::setTextColor(del, Qt::red);
    auto *cancel = ui::button(f, page, QStringLiteral("BitBtn9"), QRect(290, 570, 160, 28), QStringLiteral("Annulation modif."));
    cancel->setEnabled(false);
    auto *save = ui::button(f, page, QStringLiteral("BitBtn8"), QRect(560, 570, 160, 28), QStringLiteral("Validation modif."));
    bold(save);
    ui::setTextColor(save, Qt::red);
    save->setEnabled(false);
}

void buildCreation(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Creation"));
    buildEditingInputs(f, page, false);
    auto *clear = ui::button(f, page, QStringLiteral("BitBtn13"), QRect(8, 570, 100, 28), QStringLiteral("Effacer"));
    clear->setEnabled(false);
    ui::button(f, page, QStringLiteral("BitBtn43"), QRect(116, 570, 100, 28), QStringLiteral("Dupliquer"));
    ui::button(f, page, QStringLiteral("BitBtn15"), QRect(290, 570, 160, 28), QStringLiteral("Abandon création"));
    auto *save = ui::button(f, page, QStringLiteral("BitBtn14"), QRect(560, 570, 160, 28), QStringLiteral("Valider création"));
    bold(save);
    ui::setTextColor(save, Qt::red);
    save->setEnabled(false);
}

// The card and the main list speak to the rest of the window through the
// window: the Modification page's editors follow the record shown, the
// card follows the list, and the list's buttons follow the captions.
void connectCardAndList(TForm1 &form)
{
    CardPage *card = form.cardPage();
    MainListView *list = form.mainList();
    list->connectList();
    if (DM)
        QObject::connect(&DM->Query2, &MainList::currentChanged, card, &CardPage::followCurrentRecord);
    QObject::connect(card, &CardPage::currentRecordShown, &form, [&form](const CollectionRecord &r) {
        form.ctl<QLineEdit>(QStringLiteral("DBEdit1"))->setText(r.text(QStringLiteral("Reference")));
        form.ctl<QLineEdit>(QStringLiteral("DBEdit7"))->setText(r.text(QStringLiteral("Quantity")));
        form.ctl<ui::NoteEdit>(QStringLiteral("DBMemo2"))->setPlainText(r.text(QStringLiteral("Note")));
    });
    QObject::connect(card, &CardPage::recordRefreshed, &form, &TForm1::fillModificationEditors);
    QObject::connect(card, &CardPage::captionsShown, list, &MainListView::showColumnButtons);
    QObject::connect(list, &MainListView::recordChosen, card, &CardPage::ChooseShownPicture);
    QObject::connect(list, &MainListView::recordStepped, card, &CardPage::RefreshRecordView);
    QObject::connect(list, &MainListView::browsing, &form, [&form] { card::setBrowseButtons(form, false); });
}

} // namespace

void buildCardPages(TForm1 &form)
{
    form.cardPage()->build();
    form.mainList()->buildColumnButtons(form.cardPage());
    buildModification(form);
    buildCreation(form);
    connectCardAndList(form);
    card::wireRecordEditing(form);
    card::wireRecordCreation(form);
    card::wirePickLists(form);
}

} // namespace pages
