/*
 * Builds and runs the search page: the criteria form, the note's six word boxes, the command
 * buttons, two small pictures and a result grid. The fields before the note stand in two columns
 * of up to twelve. The constructor only wires the session's signals; build() creates the controls
 * and then connects them. A search saves the boxes into m_saved, builds a statement from them and
 * opens it through the frame's search results, which re-sorting, previews and export then reuse.
 * Clicks and keys on the grid and pictures reach the page through an event filter and
 * m_frame.runCommand. The current result row then drives the detail labels, the main list's
 * current record and the two pictures.
 */
#include "search/ui/searchpage.h"

#include "bases/basesession.h"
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
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/pageicons.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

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

// Lime marks the sort column once a search or re-sort has run, Red marks the clicked column while
// a re-sort runs, and Aqua colours the record pop-up opened by a click on a row.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Aqua(0x00, 0xFF, 0xFF);

using search::NoteSlot;
using search::QuantitySlot;
// The criteria stand in two columns of this many fields, the note below.
constexpr int RowsPerColumn = 12;
// The quantity range's bounds before the user changes them.
const QString QuantityFrom = QStringLiteral("0");
// reset() puts both bounds back to these texts; onRunSearch reads them with
// search::readWholeNumber.
const QString QuantityTo = QStringLiteral("99999999");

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
    // Parented to the grid, so it is deleted with it. The viewport, header and header viewport are
    // read once here and kept only to compare with the watched object.
    SearchPageEvents(PageFrame &frame, SearchPage &page, QTableView *grid, const QObject *picture1,
                     const QObject *picture2)
        : QObject(grid), m_frame(frame), m_page(page), m_grid(grid), m_viewport(grid->viewport()),
          m_header(grid->horizontalHeader()), m_headerViewport(m_header->viewport()), m_picture1(picture1),
          m_picture2(picture2)
    {
        setObjectName(QLatin1String(ui::PageEventsName));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        SearchPage &p = m_page;
        const QEvent::Type type = event->type();
        // Presses and releases on the other watched objects, such as the pictures, match neither
        // branch below and are passed on untouched.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            const Qt::MouseButton b = me->button();
            if (watched == m_viewport) {
                if (type == QEvent::MouseButtonPress) {
                    // A right press moves the current row as a left one does.
                    if (b == Qt::RightButton) {
                        // The position is in viewport coordinates, which is what indexAt expects;
                        // a press outside any cell gives an invalid index and leaves the current
                        // row alone.
                        const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                        if (index.isValid())
                            m_grid->setCurrentIndex(index);
                    }
                } else {
                    // Every release on the cells, whichever button, goes to onResultMouseUp with
                    // onTitle false and no column. Only the button is copied out of the event, so
                    // the command never reads the event itself.
                    m_frame.runCommand([&p, b] { p.onResultMouseUp(b, false, -1); });
                }
            } else if (watched == m_headerViewport && type == QEvent::MouseButtonRelease) {
                // logicalIndexAt turns the position into the model column, so a column the user
                // moved still reports its own slot (slot = column + 1). Outside any section it
                // gives -1, which onResultMouseUp rejects.
                const int column = m_header->logicalIndexAt(me->position().toPoint());
                m_frame.runCommand([&p, b, column] { p.onResultMouseUp(b, true, column); });
            }
        } else if (type == QEvent::KeyRelease && watched == m_grid) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            if (!ke->isAutoRepeat()) {
                const int key = ke->key();
                m_frame.runCommand([&p, key] { p.onResultKeyUp(key); });
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            if (watched == m_picture1)
                m_frame.runCommand([&p] { p.onPicture1DoubleClicked(); });
            else if (watched == m_picture2)
                m_frame.runCommand([&p] { p.onPicture2DoubleClicked(); });
        }
        // Returning false lets every event still reach its control, so the grid still moves its
        // current row and the header still handles its own clicks.
        return false;
    }

private:
    PageFrame &m_frame;
    SearchPage &m_page;
    QTableView *const m_grid;
    const QObject *const m_viewport;
    QHeaderView *const m_header;
    const QObject *const m_headerViewport;
    const QObject *const m_picture1;
    const QObject *const m_picture2;
};

