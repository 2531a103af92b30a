// The query page itself: its controls made and placed, their events and
// buttons wired to the handlers, and what the window sets on it. The form's
// handlers (queryform.cpp), the free-SQL editor (queryfreesql.cpp) and the
// result grid's handlers (queryresults.cpp) stand apart.

#include "search/ui/querypage.h"

#include "shell/appstate.h"
#include "bases/basesession.h"
#include "search/ui/resultgrid.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QTextEdit>

namespace {


// The form stands in two columns of this many rows.
constexpr int RowsPerColumn = 12;
// The rows of the picture and schema files.
constexpr int FirstFileRow = 21;
constexpr int LastFileRow = 23;
// The result grid's height, and its height above the free-SQL editor.
constexpr int GridHeight = 277;
constexpr int GridHeightOverEditor = 170;

bool isFileRow(int row)
{
    return row >= FirstFileRow && row <= LastFileRow;
}

// Mouse and key events of the results grid and of the hidden command box,
// turned into the page's commands.
class QueryPageEvents : public QObject
{
public:
    QueryPageEvents(BaseSession &session, PageFrame &frame, QueryPage &page, QTableView *grid, QLineEdit *commandBox)
        : QObject(grid), m_frame(frame), m_page(page), m_grid(grid), m_viewport(grid->viewport()),
          m_commandBox(commandBox)
    {
        setObjectName(QLatin1String(ui::PageEventsName));
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                         [&session, &frame](const QModelIndex &current) {
                             if (session.hasData() && current.isValid())
                                 frame.state().queryResults().setCurrentRow(current.row());
                         });
        // The keys move the current column too.
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this](const QModelIndex &current, const QModelIndex &previous) {
                             if (m_keyPressed && current.isValid() && current.column() != previous.column())
                                 enterColumn();
                         });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QueryPage &p = m_page;
        const QEvent::Type type = event->type();
        if (watched == m_viewport && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (type == QEvent::MouseButtonPress
                && (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)) {
                // A press in another column enters it on the pressed row.
                const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                m_rightOpened = false;
                if (index.isValid() && index.column() != m_grid->currentIndex().column()) {
                    m_grid->setCurrentIndex(index);
                    m_rightOpened = me->button() == Qt::RightButton;
                    enterColumn();
                }
            } else if (type == QEvent::MouseButtonRelease) {
                // The pop-up opened by a left press goes at the release; one
                // opened by a right press stays until a later release.
                const Qt::MouseButton b = me->button();
                if (b == Qt::RightButton && m_rightOpened) {
                    m_rightOpened = false;
                    return false;
                }
                m_frame.runCommand([&p, b] { p.onResultMouseUp(b); });
            }
        } else if (watched == m_grid && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
            m_keyPressed = type == QEvent::KeyPress;
        } else if (watched != m_commandBox) {
            return false;
        } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            // Only the release of a key pressed in the box counts: the key
            // that closed the confirmation comes up here too, and would
            // otherwise show it again and again.
            if (type == QEvent::KeyPress && !ke->isAutoRepeat())
                m_boxKeysDown.insert(ke->key());
            else if (type == QEvent::KeyRelease && !ke->isAutoRepeat() && m_boxKeysDown.remove(ke->key()))
                m_frame.runCommand([&p] { p.onCommandBoxKeyUp(); });
        } else if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress) {
            m_frame.runCommand([&p] { p.onCommandBoxEntered(); });
        }
        return false;
    }

private:
    void enterColumn()
    {
        QueryPage &p = m_page;
        m_frame.runCommand([&p] { p.onResultColumnEntered(); });
    }

    PageFrame &m_frame;
    QueryPage &m_page;
    QTableView *const m_grid;
    const QObject *const m_viewport;
    const QObject *const m_commandBox;
    bool m_keyPressed = false;
    bool m_rightOpened = false;
    QSet<int> m_boxKeysDown;
};

// The colours of a row's operator list and value box: the base colour and,
// when given, the text colour.
void colourRow(QWidget *op, QWidget *value, const QColor &base, const QColor &text = QColor())
{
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

} // namespace

