// The search page: the criteria run, its results and the page's states.

#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/pictures.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "search/resultmodel.h"
#include "search/recordjump.h"
#include "search/resultquery.h"
#include "search/searchstate.h"
#include "search/windowhooks.h"
#include "shell/widgets.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

namespace {

// Lime marks the ordering column after a search, Red the column while a re-sort runs, and Aqua
// colours the pop-up.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Aqua(0x00, 0xFF, 0xFF);

QTableView *resultGrid(const TForm1 &f)
{
    // DBGrid2 is the results grid; resultModel assumes its model is a ResultModel, since
    // qobject_cast gives null otherwise.
    return f.ctl<QTableView>(QStringLiteral("DBGrid2"));
}

ResultModel *resultModel(const TForm1 &f)
{
    return qobject_cast<ResultModel *>(resultGrid(f)->model());
}

void clearDetail(TForm1 &f)
{
    // Empties every detail label and both small pictures under the grid.
    for (const char *name : search::DetailLabels)
        ui::showValue(f.ctl<QLabel>(QLatin1String(name)), QString());
    f.ctl<QLabel>(QStringLiteral("Image4"))->clear();
    f.ctl<QLabel>(QStringLiteral("Image5"))->clear();
}

// The commands on the results wait for a search that finds something.
void disableResultCommands(TForm1 &f)
{
    // BitBtn1Click enables them again only when the search found rows.
    for (const char *name : {"BitBtn5", "BitBtn16", "BitBtn55"})
        f.control(QLatin1String(name))->setEnabled(false);
}

// Every title back to the button face, then one column marked.
void markTitle(TForm1 &f, int column, const QColor &color)
{
    ResultModel *m = resultModel(f);
    // Clears all SlotCount titles; a column of -1 leaves none marked.
    for (int c = 0; c < fields::SlotCount; ++c)
        m->setTitleColor(c, QColor());
    if (column >= 0)
        m->setTitleColor(column, color);
}

// Shows the results in the grid with the first row current.
void attachResults(TForm1 &f)
{
    QTableView *grid = resultGrid(f);
    // The first row is selected in the leftmost visual column, found through logicalIndex because
    // columns may have been moved.
    resultModel(f)->show(DM->Query1.results());
    if (DM->Query1.recordCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, grid->horizontalHeader()->logicalIndex(0)));
    f.ctl<QLabel>(QStringLiteral("Label28"))->setText(QString::number(DM->Query1.recordCount()));
}

// A failed statement leaves no result behind: no rows, and nothing that a
// later click on the grid would run again.
void dropResults(TForm1 &f)
{
    // With the statement cleared, a later open finds no lines and gives nothing.
    DM->Query1.clearStatement();
    resultModel(f)->clear();
    markTitle(f, -1, QColor());
    f.ctl<QLabel>(QStringLiteral("Label28"))->setText(QStringLiteral("0"));
}

// Runs the statement and shows what it finds; a failure leaves no results.
void runResults(TForm1 &f, const search::Statement &st)
{
    DM->Query1.setStatement(st);
    try {
        DM->Query1.open();
    } catch (...) {
        // The results are dropped first, then the error goes on to the caller unchanged.
        dropResults(f);
        throw;
    }
    attachResults(f);
}

