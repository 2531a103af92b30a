#include "search/ui/querypage.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "exchange/ui/excelcommands.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/wholefile.h"
#include "search/queryfile.h"
#include "search/recordjump.h"
#include "search/resultmodel.h"
#include "search/ui/resultgrid.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/questionform.h"
#include "shell/pagekit/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>

#include <memory>

using language::tr2;

namespace {

const QColor Yellow(0xFF, 0xFF, 0x00);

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
                         [&session](const QModelIndex &current) {
                             if (session.hasData() && current.isValid())
                                 app().queryResults().setCurrentRow(current.row());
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

// The busy cursor and the window of a free text that runs long. The
// window, with the rows read so far and a stop button, shows once the text
// has run half a second, over the main window, and keeps the rest of the
// program out of reach while it shows. Until then the window repaints but
// takes no click, so no command starts inside the text's transaction.
class FreeTextProgress
{
public:
    explicit FreeTextProgress(QWidget *owner) : m_owner(owner)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_clock.start();
    }
    ~FreeTextProgress()
    {
        m_window.reset();
        QApplication::restoreOverrideCursor();
    }
    FreeTextProgress(const FreeTextProgress &) = delete;
    FreeTextProgress &operator=(const FreeTextProgress &) = delete;

    // True once the user asked to stop.
    bool step(qint64 rowsRead)
    {
        if (!m_window && m_clock.elapsed() >= ShowAfterMs)
            open();
        if (!m_window) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return false;
        }
        m_window->setLabelText(tr2(QStringLiteral("Exécution du texte SQL\n%1 lignes lues"),
                                   QStringLiteral("Running the SQL text\n%1 rows read"))
                                   .arg(rowsRead));
        QCoreApplication::processEvents();
        return m_window->wasCanceled();
    }

private:
    static constexpr qint64 ShowAfterMs = 500;

    void open()
    {
        m_window = std::make_unique<QProgressDialog>(m_owner);
        m_window->setObjectName(QStringLiteral("FreeTextProgress"));
        m_window->setWindowTitle(QStringLiteral("Vitrorama"));
        m_window->setCancelButtonText(tr2(QStringLiteral("Arrêter"), QStringLiteral("Stop")));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        // How long the text runs is not known: the bar only shows it works.
        m_window->setRange(0, 0);
        m_window->setMinimumWidth(320);
        m_window->show();
    }

