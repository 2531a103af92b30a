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
}

DataModule::~DataModule()
{
    m_mainList.close();
    m_table.close();
}

void DataModule::writeChange(const QStringList &statement, const RecordChange &change)
{
    QSqlDatabase db = basestore::Connection::instance().database();
    if (!db.transaction())
        throw DatabaseError::fromEngine(db.lastError());
    try {
        runUpdateStatement(db, statement, change);
    } catch (...) {
        db.rollback();
        throw;
    }
    basestore::commit(db);
}

DataModule::Result DataModule::storeEdit(const CollectionRecord &shown, const QVector<QPair<QString, QVariant>> &changes)
{
    Result r;
    const qint64 rowid = m_mainList.rowIdAt(m_mainList.currentRow());
    if (rowid < 0) {
        r.error = updateFailedMessage();
        return r;
    }
    RecordChange change{RecordChange::Modification, rowid, shown, shown};
    for (const auto &[field, value] : changes)
        change.record.setValue(field, value);
    try {
        writeChange(m_updates.ModifySQL, change);
        r.outcome = Outcome::Stored;
    } catch (const RecordChangedError &) {
        r.outcome = Outcome::ChangedElsewhere;
        return r;
    } catch (const VitroError &e) {
        r.error = e.message();
        return r;
    }
    m_mainList.readCurrentAgain();
    emit changesWritten();
    return r;
}

DataModule::Result DataModule::deleteCurrent()
{
    Result r;
    const qint64 rowid = m_mainList.rowIdAt(m_mainList.currentRow());
    if (rowid < 0) {
        r.error = language::tr2(QStringLiteral("Aucune fiche à supprimer"), QStringLiteral("No record to delete"));
        return r;
    }
    try {
        const CollectionRecord stored = m_mainList.currentRecord();
        writeChange(m_updates.DeleteSQL, {RecordChange::Deletion, rowid, stored, stored});
        r.outcome = Outcome::Stored;
    } catch (const VitroError &e) {
        // The engine's own words first; the command then says what it was doing.
        prompts::error(errorBoxText(language::errorMessage(e)));
        r.error = e.message();
        return r;
    }
    m_mainList.removeCurrentRow();
    emit changesWritten();
    return r;
}

void DataModule::emptyField(const QString &field, const bases::EmptyingStep &step)
{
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
    // The card follows the list again however the reading ends: a list that
    // cannot be read again must not leave the card deaf to every later move.
    struct FollowAgain {
        bool &follows;
        ~FollowAgain() { follows = true; }
    } followAgain{m_cardFollowsList};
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
