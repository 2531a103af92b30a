#include "reports/ui/toolspage.h"

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "bases/ui/basewindow.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/fieldstatistics.h"
#include "reports/gridprintout.h"
#include "reports/picturecheck.h"
#include "reports/ui/printing.h"
#include "shell/ui/controltexts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pageicons.h"
#include "shell/ui/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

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

QSqlDatabase baseDatabase()
{
    return basestore::Connection::instance().database();
}

// The wait cursor while a long statement runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ToolsPage::ToolsPage(TForm1 &form)
    : m_form(form)
{
}

void ToolsPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void ToolsPage::build()
{
    TForm1 &f = m_form;
    BitBtn24 = ui::button(this, QStringLiteral("BitBtn24"), QRect(25, 32, 161, 25), QStringLiteral("Calculs Statistiques"));
    SG2 = ui::stringGrid(this, QStringLiteral("SG2"), QRect(243, 32, 390, 90), 3, 2);
    SG2->setColumnWidth(0, 110);
    SG2->setColumnWidth(1, 143);
    SG2->setColumnWidth(2, 117);
    SG2->setVisible(false);
    BitBtn45 = ui::button(this, QStringLiteral("BitBtn45"), QRect(640, 32, 30, 25), QString());
    BitBtn45->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));
    BitBtn45->setVisible(false);
    BitBtn44 = ui::button(this, QStringLiteral("BitBtn44"), QRect(25, 133, 161, 25), QStringLiteral("Vider la base en cours"));
    BitBtn69 = ui::button(this, QStringLiteral("BitBtn69"), QRect(25, 202, 161, 25), QStringLiteral("Vider un des champs"));
    SG6 = ui::stringGrid(this, QStringLiteral("SG6"), QRect(243, 177, 295, 90), 2, 25);
    SG6->setColumnWidth(0, 64);
    SG6->setColumnWidth(1, 205);
    SG6->setVisible(false);
    ProgressBar8 = ui::progress(this, QStringLiteral("ProgressBar8"), QRect(240, 204, 466, 17));
    SG6->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG6->setSelectionMode(QAbstractItemView::NoSelection);
    SG6->setFocusPolicy(Qt::NoFocus);
    SG6->verticalHeader()->setDefaultSectionSize(16);
    BitBtn63 = ui::button(this, QStringLiteral("BitBtn63"), QRect(25, 260, 161, 25), QStringLiteral("Validité des photos"));
    ProgressBar4 = ui::progress(this, QStringLiteral("ProgressBar4"), QRect(240, 264, 466, 17));
    // The base's name, above the statistics grid it goes with.
    Label146 = ui::label(this, QStringLiteral("Label146"), QRect(243, 12, 390, 16));
    QFont b = Label146->font();
    b.setBold(true);
    Label146->setFont(b);
    Label146->setVisible(false);
    SG2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG2->setSelectionMode(QAbstractItemView::NoSelection);
    SG2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SG2->verticalHeader()->setMinimumSectionSize(1);
    SG2->verticalHeader()->setDefaultSectionSize(16);
    SG2->setWordWrap(false);

    // Every mouse release over either grid goes to its handler, with the
    // row under the pointer (-1 below the last row).
    SG2->viewport()->installEventFilter(this);
    SG6->viewport()->installEventFilter(this);
    const std::pair<QPushButton *, void (ToolsPage::*)()> commands[] = {
        {BitBtn24, &ToolsPage::BitBtn24Click}, {BitBtn45, &ToolsPage::BitBtn45Click},
        {BitBtn44, &ToolsPage::BitBtn44Click}, {BitBtn69, &ToolsPage::BitBtn69Click},
        {BitBtn63, &ToolsPage::BitBtn63Click},
    };
    for (const auto &[button, handler] : commands)
        ui::onClick(f, button, this, handler);
}

