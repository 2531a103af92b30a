// The print buttons of the main window: the card page's print dialog and
// the search page's two list previews.

#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/ui/cardpage.h"
#include "reports/listreports.h"
#include "reports/printdialog.h"
#include "reports/reportoutput.h"
#include "shell/mainwindow.h"
#include "shell/pages.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QCheckBox>

namespace {

void previewList(TForm1 &f, reports::ListKind kind)
{
    reports::ListSettings settings;
    settings.kind = kind;
    for (int s = 1; s <= fields::SlotCount; ++s)
        settings.captions << f.masterCaption(s);
    settings.picturesPath = shell::PicturesPath;
    settings.noPictures = f.ctl<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked();
    settings.printedAt = QDateTime::currentDateTime();
    // The rows as the last search left them, in their order.
    const QSharedPointer<const ResultSet> results = DM->Query1.results();
    const int count = results ? results->size() : 0;
    reports::ListReport report(count, [results](int i) { return results->row(i); }, settings);
    reports::preview(report);
}

} // namespace

void TForm1::BitBtn46Click()
{
    if (!Form6)
        return;
    const int k = card::MainListSortColumn;
    const QString field = reports::sortFieldOf(k);
    const bool has = DM->Query2.isActive() && DM->Query2.currentRow() >= 0;
    const CollectionRecord current = has ? DM->Query2.currentRecord() : CollectionRecord();
    Form6->openFor(current.indexUn(), current.text(QStringLiteral("Reference")),
                   DM->Query2.title(fields::tableIndexOf(field)), current.text(field));
}

void TForm1::BitBtn5Click()
{
    previewList(*this, reports::ListKind::OneColumn);
}

void TForm1::BitBtn16Click()
{
    previewList(*this, reports::ListKind::ThreeColumns);
}

namespace pages {

void wireReports(TForm1 &form)
{
    QObject::connect(form.cardPage()->printButton(), &QPushButton::clicked, &form,
                     [&form] { form.runCommand([&form] { form.BitBtn46Click(); }); });
}

} // namespace pages
