// The print buttons of the main window: the card page's print dialog and
// the exchange page's HTML export.

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/ui/cardpage.h"
#include "reports/listreports.h"
#include "reports/printdialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pages.h"
#include "shell/shellstate.h"
#include "shell/ui/widgets.h"

// Opens the print dialog for the main list's current card, passing the card's index and reference,
// and the caption and value of the field the list is sorted by.
void TForm1::BitBtn46Click()
{
    // With no print dialog made, the click does nothing.
    if (!Form6)
        return;
    const int k = app().card.MainListSortColumn;
    const QString field = reports::sortFieldOf(k);
    // A record is read only when Query2 is open and on a row; otherwise an empty record goes to
    // the dialog.
    const bool has = app().base().Query2.isActive() && app().base().Query2.currentRow() >= 0;
    const CollectionRecord current = has ? app().base().Query2.currentRecord() : CollectionRecord();
    Form6->openFor(current.indexUn(), current.text(QStringLiteral("Reference")),
                   app().base().Query2.title(fields::tableIndexOf(field)), current.text(field));
}

namespace pages {

void wireReports(TForm1 &form)
{
    // The click goes through the form's runCommand rather than calling the handler directly.
    QObject::connect(form.cardPage()->printButton(), &QPushButton::clicked, &form,
                     [&form] { form.runCommand([&form] { form.BitBtn46Click(); }); });
}

} // namespace pages