// A small picture of the search page: JPEG and bitmap files only, chosen by
// the last three letters of the name, scaled to the box.
void showSmallPicture(QLabel *box, const QString &path, bool beepOnBadBitmap)
{
    box->clear();
    if (!QFileInfo(path).isFile())
        return;
    // The name's last three letters, in upper case, choose the format: "a.jpeg" gives "PEG" and
    // shows nothing.
    const QString ending = path.right(3).toUpper();
    const char *format = ending == QLatin1String("JPG") ? "JPG" : ending == QLatin1String("BMP") ? "BMP" : nullptr;
    if (!format)
        return;
    QImageReader reader(path, format);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Only an unreadable bitmap beeps, and only for the box that asks; Image4 asks, Image5
        // does not.
        if (beepOnBadBitmap && ending == QLatin1String("BMP"))
            prompts::beep();
        return;
    }
    box->setPixmap(QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The picture window on the first or the second picture of the record.
void openPictureWindow(TForm1 &f, bool firstPicture)
{
    // The flags are set before RefreshRecordView so the refreshed view sees the chosen picture;
    // the window opens only when the hook is set.
    card::ShowPicture1 = firstPicture;
    card::ShowPicture2 = !firstPicture;
    card::ShowSchema = false;
    f.RefreshRecordView();
    if (search::windowHooks().showPictureWindow)
        search::windowHooks().showPictureWindow();
}

} // namespace

bool search::locateResultRecord(const QString &indexText)
{
    // The IndexUn text is looked up as a number; when it is not found, a warning in both languages
    // is shown and false returned.
    if (DM->Query2.locate(indexText.toDouble()))
        return true;
    prompts::current().message(
        shell::tr2(QStringLiteral("La fiche   ") + indexText + QStringLiteral(" n'a pas été trouvée dans la base de données"),
                   QStringLiteral("Card  ") + indexText + QStringLiteral(" not found anymore in the database")),
        prompts::Icon::Warning);
    return false;
}

void TForm1::ResetSearchTab(bool fromBaseChange)
{
    // Quantity criteria have no box of their own: their range is Edit9 and Edit10, reset to 0 and
    // 99999999.
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            ctl<QLineEdit>(QLatin1String(c.box))->clear();
    ctl<QLineEdit>(QStringLiteral("Edit9"))->setText(QStringLiteral("0"));
    ctl<QLineEdit>(QStringLiteral("Edit10"))->setText(QStringLiteral("99999999"));
    card::SortDescendingNext = false;
    resultModel(*this)->clear();
    // The DBGrid3 model is cleared only on a base change, and the count label is reset only when
    // the base did not change.
    if (fromBaseChange)
        if (auto *m = qobject_cast<ResultModel *>(ctl<QTableView>(QStringLiteral("DBGrid3"))->model()))
            m->clear();
    disableResultCommands(*this);
    clearDetail(*this);
    if (!fromBaseChange)
        ctl<QLabel>(QStringLiteral("Label28"))->setText(QStringLiteral("0"));
}

