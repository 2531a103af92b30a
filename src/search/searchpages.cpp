// The search page and the query page.

#include "bases/fields.h"
#include "bases/datamodule.h"
#include "search/querysql.h"
#include "search/resultmodel.h"
#include "search/searchstate.h"
#include "shell/pages.h"
#include "shell/pageicons.h"
#include "shell/widgets.h"

#include <QEvent>
#include <QFrame>
#include <QSet>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>

namespace pages {

namespace {

// Mouse and key events of the result grid and the two small pictures,
// turned into the search page's commands. The watched controls are only
// compared by address, and every event's type is checked before it is read
// as a mouse or key event: the filter also sees the events a control gets
// while it is being taken apart, when its members must not be called.
class SearchPageEvents : public QObject
{
public:
    // The filter is a child of the grid, so it is deleted together with the grid. The viewport and
    // header pointers are fetched once here and are later only compared against the watched
    // object.
    SearchPageEvents(TForm1 &form, QTableView *grid)
        : QObject(grid), m_form(form), m_grid(grid), m_viewport(grid->viewport()),
          m_header(grid->horizontalHeader()), m_headerViewport(m_header->viewport())
    {
        setObjectName(QLatin1String(ui::PageEventsName));
    }

    // Always returns false, so each control still handles its own events. The commands only run
    // through runCommand, after the event has been read.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TForm1 &f = m_form;
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            const Qt::MouseButton b = me->button();
            // Presses and releases are handled on the viewport, where the event position is in the
            // same coordinates that indexAt expects.
            if (watched == m_viewport) {
                if (type == QEvent::MouseButtonPress) {
                    // A right press moves the current row as a left one does.
                    if (b == Qt::RightButton) {
                        const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                        if (index.isValid())
                            m_grid->setCurrentIndex(index);
                    }
                } else {
                    // Any button's release in the cells gives false and -1: no header and no
                    // column.
                    f.runCommand([&f, b] { f.DBGrid2MouseUp(b, false, -1); });
                }
            } else if (watched == m_headerViewport && type == QEvent::MouseButtonRelease) {
                // logicalIndexAt gives the model's column even after its section has been dragged
                // to another place, and -1 past the last section.
                const int column = m_header->logicalIndexAt(me->position().toPoint());
                f.runCommand([&f, b, column] { f.DBGrid2MouseUp(b, true, column); });
            }
        } else if (type == QEvent::KeyRelease && watched == m_grid) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            // Holding a key sends repeated releases; they are skipped so that one press and
            // release gives one DBGrid2KeyUp.
            if (!ke->isAutoRepeat()) {
                const int key = ke->key();
                f.runCommand([&f, key] { f.DBGrid2KeyUp(key); });
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            // The two pictures are labels made by buildRecherche and are found by their object
            // names.
            if (watched->objectName() == QLatin1String("Image4"))
                f.runCommand([&f] { f.Image4DblClick(); });
            else if (watched->objectName() == QLatin1String("Image5"))
                f.runCommand([&f] { f.Image5DblClick(); });
        }
        return false;
    }

private:
    TForm1 &m_form;
    QTableView *const m_grid;
    const QObject *const m_viewport;
    QHeaderView *const m_header;
    const QObject *const m_headerViewport;
};