// A small picture of the page: JPEG and bitmap files only, chosen by the
// last three letters of the name, scaled to the box.
void showSmallPicture(QLabel *box, const QString &path, bool beepOnBadBitmap)
{
    // The box is cleared first, so a missing file, an unknown ending or an unreadable image all
    // leave it empty.
    box->clear();
    if (!QFileInfo(path).isFile())
        return;
    // For example, "a.jpg" gives "JPG" and is read as JPEG; "a.jpeg" gives "PEG", which matches
    // neither ending, so nothing shows.
    const QString ending = path.right(3).toUpper();
    const char *format = ending == QLatin1String("JPG") ? "JPG" : ending == QLatin1String("BMP") ? "BMP" : nullptr;
    if (!format)
        return;
    QImageReader reader(path, format);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Only the first picture's caller asks for the beep, and it sounds only for a bitmap that
        // fails to read; a bad JPEG stays silent.
        if (beepOnBadBitmap && ending == QLatin1String("BMP"))
            prompts::beep();
        return;
    }
    // Scaled to fit the label's current size with its proportions kept, so a wide picture leaves
    // bands above and below.
    box->setPixmap(QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

SearchPage::SearchPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("_Recherche"));
    new BusyControls(m_session, this, [this] { return QList<QWidget *>{m_exportResults}; });
    // Until the session reports captions, each slot is captioned with its design caption.
    for (const fields::Slot &slot : fields::SlotOrder)
        m_captions[slot.number - 1] = QString::fromUtf8(slot.designCaption);
    connect(&session, &BaseSession::captionsChanged, this, &SearchPage::showCaptions);
    // Results found in a base being left or replaced by new content would
    // name records that are not there: the page starts afresh.
    connect(&session, &BaseSession::opening, this, [this] { reset(true); });
    connect(&session, &BaseSession::replaced, this, [this](int, bool newContent) {
        if (!newContent)
            return;
        reset(true);
        // The count of the rows the grid held goes with them.
        m_foundCount->setText(QStringLiteral("0"));
    });
    // Results found before would name records that are gone; what the user
    // asked for stays.
    connect(&session, &BaseSession::emptied, this, &SearchPage::clearResults);
}

void SearchPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

// buildCriteria must run first: connectControls installs the filter on the grid and the pictures
// that buildCriteria creates, in part through buildResults.
void SearchPage::build()
{
    buildCriteria();
    connectControls();
}

