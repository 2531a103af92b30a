#include "bases/datamodule.h"
#include "bases/fields.h"
#include "bases/updatesql.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/language.h"
#include "platform/prompts.h"

#include <QSqlError>

DataModule::DataModule(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    m_mainList.setObjectName(QStringLiteral("Query2"));
    m_mainList.setStatement(QStringLiteral("collect1"), QStringLiteral("Reference, Country"));
    m_mainList.afterPost = [this] { afterMainListPost(); };
}

DataModule::~DataModule()
{
    m_mainList.close();
    m_table.close();
}

void DataModule::afterMainListPost()
{
    writePendingChanges(m_lastCommand == PendingChange::Modification);
}

void DataModule::applyPendingChanges()
{
    writePendingChanges(false);
}

void DataModule::writePendingChanges(bool lastIsPostedModification)
{
    const QVector<PendingChange> pending = m_mainList.pendingChanges();
    if (pending.isEmpty())
        return;
    // The modification just posted is the last change of the list. Its
    // failure goes back to the posting command alone, which has its own
    // message for it; a failure among the other changes is shown first
    // with the statement's own error. The changes are written in the order
    // they were posted, so an older pending change of the same record never
    // overwrites a newer one.
    const int posted = lastIsPostedModification && pending.last().kind == PendingChange::Modification
                           ? int(pending.size()) - 1 : -1;
    QSqlDatabase db = basestore::Connection::instance().database();
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError());
    // All of the changes reach the table or none: a statement that fails
    // leaves the table as it was and every change still pending.
    QHash<qint64, qint64> inserted;
    for (int i = 0; i < pending.size(); ++i) {
        const PendingChange &p = pending[i];
        try {
            switch (p.kind) {
            case PendingChange::Modification:
                runUpdateStatement(db, m_updates.ModifySQL, p);
                break;
            case PendingChange::Insertion:
                inserted.insert(p.rowid, runUpdateStatement(db, m_updates.InsertSQL, p));
                break;
            case PendingChange::Deletion:
                runUpdateStatement(db, m_updates.DeleteSQL, p);
                break;
            }
        } catch (const VitroError &e) {
            db.rollback();
            if (i == posted)
                throw;
            prompts::error(errorBoxText(language::errorMessage(e)));
            // The engine's own words stay marked as such.
            const auto *database = dynamic_cast<const DatabaseError *>(&e);
            throw database ? *database : DatabaseError(e.message());
        }
    }
    basestore::commit(db);
    m_mainList.clearWritten(inserted);
    emit changesWritten();
}

DataModule::Result DataModule::storeEdit(const CollectionRecord &shown, const QVector<QPair<QString, QVariant>> &changes)
{
    m_mainList.edit(shown);
    for (const auto &[field, value] : changes)
        m_mainList.setFieldValue(field, value);
    m_lastCommand = PendingChange::Modification;
    Result r;
    try {
        m_mainList.post();
        r.outcome = Outcome::Stored;
    } catch (const RecordChangedError &) {
        r.outcome = Outcome::ChangedElsewhere;
    } catch (const VitroError &e) {
        r.error = e.message();
    }
    return r;
}

DataModule::Result DataModule::deleteCurrent()
{
    const qint64 deletedRow = m_mainList.rowIdAt(m_mainList.currentRow());
    m_mainList.deleteCurrent();
    m_lastCommand = PendingChange::Deletion;
    Result r;
    try {
        applyPendingChanges();
        r.outcome = Outcome::Stored;
    } catch (const VitroError &e) {
        // The record is still in the table: the list shows it again, current.
        m_mainList.cancelUpdates();
        m_mainList.locateRowId(deletedRow);
        r.error = e.message();
    }
    return r;
}

void DataModule::emptyField(const QString &field, const bases::EmptyingStep &step)
{
    if (!m_mainList.pendingChanges().isEmpty())
        applyPendingChanges();
    // The list's moves while it reads again are no record to show: the end
    // shows one, once.
    m_cardFollowsList = false;
    try {
        m_table.open();
        bases::emptyFieldEverywhere(m_table.database(), m_table.sqlName(), field, step);
    } catch (...) {
        try {
            rereadAfterEmptying(field);
        } catch (const VitroError &) {
        }
        m_cardFollowsList = true;
        throw;
    }
    rereadAfterEmptying(field);
}

void DataModule::rereadAfterEmptying(const QString &field)
{
    // The rows are read again only when the field is one of the list's
    // columns or of its order; otherwise they stand as they are.
    const int column = fields::tableIndexOf(field);
    bool listed = m_mainList.loadedColumns().contains(column);
    for (const MainList::SortKey &k : m_mainList.order())
        listed = listed || k.tableIndex == column;
    if (listed) {
        m_mainList.close();
        m_mainList.open();
    } else {
        m_mainList.forgetCurrentRecord();
        m_mainList.setCurrentRow(m_mainList.recordCount() > 0 ? 0 : -1);
    }
    m_cardFollowsList = true;
    emit changesWritten();
}

void DataModule::buildUpdateStatements()
{
    m_updates = ::buildUpdateStatements(m_table.sqlName());
}

void DataModule::closeBaseDatasets()
{
    emit datasetsClosing();
    m_mainList.close();
    m_table.close();
}
