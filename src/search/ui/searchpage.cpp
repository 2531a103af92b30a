#include "bases/ui/basewindow.h"
#include "search/ui/searchpage.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "card/pictures.h"
#include "exchange/ui/excelcommands.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/resultlists.h"
#include "reports/ui/printing.h"
#include "search/recordjump.h"
#include "search/resultmodel.h"
#include "search/resultquery.h"
#include "search/ui/resultgrid.h"
#include "shell/ui/controltexts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pageicons.h"
#include "shell/shellstate.h"
#include "shell/ui/slotcontrols.h"
#include "shell/ui/widgets.h"

#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {

const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Aqua(0x00, 0xFF, 0xFF);

// The label that shows each field's value of the current result, by slot.
const std::array<const char *, fields::SlotCount> DetailLabels = {
    "Label19", "Label20", "Label21", "Label22", "Label136", "Label101", "Label23", "Label26",
    "Label44", "Label45", "Label46", "Label95", "Label96", "Label47", "Label98", "Label99",
    "Label100", "Label134", "Label135", "Label138", "Label24", "Label25", "Label137", "Label97",
};

// Mouse and key events of the result grid and the two small pictures,
// turned into the page's commands. The watched controls are only compared
// by address, and every event's type is checked before it is read as a
// mouse or key event: the filter also sees the events a control gets while
// it is being taken apart, when its members must not be called.
class SearchPageEvents : public QObject
{
public:
    SearchPageEvents(TForm1 &form, SearchPage &page, QTableView *grid, const QObject *image4, const QObject *image5)
        : QObject(grid), m_form(form), m_page(page), m_grid(grid), m_viewport(grid->viewport()),
          m_header(grid->horizontalHeader()), m_headerViewport(m_header->viewport()), m_image4(image4),
          m_image5(image5)
    {
        setObjectName(QLatin1String(ui::PageEventsName));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        SearchPage &p = m_page;
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            const Qt::MouseButton b = me->button();
            if (watched == m_viewport) {
                if (type == QEvent::MouseButtonPress) {
                    // A right press moves the current row as a left one does.
                    if (b == Qt::RightButton) {
                        const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                        if (index.isValid())
                            m_grid->setCurrentIndex(index);
                    }
                } else {
                    m_form.runCommand([&p, b] { p.DBGrid2MouseUp(b, false, -1); });
                }
            } else if (watched == m_headerViewport && type == QEvent::MouseButtonRelease) {
                const int column = m_header->logicalIndexAt(me->position().toPoint());
                m_form.runCommand([&p, b, column] { p.DBGrid2MouseUp(b, true, column); });
            }
        } else if (type == QEvent::KeyRelease && watched == m_grid) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            if (!ke->isAutoRepeat()) {
                const int key = ke->key();
                m_form.runCommand([&p, key] { p.DBGrid2KeyUp(key); });
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            if (watched == m_image4)
                m_form.runCommand([&p] { p.Image4DblClick(); });
            else if (watched == m_image5)
                m_form.runCommand([&p] { p.Image5DblClick(); });
        }
        return false;
    }

private:
    TForm1 &m_form;
    SearchPage &m_page;
    QTableView *const m_grid;
    const QObject *const m_viewport;
    QHeaderView *const m_header;
    const QObject *const m_headerViewport;
    const QObject *const m_image4;
    const QObject *const m_image5;
};