// One filter object serves all five watched controls. It must run after buildRecherche has made
// the grid and both pictures, because it looks them up by name.
void connectRecherche(TForm1 &f)
{
    auto *grid = f.ctl<QTableView>(QStringLiteral("DBGrid2"));
    auto *events = new SearchPageEvents(f, grid);
    grid->viewport()->installEventFilter(events);
    grid->horizontalHeader()->viewport()->installEventFilter(events);
    grid->installEventFilter(events);
    f.control(QStringLiteral("Image4"))->installEventFilter(events);
    f.control(QStringLiteral("Image5"))->installEventFilter(events);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [](const QModelIndex &current) {
                         // Keeps Query1's current row on the grid's row. DM is checked because the
                         // grid can change rows while DM is null.
                         if (DM && current.isValid())
                             DM->Query1.setCurrentRow(current.row());
                     });
    QObject::connect(grid, &QTableView::clicked, grid,
                     [&f](const QModelIndex &) { f.runCommand([&f] { f.DBGrid2CellClick(); }); });
    ui::onClicks(f, {{"BitBtn1", &TForm1::BitBtn1Click}, {"BitBtn2", &TForm1::BitBtn2Click},
                     {"BitBtn3", &TForm1::BitBtn3Click}, {"BitBtn4", &TForm1::BitBtn4Click},
                     {"BitBtn5", &TForm1::BitBtn5Click}, {"BitBtn16", &TForm1::BitBtn16Click}});
    // After the box has changed its state.
    QObject::connect(f.ctl<QCheckBox>(QStringLiteral("CheckBox6")), &QCheckBox::clicked, &f,
                     [&f] { f.runCommand([&f] { f.CheckBox6Click(); }); });
}

// The model is parented to the grid and shares its life. The hidden column is the one with
// zero-based index fields::SlotCount - 1, the last of fields::SlotCount columns.
QTableView *resultGrid(TForm1 &f, QWidget *page, const QString &name, const QRect &r)
{
    QTableView *grid = ui::grid(f, page, name, r);
    auto *model = new ResultModel(grid);
    grid->setModel(model);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setDefaultSectionSize(80);
    grid->setColumnHidden(fields::SlotCount - 1, true);
    return grid;
}