QueryPage::QueryPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("_SQL"));
    new BusyControls(m_session, this, [this] { return QList<QWidget *>{m_exportResults}; });
    for (const fields::Slot &slot : fields::SlotOrder)
        m_captions[slot.number - 1] = QString::fromUtf8(slot.designCaption);
    connect(&session, &BaseSession::captionsChanged, this, &QueryPage::showCaptions);
    // The results of a base being left or replaced by new content go; those
    // of an emptied base too, the statement stays.
    connect(&session, &BaseSession::opening, this, &QueryPage::detachResults);
    connect(&session, &BaseSession::replaced, this, [this](int, bool newContent) {
        if (!newContent)
            return;
        detachResults();
        // The count of the rows the grid held goes with them.
        m_foundCount->setText(QStringLiteral("0"));
    });
    connect(&session, &BaseSession::emptied, this, &QueryPage::clearQueryResults);
}

void QueryPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void QueryPage::build()
{
    buildForm();
    connectControls();
}

void QueryPage::buildForm()
{
    const QColor moneyGreen(0xC0, 0xDC, 0xC0);
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor gray(0x80, 0x80, 0x80);
    for (int s = 1; s <= query::RowCount; ++s) {
        const QString ss = fields::twoDigits(s);
        const int x = s <= RowsPerColumn ? 4 : 366;
        const int y = 4 + ((s - 1) % RowsPerColumn) * 22;
        // Wide enough for the longest design caption, "Quantité postes".
        QLabel *label = ui::label(this, QStringLiteral("Label_%1").arg(ss), QRect(x, y + 2, 86, 16),
                                  QString::fromUtf8(fields::slot(s).designCaption));
        ui::setTextColor(label, Qt::blue);
        if (isFileRow(s))
            ui::setBackground(label, moneyGreen);
        // A list to pick from, without an edit part; nothing chosen at start.
        auto *op = ui::named(new QComboBox(this), QStringLiteral("ComboBox_%1").arg(ss));
        op->setGeometry(x + 88, y, 44, 21);
        op->addItems(query::operators(s));
        op->setCurrentIndex(-1);
        QFont small = op->font();
        small.setPointSize(7);
        op->setFont(small);
        QLineEdit *value = ui::edit(this, QStringLiteral("Edit_%1").arg(ss), QRect(x + 134, y, s == query::QuantityRow ? 70 : 163, 21),
                                    query::ValueLength);
        if (s == query::QuantityRow) {
            colourRow(op, value, Qt::yellow, Qt::black);
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
        } else if (isFileRow(s)) {
            colourRow(op, value, silver);
        } else if (s == query::NoteRow) {
            colourRow(op, value, gray, Qt::yellow);
        }
        QPushButton *priority = ui::button(this, QStringLiteral("BitBt_%1").arg(ss), QRect(x + 299, y, 21, 21));
        QFont bold = priority->font();
        bold.setBold(true);
        priority->setFont(bold);
        ui::setTextColor(priority, Qt::red);
        m_rowCaptions[s - 1] = label;
        m_rowOperators[s - 1] = op;
        m_rowValues[s - 1] = value;
        m_rowPriorities[s - 1] = priority;
    }
    m_rowPriorities[query::NoteRow - 1]->setVisible(false);
    // The two halves of the form.
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(359, 2, 4, RowsPerColumn * 22);
    m_statistics = ui::button(this, QStringLiteral("BitBtn62"), QRect(366 + 134 + 74, 4 + 7 * 22, 88, 21),
                          QStringLiteral("Statistiques"));
    const int buttonsTop = 4 + RowsPerColumn * 22 + 2;
    const std::pair<QPushButton **, const char *> buttons[] = {
        {&m_runQuery, "BitBtn56"}, {&m_clearForm, "BitBtn57"}, {&m_loadForm, "BitBtn58"},
        {&m_saveForm, "BitBtn59"}, {&m_exportResults, "BitBtn60"}};
    const char *const captions[] = {"Lancer SQL", "Effacer", "Charger requète", "Sauver requète", "Export Excel"};
    for (int i = 0; i < 5; ++i)
        *buttons[i].first = ui::button(this, QLatin1String(buttons[i].second), QRect(4 + i * 120, buttonsTop, 114, 24),
                                       QString::fromUtf8(captions[i]));
    m_resultGrid = search::buildResultGrid(this, QStringLiteral("DBGrid3"), QRect(4, 297, 717, GridHeight));
    m_results = search::resultModelOf(m_resultGrid);
    QFont bold = m_resultGrid->horizontalHeader()->font();
    bold.setBold(true);
    m_resultGrid->horizontalHeader()->setFont(bold);
    m_resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_freeTextEditor = ui::named(new QTextEdit(this), QStringLiteral("RichEdit1"));
    m_freeTextEditor->setGeometry(3, 474, 685, 100);
    m_freeTextEditor->setAcceptRichText(false);
    m_freeTextEditor->setVisible(false);
    m_runFreeText = ui::button(this, QStringLiteral("BitBtn61"), QRect(693, 531, 31, 25), QStringLiteral("Run"));
    m_runFreeText->setVisible(false);
    ui::label(this, QStringLiteral("Label112"), QRect(4, 580, 140, 16), QStringLiteral("Enregistrements trouvés  ="));
    m_foundCount = ui::label(this, QStringLiteral("Label113"), QRect(146, 580, 60, 16), QStringLiteral("0"));
    QFont b = m_foundCount->font();
    b.setBold(true);
    m_foundCount->setFont(b);
    m_anyCharsNote = ui::label(this, QStringLiteral("Label114"), QRect(220, 580, 380, 14));
    m_oneCharNote = ui::label(this, QStringLiteral("Label115"), QRect(220, 596, 380, 14));

    // The hidden command box: drawn in the window's own colour, its text
    // struck out and starred.
    QPalette p = m_commandBox->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, moneyGreen);
    m_commandBox->setPalette(p);
    QFont struck = m_commandBox->font();
    struck.setStrikeOut(true);
    m_commandBox->setFont(struck);
}

