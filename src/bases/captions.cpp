// Putting a base's field captions on the window and reading them back.

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
#include "shell/mainwindow.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QHeaderView>
#include <QTableView>

namespace {

void setGridTitle(TForm1 &form, const QString &gridName, int column, const QString &title)
{
    QTableView *grid = form.ctl<QTableView>(gridName);
    if (QAbstractItemModel *model = grid->model())
        model->setHeaderData(column, Qt::Horizontal, title);
}

} // namespace

QString TForm1::masterCaption(int slot) const
{
    // The Note's caption stands on the search page; the others on the card.
    if (slot < fields::SlotCount)
        return m_cardPage->captionLabel(slot)->text();
    return ctl<QLabel>(QLatin1String(fields::slot(slot).masterLabel))->text();
}

void TForm1::ApplyFieldLabels(const QStringList &captions, bool byFieldName)
{
    // The base switch's form first gives the search results' columns back
    // their default widths; they keep their place and their visibility.
    if (byFieldName) {
        QHeaderView *header = ctl<QTableView>(QStringLiteral("DBGrid2"))->horizontalHeader();
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                header->resizeSection(i, header->defaultSectionSize());
    }
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const QString c = captions.value(s - 1);
        if (s < fields::SlotCount)
            m_cardPage->captionLabel(s)->setText(c);
        else
            ctl<QLabel>(QLatin1String(slot.masterLabel))->setText(c);
        // Each result column is titled by its own field (column s - 1 holds
        // slot s whatever the user did to the order), so two equal captions
        // never send one field's caption to another's column.
        setGridTitle(*this, QStringLiteral("DBGrid2"), s - 1, c);
        setGridTitle(*this, QStringLiteral("DBGrid3"), s - 1, c);
        if (s == 24)
            continue;
        m_modificationPage->setFieldCaption(s, c);
        m_creationPage->setFieldCaption(s, c);
        ctl<QLabel>(QLatin1String(slot.searchLabel))->setText(c);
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
