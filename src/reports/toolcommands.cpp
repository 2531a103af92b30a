// The tools page's field statistics (shown, summed by a row click and
// printed) and the missing-picture check. Both read the base through
// statements of their own.

#include "reports/toolcommands.h"

#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "reports/fieldstatistics.h"
#include "reports/gridprintout.h"
#include "reports/missingpictures.h"
#include "reports/picturecheck.h"
#include "reports/reportoutput.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProgressBar>

namespace {

const QColor Lime(0, 0xFF, 0);

QTableWidgetItem *cell(const QString &text, bool fixed)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (fixed)
        item->setBackground(Lime);
    return item;
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

QStringList masterCaptions(const TForm1 &f)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << f.masterCaption(s);
    return captions;
}

QSqlDatabase baseDatabase()
{
    return basestore::Connection::instance().database();
}

// The wait cursor while a long statement runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Hands every mouse release over the statistics grid to its handler, with
// the row under the pointer (-1 below the last row).
class StatisticsGridEvents : public QObject
{
public:
    StatisticsGridEvents(TForm1 &form, QTableWidget *grid) : QObject(&form), m_form(form), m_grid(grid)
    {
        setObjectName(QLatin1String(ui::PageEventsName));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched == m_grid->viewport()) {
            const int row = m_grid->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
            m_form.runCommand([this, row] { m_form.SG2MouseUp(row); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
    QTableWidget *m_grid;
};

} // namespace

namespace reports {

void wireToolCommands(TForm1 &form)
{
    auto *grid = form.ctl<QTableWidget>(QStringLiteral("SG2"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->setWordWrap(false);
    grid->viewport()->installEventFilter(new StatisticsGridEvents(form, grid));
    ui::onClicks(form, {{"BitBtn24", &TForm1::BitBtn24Click},
                        {"BitBtn45", &TForm1::BitBtn45Click},
                        {"BitBtn63", &TForm1::BitBtn63Click}});
}

} // namespace reports

void TForm1::BitBtn24Click()
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG2"));
    QWidget *name = control(QStringLiteral("Label146"));
    QWidget *print = control(QStringLiteral("BitBtn45"));
    // The button shows the statistics, and hides them on its next click.
    if (!grid->isHidden()) {
        name->setVisible(false);
        print->setVisible(false);
        grid->setVisible(false);
        return;
    }
    QVector<reports::StatisticsRow> rows;
    {
        WaitCursor wait;
        rows = reports::fieldStatistics(baseDatabase(), DM->Table1.sqlName(), masterCaptions(*this));
    }
    ctl<QLabel>(QStringLiteral("Label146"))->setText(windowTitle());
    const QStringList titles = reports::statisticsTitles(shell::LanguageSetting == QLatin1String("F"));
    grid->clearContents();
    grid->setRowCount(int(rows.size()) + 1);
    for (int c = 0; c < 3; ++c)
        grid->setItem(0, c, cell(titles[c], true));
    for (int r = 0; r < rows.size(); ++r) {
        const reports::StatisticsRow &s = rows[r];
        QTableWidgetItem *caption = cell(s.caption, true);
        // The row stands for its field, whichever captions are empty.
        caption->setData(Qt::UserRole, s.slot);
        grid->setItem(r + 1, 0, caption);
        grid->setItem(r + 1, 1, cell(QString::number(s.distinct), false));
        grid->setItem(r + 1, 2, cell(reports::filledText(s), false));
    }
    name->setVisible(true);
    print->setVisible(true);
    grid->setVisible(true);
}

void TForm1::SG2MouseUp(int row)
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG2"));
    const QTableWidgetItem *caption = row >= 1 ? grid->item(row, 0) : nullptr;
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
        sum = reports::fieldSum(baseDatabase(), DM->Table1.sqlName(), QLatin1String(fields::slot(slot).field));
    }
    prompts::current().message(reports::sumMessage(caption->text(), sum, shell::french()), prompts::Icon::Information);
    // The sum went through every record of the list: the list and the card
    // come back to its first one.
    if (DM->Query2.recordCount() > 0)
        DM->Query2.setCurrentRow(0);
}

void TForm1::BitBtn45Click()
{
    const auto *grid = ctl<QTableWidget>(QStringLiteral("SG2"));
    const QStringList titles{cellText(grid, 0, 0), cellText(grid, 0, 1), cellText(grid, 0, 2)};
    reports::GridPrintout printout(
        shell::tr2(QStringLiteral("Statistiques"), QStringLiteral("Statistics")), titles, grid->rowCount() - 1,
        [grid](int i) {
            return QStringList{cellText(grid, i + 1, 0), cellText(grid, i + 1, 1), cellText(grid, i + 1, 2)};
        },
        ctl<QLabel>(QStringLiteral("Label146"))->text());
    reports::print(printout);
}

void TForm1::BitBtn63Click()
{
    auto *bar = ctl<QProgressBar>(QStringLiteral("ProgressBar4"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setVisible(true);
    QCoreApplication::processEvents();
    QString table;
    if (bases::CurrentBase >= 1 && bases::CurrentBase <= 7) {
        table = basestore::tableName(bases::CurrentBase);
    } else {
        prompts::message(QStringLiteral("Base inconnue.  Erreur 26b"));
        table = DM->Table1.sqlName();
    }
    QVector<reports::MissingPicture> missing;
    try {
        QElapsedTimer shown;
        shown.start();
        missing = reports::missingPictures(baseDatabase(), table, shell::PicturesPath,
                                           [bar, &shown](qint64 done, qint64 total) {
                                               // The bar and the window are brought up to date a few
                                               // times a second, not at every record.
                                               if (shown.elapsed() < 50 && done < total)
                                                   return;
                                               shown.restart();
                                               bar->setValue(total > 0 ? int(done * 100 / total) : 0);
                                               QCoreApplication::processEvents();
                                           });
    } catch (...) {
        bar->setVisible(false);
        throw;
    }
    if (!Form10)
        return;
    Form10->setList(masterCaption(1), masterCaption(21), std::move(missing));
    // The bar goes once the list is up, also when the window was open.
    bar->setVisible(false);
    Form10->show();
}
