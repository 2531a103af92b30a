#include "reports/ui/toolspage.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basecount.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "exchange/ui/exchangerun.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/fieldstatistics.h"
#include "reports/gridprintout.h"
#include "reports/picturecheck.h"
#include "reports/ui/printing.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/pageicons.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProgressBar>

#include <functional>

namespace {

const QColor Lime(0, 0xFF, 0);

// A cell of the statistics grid, which is read only; the title row and the
// caption column are lime.
QTableWidgetItem *statisticsCell(const QString &text, bool fixed)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (fixed)
        item->setBackground(Lime);
    return item;
}

// A cell of the field list, which is read only; the title row and the
// number column are sky blue.
void setListCell(QTableWidget *grid, int row, int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (row == 0 || column == 0)
        item->setBackground(QColor(166, 202, 240));
    grid->setItem(row, column, item);
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The wait cursor while a long statement runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Runs work over the whole open base on the job thread, through a reading
// connection of its own, while the window lives on with only this page in
// reach (the base is read whole: nothing else may write to it meanwhile).
// The bar, when given, follows the work's steps. True when the work ran
// through, false when the program asked it to stop (it is quitting).
using BaseWork = std::function<void(const QSqlDatabase &base, exchange::ExchangeRun &run)>;
bool runOverBase(PageFrame &frame, BaseSession &session, QProgressBar *bar, const BaseWork &work)
{
    const QString baseFile = session.data().table().filePath();
    exchange::RunControls controls;
    controls.bar = bar;
    controls.wholeBase = true;
    exchange::ExchangeRun run(&frame, &session, controls);
    run.run([&] {
        const basestore::ReadingConnection reading(baseFile);
        work(reading.database(), run);
    });
    return !run.stopRequested();
}

} // namespace

ToolsPage::ToolsPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("_Outils"));
    new BusyControls(m_session, this, [this] { return baseCommands(); });
}

void ToolsPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void ToolsPage::build()
{
    m_showStatistics = ui::button(this, QStringLiteral("BitBtn24"), QRect(25, 32, 161, 25), QStringLiteral("Calculs Statistiques"));
    m_statistics = ui::stringGrid(this, QStringLiteral("SG2"), QRect(243, 32, 390, 90), 3, 2);
    m_statistics->setColumnWidth(0, 110);
    m_statistics->setColumnWidth(1, 143);
    m_statistics->setColumnWidth(2, 117);
    m_statistics->setVisible(false);
    m_printStatistics = ui::button(this, QStringLiteral("BitBtn45"), QRect(640, 32, 30, 25), QString());
    m_printStatistics->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));
    m_printStatistics->setVisible(false);
    m_emptyBase = ui::button(this, QStringLiteral("BitBtn44"), QRect(25, 133, 161, 25), QStringLiteral("Vider la base en cours"));
    m_emptyField = ui::button(this, QStringLiteral("BitBtn69"), QRect(25, 202, 161, 25), QStringLiteral("Vider un des champs"));
    // The title row, then one row for each field slot.
    m_fieldList = ui::stringGrid(this, QStringLiteral("SG6"), QRect(243, 177, 295, 90), 2, fields::SlotCount + 1);
    m_fieldList->setColumnWidth(0, 64);
    m_fieldList->setColumnWidth(1, 205);
    m_fieldList->setVisible(false);
    m_emptyFieldBar = ui::progress(this, QStringLiteral("ProgressBar8"), QRect(240, 204, 466, 17));
    m_fieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fieldList->setSelectionMode(QAbstractItemView::NoSelection);
    m_fieldList->setFocusPolicy(Qt::NoFocus);
    m_fieldList->verticalHeader()->setDefaultSectionSize(16);
    m_checkPictures = ui::button(this, QStringLiteral("BitBtn63"), QRect(25, 260, 161, 25), QStringLiteral("Validité des photos"));
    m_pictureCheckBar = ui::progress(this, QStringLiteral("ProgressBar4"), QRect(240, 264, 466, 17));
    // The base's name, above the statistics grid it goes with.
    m_statisticsBaseName = ui::label(this, QStringLiteral("Label146"), QRect(243, 12, 390, 16));
    QFont b = m_statisticsBaseName->font();
    b.setBold(true);
    m_statisticsBaseName->setFont(b);
    m_statisticsBaseName->setVisible(false);
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->setSelectionMode(QAbstractItemView::NoSelection);
    m_statistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_statistics->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_statistics->verticalHeader()->setMinimumSectionSize(1);
    m_statistics->verticalHeader()->setDefaultSectionSize(16);
    m_statistics->setWordWrap(false);

    // Every mouse release over either grid goes to its handler, with the
    // row under the pointer (-1 below the last row).
    m_statistics->viewport()->installEventFilter(this);
    m_fieldList->viewport()->installEventFilter(this);
    const std::pair<QPushButton *, void (ToolsPage::*)()> commands[] = {
        {m_showStatistics, &ToolsPage::onShowStatistics}, {m_printStatistics, &ToolsPage::onPrintStatistics},
        {m_emptyBase, &ToolsPage::onEmptyBase}, {m_emptyField, &ToolsPage::onShowFieldList},
        {m_checkPictures, &ToolsPage::onCheckPictures},
    };
    for (const auto &[button, handler] : commands)
        ui::onClick(m_frame, button, this, handler);
}