void TForm1::BitBtn1Click()
{
    clearDetail(*this);
    disableResultCommands(*this);

    // Every box is saved, whatever the mode and whether it shows.
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            search::SearchCriteria[c.param] = ctl<QLineEdit>(QLatin1String(c.box))->text();
    search::SearchQuantityMin = search::readWholeNumber(ctl<QLineEdit>(QStringLiteral("Edit9"))->text());
    search::SearchQuantityMax = search::readWholeNumber(ctl<QLineEdit>(QStringLiteral("Edit10"))->text());
    search::SearchWhere.clear();

    const bool global = ctl<QCheckBox>(QStringLiteral("CheckBox6"))->isChecked();
    // The rows are ordered by the field of the leftmost column. Each column
    // is its own field's, so two equal captions never mix two fields up.
    QHeaderView *header = resultGrid(*this)->horizontalHeader();
    const int first = header->logicalIndex(0);
    int orderSlot = 0;
    // Order by the leftmost visual column when it is one of columns 0 to 22 and has a caption:
    // logical column 4 gives slot 5. Otherwise orderSlot stays 0, and a global search always
    // orders by slot 1.
    if (first >= 0 && first < 23 && !resultModel(*this)->headerData(first, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
        orderSlot = first + 1;
    if (global)
        orderSlot = 1;

    search::SavedSearch saved = search::savedSearch();
    const search::Statement st = search::searchStatement(DM->Table1.sqlName(), saved, global, orderSlot);
    search::SearchWhere = saved.where;
    // A non-global search whose saved condition is not empty beeps.
    if (!global && !search::SearchWhere.isEmpty())
        prompts::beep();

    // When runResults throws, the commands stay disabled and no title is marked.
    runResults(*this, st);
    if (DM->Query1.recordCount() > 0)
        for (const char *name : {"BitBtn5", "BitBtn16", "BitBtn55"})
            control(QLatin1String(name))->setEnabled(true);
    // orderSlot 0 marks no title; slot 5 marks column 4.
    markTitle(*this, orderSlot > 0 ? orderSlot - 1 : -1, Lime);
}

void TForm1::BitBtn2Click()
{
    ResetSearchTab(false);
}

void TForm1::BitBtn3Click()
{
    QTableView *grid = resultGrid(*this);
    // The 23 widths are saved before each column is narrowed to 28, so BitBtn4Click can put them
    // back; the two buttons swap.
    for (int c = 0; c < 23; ++c) {
        search::SearchGridWidths[c] = grid->columnWidth(c);
        grid->setColumnWidth(c, 28);
    }
    control(QStringLiteral("BitBtn3"))->setVisible(false);
    control(QStringLiteral("BitBtn4"))->setVisible(true);
}

void TForm1::BitBtn4Click()
{
    QTableView *grid = resultGrid(*this);
    for (int c = 0; c < 23; ++c)
        grid->setColumnWidth(c, search::SearchGridWidths[c]);
    control(QStringLiteral("BitBtn3"))->setVisible(true);
    control(QStringLiteral("BitBtn4"))->setVisible(false);
}

void TForm1::CheckBox6Click()
{
    _RechercheShow();
}

void TForm1::_RechercheShow()
{
    const bool global = ctl<QCheckBox>(QStringLiteral("CheckBox6"))->isChecked();
    // A global search shows Edit1 alone among the criteria boxes.
    if (global) {
        control(QStringLiteral("Edit1"))->setVisible(true);
        for (const search::Criterion &c : search::SearchClauseOrder)
            if (qstrcmp(c.box, "Edit1") != 0)
                control(QLatin1String(c.box))->setVisible(false);
        control(QStringLiteral("Edit10"))->setVisible(false);
    } else {
        // Each slot from 2 up shows its boxes only when its master caption is not empty; slot 20
        // is the quantity range and slot 24 has several boxes and labels.
        for (int s = 2; s <= fields::SlotCount; ++s) {
            const bool shown = !masterCaption(s).isEmpty();
            QStringList names;
            if (s == 20)
                names << QStringLiteral("Edit9") << QStringLiteral("Label102") << QStringLiteral("Edit10");
            else if (s == 24)
                names << QStringLiteral("Edit38") << QStringLiteral("Edit44") << QStringLiteral("Edit45")
                      << QStringLiteral("Edit46") << QStringLiteral("Edit47") << QStringLiteral("Edit48")
                      << QStringLiteral("Label106") << QStringLiteral("Label107") << QStringLiteral("Label108")
                      << QStringLiteral("Label109") << QStringLiteral("Label110");
            else
                names << QLatin1String(fields::slot(s).searchBox);
            for (const QString &n : names)
                control(n)->setVisible(shown);
        }
    }
    QTableView *grid = resultGrid(*this);
    ResultModel *m = resultModel(*this);
    // Columns with no caption are hidden, and each titled column goes back to a width of 80.
    for (int c = 0; c < 23; ++c) {
        const bool titled = !m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        grid->setColumnHidden(c, !titled);
        if (titled)
            grid->setColumnWidth(c, 80);
    }
}

void TForm1::_RechercheHide()
{
    if (search::windowHooks().hidePopup)
        search::windowHooks().hidePopup();
}

void TForm1::DBGrid2MouseUp(Qt::MouseButton button, bool onTitle, int column)
{
    if (button == Qt::RightButton && search::windowHooks().hidePopup)
        search::windowHooks().hidePopup();
    // Rows that the grid does not show are never acted on: after the page
    // was emptied or a base switched, a click on the empty grid does nothing.
    if (!shell::FormReady || !resultModel(*this)->isAttached() || !DM->Query1.isActive())
        return;
    // Nothing is done with no open base, an empty table or an empty result.
    if (!DM->Table1.isOpen() || DM->Table1.recordCount() == 0 || DM->Query1.recordCount() == 0)
        return;
    if (!onTitle) {
        ShowSearchRecordDetail();
        return;
    }
    if (button != Qt::RightButton)
        return;

    // Re-sort by the clicked column's own field.
    if (column < 0 || column > 22) {
        prompts::message(QStringLiteral("Error 28 bis : Label not found !!!"));
        return;
    }
    markTitle(*this, column, Red);
    // The repaint shows the red mark now, before the re-sort runs on this thread.
    resultGrid(*this)->horizontalHeader()->viewport()->repaint();
    // Each right click on a title flips the direction for the next one; ResetSearchTab starts it
    // at false.
    const bool descending = card::SortDescendingNext;
    card::SortDescendingNext = !descending;
    runResults(*this, search::resortStatement(DM->Table1.sqlName(), search::savedSearch(), column + 1, descending));
    markTitle(*this, column, Lime);
}

void TForm1::DBGrid2CellClick()
{
    // The pop-up pairs each slot's master caption with its value, and its height comes from the
    // number of rows popupRows returns.
    const int row = DM->Query1.currentRow();
    if (row < 0 || !resultModel(*this)->isAttached())
        return;
    const ResultRow current = DM->Query1.row(row);
    std::array<QString, 24> captions, values;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        captions[s - 1] = masterCaption(s);
        values[s - 1] = current.values.value(s - 1);
    }
    const QVector<search::PopupRow> rows = search::popupRows(captions, values);
    card::PopupRowCount = int(rows.size());
    if (search::windowHooks().showPopup)
        search::windowHooks().showPopup(ctl<QLineEdit>(QStringLiteral("Edit54"))->text(), rows,
                                        search::popupHeight(card::PopupRowCount), Aqua);
}

void TForm1::DBGrid2KeyUp(int key)
{
    // Only paging and arrow keys move the current record, so only they refresh the detail.
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down)
        ShowSearchRecordDetail();
}

