// The card page and the two editing pages.

#include "bases/fields.h"
#include "card/editingwiring.h"
#include "card/fieldtooltips.h"
#include "card/openfiles.h"
#include "shell/pages.h"
#include "shell/pageicons.h"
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

void buildFiche(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Fiche"));
    auto *index = ui::label(f, page, QStringLiteral("DBText25"), QRect(24, 6, 80, 16));
    bold(index);
    ui::setTextColor(index, Qt::red);
    int y = 28;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == 24)
            break;
        if (s.number != 1) {
            auto *b = ui::button(f, page, QStringLiteral("BitBtn_%1").arg(fields::twoDigits(s.tableIndex)),
                                 QRect(4, y, 16, 16));
            b->setFocusPolicy(Qt::NoFocus);
        }
        ui::label(f, page, QLatin1String(s.masterLabel), QRect(24, y, 110, 16), QString::fromUtf8(s.designCaption));
        auto *value = ui::label(f, page, QLatin1String(s.cardValue), QRect(138, y, 240, 16));
        if (s.number == 1)
            bold(value);
        if (s.number >= 21) {
            const char *open = s.number == 21 ? "BitBtn50" : s.number == 22 ? "BitBtn51" : "BitBtn25";
            auto *b = ui::button(f, page, QLatin1String(open), QRect(382, y, 21, 16), QStringLiteral("..."));
            b->setCursor(Qt::PointingHandCursor);
            b->setVisible(false);
        }
        y += 21;
    }
    auto *note = ui::memo(f, page, QStringLiteral("DBMemo1"), QRect(4, y + 4, 400, 630 - y - 40), true);
    QPalette p = note->palette();
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Text, Qt::yellow);
    note->setPalette(p);

    auto *image = ui::label(f, page, QStringLiteral("Image1"), QRect(410, 6, 320, 320));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setCursor(Qt::PointingHandCursor);
    ui::button(f, page, QStringLiteral("BitBtn48"), QRect(410, 332, 40, 22), QStringLiteral("1"));
    ui::button(f, page, QStringLiteral("BitBtn49"), QRect(454, 332, 40, 22), QStringLiteral("2"));
    ui::button(f, page, QStringLiteral("BitBtn54"), QRect(498, 332, 40, 22), QStringLiteral("3"));
    ui::button(f, page, QStringLiteral("BitBtn46"), QRect(690, 332, 40, 22), QString())
        ->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));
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

} // namespace

void buildCardPages(TForm1 &form)
{
    buildFiche(form);
    buildModification(form);
    buildCreation(form);
    form.connectCardControls();
    card::wireRecordEditing(form);
    card::wireRecordCreation(form);
    card::wirePickLists(form);
    card::wireOpenButtons(form);
    card::wireFieldTooltips(form);
}

} // namespace pages