bool ToolsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const int y = static_cast<QMouseEvent *>(event)->position().toPoint().y();
        if (watched == m_statistics->viewport()) {
            const int row = m_statistics->rowAt(y);
            m_frame.runCommand([this, row] { onStatisticsRowClicked(row); });
        } else if (watched == m_fieldList->viewport()) {
            const int row = m_fieldList->rowAt(y);
            m_frame.runCommand([this, row] { onFieldListClicked(row); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolsPage::hideStatistics()
{
    m_statisticsBaseName->setVisible(false);
    m_statistics->setVisible(false);
    m_printStatistics->setVisible(false);
}

void ToolsPage::hideProgressBars()
{
    m_pictureCheckBar->setVisible(false);
    m_emptyFieldBar->setVisible(false);
}

QList<QWidget *> ToolsPage::baseCommands() const
{
    return {m_emptyBase, m_emptyField};
}

void ToolsPage::hidePictureCheckBar()
{
    m_pictureCheckBar->setVisible(false);
}

void ToolsPage::onShowStatistics()
{
    // The button shows the statistics, and hides them on its next click.
    if (!m_statistics->isHidden()) {
        m_statisticsBaseName->setVisible(false);
        m_printStatistics->setVisible(false);
        m_statistics->setVisible(false);
        return;
    }
    QVector<reports::StatisticsRow> rows;
    {
        WaitCursor wait;
        const QString table = m_session.data().table().sqlName();
        const QStringList captions = m_session.captions();
        if (!runOverBase(m_frame, m_session, nullptr, [&](const QSqlDatabase &base, exchange::ExchangeRun &) {
                rows = reports::fieldStatistics(base, table, captions);
            }))
            return;
    }
    m_statisticsBaseName->setText(m_session.shownName());
    const QStringList titles = reports::statisticsTitles(m_frame.state().shell().LanguageSetting == QLatin1String("F"));
    m_statistics->clearContents();
    m_statistics->setRowCount(int(rows.size()) + 1);
    for (int c = 0; c < 3; ++c)
        m_statistics->setItem(0, c, statisticsCell(titles[c], true));
    for (int r = 0; r < rows.size(); ++r) {
        const reports::StatisticsRow &s = rows[r];
        QTableWidgetItem *caption = statisticsCell(s.caption, true);
        // The row stands for its field, whichever captions are empty.
        caption->setData(Qt::UserRole, s.slot);
        m_statistics->setItem(r + 1, 0, caption);
        m_statistics->setItem(r + 1, 1, statisticsCell(QString::number(s.distinct), false));
        m_statistics->setItem(r + 1, 2, statisticsCell(reports::filledText(s), false));
    }
    m_statisticsBaseName->setVisible(true);
    m_printStatistics->setVisible(true);
    m_statistics->setVisible(true);
}

void ToolsPage::onStatisticsRowClicked(int row)
{
    const QTableWidgetItem *caption = row >= 1 ? m_statistics->item(row, 0) : nullptr;
    const int slot = caption ? caption->data(Qt::UserRole).toInt() : 0;
    if (slot < 1 || slot > fields::SlotCount) {
        // The title row, or below the rows: three tones.
        for (int i = 0; i < 3; ++i)
            prompts::beep();
        return;
    }
    QString sum;
    {
        WaitCursor wait;
        const QString table = m_session.data().table().sqlName();
        if (!runOverBase(m_frame, m_session, nullptr, [&](const QSqlDatabase &base, exchange::ExchangeRun &) {
                sum = reports::fieldSum(base, table, QLatin1String(fields::slot(slot).field));
            }))
            return;
    }
    prompts::current().message(reports::sumMessage(caption->text(), sum, language::french()), prompts::Icon::Information);
    // The sum went through every record of the list: the list and the card
    // come back to its first one.
    if (m_session.data().mainList().recordCount() > 0)
        m_session.data().mainList().setCurrentRow(0);
}

void ToolsPage::onPrintStatistics()
{
    const QTableWidget *grid = m_statistics;
    const QStringList titles{cellText(grid, 0, 0), cellText(grid, 0, 1), cellText(grid, 0, 2)};
    // The rows as the grid shows them now: the printout reads them away
    // from the window's thread, where the grid lives.
    QVector<QStringList> rows;
    for (int r = 1; r < grid->rowCount(); ++r)
        rows << QStringList{cellText(grid, r, 0), cellText(grid, r, 1), cellText(grid, r, 2)};
    reports::GridPrintout printout(
        language::tr2(QStringLiteral("Statistiques"), QStringLiteral("Statistics")), titles, int(rows.size()),
        [rows](int i) { return rows.value(i); }, m_statisticsBaseName->text());
    reports::print(printout, &m_session);
}

void ToolsPage::onCheckPictures()
{
    QString table;
    if (bases::isBaseNumber(m_session.number())) {
        table = basestore::tableName(m_session.number());
    } else {
        prompts::message(QStringLiteral("Base inconnue.  Erreur 26b"));
        table = m_session.data().table().sqlName();
    }
    const QString picturesFolder = m_session.picturesFolder();
    QVector<reports::MissingPicture> missing;
    // The bar shows while the records are tested, and goes however the
    // check ends.
    if (!runOverBase(m_frame, m_session, m_pictureCheckBar, [&](const QSqlDatabase &base, exchange::ExchangeRun &run) {
            missing = reports::missingPictures(base, table, picturesFolder, [&run](qint64 last, qint64 total) {
                return run.ProgressAbortLoop(last, total);
            });
        }))
        return;
    emit missingPicturesFound(m_session.caption(fields::ReferenceSlot), m_session.caption(fields::Picture1Slot), missing);
}

void ToolsPage::onEmptyBase()
{
    prompts::beep();
    if (prompts::current().ask(bases::emptyBaseWarning(m_session.name(), language::french()), prompts::Icon::Warning,
                               prompts::Answer::Ok, prompts::Answer::Abort)
        != prompts::Answer::Ok)
        return;
    // The records go in one transaction; the base file, its table and its
    // place stay. When they cannot go, nothing else changes and the base
    // is open again as it was.
    m_session.data().mainList().close();
    try {
        m_session.data().table().open();
        bases::deleteAllRecords(m_session.data().table().database(), m_session.data().table().sqlName());
    } catch (...) {
        try {
            m_frame.refreshRecordView();
        } catch (const VitroError &) {
        }
        throw;
    }
    m_session.markEmptied(language::french());
}

void ToolsPage::onShowFieldList()
{
    if (!m_fieldList->isHidden()) {
        m_fieldList->setVisible(false);
        return;
    }
    const bool french = m_frame.state().shell().LanguageSetting == QLatin1String("F");
    setListCell(m_fieldList, 0, 0, french ? QStringLiteral("CHAMP") : QStringLiteral("FIELD"));
    setListCell(m_fieldList, 0, 1, french ? QStringLiteral("LIBELLÉ") : QStringLiteral("LABEL"));
    for (int r = 1; r <= fields::SlotCount; ++r) {
        setListCell(m_fieldList, r, 0, QString::number(r));
        setListCell(m_fieldList, r, 1, m_session.caption(r));
    }
    m_fieldList->setVisible(true);
}

void ToolsPage::onFieldListClicked(int row)
{
    // The title row and the space below the last row name no field.
    if (row < 1 || row > fields::SlotCount)
        return;
    const QString caption = cellText(m_fieldList, row, 1);
    // A field hidden in this base cannot be emptied from the list.
    if (caption.isEmpty())
        return;
    const QString field = QLatin1String(fields::slot(row).field);
    const bool french = language::french();
    prompts::beep();
    const bool confirmed = prompts::current().ask(bases::emptyFieldQuestion(caption, french), prompts::Icon::Warning,
                                                  prompts::Answer::Ok, prompts::Answer::Abort)
                           == prompts::Answer::Ok;
    m_fieldList->setVisible(false);
    if (!confirmed)
        return;

    QProgressBar *bar = m_emptyFieldBar;
    bar->setValue(0);
    bar->setVisible(true);
    bar->repaint();
    // The card and the Modification editors show the list's first record
    // through the data module's signal, however the command ends; the
    // card's picture and buttons follow its new values here.
    try {
        // The bar moves as the records are emptied, i * 100 / n after record
        // i as every long command's bar. Only the bar is drawn: no other
        // command may act on the base while its transaction is open.
        m_session.data().emptyField(field, [bar](qint64 last, qint64 total) {
            const int position = int(last * 100 / qMax<qint64>(total, 1));
            if (position != bar->value()) {
                bar->setValue(position);
                bar->repaint();
            }
        });
        m_frame.refreshRecordView();
    } catch (...) {
        try {
            m_frame.refreshRecordView();
        } catch (const VitroError &) {
        }
        bar->setVisible(false);
        throw;
    }
    prompts::beep();
    prompts::current().message(bases::emptyFieldDoneText(caption, french), prompts::Icon::Information);
    bar->setVisible(false);
}