// A small picture of the page: JPEG and bitmap files only, chosen by the
// last three letters of the name, scaled to the box.
void showSmallPicture(QLabel *box, const QString &path, bool beepOnBadBitmap)
{
    box->clear();
    if (!QFileInfo(path).isFile())
        return;
    const QString ending = path.right(3).toUpper();
    const char *format = ending == QLatin1String("JPG") ? "JPG" : ending == QLatin1String("BMP") ? "BMP" : nullptr;
    if (!format)
        return;
    QImageReader reader(path, format);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (beepOnBadBitmap && ending == QLatin1String("BMP"))
            prompts::beep();
        return;
    }
    box->setPixmap(QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

SearchPage::SearchPage(TForm1 &form)
    : m_form(form)
{
}

void SearchPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void SearchPage::build()
{
    buildCriteria();
    connectControls();
}

void SearchPage::buildCriteria()
{
    TForm1 &f = m_form;
    const QColor maroon(0x80, 0, 0);
    QHash<QString, QLineEdit *> boxes;
    for (int s = 1; s <= 23; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const int column = s <= 12 ? 0 : 1;
        const int row = column == 0 ? s - 1 : s - 13;
        const int x = column == 0 ? 4 : 366;
        const int y = 4 + row * 19;
        m_captionLabels[s - 1] = ui::label(this, QLatin1String(ui::slotControls(s).searchLabel), QRect(x, y + 2, 92, 16),
                                           QString::fromUtf8(slot.designCaption));
        if (s == 20) {
            Edit9 = ui::edit(this, QStringLiteral("Edit9"), QRect(x + 94, y, 40, 18));
            Edit9->setText(QStringLiteral("0"));
            QLabel *to = ui::label(this, QStringLiteral("Label102"), QRect(x + 137, y + 2, 10, 16), QStringLiteral("à"));
            Edit10 = ui::edit(this, QStringLiteral("Edit10"), QRect(x + 148, y, 66, 18));
            Edit10->setText(QStringLiteral("99999999"));
            m_boxes[s - 1] = Edit9;
            m_fieldControls[s - 1] = {Edit9, to, Edit10};
        } else {
            m_boxes[s - 1] = ui::edit(this, QLatin1String(ui::slotControls(s).searchBox), QRect(x + 94, y, 120, 18));
            m_fieldControls[s - 1] = {m_boxes[s - 1]};
        }
        boxes.insert(m_boxes[s - 1]->objectName(), m_boxes[s - 1]);
        QLabel *detail = ui::label(this, QLatin1String(DetailLabels[s - 1]), QRect(x + 218, y + 2, 140, 16));
        ui::setTextColor(detail, maroon);
        if (s == 1) {
            QFont b = detail->font();
            b.setBold(true);
            detail->setFont(b);
        }
        m_details[s - 1] = detail;
    }
    // The note words: two rows of three.
    const int noteTop = 4 + 12 * 19 + 2;
    Label90 = ui::label(this, QStringLiteral("Label90"), QRect(4, noteTop + 2, 80, 16), QStringLiteral("Note"));
    const char *const words[] = {"Edit38", "Edit44", "Edit45", "Edit46", "Edit47", "Edit48"};
    const char *const ands[] = {"Label106", "Label107", "Label108", "Label109", "Label110"};
    QList<QWidget *> &note = m_fieldControls[fields::SlotCount - 1];
    for (int i = 0; i < 6; ++i) {
        const int x = 98 + (i % 3) * 92;
        const int y = noteTop + (i / 3) * 21;
        QLineEdit *w = ui::edit(this, QLatin1String(words[i]), QRect(x, y, 73, 18));
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Text, Qt::yellow);
        w->setPalette(p);
        boxes.insert(w->objectName(), w);
        note << w;
        // "et" after each box; the third one joins the two rows.
        if (i < 5)
            note << ui::label(this, QLatin1String(ands[i]), QRect(x + 74, y + 2, 18, 16), QStringLiteral("et"));
    }
    m_boxes[fields::SlotCount - 1] = boxes.value(QLatin1String(words[0]));
    // Clear of the third "et", which ends at 374.
    QLabel *noteDetail = ui::label(this, QLatin1String(DetailLabels[fields::SlotCount - 1]),
                                   QRect(378, noteTop, 278, 34));
    noteDetail->setWordWrap(true);
    ui::setTextColor(noteDetail, maroon);
    m_details[fields::SlotCount - 1] = noteDetail;

    // Each criterion of the statement reads the box of its name.
    for (int i = 0; i < search::CriterionCount; ++i) {
        m_criterionBoxes[i] = boxes.value(QLatin1String(search::SearchClauseOrder[i].box));
        if (!m_criterionBoxes[i])
            throw VitroError(QStringLiteral("Contrôle inconnu : %1").arg(QLatin1String(search::SearchClauseOrder[i].box)));
    }

    const int buttonsTop = noteTop + 46;
    const std::pair<QPushButton **, const char *> buttons[] = {{&BitBtn1, "BitBtn1"}, {&BitBtn2, "BitBtn2"},
                                                               {&BitBtn3, "BitBtn3"}, {&BitBtn5, "BitBtn5"},
                                                               {&BitBtn16, "BitBtn16"}, {&BitBtn55, "BitBtn55"}};
    // Run and clear show pictures, the same in both languages; their hints
    // say what they do.
    const char *const captions[] = {"", "", "<>", "1 col.", "3 col.", "Excel"};
    for (int i = 0; i < 6; ++i)
        *buttons[i].first = ui::button(this, QLatin1String(buttons[i].second), QRect(4 + i * 62, buttonsTop, 58, 24),
                                       QString::fromUtf8(captions[i]));
    BitBtn1->setIcon(shell::buttonIcon(shell::ButtonPicture::Search));
    BitBtn2->setIcon(shell::buttonIcon(shell::ButtonPicture::Erase));
    BitBtn4 = ui::button(this, QStringLiteral("BitBtn4"), QRect(4 + 2 * 62, buttonsTop, 58, 24), QStringLiteral("><"));
    BitBtn4->setVisible(false);
    setResultCommandsEnabled(false);
    CheckBox1 = ui::checkBox(this, QStringLiteral("CheckBox1"), QRect(4, buttonsTop + 28, 120, 18), QStringLiteral("Sans photo"));
    CheckBox6 = ui::checkBox(this, QStringLiteral("CheckBox6"), QRect(130, buttonsTop + 28, 120, 18), QStringLiteral("Global base"));
    ui::label(this, QStringLiteral("Label48"), QRect(260, buttonsTop + 30, 140, 16), QStringLiteral("Enregistrements trouvés  ="));
    Label28 = ui::label(this, QStringLiteral("Label28"), QRect(400, buttonsTop + 30, 60, 16), QStringLiteral("0"));
    QFont b = Label28->font();
    b.setBold(true);
    Label28->setFont(b);

    Image4 = ui::label(this, QStringLiteral("Image4"), QRect(520, noteTop + 38, 100, 100));
    Image5 = ui::label(this, QStringLiteral("Image5"), QRect(626, noteTop + 38, 100, 100));
    for (QLabel *img : {Image4, Image5}) {
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
    }
    buildResults(noteTop + 142);
}

