// Emptying the open base, or one field of every record: the tools page's
// two commands and the plain steps behind them.

#include "bases/emptying.h"
#include "bases/basestate.h"
#include "bases/baseswitch.h"
#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

#include <limits>

using basestore::quoteIdentifier;

namespace bases {

namespace {

const QString Blanks29(29, QLatin1Char(' '));
const QString Blanks30(30, QLatin1Char(' '));

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Runs one statement in a transaction of its own, all or nothing.
void runInTransaction(QSqlDatabase db, QSqlQuery &q)
{
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError().text());
    if (!q.exec()) {
        const QString message = q.lastError().text();
        q.finish();
        db.rollback();
        throw DatabaseError::fromEngine(message);
    }
    q.finish();
    basestore::commit(db);
}

} // namespace

QString emptyBaseWarning(const QString &name, bool french)
{
    if (french)
        return QStringLiteral("ATTENTION !!!     La base de données ") + quoted(name) + QStringLiteral(" va être\n")
               + Blanks29 + QStringLiteral("vidée de tous ses enregistrements.\n\n")
               + QStringLiteral("*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n") + Blanks30
               + QStringLiteral("Vider la base ?");
    return QStringLiteral("WARNING !!!     The database ") + quoted(name) + QStringLiteral(" will be\n") + Blanks29
           + QStringLiteral("emptied from all records.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST.");
}

QString emptiedBaseName(int n, bool french)
{
    return french ? QStringLiteral("Base %1 vide!").arg(n) : QStringLiteral("Database %1 empty!").arg(n);
}

QString emptyFieldQuestion(const QString &caption, bool french)
{
    if (french)
        return QStringLiteral("ATTENTION !!!     Le champ ") + quoted(caption) + QStringLiteral(" va être\n") + Blanks29
               + QStringLiteral("vidé de tous ses enregistrements.\n\n*** SES DONNÉES SERONT DÉFINITIVEMENT PERDUES ***\n\n\n")
               + Blanks30 + QStringLiteral("Vider ce champ ?");
    return QStringLiteral("WARNING !!!     The datafield ") + quoted(caption) + QStringLiteral(" will be\n") + Blanks29
           + QStringLiteral("emptied of all its records.\n\n*** THE CURRENT DATA WILL DEFINITLY BE LOST ***\n\n\n")
           + Blanks30 + QStringLiteral("Do it ?");
}

QString emptyFieldDoneText(const QString &caption, bool french)
{
    return french ? QStringLiteral("Le champ ") + quoted(caption) + QStringLiteral(" a été vidé de tous ses enregistrements")
                  : QStringLiteral("The datafield ") + quoted(caption) + QStringLiteral(" has been emptied of all its records");
}

void deleteAllRecords(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table))))
        throw DatabaseError::fromEngine(q.lastError().text());
    runInTransaction(db, q);
}

QVariant emptiedValue(const QString &field)
{
    if (field == QLatin1String("Alias"))
        return QStringLiteral(" ");
    if (field == QLatin1String("Quantity"))
        return 0.0;
    return QString(QLatin1String("")); // the empty text, not NULL
}

void emptyFieldEverywhere(QSqlDatabase db, const QString &table, const QString &field, const EmptyingStep &step, int part)
{
    if (fields::tableIndexOf(field) <= 0)
        throw DatabaseError(QStringLiteral("Champ inconnu : %1").arg(field));
    const QString t = quoteIdentifier(table);
    const QString f = quoteIdentifier(field);
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT count(*) FROM %1").arg(t)) || !count.next())
        throw DatabaseError::fromEngine(count.lastError().text());
    const qint64 total = count.value(0).toLongLong();
    count.finish();

    // The records go by parts of consecutive row ids, so that the progress
    // can be shown between them; records that already hold the value are
    // not written again.
    const QString nextPart = QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(t);
    QSqlQuery end(db);
    QSqlQuery update(db);
    if (!end.prepare(QStringLiteral("SELECT max(rowid), count(*) FROM (%1)").arg(nextPart))
        || !update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid > ? AND rowid <= ? AND %2 IS NOT ?").arg(t, f)))
        throw DatabaseError::fromEngine(end.lastError().isValid() ? end.lastError().text() : update.lastError().text());
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError().text());
    auto fail = [&db](const QSqlQuery &q) {
        const QString message = q.lastError().text();
        db.rollback();
        throw DatabaseError::fromEngine(message);
    };
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    while (done < total) {
        end.addBindValue(after);
        end.addBindValue(qMax(part, 1));
        if (!end.exec() || !end.next())
            fail(end);
        const qint64 upTo = end.value(0).toLongLong();
        const qint64 inPart = end.value(1).toLongLong();
        end.finish();
        if (inPart == 0)
            break;
        update.addBindValue(emptiedValue(field));
        update.addBindValue(after);
        update.addBindValue(upTo);
        update.addBindValue(emptiedValue(field));
        if (!update.exec())
            fail(update);
        update.finish();
        after = upTo;
        done += inPart;
        if (step)
            step(done - 1, total);
    }
    basestore::commit(db);
}