void SearchPage::buildCriteria()
{
    const QColor maroon(0x80, 0, 0);
    QHash<QString, QLineEdit *> boxes;
    // Worked example: s = 12 lands in column 0, row 11, at y = 4 + 11 * 19 = 213; s = 13 starts
    // column 1 at x = 366, y = 4.
    for (int s = 1; s < NoteSlot; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const int column = s <= RowsPerColumn ? 0 : 1;
        const int row = (s - 1) % RowsPerColumn;
        const int x = column == 0 ? 4 : 366;
        const int y = 4 + row * 19;
        // The label sits 2 pixels below the 18-pixel box so their texts line up.
        m_captionLabels[s - 1] = ui::label(this, QLatin1String(ui::slotControls(s).searchLabel), QRect(x, y + 2, 92, 16),
                                           QString::fromUtf8(slot.designCaption));
        // The quantity row has two boxes joined by "à". m_boxes keeps the lower bound as the row's
        // box, while m_fieldControls lists all three so that showing or hiding the row covers
        // them.
        if (s == QuantitySlot) {
            m_quantityMin = ui::edit(this, QStringLiteral("Edit9"), QRect(x + 94, y, 40, 18));
            m_quantityMin->setText(QuantityFrom);
            QLabel *to = ui::label(this, QStringLiteral("Label102"), QRect(x + 137, y + 2, 10, 16), QStringLiteral("à"));
            m_quantityMax = ui::edit(this, QStringLiteral("Edit10"), QRect(x + 148, y, 66, 18));
            m_quantityMax->setText(QuantityTo);
            m_boxes[s - 1] = m_quantityMin;
            m_fieldControls[s - 1] = {m_quantityMin, to, m_quantityMax};
        } else {
            m_boxes[s - 1] = ui::edit(this, QLatin1String(ui::slotControls(s).searchBox), QRect(x + 94, y, 120, 18));
            m_fieldControls[s - 1] = {m_boxes[s - 1]};
        }
        // Boxes are also indexed by object name, so that the statement's criteria can find their
        // boxes below.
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
    const int noteTop = 4 + RowsPerColumn * 19 + 2;
    m_noteCaption = ui::label(this, QStringLiteral("Label90"), QRect(4, noteTop + 2, 80, 16), QStringLiteral("Note"));
    const char *const words[] = {"Edit38", "Edit44", "Edit45", "Edit46", "Edit47", "Edit48"};
    const char *const ands[] = {"Label106", "Label107", "Label108", "Label109", "Label110"};
    QList<QWidget *> &note = m_fieldControls[NoteSlot - 1];
    // The boxes go at x = 98, 190 and 282 on two rows 21 pixels apart, and each "et" goes at x +
    // 74. The third one sits at 356 to 374, which noteDetail's left edge of 378 clears.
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
    // The note slot's own box is its first word box.
    m_boxes[NoteSlot - 1] = boxes.value(QLatin1String(words[0]));
    // Clear of the third "et", which ends at 374.
    QLabel *noteDetail = ui::label(this, QLatin1String(DetailLabels[NoteSlot - 1]),
                                   QRect(378, noteTop, 278, 34));
    noteDetail->setWordWrap(true);
    ui::setTextColor(noteDetail, maroon);
    m_details[NoteSlot - 1] = noteDetail;

    // Each criterion of the statement reads the box of its name.
    for (int i = 0; i < search::CriterionCount; ++i) {
        // A criterion that names a box not built above throws, so a mismatch between
        // SearchClauseOrder and these controls stops the build instead of leaving a null box.
        m_criterionBoxes[i] = boxes.value(QLatin1String(search::SearchClauseOrder[i].box));
        if (!m_criterionBoxes[i])
            throw VitroError(QStringLiteral("Contrôle inconnu : %1").arg(QLatin1String(search::SearchClauseOrder[i].box)));
    }

    // With noteTop = 234 the buttons start at y = 280, and each sits 62 pixels right of the one
    // before.
    const int buttonsTop = noteTop + 46;
    const std::pair<QPushButton **, const char *> buttons[] = {
        {&m_runSearch, "BitBtn1"},        {&m_clearSearch, "BitBtn2"},          {&m_shrinkColumns, "BitBtn3"},
        {&m_previewOneColumn, "BitBtn5"}, {&m_previewThreeColumns, "BitBtn16"}, {&m_exportResults, "BitBtn55"}};
    // Run and clear show pictures, the same in both languages; their hints
    // say what they do.
    const char *const captions[] = {"", "", "<>", "1 col.", "3 col.", "Excel"};
    for (int i = 0; i < 6; ++i)
        *buttons[i].first = ui::button(this, QLatin1String(buttons[i].second), QRect(4 + i * 62, buttonsTop, 58, 24),
                                       QString::fromUtf8(captions[i]));
    m_runSearch->setIcon(shell::buttonIcon(shell::ButtonPicture::Search));
    m_clearSearch->setIcon(shell::buttonIcon(shell::ButtonPicture::Erase));
    // Restore takes the same place as Shrink (the third slot, x = 128) and starts hidden;
    // onShrinkColumns and onRestoreColumns swap which one shows.
    m_restoreColumns = ui::button(this, QStringLiteral("BitBtn4"), QRect(4 + 2 * 62, buttonsTop, 58, 24), QStringLiteral("><"));
    m_restoreColumns->setVisible(false);
    // The preview and export buttons stay disabled until a search finds rows.
    setResultCommandsEnabled(false);
    m_withoutPictures = ui::checkBox(this, QStringLiteral("CheckBox1"), QRect(4, buttonsTop + 28, 120, 18), QStringLiteral("Sans photo"));
    m_globalSearch = ui::checkBox(this, QStringLiteral("CheckBox6"), QRect(130, buttonsTop + 28, 120, 18), QStringLiteral("Global base"));
    ui::label(this, QStringLiteral("Label48"), QRect(260, buttonsTop + 30, 140, 16), QStringLiteral("Enregistrements trouvés  ="));
    m_foundCount = ui::label(this, QStringLiteral("Label28"), QRect(400, buttonsTop + 30, 60, 16), QStringLiteral("0"));
    QFont b = m_foundCount->font();
    b.setBold(true);
    m_foundCount->setFont(b);

    m_picture1 = ui::label(this, QStringLiteral("Image4"), QRect(520, noteTop + 38, 100, 100));
    m_picture2 = ui::label(this, QStringLiteral("Image5"), QRect(626, noteTop + 38, 100, 100));
    for (QLabel *img : {m_picture1, m_picture2}) {
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
    }
    // The grid starts at noteTop + 142, below the 100-pixel pictures that begin at noteTop + 38.
    buildResults(noteTop + 142);
}

void SearchPage::buildResults(int top)
{
    m_resultGrid = search::buildResultGrid(this, QStringLiteral("DBGrid2"), QRect(4, top, 717, 241));
    m_results = search::resultModelOf(m_resultGrid);
    // The thin vertical bar beside the grid is hidden and only handed to the export, which is the
    // one place that uses it.
    m_exportBar = ui::progress(this, QStringLiteral("ProgressBar3"), QRect(724, top, 8, 241));
    m_exportBar->setOrientation(Qt::Vertical);
    m_exportBar->setVisible(false);
    m_anyCharsNote = ui::label(this, QStringLiteral("Label104"), QRect(4, top + 244, 400, 14));
    m_oneCharNote = ui::label(this, QStringLiteral("Label105"), QRect(410, top + 244, 300, 14));
}

void SearchPage::connectControls()
{
    // One filter serves five objects. Mouse events arrive on the grid's viewport and on its
    // header's viewport, while keys arrive on the grid itself.
    auto *events = new SearchPageEvents(m_frame, *this, m_resultGrid, m_picture1, m_picture2);
    m_resultGrid->viewport()->installEventFilter(events);
    m_resultGrid->horizontalHeader()->viewport()->installEventFilter(events);
    m_resultGrid->installEventFilter(events);
    m_picture1->installEventFilter(events);
    m_picture2->installEventFilter(events);
    // Keeps the search results' current row in step with the grid's current row, but only while
    // the session has data and the index is valid. The grid is the connection's context, so the
    // connection ends with the grid.
    connect(m_resultGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, m_resultGrid,
            [this](const QModelIndex &current) {
                if (m_session.hasData() && current.isValid())
                    m_frame.state().searchResults().setCurrentRow(current.row());
            });
    connect(m_resultGrid, &QTableView::clicked, this, [this] { m_frame.runCommand([this] { onResultClicked(); }); });
    const std::pair<QPushButton *, void (SearchPage::*)()> commands[] = {
        {m_runSearch, &SearchPage::onRunSearch},
        {m_clearSearch, &SearchPage::onClearSearch},
        {m_shrinkColumns, &SearchPage::onShrinkColumns},
        {m_restoreColumns, &SearchPage::onRestoreColumns},
        {m_previewOneColumn, &SearchPage::onPreviewOneColumn},
        {m_previewThreeColumns, &SearchPage::onPreviewThreeColumns},
        {m_exportResults, &SearchPage::onExportResults}};
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            m_frame.runCommand([this, handler] { (this->*handler)(); });
        });
    // After the box has changed its state.
    connect(m_globalSearch, &QCheckBox::clicked, this,
            [this] { m_frame.runCommand([this] { onGlobalSearchClicked(); }); });
}