void SearchPage::buildResults(int top)
{
    TForm1 &f = m_form;
    DBGrid2 = search::buildResultGrid(f, this, QStringLiteral("DBGrid2"), QRect(4, top, 717, 241));
    m_results = search::resultModelOf(DBGrid2);
    ProgressBar3 = ui::progress(this, QStringLiteral("ProgressBar3"), QRect(724, top, 8, 241));
    ProgressBar3->setOrientation(Qt::Vertical);
    ProgressBar3->setVisible(false);
    Label104 = ui::label(this, QStringLiteral("Label104"), QRect(4, top + 244, 400, 14));
    Label105 = ui::label(this, QStringLiteral("Label105"), QRect(410, top + 244, 300, 14));
}

void SearchPage::connectControls()
{
    auto *events = new SearchPageEvents(m_form, *this, DBGrid2, Image4, Image5);
    DBGrid2->viewport()->installEventFilter(events);
    DBGrid2->horizontalHeader()->viewport()->installEventFilter(events);
    DBGrid2->installEventFilter(events);
    Image4->installEventFilter(events);
    Image5->installEventFilter(events);
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, DBGrid2, [](const QModelIndex &current) {
        if (app().hasBase() && current.isValid())
            app().base().searchResults.setCurrentRow(current.row());
    });
    connect(DBGrid2, &QTableView::clicked, this, [this] { m_form.runCommand([this] { DBGrid2CellClick(); }); });
    const std::pair<QPushButton *, void (SearchPage::*)()> commands[] = {
        {BitBtn1, &SearchPage::BitBtn1Click}, {BitBtn2, &SearchPage::BitBtn2Click},
        {BitBtn3, &SearchPage::BitBtn3Click}, {BitBtn4, &SearchPage::BitBtn4Click},
        {BitBtn5, &SearchPage::BitBtn5Click}, {BitBtn16, &SearchPage::BitBtn16Click},
        {BitBtn55, &SearchPage::BitBtn55Click}};
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            m_form.runCommand([this, handler] { (this->*handler)(); });
        });
    // After the box has changed its state.
    connect(CheckBox6, &QCheckBox::clicked, this, [this] { m_form.runCommand([this] { CheckBox6Click(); }); });
}

void SearchPage::clearDetail()
{
    for (QLabel *detail : m_details)
        ui::showValue(detail, QString());
    Image4->clear();
    Image5->clear();
}

// The commands on the results wait for a search that finds something.
void SearchPage::setResultCommandsEnabled(bool enabled)
{
    for (QPushButton *b : {BitBtn5, BitBtn16, BitBtn55})
        b->setEnabled(enabled);
}

// Every title back to the button face, then one column marked.
void SearchPage::markTitle(int column, const QColor &color)
{
    for (int c = 0; c < fields::SlotCount; ++c)
        m_results->setTitleColor(c, QColor());
    if (column >= 0)
        m_results->setTitleColor(column, color);
}

