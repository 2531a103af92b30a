// The card page and the two editing pages.

#include "bases/fields.h"
#include "card/fieldtooltips.h"
#include "card/openfiles.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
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

// Lays out the card page: a bold red index label, then one row every 21 pixels for each slot taken
// from SlotOrder. A row has a small focusless button at the left (except slot 1), the design
// caption and a value label (bold for slot 1). Beside the rows go the note, the picture and its
// buttons.
void buildFiche(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Fiche"));
    auto *index = ui::label(f, page, QStringLiteral("DBText25"), QRect(24, 6, 80, 16));
    bold(index);
    ui::setTextColor(index, Qt::red);
    int y = 28;
    for (const fields::Slot &s : fields::SlotOrder) {
        // The loop stops at the first slot numbered 24, so that slot and any after it in SlotOrder
        // get no row.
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
        // Slots 21 and up get a hidden "..." button: slot 21 gets BitBtn50, slot 22 gets BitBtn51,
        // any other gets BitBtn25.
        if (s.number >= 21) {
            const char *open = s.number == 21 ? "BitBtn50" : s.number == 22 ? "BitBtn51" : "BitBtn25";
            auto *b = ui::button(f, page, QLatin1String(open), QRect(382, y, 21, 16), QStringLiteral("..."));
            b->setCursor(Qt::PointingHandCursor);
            b->setVisible(false);
        }
        y += 21;
    }
    // The note takes the rest of a 630-pixel column below the last row. For example, after 22 rows
    // y is 28 + 22 × 21 = 490, so the note is 630 − 490 − 40 = 100 pixels high.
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

} // namespace

// Builds the card page and both editing pages first, then connects and wires controls, so the
// wiring runs over controls that already exist.
void buildCardPages(TForm1 &form)
{
    buildFiche(form);
    form.modificationPage()->build();
    form.creationPage()->build();
    form.connectCardControls();
    card::wireOpenButtons(form);
    card::wireFieldTooltips(form);
}

} // namespace pages