void buildRecherche(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_Recherche"));
    const QColor maroon(0x80, 0, 0);
    // Slots 1 to 23 are laid out in two columns: 1 to 12 on the left at x 4, and 13 to 23 on the
    // right at x 366, with 19 pixels between rows. For example, slot 13 is at row 0, y 4, and slot
    // 12 is at row 11, y 213.
    for (int s = 1; s <= 23; ++s) {
        const fields::Slot &slot = fields::slot(s);
        const int column = s <= 12 ? 0 : 1;
        const int row = column == 0 ? s - 1 : s - 13;
        const int x = column == 0 ? 4 : 366;
        const int y = 4 + row * 19;
        ui::label(f, page, QLatin1String(slot.searchLabel), QRect(x, y + 2, 92, 16), QString::fromUtf8(slot.designCaption));
        // Slot 20 takes the quantity range. Its minimum box Edit9 (x + 94 to x + 134), the "à"
        // label and its maximum box Edit10 (x + 148 to x + 214) end where a 120-pixel box ends, at
        // x + 214.
        if (s == 20) {
            ui::edit(f, page, QStringLiteral("Edit9"), QRect(x + 94, y, 40, 18))->setText(QStringLiteral("0"));
            ui::label(f, page, QStringLiteral("Label102"), QRect(x + 137, y + 2, 10, 16), QStringLiteral("à"));
            ui::edit(f, page, QStringLiteral("Edit10"), QRect(x + 148, y, 66, 18))->setText(QStringLiteral("99999999"));
        } else {
            ui::edit(f, page, QLatin1String(slot.searchBox), QRect(x + 94, y, 120, 18));
        }
        // DetailLabels is indexed from 0, so slot s uses entry s - 1.
        auto *detail = ui::label(f, page, QLatin1String(search::DetailLabels[s - 1]), QRect(x + 218, y + 2, 140, 16));
        ui::setTextColor(detail, maroon);
        if (s == 1) {
            QFont b = detail->font();
            b.setBold(true);
            detail->setFont(b);
        }
    }
    // The note words: two rows of three.
    const int noteTop = 4 + 12 * 19 + 2;
    ui::label(f, page, QStringLiteral("Label90"), QRect(4, noteTop + 2, 80, 16), QStringLiteral("Note"));
    const char *const words[] = {"Edit38", "Edit44", "Edit45", "Edit46", "Edit47", "Edit48"};
    const char *const ands[] = {"Label106", "Label107", "Label108", "Label109", "Label110"};
    for (int i = 0; i < 6; ++i) {
        // The boxes are at x 98, 190 and 282, in rows at y 234 and 255. The third box ends at 355,
        // so its "et" runs from 356 to 374.
        const int x = 98 + (i % 3) * 92;
        const int y = noteTop + (i / 3) * 21;
        auto *w = ui::edit(f, page, QLatin1String(words[i]), QRect(x, y, 73, 18));
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Text, Qt::yellow);
        w->setPalette(p);
        // "et" after each box; the third one joins the two rows.
        if (i < 5)
            ui::label(f, page, QLatin1String(ands[i]), QRect(x + 74, y + 2, 18, 16), QStringLiteral("et"));
    }
    // Clear of the third "et", which ends at 374.
    auto *noteDetail = ui::label(f, page, QStringLiteral("Label97"), QRect(378, noteTop, 278, 34));
    // At 34 pixels high, the wrapped note detail has room for two lines beside the two rows of
    // boxes.
    noteDetail->setWordWrap(true);
    ui::setTextColor(noteDetail, maroon);

    // 234 + 46 = 280, below the second note row, which ends at 273.
    const int buttonsTop = noteTop + 46;
    const char *const buttons[] = {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn5", "BitBtn16", "BitBtn55"};
    // Run and clear show pictures, the same in both languages; their hints
    // say what they do.
    const char *const captions[] = {"", "", "<>", "1 col.", "3 col.", "Excel"};
    for (int i = 0; i < 6; ++i)
        ui::button(f, page, QLatin1String(buttons[i]), QRect(4 + i * 62, buttonsTop, 58, 24), QString::fromUtf8(captions[i]));
    f.ctl<QPushButton>(QStringLiteral("BitBtn1"))->setIcon(shell::buttonIcon(shell::ButtonPicture::Search));
    f.ctl<QPushButton>(QStringLiteral("BitBtn2"))->setIcon(shell::buttonIcon(shell::ButtonPicture::Erase));
    // BitBtn4 takes the same place as BitBtn3, at x 128, and starts hidden.
    ui::button(f, page, QStringLiteral("BitBtn4"), QRect(4 + 2 * 62, buttonsTop, 58, 24), QStringLiteral("><"))->setVisible(false);
    // These three buttons start disabled.
    for (const char *name : {"BitBtn5", "BitBtn16", "BitBtn55"})
        f.control(QLatin1String(name))->setEnabled(false);
    ui::checkBox(f, page, QStringLiteral("CheckBox1"), QRect(4, buttonsTop + 28, 120, 18), QStringLiteral("Sans photo"));
    ui::checkBox(f, page, QStringLiteral("CheckBox6"), QRect(130, buttonsTop + 28, 120, 18), QStringLiteral("Global base"));
    ui::label(f, page, QStringLiteral("Label48"), QRect(260, buttonsTop + 30, 140, 16), QStringLiteral("Enregistrements trouvés  ="));
    auto *count = ui::label(f, page, QStringLiteral("Label28"), QRect(400, buttonsTop + 30, 60, 16), QStringLiteral("0"));
    QFont b = count->font();
    b.setBold(true);
    count->setFont(b);

    // The pictures are 100 pixels square, at y 272 to 372, with x 520 to 620 and 626 to 726.
    auto *image4 = ui::label(f, page, QStringLiteral("Image4"), QRect(520, noteTop + 38, 100, 100));
    auto *image5 = ui::label(f, page, QStringLiteral("Image5"), QRect(626, noteTop + 38, 100, 100));
    for (QLabel *img : {image4, image5}) {
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
    }

    // 234 + 142 = 376, just below the pictures.
    const int gridTop = noteTop + 142;
    resultGrid(f, page, QStringLiteral("DBGrid2"), QRect(4, gridTop, 717, 241));
    // The thin vertical bar sits right of the grid, which ends at 721, and starts hidden.
    auto *bar = ui::progress(f, page, QStringLiteral("ProgressBar3"), QRect(724, gridTop, 8, 241));
    bar->setOrientation(Qt::Vertical);
    bar->setVisible(false);
    ui::label(f, page, QStringLiteral("Label104"), QRect(4, gridTop + 244, 400, 14));
    ui::label(f, page, QStringLiteral("Label105"), QRect(410, gridTop + 244, 300, 14));
    // Wiring comes last, because connectRecherche finds the controls made above by their names.
    connectRecherche(f);
}