// Shows the results in the grid with the first row current.
void SearchPage::attachResults()
{
    m_results->show(app().base().searchResults.results());
    if (app().base().searchResults.recordCount() > 0)
        DBGrid2->setCurrentIndex(m_results->index(0, DBGrid2->horizontalHeader()->logicalIndex(0)));
    Label28->setText(QString::number(app().base().searchResults.recordCount()));
}

// A failed statement leaves no result behind: no rows, and nothing that a
// later click on the grid would run again.
void SearchPage::dropResults()
{
    app().base().searchResults.clearStatement();
    m_results->clear();
    markTitle(-1, QColor());
    Label28->setText(QStringLiteral("0"));
}

// Runs the statement and shows what it finds; a failure leaves no results.
void SearchPage::runResults(const search::Statement &st)
{
    app().base().searchResults.setStatement(st);
    try {
        app().base().searchResults.open();
    } catch (...) {
        dropResults();
        throw;
    }
    attachResults();
}

// The picture window on the first or the second picture of the record.
void SearchPage::openPictureWindow(bool firstPicture)
{
    app().card.ShowPicture1 = firstPicture;
    app().card.ShowPicture2 = !firstPicture;
    app().card.ShowSchema = false;
    m_form.RefreshRecordView();
    emit pictureWindowRequested();
}

QLineEdit *SearchPage::criterionBox(const search::Criterion &c) const
{
    return m_criterionBoxes[&c - search::SearchClauseOrder.data()];
}

void SearchPage::setFieldCaption(int slot, const QString &caption)
{
    setResultTitle(slot, caption);
    (slot < fields::SlotCount ? m_captionLabels[slot - 1] : Label90)->setText(caption);
}

void SearchPage::setCaptionColor(int slot, const QColor &color)
{
    ui::setTextColor(slot < fields::SlotCount ? m_captionLabels[slot - 1] : Label90, color);
}

void SearchPage::setResultTitle(int slot, const QString &title)
{
    m_results->setHeaderData(slot - 1, Qt::Horizontal, title);
}