// Empties every field's detail label and both pictures.
void SearchPage::clearDetail()
{
    for (QLabel *detail : m_details)
        ui::showValue(detail, QString());
    m_picture1->clear();
    m_picture2->clear();
}

// The commands on the results wait for a search that finds something.
void SearchPage::setResultCommandsEnabled(bool enabled)
{
    for (QPushButton *b : {m_previewOneColumn, m_previewThreeColumns, m_exportResults})
        b->setEnabled(enabled);
}

// Every title back to the button face, then one column marked.
void SearchPage::markTitle(int column, const QColor &color)
{
    // Every column's title colour is reset first, so at most one column stays marked; a column of
    // -1 leaves none marked.
    for (int c = 0; c < fields::SlotCount; ++c)
        m_results->setTitleColor(c, QColor());
    if (column >= 0)
        m_results->setTitleColor(column, color);
}

// Shows the results in the grid with the first row current.
void SearchPage::attachResults()
{
    const ResultQuery &results = m_frame.state().searchResults();
    m_results->show(results.results());
    // The first row is made current at the leftmost visible position's model column. The
    // currentRowChanged handler then sets the search results' current row to 0.
    if (results.recordCount() > 0)
        m_resultGrid->setCurrentIndex(m_results->index(0, m_resultGrid->horizontalHeader()->logicalIndex(0)));
    m_foundCount->setText(QString::number(results.recordCount()));
}