void TForm1::ShowSearchRecordDetail()
{
    const int row = DM->Query1.currentRow();
    if (row < 0)
        return;
    const ResultRow r = DM->Query1.row(row);
    for (int s = 1; s <= fields::SlotCount; ++s)
        ui::showValue(ctl<QLabel>(QLatin1String(search::DetailLabels[s - 1])), r.values.value(s - 1));
    // A row with an empty IndexUn still fills the labels but locates nothing.
    if (!r.indexUn.isEmpty())
        search::locateResultRecord(r.indexUn);
    RefreshRecordView();
    // With no current record in Query2, an empty record gives empty picture names.
    const CollectionRecord current = DM->Query2.currentRow() >= 0 ? DM->Query2.currentRecord() : CollectionRecord();
    showSmallPicture(ctl<QLabel>(QStringLiteral("Image4")),
                     joinPicturePath(shell::PicturesPath, current.text(QStringLiteral("Picture1"))), true);
    showSmallPicture(ctl<QLabel>(QStringLiteral("Image5")),
                     joinPicturePath(shell::PicturesPath, current.text(QStringLiteral("Picture2"))), false);
}

void TForm1::Image4DblClick()
{
    openPictureWindow(*this, true);
}

void TForm1::Image5DblClick()
{
    openPictureWindow(*this, false);
}

void TForm1::ClearSearchResults()
{
    // The results are dropped first, so nothing shown can still reach the old rows.
    dropResults(*this);
    disableResultCommands(*this);
    clearDetail(*this);
    clearQueryResults();
}