void QueryPage::connectControls()
{
    auto *events = new QueryPageEvents(m_session, m_frame, *this, m_resultGrid, m_commandBox);
    m_resultGrid->viewport()->installEventFilter(events);
    m_resultGrid->installEventFilter(events);
    m_commandBox->installEventFilter(events);
    const std::pair<QPushButton *, void (QueryPage::*)()> commands[] = {
        {m_runQuery, &QueryPage::onRunQuery},         {m_clearForm, &QueryPage::onClearForm},
        {m_loadForm, &QueryPage::onLoadForm},         {m_saveForm, &QueryPage::onSaveForm},
        {m_exportResults, &QueryPage::onExportResults}, {m_runFreeText, &QueryPage::onRunFreeText},
        {m_statistics, &QueryPage::onStatistics}};
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            m_frame.runCommand([this, handler] { (this->*handler)(); });
        });
    for (int r = 1; r <= query::RowCount; ++r)
        connect(m_rowPriorities[r - 1], &QPushButton::clicked, this,
                [this, r] { m_frame.runCommand([this, r] { onPriority(r); }); });
}

void QueryPage::fitGridToEditor()
{
    m_resultGrid->resize(m_resultGrid->width(), editorShown() ? GridHeightOverEditor : GridHeight);
}

void QueryPage::showCaptions(const QStringList &captions, BaseSession::CaptionChange change)
{
    // Each result column is titled by its own field (column s - 1 holds
    // slot s whatever the user did to the order). An emptied base keeps the
    // hidden Note column's title.
    const QString keptNote = resultTitle(fields::SlotCount);
    for (int s = 1; s <= fields::SlotCount; ++s)
        setFieldCaption(s, captions.value(s - 1));
    if (change == BaseSession::CaptionChange::Emptied)
        setResultTitle(fields::SlotCount, keptNote);
}

void QueryPage::setFieldCaption(int slot, const QString &caption)
{
    m_captions[slot - 1] = caption;
    setResultTitle(slot, caption);
}

void QueryPage::setWildcardTexts(const QString &anyChars, const QString &oneChar)
{
    m_anyCharsNote->setText(anyChars);
    m_oneCharNote->setText(oneChar);
}

void QueryPage::onShown()
{
    search::showTitledColumns(m_resultGrid);
    // The note's row keeps its own label and shows whatever its caption.
    for (int r = 1; r < query::NoteRow; ++r) {
        const QString &caption = m_captions[r - 1];
        const bool shown = !caption.isEmpty();
        if (shown)
            m_rowCaptions[r - 1]->setText(caption);
        for (QWidget *w : std::initializer_list<QWidget *>{m_rowCaptions[r - 1], m_rowOperators[r - 1],
                                                           m_rowValues[r - 1], m_rowPriorities[r - 1]})
            w->setVisible(shown);
        if (r == query::QuantityRow)
            m_statistics->setVisible(shown);
    }
}