// Mouse and key events of the query results grid and of the hidden command
// box, turned into the query page's commands.
class QueryPageEvents : public QObject
{
public:
    // The filter is a child of the grid. Its two connections use it as their context, so they end
    // when it is deleted.
    QueryPageEvents(TForm1 &form, QTableView *grid)
        : QObject(grid), m_form(form), m_grid(grid), m_viewport(grid->viewport())
    {
        setObjectName(QLatin1String(ui::PageEventsName));
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                         [](const QModelIndex &current) {
                             // Keeps Query6's current row on the grid's row whenever DM exists.
                             if (DM && current.isValid())
                                 DM->Query6.setCurrentRow(current.row());
                         });
        // The keys move the current column too.
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this](const QModelIndex &current, const QModelIndex &previous) {
                             // Only a column change made while a key is held counts here. A mouse
                             // press already calls enterColumn itself after setCurrentIndex, so
                             // this check keeps it from running twice.
                             if (m_keyPressed && current.isValid() && current.column() != previous.column())
                                 enterColumn();
                         });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TForm1 &f = m_form;
        const QEvent::Type type = event->type();
        if (watched == m_viewport && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // Only left and right presses can enter a column, and a press in the current column
            // enters nothing.
            if (type == QEvent::MouseButtonPress
                && (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)) {
                // A press in another column enters it on the pressed row.
                const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                // Each such press clears the flag, so a flag left from an earlier press cannot
                // swallow this release.
                m_rightOpened = false;
                if (index.isValid() && index.column() != m_grid->currentIndex().column()) {
                    // The current index moves first, so DBGrid3ColEnter sees the new column.
                    m_grid->setCurrentIndex(index);
                    m_rightOpened = me->button() == Qt::RightButton;
                    enterColumn();
                }
            } else if (type == QEvent::MouseButtonRelease) {
                // The pop-up opened by a left press goes at the release; one
                // opened by a right press stays until a later release.
                const Qt::MouseButton b = me->button();
                // For example, a right press in another column enters it and sets the flag. Its
                // right release only clears the flag, and the next right release runs
                // DBGrid3MouseUp. A middle-button release always runs it.
                if (b == Qt::RightButton && m_rightOpened) {
                    m_rightOpened = false;
                    return false;
                }
                f.runCommand([&f, b] { f.DBGrid3MouseUp(b); });
            }
        } else if (watched == m_grid && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
            // True from a key's press on the grid until a key's release there.
            m_keyPressed = type == QEvent::KeyPress;
        } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            // Key events of any other control but Edit18 are let through untouched.
            if (watched->objectName() != QLatin1String("Edit18"))
                return false;
            const auto *ke = static_cast<QKeyEvent *>(event);
            // Only the release of a key pressed in the box counts: the key
            // that closed the confirmation comes up here too, and would
            // otherwise show it again and again.
            if (type == QEvent::KeyPress && !ke->isAutoRepeat())
                m_boxKeysDown.insert(ke->key());
            else if (type == QEvent::KeyRelease && !ke->isAutoRepeat() && m_boxKeysDown.remove(ke->key()))
                f.runCommand([&f] { f.Edit18KeyUp(); });
        } else if ((type == QEvent::FocusIn || type == QEvent::MouseButtonPress)
                   && watched->objectName() == QLatin1String("Edit18")) {
            f.runCommand([&f] { f.Edit18Enter(); });
        }
        return false;
    }