// A failed statement leaves no result behind: no rows, and nothing that a
// later click on the grid would run again.
void SearchPage::dropResults()
{
    m_frame.state().searchResults().clearStatement();
    m_results->clear();
    markTitle(-1, QColor());
    m_foundCount->setText(QStringLiteral("0"));
}

// Runs the statement and shows what it finds; a failure leaves no results.
void SearchPage::runResults(const search::Statement &st)
{
    // The statement is stored before it is opened, so a failed open must clear it again.
    m_frame.state().searchResults().setStatement(st);
    try {
        m_frame.state().searchResults().open();
    } catch (...) {
        // dropResults clears the stored statement, so no later click re-runs it. The exception is
        // then rethrown to the caller, so onRunSearch stops before enabling commands or marking a
        // title.
        dropResults();
        throw;
    }
    attachResults();
}

// The picture window on the first or the second picture of the record.
void SearchPage::openPictureWindow(bool firstPicture)
{
    // The picture flags are set and the record view refreshed before the window is asked for.
    m_frame.state().setPictureFlags(firstPicture, !firstPicture, false);
    m_frame.refreshRecordView();
    emit pictureWindowRequested();
}

QLineEdit *SearchPage::criterionBox(const search::Criterion &c) const
{
    // c must be an element of SearchClauseOrder itself, not a copy: its offset in that array is
    // the index of its box.
    return m_criterionBoxes[&c - search::SearchClauseOrder.data()];
}

void SearchPage::showCaptions(const QStringList &captions, BaseSession::CaptionChange change)
{
    // An opened base first gives the results' columns back their default
    // widths; they keep their place and their visibility.
    if (change == BaseSession::CaptionChange::Opened)
        resetResultColumnWidths();
    // Each result column is titled by its own field (column s - 1 holds
    // slot s whatever the user did to the order). An emptied base keeps the
    // hidden Note column's title.
    const QString keptNote = resultTitle(fields::SlotCount);
    for (int s = 1; s <= fields::SlotCount; ++s)
        setFieldCaption(s, captions.value(s - 1));
    if (change == BaseSession::CaptionChange::Emptied)
        setResultTitle(fields::SlotCount, keptNote);
}

void SearchPage::setFieldCaption(int slot, const QString &caption)
{
    // The caption goes three places: m_captions, which onShown and the pop-up read, the result
    // column's title, and the row's label.
    m_captions[slot - 1] = caption;
    setResultTitle(slot, caption);
    captionLabel(slot)->setText(caption);
}

void SearchPage::setCaptionColor(int slot, const QColor &color)
{
    ui::setTextColor(captionLabel(slot), color);
}

QLabel *SearchPage::captionLabel(int slot) const
{
    return slot == NoteSlot ? m_noteCaption : m_captionLabels[slot - 1];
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
    QHeaderView *header = m_resultGrid->horizontalHeader();
    // Only visible columns get the default width; hidden ones keep the width they had.
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            header->resizeSection(i, header->defaultSectionSize());
}

// Sets the wildcard notes, puts the Shrink button back in place of Restore, and unchecks both
// boxes.
void SearchPage::prepareFirstShow(const QString &anyChars, const QString &oneChar)
{
    m_anyCharsNote->setText(anyChars);
    m_oneCharNote->setText(oneChar);
    m_shrinkColumns->setVisible(true);
    m_restoreColumns->setVisible(false);
    m_withoutPictures->setText(QStringLiteral("Pas de photos"));
    m_withoutPictures->setChecked(false);
    m_globalSearch->setChecked(false);
}

bool SearchPage::withoutPictures() const
{
    return m_withoutPictures->isChecked();
}

void SearchPage::reset(bool fromBaseChange)
{
    // The quantity criteria are skipped here because their two boxes are set back to the default
    // bounds instead of cleared.
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            criterionBox(c)->clear();
    m_quantityMin->setText(QuantityFrom);
    m_quantityMax->setText(QuantityTo);
    // After a reset, the next re-sort on a title runs ascending.
    m_frame.state().setSortDescendingNext(false);
    m_results->clear();
    setResultCommandsEnabled(false);
    clearDetail();
    // After a base change the count is left to the caller; the replaced handler sets it to 0
    // itself.
    if (!fromBaseChange)
        m_foundCount->setText(QStringLiteral("0"));
}

