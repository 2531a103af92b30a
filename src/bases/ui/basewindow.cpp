// What the window shows of the open base as a whole: its name and captions
// after the base is emptied.

#include "bases/basestate.h"
#include "bases/baseswitch.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/settingsstore.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Every caption of the base, as its slots list them.
QStringList blankCaptions()
{
    return QStringList(fields::SlotCount, QString());
}

// Blanks the captions on the window as the caption save does, except for
// the hidden note columns: the main list's loses its title with the other
// captions, while the result grids' keep theirs.
void applyBlankCaptions(TForm1 &form)
{
    const int note = fields::SlotCount;
    const QString keptResults = form.searchPage()->resultTitle(note);
    const QString keptQuery = form.queryPage()->resultTitle(note);
    form.ApplyFieldLabels(blankCaptions(), false);
    form.searchPage()->setResultTitle(note, keptResults);
    form.queryPage()->setResultTitle(note, keptQuery);
    DM->Query2.setTitle(fields::slot(fields::SlotCount).tableIndex, QString());
}

} // namespace

void TForm1::showEmptiedBase()
{
    const bool french = shell::french();
    ctl<QLabel>(QStringLiteral("Label103"))->setText(QString());
    auto *nameBox = ctl<QLineEdit>(QStringLiteral("Edit54"));
    nameBox->setText(QString());
    auto *captionGrid = ctl<QTableWidget>(QStringLiteral("SG1"));
    for (int row = 1; row <= fields::SlotCount; ++row)
        if (QTableWidgetItem *item = captionGrid->item(row, 2))
            item->setText(QString());
    const int n = bases::CurrentBase;
    {
        settings::AppPathsKey key;
        if (bases::BaseNumberSwitch(n, 37)) {
            bases::writeBaseCaptions(key, n, blankCaptions(), bases::emptiedBaseName(n, true));
            const QString shown = bases::emptiedBaseName(n, french);
            control(QStringLiteral("BitBtn%1").arg(32 + n))->setProperty("hint", shown);
            setWindowTitle(shown);
            nameBox->setText(shown);
        }
    }
    applyBlankCaptions(*this);
    BitBtn29Click();
    // Results found before would name records that are gone; what the user
    // asked for stays.
    ClearSearchResults();
    if (activePageName() == QLatin1String("_Fiche"))
        _FicheShow();
    else
        setActivePage(QStringLiteral("_Fiche"));
}