private:
    // Runs the column-enter command through runCommand, like the other commands.
    void enterColumn()
    {
        TForm1 &f = m_form;
        f.runCommand([&f] { f.DBGrid3ColEnter(); });
    }

    TForm1 &m_form;
    QTableView *const m_grid;
    const QObject *const m_viewport;
    // True only while a key is down on the grid; it is read by the currentChanged connection.
    bool m_keyPressed = false;
    // Set by a right press that entered a column, and cleared by the next right release or any
    // left or right press.
    bool m_rightOpened = false;
    // Keys pressed in Edit18 and not yet released there. remove returns false for a key pressed
    // elsewhere.
    QSet<int> m_boxKeysDown;
};

void connectSql(TForm1 &f, QTableView *grid)
{
    auto *events = new QueryPageEvents(f, grid);
    grid->viewport()->installEventFilter(events);
    grid->installEventFilter(events);
    // Edit18 is fetched by name and must already exist when this runs.
    f.control(QStringLiteral("Edit18"))->installEventFilter(events);
    ui::onClicks(f, {{"BitBtn56", &TForm1::BitBtn56Click}, {"BitBtn57", &TForm1::BitBtn57Click},
                     {"BitBtn58", &TForm1::BitBtn58Click}, {"BitBtn59", &TForm1::BitBtn59Click},
                     {"BitBtn61", &TForm1::BitBtn61Click}, {"BitBtn62", &TForm1::BitBtn62Click}});
    // The names BitBt_01 and onward match those made by buildSql through twoDigits. Each button
    // passes its 1-based slot number to BitBt_Click.
    for (int r = 1; r <= fields::SlotCount; ++r)
        QObject::connect(f.ctl<QPushButton>(QStringLiteral("BitBt_") + fields::twoDigits(r)), &QPushButton::clicked, &f,
                         [&f, r] { f.runCommand([&f, r] { f.BitBt_Click(r); }); });
}

// The colours of a row's operator list and value box: the base colour and,
// when given, the text colour.
void colourRow(QWidget *op, QWidget *value, const QColor &base, const QColor &text = QColor())
{
    // Base colours an edit's field and Button colours a list's face. The text colours change only
    // when text is valid, and the default QColor is not, so silver rows keep their text colour.
    for (QWidget *w : {op, value}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::Button, base);
        if (text.isValid()) {
            p.setColor(QPalette::Text, text);
            p.setColor(QPalette::ButtonText, text);
        }
        w->setPalette(p);
    }
}