void SearchPage::onRunSearch()
{
    clearDetail();
    setResultCommandsEnabled(false);

    // Every box is saved, whatever the mode and whether it shows.
    for (const search::Criterion &c : search::SearchClauseOrder)
        if (c.kind != search::Criterion::Quantity)
            m_saved.texts[c.param] = criterionBox(c)->text();
    m_saved.quantityMin = search::readWholeNumber(m_quantityMin->text());
    m_saved.quantityMax = search::readWholeNumber(m_quantityMax->text());
    m_saved.where.clear();

    const bool global = m_globalSearch->isChecked();
    // The rows are ordered by the field of the leftmost column. Each column
    // is its own field's, so two equal captions never mix two fields up.
    const int first = m_resultGrid->horizontalHeader()->logicalIndex(0);
    int orderSlot = 0;
    if (first >= 0 && first < search::NoteColumn && !m_results->headerData(first, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
        orderSlot = first + 1;
    if (global)
        orderSlot = 1;

    // searchStatement works on a copy, and only the where part it fills in is kept in m_saved.
    search::SavedSearch saved = m_saved;
    const search::Statement st = search::searchStatement(m_session.data().table().sqlName(), saved, global, orderSlot);
    m_saved.where = saved.where;
    if (!global && !m_saved.where.isEmpty())
        prompts::beep();

    // If the statement fails, runResults throws from here, so the commands stay disabled and no
    // title is marked.
    runResults(st);
    if (m_frame.state().searchResults().recordCount() > 0)
        setResultCommandsEnabled(true);
    markTitle(orderSlot > 0 ? orderSlot - 1 : -1, Lime);
}

void SearchPage::onClearSearch()
{
    reset(false);
}

void SearchPage::onShrinkColumns()
{
    // Shrinking keeps each visible column's width before setting it to 28; Restore, shown only
    // after a shrink, puts those widths back.
    for (int c = 0; c < search::NoteColumn; ++c) {
        m_unshrunkWidths[c] = m_resultGrid->columnWidth(c);
        m_resultGrid->setColumnWidth(c, 28);
    }
    m_shrinkColumns->setVisible(false);
    m_restoreColumns->setVisible(true);
}

void SearchPage::onRestoreColumns()
{
    for (int c = 0; c < search::NoteColumn; ++c)
        m_resultGrid->setColumnWidth(c, m_unshrunkWidths[c]);
    m_shrinkColumns->setVisible(true);
    m_restoreColumns->setVisible(false);
}

void SearchPage::previewResultList(reports::ListKind kind)
{
    // The list report reads the current search results with the page's captions and the "without
    // pictures" box.
    reports::preview(reports::resultListReport(kind, m_frame.state().searchResults(), m_session.picturesFolder(),
                                               captions(), withoutPictures()),
                     m_session.databaseFolder(), &m_session);
}

void SearchPage::onPreviewOneColumn()
{
    previewResultList(reports::ListKind::OneColumn);
}

void SearchPage::onPreviewThreeColumns()
{
    previewResultList(reports::ListKind::ThreeColumns);
}

void SearchPage::onExportResults()
{
    // The vertical bar beside the grid shows the export's progress.
    exchange::exportResults(m_frame, m_exportBar, m_frame.state().searchResults(), QStringLiteral("Vitror_Result_"),
                            QStringLiteral("30b"));
}

void SearchPage::onGlobalSearchClicked()
{
    // Ticking or clearing the global box re-lays out the criteria the same way the page does when
    // it comes to the front.
    onShown();
}

void SearchPage::onShown()
{
    // In a global search only the first field's box shows: every other criterion box and the upper
    // quantity bound are hidden. Their labels keep their state.
    if (m_globalSearch->isChecked()) {
        QLineEdit *reference = m_boxes[0];
        reference->setVisible(true);
        for (QLineEdit *box : m_criterionBoxes)
            if (box != reference)
                box->setVisible(false);
        m_quantityMax->setVisible(false);
    } else {
        // Otherwise each row from slot 2 on, the note included, shows only when its field has a
        // caption; slot 1's row is never hidden here.
        for (int s = 2; s <= fields::SlotCount; ++s) {
            const bool shown = !m_captions[s - 1].isEmpty();
            for (QWidget *w : m_fieldControls[s - 1])
                w->setVisible(shown);
        }
    }
    search::showTitledColumns(m_resultGrid);
}

void SearchPage::onHidden()
{
    emit popupHideRequested();
}

void SearchPage::onResultMouseUp(Qt::MouseButton button, bool onTitle, int column)
{
    // A right release always hides the pop-up, even when the guards below then stop.
    if (button == Qt::RightButton)
        emit popupHideRequested();
    // Rows that the grid does not show are never acted on: after the page
    // was emptied or a base switched, a click on the empty grid does nothing.
    const DataModule &data = m_session.data();
    const ResultQuery &results = m_frame.state().searchResults();
    if (!m_frame.state().shell().FormReady || !m_results->isAttached() || !results.isActive())
        return;
    if (!data.table().isOpen() || data.table().recordCount() == 0 || results.recordCount() == 0)
        return;
    if (!onTitle) {
        showCurrentResultDetail();
        return;
    }
    // A left click on a title does nothing; only a right click re-sorts.
    if (button != Qt::RightButton)
        return;

    // Re-sort by the clicked column's own field.
    if (column < 0 || column >= search::NoteColumn) {
        prompts::message(QStringLiteral("Error 28 bis : Label not found !!!"));
        return;
    }
    markTitle(column, Red);
    // The repaint is immediate, so the red mark shows while the re-sort statement runs.
    m_resultGrid->horizontalHeader()->viewport()->repaint();
    // The flag is read before it is flipped. After a reset it is false, so the first right click
    // sorts ascending, the next descending, and so on.
    const bool descending = m_frame.state().card().SortDescendingNext;
    m_frame.state().setSortDescendingNext(!descending);
    // Both the slot (column + 1) and the criteria come from m_saved and the column, never from the
    // boxes as they stand now.
    runResults(search::resortStatement(m_session.data().table().sqlName(), m_saved, column + 1, descending));
    markTitle(column, Lime);
}

void SearchPage::onResultClicked()
{
    const ResultQuery &results = m_frame.state().searchResults();
    const int row = results.currentRow();
    if (row < 0 || !m_results->isAttached())
        return;
    const QVector<search::PopupRow> rows =
        search::popupRowsOf(captions(), results.tipRow(row), m_results->index(row, 0));
    // The row count is stored in the shared state first, and the pop-up's height is then read back
    // from it.
    m_frame.state().setPopupRowCount(int(rows.size()));
    emit recordPopupRequested(rows, search::popupHeight(m_frame.state().card().PopupRowCount), Aqua);
}

void SearchPage::onResultKeyUp(int key)
{
    // Only paging and arrow keys move the current row, so only they refresh the detail.
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down)
        showCurrentResultDetail();
}

void SearchPage::showCurrentResultDetail()
{
    DataModule &data = m_session.data();
    const ResultQuery &results = m_frame.state().searchResults();
    const int row = results.currentRow();
    if (row < 0)
        return;
    const ResultRow r = results.tipRow(row);
    for (int s = 1; s <= fields::SlotCount; ++s)
        ui::showValue(m_details[s - 1], r.values.value(s - 1));
    // Without an IndexUn the main list's current record is not moved, so the pictures below show
    // whatever record it already held.
    if (!r.indexUn.isEmpty())
        search::locateResultRecord(m_session.data().mainList(), r.indexUn);
    m_frame.refreshRecordView();
    // With no current row in the main list, an empty record gives empty picture names, and both
    // boxes are left cleared.
    const CollectionRecord current = data.mainList().currentRow() >= 0 ? data.mainList().currentRecord() : CollectionRecord();
    showSmallPicture(m_picture1, joinPicturePath(m_session.picturesFolder(), current.text(QStringLiteral("Picture1"))), true);
    showSmallPicture(m_picture2, joinPicturePath(m_session.picturesFolder(), current.text(QStringLiteral("Picture2"))), false);
}

void SearchPage::onPicture1DoubleClicked()
{
    openPictureWindow(true);
}

void SearchPage::onPicture2DoubleClicked()
{
    openPictureWindow(false);
}

void SearchPage::clearResults()
{
    // The criteria stay as the user typed them; only the results, their count, the commands on
    // them and the detail go.
    dropResults();
    setResultCommandsEnabled(false);
    clearDetail();
}