    QWidget *m_owner;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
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
    for (const fields::Slot &slot : fields::SlotOrder)
        m_captions[slot.number - 1] = QString::fromUtf8(slot.designCaption);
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

query::FormRows QueryPage::formRows() const
{
    query::FormRows rows;
    for (int r = 0; r < query::RowCount; ++r) {
        rows[r].op = m_rowOperators[r]->currentIndex();
        rows[r].value = m_rowValues[r]->text();
        rows[r].priority = m_rowPriorities[r]->text();
    }
    return rows;
}

void QueryPage::setFormRows(const query::FormRows &rows)
{
    for (int r = 0; r < query::RowCount; ++r) {
        const query::FormRow &row = rows[r];
        QComboBox *op = m_rowOperators[r];
        op->setCurrentIndex(row.op >= 0 && row.op < op->count() ? row.op : -1);
        m_rowValues[r]->setText(row.value);
        m_rowPriorities[r]->setText(row.priority);
    }
}

// Shows the query results in the grid and their number on the count.
void QueryPage::attachQueryResults()
{
    m_results->show(app().queryResults().results());
    m_foundCount->setText(QString::number(app().queryResults().recordCount()));
}

// The editor is shown by the command box's word, whatever page is in front.
bool QueryPage::editorShown() const
{
    return !m_freeTextEditor->isHidden();
}

void QueryPage::showEditor(bool shown)
{
    m_freeTextEditor->setVisible(shown);
    m_runFreeText->setVisible(shown);
    fitGridToEditor();
}

void QueryPage::fitGridToEditor()
{
    m_resultGrid->resize(m_resultGrid->width(), editorShown() ? GridHeightOverEditor : GridHeight);
}

// After a free statement changed the base: the main list, the card and the
// count line show what the base now holds, on the same record if it is
// still there.
void QueryPage::reloadMainList()
{
    DataModule &data = m_session.data();
    const int row = data.mainList().currentRow();
    const double index = row >= 0 ? data.mainList().indexAt(row) : 0;
    const QList<MainList::SortKey> order = data.mainList().order();
    data.mainList().close();
    data.mainList().setStatement(data.table().sqlName(), order);
    data.mainList().open();
    if (row >= 0)
        data.mainList().locate(index);
    m_frame.refreshRecordView();
    m_frame.updateRecordCountLine();
}

void QueryPage::setFieldCaption(int slot, const QString &caption)
{
    m_captions[slot - 1] = caption;
    setResultTitle(slot, caption);
}

void QueryPage::setResultTitle(int slot, const QString &title)
{
    m_results->setHeaderData(slot - 1, Qt::Horizontal, title);
}

QString QueryPage::resultTitle(int slot) const
{
    return m_results->headerData(slot - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

void QueryPage::detachResults()
{
    m_results->clear();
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

void QueryPage::onPriority(int row)
{
    QPushButton *button = m_rowPriorities[row - 1];
    button->setText(query::nextPriority(button->text()));
}

void QueryPage::onRunQuery()
{
    const query::Statement st = query::buildStatement(m_session.data().table().sqlName(), formRows());
    if (st.refusedRow) {
        const QString caption = m_rowCaptions[st.refusedRow - 1]->text();
        const QString value = m_rowValues[st.refusedRow - 1]->text();
        prompts::current().message(
            tr2(caption + QStringLiteral(" : valeur numérique seule (\"") + value + QStringLiteral("\" n'est pas un nombre)."),
                caption + QStringLiteral(" : numerical value only (\"") + value + QStringLiteral("\" is not a number).")),
            prompts::Icon::Warning);
        return;
    }
    if (editorShown()) {
        m_freeTextEditor->setPlainText(st.text);
        return;
    }
    // A statement the engine refuses leaves the previous results in place.
    ResultQuery results;
    search::Statement run;
    run.table = m_session.data().table().sqlName();
    run.lines << st.runText;
    results.setStatement(run);
    results.open();
    app().queryResults() = results;
    attachQueryResults();
}

void QueryPage::onClearForm()
{
    setFormRows(query::FormRows());
}

void QueryPage::onSaveForm()
{
    prompts::FileDialogRequest request;
    request.title = tr2(QStringLiteral("Nom du fichier Sql à créer"), QStringLiteral("Sql file to create"));
    request.folder = app().session().databaseFolder();
    request.fileName = m_session.data().table().tableName() + QStringLiteral("_1");
    request.filter = QStringLiteral("SQL|*.sql");
    request.defaultExtension = QStringLiteral("sql");
    const QString path = prompts::current().saveFile(request);
    if (path.isEmpty())
        return;

    const query::EncodedFile file = query::encodeFile(formRows());
    if (file.unencodableRow) {
        const QString row = m_rowCaptions[file.unencodableRow - 1]->text();
        prompts::current().message(
            tr2(QStringLiteral("La valeur de la ligne ") + row
                    + QStringLiteral(" contient un caractère qu'un fichier Sql ne peut pas garder.\nRien n'a été écrit."),
                QStringLiteral("The value of the row ") + row
                    + QStringLiteral(" holds a character that an Sql file cannot keep.\nNothing was written.")),
            prompts::Icon::Warning);
        return;
    }

    const overwrite::Question question =
        overwrite::question(QStringLiteral("Le fichier Sql :"), QStringLiteral("The Sql file :"), path);
    if (!overwrite::ask(question, overwrite::cancelFlags().sql))
        return;

    // Written whole beside the old file and put in its place, or not at all.
    QString reason;
    if (!wholefile::write(path, file.bytes, &reason))
        throw VitroError(tr2(QStringLiteral("Impossible d'écrire le fichier %1 : %2"),
                             QStringLiteral("Cannot write the file %1 : %2"))
                             .arg(path, reason));
}

void QueryPage::onLoadForm()
{
    prompts::FileDialogRequest request;
    request.folder = app().session().databaseFolder();
    request.filter = QStringLiteral("SQL|*.sql");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw VitroError(tr2(QStringLiteral("Impossible de lire le fichier %1 : %2"),
                             QStringLiteral("Cannot read the file %1 : %2"))
                             .arg(path, in.errorString()));
    // Whatever follows the 24th record is not part of the form.
    const QByteArray bytes = in.read(query::FileSize);
    const std::optional<query::FormRows> rows = query::decodeFile(bytes);
    if (!rows) {
        prompts::current().message(
            tr2(QStringLiteral("Le fichier %1 est trop court pour un fichier de requète Sql : %2 octets au lieu de %3.\n"
                               "La requète reste inchangée."),
                QStringLiteral("The file %1 is too short for an Sql request file: %2 bytes instead of %3.\n"
                               "The request stays unchanged."))
                .arg(path)
                .arg(bytes.size())
                .arg(query::FileSize),
            prompts::Icon::Warning);
        return;
    }
    setFormRows(*rows);
}

void QueryPage::onExportResults()
{
    exchange::exportResults(m_frame, m_frame.resultExportBar(), app().queryResults(),
                            QStringLiteral("Vitror_SQL_"), QStringLiteral("30c"));
}

void QueryPage::onRunFreeText()
{
    using Outcome = ResultQuery::FreeRun::Outcome;
    // Dropping or reshaping a base's table takes every record, or the
    // program's hold on them, with it: the user says so first.
    const auto mayChange = [](const QString &table, ResultQuery::TableChange change) {
        const QString text =
            change == ResultQuery::TableChange::Drop
                ? tr2(QStringLiteral("Le texte SQL supprime la table %1 et toutes ses fiches.\n\nContinuer ?"),
                      QStringLiteral("The SQL text drops the table %1 and all its records.\n\nDo you want to go on ?"))
                : tr2(QStringLiteral("Le texte SQL modifie la structure de la table %1.\n\nContinuer ?"),
                      QStringLiteral("The SQL text alters the structure of the table %1.\n\nDo you want to go on ?"));
        return prompts::current().ask(text.arg(table), prompts::Icon::Warning, prompts::Answer::Ok,
                                      prompts::Answer::Abort)
               == prompts::Answer::Ok;
    };
    ResultQuery::FreeRun run;
    {
        FreeTextProgress progress(window());
        run = app().queryResults().runFree(m_freeTextEditor->toPlainText(), mayChange,
                                          [&progress](qint64 rowsRead) { return progress.step(rowsRead); });
    }
    // Rows the grid asked for while the text ran were left empty.
    m_resultGrid->viewport()->update();
    const QString nothingDone = tr2(QStringLiteral("\n\nRien n'a été exécuté : la base reste telle qu'elle était."),
                                    QStringLiteral("\n\nNothing has been run: the database stays as it was."));
    switch (run.outcome) {
    case Outcome::Done:
        attachQueryResults();
        if (run.changedData)
            reloadMainList();
        if (run.cut == ResultQuery::FreeRun::Cut::Rows)
            prompts::current().message(tr2(QStringLiteral("Le résultat compte plus de %1 lignes : seules les %1 premières sont montrées."),
                                           QStringLiteral("The result has more than %1 rows: only the first %1 are shown."))
                                           .arg(ResultQuery::FreeRowLimit),
                                       prompts::Icon::Information);
        else if (run.cut == ResultQuery::FreeRun::Cut::Text)
            prompts::current().message(tr2(QStringLiteral("Le résultat dépasse %1 Mo de texte : seules ses %2 premières lignes sont montrées."),
                                           QStringLiteral("The result holds more than %1 MB of text: only its first %2 rows are shown."))
                                           .arg(ResultQuery::FreeTextLimit >> 20)
                                           .arg(app().queryResults().recordCount()),
                                       prompts::Icon::Information);
        return;
    case Outcome::Declined:
        return;
    case Outcome::Stopped:
        prompts::current().message(tr2(QStringLiteral("L'exécution du texte SQL a été arrêtée."),
                                       QStringLiteral("The SQL text was stopped."))
                                       + nothingDone,
                                   prompts::Icon::Information);
        return;
    case Outcome::NoStatement:
        throw DatabaseError(tr2(QStringLiteral("Aucune instruction SQL"), QStringLiteral("No SQL statement")));
    case Outcome::TransactionStatement:
        throw DatabaseError(tr2(QStringLiteral("Le texte s'exécute en entier ou pas du tout : BEGIN, COMMIT, ROLLBACK, "
                                               "SAVEPOINT et RELEASE n'y ont pas leur place."),
                                QStringLiteral("The text runs whole or not at all: BEGIN, COMMIT, ROLLBACK, SAVEPOINT and "
                                               "RELEASE have no place in it."))
                            + nothingDone);
    case Outcome::EngineError:
        break;
    }
    throw DatabaseError(language::withReason(tr2(QStringLiteral("La base de données a refusé l'opération."),
                                              QStringLiteral("The database refused the operation.")),
                                          run.error)
                        + nothingDone);
}

void QueryPage::onStatistics()
{
    // A query of its own: the query results stay as they are.
    QSqlQuery q(basestore::Connection::instance().database());
    if (!q.exec(query::statisticsStatement(basestore::tableName(app().session().number()))) || !q.next())
        throw DatabaseError::fromEngine(q.lastError().text());
    const bool french = language::french();
    const auto figure = [&q, french](int column) { return query::statisticsFigure(q.value(column), french); };
    prompts::current().message(query::statisticsMessage(french, m_rowCaptions[query::QuantityRow - 1]->text(), figure(0),
                                                        figure(1), figure(2), figure(3)),
                               prompts::Icon::Information);
}

void QueryPage::onResultColumnEntered()
{
    const ResultQuery &results = app().queryResults();
    const int row = results.currentRow();
    if (!m_results->isAttached() || row < 0)
        return;
    // A result without some field (a free statement's own columns) shows it
    // empty; without IndexUn nothing is located.
    const ResultRow current = results.row(row);
    emit queryPopupRequested(search::popupRowsOf(captions(), current), Yellow);
    if (current.indexUn.isEmpty())
        return;
    search::locateResultRecord(m_session.data().mainList(), current.indexUn);
    m_frame.refreshRecordView();
}

void QueryPage::onResultMouseUp(Qt::MouseButton)
{
    emit popupHideRequested();
}

void QueryPage::onCommandBoxEntered()
{
    m_commandBox->clear();
}

void QueryPage::onCommandBoxKeyUp()
{
    const QString text = m_commandBox->text();
    if (text == QLatin1String(query::ShowEditorWord)) {
        prompts::message(QStringLiteral("SQL editor shown"));
        showEditor(true);
    }
    if (text == QLatin1String(query::HideEditorWord)) {
        prompts::message(QStringLiteral("SQL editor hidden"));
        showEditor(false);
    }
}

void QueryPage::clearQueryResults()
{
    app().queryResults().close();
    m_results->clear();
    m_foundCount->setText(QStringLiteral("0"));
}