void buildSql(TForm1 &f)
{
    QWidget *page = f.control(QStringLiteral("_SQL"));
    const QColor moneyGreen(0xC0, 0xDC, 0xC0);
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor gray(0x80, 0x80, 0x80);
    // Two columns of 12 rows, 22 pixels apart: slot s goes at x 4 for 1 to 12 and x 366 otherwise,
    // at y 4 + ((s - 1) % 12) * 22. For example, slot 13 is at y 4.
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const QString ss = fields::twoDigits(s);
        const int x = s <= 12 ? 4 : 366;
        const int y = 4 + ((s - 1) % 12) * 22;
        // Wide enough for the longest design caption, "Quantité postes".
        auto *label = ui::label(f, page, QStringLiteral("Label_%1").arg(ss), QRect(x, y + 2, 86, 16),
                                QString::fromUtf8(fields::slot(s).designCaption));
        ui::setTextColor(label, Qt::blue);
        if (s >= 21 && s <= 23)
            ui::setBackground(label, moneyGreen);
        // A list to pick from, without an edit part; nothing chosen at start.
        auto *op = f.add(new QComboBox(page), QStringLiteral("ComboBox_%1").arg(ss));
        op->setGeometry(x + 88, y, 44, 21);
        op->addItems(query::operators(s));
        // An index of -1 leaves the list showing no operator.
        op->setCurrentIndex(-1);
        QFont small = op->font();
        small.setPointSize(7);
        op->setFont(small);
        // Slot 20's value box is 70 wide and all the others are 163.
        auto *value = ui::edit(f, page, QStringLiteral("Edit_%1").arg(ss), QRect(x + 134, y, s == 20 ? 70 : 163, 21),
                               query::ValueLength);
        if (s == query::QuantityRow) {
            colourRow(op, value, Qt::yellow, Qt::black);
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
        } else if (s >= 21 && s <= 23) {
            colourRow(op, value, silver);
        } else if (s == query::NoteRow) {
            colourRow(op, value, gray, Qt::yellow);
        }
        // The value box ends at x + 297, so the 21-pixel button starts 2 pixels after it.
        auto *priority = ui::button(f, page, QStringLiteral("BitBt_%1").arg(ss), QRect(x + 299, y, 21, 21));
        QFont bold = priority->font();
        bold.setBold(true);
        priority->setFont(bold);
        ui::setTextColor(priority, Qt::red);
    }
    // BitBt_24 is hidden but is still made and still wired by connectSql.
    f.control(QStringLiteral("BitBt_24"))->setVisible(false);
    // The two halves of the form.
    auto *bevel = new QFrame(page);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // The bevel sits at x 359, between the left column, which ends at 4 + 299 + 21 = 324, and the
    // right one at 366. Its height covers the 12 rows.
    bevel->setGeometry(359, 2, 4, 12 * 22);
    // The button is at x 574 and y 158, on slot 20's row. Slot 20's shorter value box ends at 366
    // + 134 + 70 = 570, which leaves room for it.
    ui::button(f, page, QStringLiteral("BitBtn62"), QRect(366 + 134 + 74, 4 + 7 * 22, 88, 21), QStringLiteral("Statistiques"));
    // 4 + 264 + 2 = 270, below the last row of criteria.
    const int buttonsTop = 4 + 12 * 22 + 2;
    const char *const names[] = {"BitBtn56", "BitBtn57", "BitBtn58", "BitBtn59", "BitBtn60"};
    const char *const captions[] = {"Lancer SQL", "Effacer", "Charger requète", "Sauver requète", "Export Excel"};
    for (int i = 0; i < 5; ++i)
        ui::button(f, page, QLatin1String(names[i]), QRect(4 + i * 120, buttonsTop, 114, 24), QString::fromUtf8(captions[i]));
    // The grid starts at y 297, below the buttons, which end at 294, and runs down to 574.
    QTableView *grid = resultGrid(f, page, QStringLiteral("DBGrid3"), QRect(4, 297, 717, 277));
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    // The grid cannot be edited, and a click selects the whole row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The editor starts hidden over the lower part of the grid and takes plain text only.
    auto *editor = f.add(new QTextEdit(page), QStringLiteral("RichEdit1"));
    editor->setGeometry(3, 474, 685, 100);
    editor->setAcceptRichText(false);
    editor->setVisible(false);
    ui::button(f, page, QStringLiteral("BitBtn61"), QRect(693, 531, 31, 25), QStringLiteral("Run"))->setVisible(false);
    ui::label(f, page, QStringLiteral("Label112"), QRect(4, 580, 140, 16), QStringLiteral("Enregistrements trouvés  ="));
    auto *count = ui::label(f, page, QStringLiteral("Label113"), QRect(146, 580, 60, 16), QStringLiteral("0"));
    QFont b = count->font();
    b.setBold(true);
    count->setFont(b);
    ui::label(f, page, QStringLiteral("Label114"), QRect(220, 580, 380, 14));
    ui::label(f, page, QStringLiteral("Label115"), QRect(220, 596, 380, 14));

    // The hidden command box: drawn in the window's own colour, its text
    // struck out and starred.
    auto *box = f.ctl<QLineEdit>(QStringLiteral("Edit18"));
    QPalette p = box->palette();
    // A transparent base lets the page show through the box.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, moneyGreen);
    box->setPalette(p);
    QFont struck = box->font();
    struck.setStrikeOut(true);
    box->setFont(struck);
    // Wiring comes last, once the grid and Edit18 can be found.
    connectSql(f, grid);
}

} // namespace

void buildSearchPages(TForm1 &form)
{
    // The search page is built first, then the query page.
    buildRecherche(form);
    buildSql(form);
}

} // namespace pages