namespace {

// Hands every mouse release over the field list to its handler, with the
// row under the pointer (-1 below the last row).
class FieldListEvents : public QObject
{
public:
    FieldListEvents(TForm1 &form, QTableWidget *grid)
        : QObject(&form), m_form(form), m_grid(grid) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const int row = m_grid->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
            m_form.runCommand([this, row] { m_form.SG6MouseUp(row); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
    QTableWidget *m_grid;
};

} // namespace

void wireEmptying(TForm1 &form)
{
    auto *grid = form.ctl<QTableWidget>(QStringLiteral("SG6"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->viewport()->installEventFilter(new FieldListEvents(form, grid));
    grid->verticalHeader()->setDefaultSectionSize(16);
    ui::onClicks(form, {{"BitBtn44", &TForm1::BitBtn44Click}, {"BitBtn69", &TForm1::BitBtn69Click}});
}

} // namespace bases

namespace {

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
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

void TForm1::BitBtn44Click()
{
    prompts::beep();
    const bool french = shell::french();
    auto *nameBox = ctl<QLineEdit>(QStringLiteral("Edit54"));
    if (prompts::current().ask(bases::emptyBaseWarning(nameBox->text(), french), prompts::Icon::Warning,
                               prompts::Answer::Ok, prompts::Answer::Abort)
        != prompts::Answer::Ok)
        return;
    // The records go in one transaction; the base file, its table and its
    // place stay. When they cannot go, nothing else changes and the base
    // is open again as it was.
    DM->Query2.close();
    try {
        DM->Table1.open();
        bases::deleteAllRecords(basestore::Connection::instance().database(), DM->Table1.sqlName());
    } catch (...) {
        try {
            RefreshRecordView();
        } catch (const VitroError &) {
        }
        throw;
    }

    ctl<QLabel>(QStringLiteral("Label103"))->setText(QString());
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

void TForm1::BitBtn69Click()
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG6"));
    if (!grid->isHidden()) {
        grid->setVisible(false);
        return;
    }
    const bool french = shell::LanguageSetting == QLatin1String("F");
    setListCell(grid, 0, 0, french ? QStringLiteral("CHAMP") : QStringLiteral("FIELD"));
    setListCell(grid, 0, 1, french ? QStringLiteral("LIBELLÉ") : QStringLiteral("LABEL"));
    for (int r = 1; r <= fields::SlotCount; ++r) {
        setListCell(grid, r, 0, QString::number(r));
        setListCell(grid, r, 1, masterCaption(r));
    }
    grid->setVisible(true);
}

void TForm1::SG6MouseUp(int row)
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG6"));
    // The title row and the space below the last row name no field.
    if (row < 1 || row > fields::SlotCount)
        return;
    const QString caption = cellText(grid, row, 1);
    // A field hidden in this base cannot be emptied from the list.
    if (caption.isEmpty())
        return;
    const QString field = QLatin1String(fields::slot(row).field);
    const bool french = shell::french();
    prompts::beep();
    const bool confirmed = prompts::current().ask(bases::emptyFieldQuestion(caption, french), prompts::Icon::Warning,
                                                  prompts::Answer::Ok, prompts::Answer::Abort)
                           == prompts::Answer::Ok;
    grid->setVisible(false);
    if (!confirmed)
        return;
    // Changes the list still holds reach the table first, so that the
    // reload below cannot drop them.
    if (!DM->Query2.pendingChanges().isEmpty())
        DM->applyPendingChanges();

    auto *bar = ctl<QProgressBar>(QStringLiteral("ProgressBar8"));
    DM->DataSource3Enabled = false;
    bar->setValue(0);
    bar->setVisible(true);
    bar->repaint();
    // The list and the card follow the main list again and show its first
    // record, however the command ends.
    auto followAgain = [this, field] {
        DM->DataSource3Enabled = true;
        // The list is read again only when the field is one of its columns
        // or of its order; otherwise its rows stand as they are.
        const int column = fields::tableIndexOf(field);
        bool listed = DM->Query2.loadedColumns().contains(column);
        for (const MainList::SortKey &k : DM->Query2.order())
            listed = listed || k.tableIndex == column;
        if (listed) {
            DM->Query2.close();
        } else {
            DM->Query2.forgetCurrentRecord();
            DM->Query2.setCurrentRow(DM->Query2.recordCount() > 0 ? 0 : -1);
        }
        RefreshRecordView();
    };
    try {
        DM->Table1.open();
        // The bar moves as the records are emptied, i * 100 / n after record
        // i as every long command's bar. Only the bar is drawn: no other
        // command may act on the base while its transaction is open.
        bases::emptyFieldEverywhere(basestore::Connection::instance().database(), DM->Table1.sqlName(), field,
                                    [bar](qint64 last, qint64 total) {
                                        const int position = int(last * 100 / qMax<qint64>(total, 1));
                                        if (position != bar->value()) {
                                            bar->setValue(position);
                                            bar->repaint();
                                        }
                                    });
        followAgain();
    } catch (...) {
        if (!DM->DataSource3Enabled) {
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