bool ToolsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const int y = static_cast<QMouseEvent *>(event)->position().toPoint().y();
        if (watched == SG2->viewport()) {
            const int row = SG2->rowAt(y);
            m_form.runCommand([this, row] { SG2MouseUp(row); });
        } else if (watched == SG6->viewport()) {
            const int row = SG6->rowAt(y);
            m_form.runCommand([this, row] { SG6MouseUp(row); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolsPage::hideStatistics()
{
    Label146->setVisible(false);
    SG2->setVisible(false);
    BitBtn45->setVisible(false);
}

void ToolsPage::hideProgressBars()
{
    ProgressBar4->setVisible(false);
    ProgressBar8->setVisible(false);
}

QList<QWidget *> ToolsPage::baseCommands() const
{
    return {BitBtn44, BitBtn69};
}

void ToolsPage::hidePictureCheckBar()
{
    ProgressBar4->setVisible(false);
}

void ToolsPage::BitBtn24Click()
{
    // The button shows the statistics, and hides them on its next click.
    if (!SG2->isHidden()) {
        Label146->setVisible(false);
        BitBtn45->setVisible(false);
        SG2->setVisible(false);
        return;
    }
    QVector<reports::StatisticsRow> rows;
    {
        WaitCursor wait;
        rows = reports::fieldStatistics(baseDatabase(), app().base().table.sqlName(), basewindow::masterCaptions(m_form));
    }
    Label146->setText(m_form.windowTitle());
    const QStringList titles = reports::statisticsTitles(app().shell().LanguageSetting == QLatin1String("F"));
    SG2->clearContents();
    SG2->setRowCount(int(rows.size()) + 1);
    for (int c = 0; c < 3; ++c)
        SG2->setItem(0, c, statisticsCell(titles[c], true));
    for (int r = 0; r < rows.size(); ++r) {
        const reports::StatisticsRow &s = rows[r];
        QTableWidgetItem *caption = statisticsCell(s.caption, true);
        // The row stands for its field, whichever captions are empty.
        caption->setData(Qt::UserRole, s.slot);
        SG2->setItem(r + 1, 0, caption);
        SG2->setItem(r + 1, 1, statisticsCell(QString::number(s.distinct), false));
        SG2->setItem(r + 1, 2, statisticsCell(reports::filledText(s), false));
    }
    Label146->setVisible(true);
    BitBtn45->setVisible(true);
    SG2->setVisible(true);
}

void ToolsPage::SG2MouseUp(int row)
{
    const QTableWidgetItem *caption = row >= 1 ? SG2->item(row, 0) : nullptr;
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
        sum = reports::fieldSum(baseDatabase(), app().base().table.sqlName(), QLatin1String(fields::slot(slot).field));
    }
    prompts::current().message(reports::sumMessage(caption->text(), sum, language::french()), prompts::Icon::Information);
    // The sum went through every record of the list: the list and the card
    // come back to its first one.
    if (app().base().mainList.recordCount() > 0)
        app().base().mainList.setCurrentRow(0);
}

void ToolsPage::BitBtn45Click()
{
    const QTableWidget *grid = SG2;
    const QStringList titles{cellText(grid, 0, 0), cellText(grid, 0, 1), cellText(grid, 0, 2)};
    reports::GridPrintout printout(
        language::tr2(QStringLiteral("Statistiques"), QStringLiteral("Statistics")), titles, grid->rowCount() - 1,
        [grid](int i) {
            return QStringList{cellText(grid, i + 1, 0), cellText(grid, i + 1, 1), cellText(grid, i + 1, 2)};
        },
        Label146->text());
    reports::print(printout);
}

void ToolsPage::BitBtn63Click()
{
    QProgressBar *bar = ProgressBar4;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setVisible(true);
    QCoreApplication::processEvents();
    QString table;
    if (app().session().number() >= 1 && app().session().number() <= 7) {
        table = basestore::tableName(app().session().number());
    } else {
        prompts::message(QStringLiteral("Base inconnue.  Erreur 26b"));
        table = app().base().table.sqlName();
    }
    QVector<reports::MissingPicture> missing;
    try {
        QElapsedTimer shown;
        shown.start();
        missing = reports::missingPictures(baseDatabase(), table, app().session().picturesFolder(),
                                           [bar, &shown](qint64 last, qint64 total) {
                                               // The bar and the window are brought up to date a few
                                               // times a second, not at every record, and at the last.
                                               if (shown.elapsed() < 50 && last + 1 < total)
                                                   return;
                                               shown.restart();
                                               bar->setValue(total > 0 ? int(last * 100 / total) : 0);
                                               QCoreApplication::processEvents();
                                           });
    } catch (...) {
        bar->setVisible(false);
        throw;
    }
    emit missingPicturesFound(basewindow::masterCaption(m_form, 1), basewindow::masterCaption(m_form, 21), missing);
    // The bar goes once the list is up, also when the window was open.
    bar->setVisible(false);
}

void ToolsPage::BitBtn44Click()
{
    prompts::beep();
    if (prompts::current().ask(bases::emptyBaseWarning(m_form.activeBaseName(), language::french()), prompts::Icon::Warning,
                               prompts::Answer::Ok, prompts::Answer::Abort)
        != prompts::Answer::Ok)
        return;
    // The records go in one transaction; the base file, its table and its
    // place stay. When they cannot go, nothing else changes and the base
    // is open again as it was.
    app().base().mainList.close();
    try {
        app().base().table.open();
        bases::deleteAllRecords(baseDatabase(), app().base().table.sqlName());
    } catch (...) {
        try {
            m_form.RefreshRecordView();
        } catch (const VitroError &) {
        }
        throw;
    }
    m_form.showEmptiedBase();
}

void ToolsPage::BitBtn69Click()
{
    if (!SG6->isHidden()) {
        SG6->setVisible(false);
        return;
    }
    const bool french = app().shell().LanguageSetting == QLatin1String("F");
    setListCell(SG6, 0, 0, french ? QStringLiteral("CHAMP") : QStringLiteral("FIELD"));
    setListCell(SG6, 0, 1, french ? QStringLiteral("LIBELLÉ") : QStringLiteral("LABEL"));
    for (int r = 1; r <= fields::SlotCount; ++r) {
        setListCell(SG6, r, 0, QString::number(r));
        setListCell(SG6, r, 1, basewindow::masterCaption(m_form, r));
    }
    SG6->setVisible(true);
}

void ToolsPage::SG6MouseUp(int row)
{
    // The title row and the space below the last row name no field.
    if (row < 1 || row > fields::SlotCount)
        return;
    const QString caption = cellText(SG6, row, 1);
    // A field hidden in this base cannot be emptied from the list.
    if (caption.isEmpty())
        return;
    const QString field = QLatin1String(fields::slot(row).field);
    const bool french = language::french();
    prompts::beep();
    const bool confirmed = prompts::current().ask(bases::emptyFieldQuestion(caption, french), prompts::Icon::Warning,
                                                  prompts::Answer::Ok, prompts::Answer::Abort)
                           == prompts::Answer::Ok;
    SG6->setVisible(false);
    if (!confirmed)
        return;
    // Changes the list still holds reach the table first, so that the
    // reload below cannot drop them.
    if (!app().base().mainList.pendingChanges().isEmpty())
        app().base().applyPendingChanges();

    QProgressBar *bar = ProgressBar8;
    app().base().cardFollowsList = false;
    bar->setValue(0);
    bar->setVisible(true);
    bar->repaint();
    // The list and the card follow the main list again and show its first
    // record, however the command ends.
    auto followAgain = [this, field] {
        app().base().cardFollowsList = true;
        // The list is read again only when the field is one of its columns
        // or of its order; otherwise its rows stand as they are.
        const int column = fields::tableIndexOf(field);
        bool listed = app().base().mainList.loadedColumns().contains(column);
        for (const MainList::SortKey &k : app().base().mainList.order())
            listed = listed || k.tableIndex == column;
        if (listed) {
            app().base().mainList.close();
        } else {
            app().base().mainList.forgetCurrentRecord();
            app().base().mainList.setCurrentRow(app().base().mainList.recordCount() > 0 ? 0 : -1);
        }
        m_form.RefreshRecordView();
    };
    try {
        app().base().table.open();
        // The bar moves as the records are emptied, i * 100 / n after record
        // i as every long command's bar. Only the bar is drawn: no other
        // command may act on the base while its transaction is open.
        bases::emptyFieldEverywhere(baseDatabase(), app().base().table.sqlName(), field, [bar](qint64 last, qint64 total) {
            const int position = int(last * 100 / qMax<qint64>(total, 1));
            if (position != bar->value()) {
                bar->setValue(position);
                bar->repaint();
            }
        });
        followAgain();
    } catch (...) {
        if (!app().base().cardFollowsList) {
            try {
                followAgain();
            } catch (const VitroError &) {
            }
        }
        bar->setVisible(false);
        throw;
    }
    prompts::beep();
    prompts::current().message(bases::emptyFieldDoneText(caption, french), prompts::Icon::Information);
    bar->setVisible(false);
}
