#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>

TDM *DM = nullptr;

TDM::TDM(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    Query2.setObjectName(QStringLiteral("Query2"));
    Query2.setStatement(QStringLiteral("collect1"), QStringLiteral("Reference, Country"));
    Query2.afterPost = [this] { Query2AfterPost(); };
    DM = this;
}

TDM::~TDM()
{
    Query2.close();
    Table1.close();
    if (DM == this)
        DM = nullptr;
}

void TDM::Query2AfterPost()
{
    applyPendingChanges();
}

void TDM::applyPendingChanges()
{
    const QVector<PendingChange> pending = Query2.pendingChanges();
    if (pending.isEmpty())
        return;
    QSqlDatabase db = basestore::Connection::instance().database();
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    try {
        for (const PendingChange &p : pending) {
            switch (p.kind) {
            case PendingChange::Modification:
                runUpdateStatement(db, UpdateSQL1.ModifySQL, p);
                break;
            case PendingChange::Insertion:
                runUpdateStatement(db, UpdateSQL1.InsertSQL, p);
                break;
            case PendingChange::Deletion:
                runUpdateStatement(db, UpdateSQL1.DeleteSQL, p);
                break;
            }
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        throw DatabaseError(message);
    }
    Query2.clearWritten();
}

void TDM::closeBaseDatasets()
{
    Query2.close();
    Table1.close();
}
