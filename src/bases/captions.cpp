// Putting a base's field captions on the window and reading them back.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
#include "shell/mainwindow.h"

#include <QLabel>

QString TForm1::masterCaption(int slot) const
{
    return ctl<QLabel>(QLatin1String(fields::slot(slot).masterLabel))->text();
}

void TForm1::ApplyFieldLabels(const QStringList &captions, bool byFieldName)
{
    // The base switch's form first gives the search results' columns back
    // their default widths; they keep their place and their visibility.
    if (byFieldName)
        m_searchPage->resetResultColumnWidths();
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const QString c = captions.value(s - 1);
        ctl<QLabel>(QLatin1String(slot.masterLabel))->setText(c);
        // Each result column is titled by its own field (column s - 1 holds
        // slot s whatever the user did to the order), so two equal captions
        // never send one field's caption to another's column. The search
        // page's criteria label shows the caption too.
        m_searchPage->setFieldCaption(s, c);
        m_queryPage->setResultTitle(s, c);
        if (s == 24)
            continue;
        m_modificationPage->setFieldCaption(s, c);
        m_creationPage->setFieldCaption(s, c);
        DM->Query2.setTitle(slot.tableIndex, c);
    }
}

void TForm1::UpdatePrivateFields()
{
    for (int k = 1; k <= fields::SlotCount; ++k) {
        const fields::Slot *slot = fields::slotByField(QLatin1String(fields::CardOrder[k - 1]));
        const QString caption = masterCaption(slot->number);
        if (!caption.isEmpty())
            bases::PrivateField[k] = caption.startsWith(QLatin1Char('_'));
    }
}
