#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/appstate.h"
#include "shell/interface.h"

#include <QSqlError>

TDM::TDM(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    Query2.setObjectName(QStringLiteral("Query2"));
    Query2.setStatement(QStringLiteral("collect1"), QStringLiteral("Reference, Country"));
    Query2.afterPost = [this] { Query2AfterPost(); };
}

TDM::~TDM()
{
    Query2.close();
    Table1.close();
}

void TDM::Query2AfterPost()
{
    writePendingChanges(app().card.LastPostOperation == 1);
}

void TDM::applyPendingChanges()
{
    writePendingChanges(false);
}

void TDM::writePendingChanges(bool lastIsPostedModification)
{
    const QVector<PendingChange> pending = Query2.pendingChanges();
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
        throw DatabaseError::fromEngine(db.lastError().text());
    // All of the changes reach the table or none: a statement that fails
    // leaves the table as it was and every change still pending.
    QHash<qint64, qint64> inserted;
    for (int i = 0; i < pending.size(); ++i) {
        const PendingChange &p = pending[i];
        try {
            switch (p.kind) {
            case PendingChange::Modification:
                runUpdateStatement(db, UpdateSQL1.ModifySQL, p);
                break;
            case PendingChange::Insertion:
                inserted.insert(p.rowid, runUpdateStatement(db, UpdateSQL1.InsertSQL, p));
                break;
            case PendingChange::Deletion:
                runUpdateStatement(db, UpdateSQL1.DeleteSQL, p);
                break;
            }
        } catch (const VitroError &e) {
            db.rollback();
            if (i == posted)
                throw;
            prompts::error(errorBoxText(shell::errorMessage(e)));
            // The engine's own words stay marked as such.
            const auto *database = dynamic_cast<const DatabaseError *>(&e);
            throw database ? *database : DatabaseError(e.message());
        }
    }
    basestore::commit(db);
    Query2.clearWritten(inserted);
}

void TDM::BuildUpdateSql()
{
    UpdateSQL1 = buildUpdateStatements(Table1.sqlName());
}

void TDM::closeBaseDatasets()
{
    Query1.close();
    Query2.close();
    Table1.close();
}