QString SearchPage::resultTitle(int slot) const
{
    return m_results->headerData(slot - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

void SearchPage::resetResultColumnWidths()
{
    QHeaderView *header = DBGrid2->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            header->resizeSection(i, header->defaultSectionSize());
}

void SearchPage::prepareFirstShow(const QString &anyChars, const QString &oneChar)
{
    Label104->setText(anyChars);
    Label105->setText(oneChar);
    BitBtn3->setVisible(true);
    BitBtn4->setVisible(false);
    CheckBox1->setText(QStringLiteral("Pas de photos"));
    CheckBox1->setChecked(false);
    CheckBox6->setChecked(false);
}

bool SearchPage::withoutPictures() const
{
    return CheckBox1->isChecked();
}

void SearchPage::ResetSearchTab(bool fromBaseChange)
{
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            criterionBox(c)->clear();
    Edit9->setText(QStringLiteral("0"));
    Edit10->setText(QStringLiteral("99999999"));
    app().card.SortDescendingNext = false;
    m_results->clear();
    setResultCommandsEnabled(false);
    clearDetail();
    if (!fromBaseChange)
        Label28->setText(QStringLiteral("0"));
}

void SearchPage::BitBtn1Click()
{
    clearDetail();
    setResultCommandsEnabled(false);

    // Every box is saved, whatever the mode and whether it shows.
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            m_saved.texts[c.param] = criterionBox(c)->text();
    m_saved.quantityMin = search::readWholeNumber(Edit9->text());
    m_saved.quantityMax = search::readWholeNumber(Edit10->text());
    m_saved.where.clear();

    const bool global = CheckBox6->isChecked();
    // The rows are ordered by the field of the leftmost column. Each column
    // is its own field's, so two equal captions never mix two fields up.
    const int first = DBGrid2->horizontalHeader()->logicalIndex(0);
    int orderSlot = 0;
    if (first >= 0 && first < 23 && !m_results->headerData(first, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
        orderSlot = first + 1;
    if (global)
        orderSlot = 1;

    search::SavedSearch saved = m_saved;
    const search::Statement st = search::searchStatement(app().base().table.sqlName(), saved, global, orderSlot);
    m_saved.where = saved.where;
    if (!global && !m_saved.where.isEmpty())
        prompts::beep();

    runResults(st);
    if (app().base().searchResults.recordCount() > 0)
        setResultCommandsEnabled(true);
    markTitle(orderSlot > 0 ? orderSlot - 1 : -1, Lime);
}

void SearchPage::BitBtn2Click()
{
    ResetSearchTab(false);
}

void SearchPage::BitBtn3Click()
{
    for (int c = 0; c < 23; ++c) {
        m_unshrunkWidths[c] = DBGrid2->columnWidth(c);
        DBGrid2->setColumnWidth(c, 28);
    }
    BitBtn3->setVisible(false);
    BitBtn4->setVisible(true);
}

void SearchPage::BitBtn4Click()
{
    for (int c = 0; c < 23; ++c)
        DBGrid2->setColumnWidth(c, m_unshrunkWidths[c]);
    BitBtn3->setVisible(true);
    BitBtn4->setVisible(false);
}

void SearchPage::previewResultList(reports::ListKind kind)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << basewindow::masterCaption(m_form, s);
    reports::preview(reports::resultListReport(kind, captions, withoutPictures()));
}

void SearchPage::BitBtn5Click()
{
    previewResultList(reports::ListKind::OneColumn);
}

void SearchPage::BitBtn16Click()
{
    previewResultList(reports::ListKind::ThreeColumns);
}

void SearchPage::BitBtn55Click()
{
    exchange::exportResults(m_form, ProgressBar3, app().base().searchResults, QStringLiteral("Vitror_Result_"), QStringLiteral("30b"));
}

void SearchPage::CheckBox6Click()
{
    _RechercheShow();
}

void SearchPage::_RechercheShow()
{
    if (CheckBox6->isChecked()) {
        QLineEdit *reference = m_boxes[0];
        reference->setVisible(true);
        for (QLineEdit *box : m_criterionBoxes)
            if (box != reference)
                box->setVisible(false);
        Edit10->setVisible(false);
    } else {
        for (int s = 2; s <= fields::SlotCount; ++s) {
            const bool shown = !basewindow::masterCaption(m_form, s).isEmpty();
            for (QWidget *w : m_fieldControls[s - 1])
                w->setVisible(shown);
        }
    }
    search::showTitledColumns(DBGrid2);
}

void SearchPage::_RechercheHide()
{
    emit popupHideRequested();
}

void SearchPage::DBGrid2MouseUp(Qt::MouseButton button, bool onTitle, int column)
{
    if (button == Qt::RightButton)
        emit popupHideRequested();
    // Rows that the grid does not show are never acted on: after the page
    // was emptied or a base switched, a click on the empty grid does nothing.
    if (!app().shell.FormReady || !m_results->isAttached() || !app().base().searchResults.isActive())
        return;
    if (!app().base().table.isOpen() || app().base().table.recordCount() == 0 || app().base().searchResults.recordCount() == 0)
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
    markTitle(column, Red);
    DBGrid2->horizontalHeader()->viewport()->repaint();
    const bool descending = app().card.SortDescendingNext;
    app().card.SortDescendingNext = !descending;
    runResults(search::resortStatement(app().base().table.sqlName(), m_saved, column + 1, descending));
    markTitle(column, Lime);
}

void SearchPage::DBGrid2CellClick()
{
    const int row = app().base().searchResults.currentRow();
    if (row < 0 || !m_results->isAttached())
        return;
    const QVector<search::PopupRow> rows = search::popupRowsOf(m_form, app().base().searchResults.row(row));
    app().card.PopupRowCount = int(rows.size());
    emit recordPopupRequested(rows, search::popupHeight(app().card.PopupRowCount), Aqua);
}

void SearchPage::DBGrid2KeyUp(int key)
{
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down)
        ShowSearchRecordDetail();
}

void SearchPage::ShowSearchRecordDetail()
{
    const int row = app().base().searchResults.currentRow();
    if (row < 0)
        return;
    const ResultRow r = app().base().searchResults.row(row);
    for (int s = 1; s <= fields::SlotCount; ++s)
        ui::showValue(m_details[s - 1], r.values.value(s - 1));
    if (!r.indexUn.isEmpty())
        search::locateResultRecord(r.indexUn);
    m_form.RefreshRecordView();
    const CollectionRecord current = app().base().mainList.currentRow() >= 0 ? app().base().mainList.currentRecord() : CollectionRecord();
    showSmallPicture(Image4, joinPicturePath(app().shell.PicturesPath, current.text(QStringLiteral("Picture1"))), true);
    showSmallPicture(Image5, joinPicturePath(app().shell.PicturesPath, current.text(QStringLiteral("Picture2"))), false);
}

void SearchPage::Image4DblClick()
{
    openPictureWindow(true);
}

void SearchPage::Image5DblClick()
{
    openPictureWindow(false);
}

void SearchPage::ClearSearchResults()
{
    dropResults();
    setResultCommandsEnabled(false);
    clearDetail();
}
