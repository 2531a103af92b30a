#pragma once
// The data module: the open base's table, the main list and the statements
// through which the main list writes its changes.

#include "bases/basetable.h"
#include "bases/mainlist.h"
#include "bases/updatesql.h"

#include <QObject>

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    BaseTable Table1;
    MainList Query2{&Table1};
    UpdateStatements UpdateSQL1;
    // False while the data-aware controls must not follow the main list.
    bool DataSource3Enabled = true;

    // Runs after every post of the main list: writes every pending change
    // (the modification just posted among them) in one transaction. On
    // failure nothing is written, the changes stay pending and the error is
    // thrown to the command that posted.
    void Query2AfterPost();
    // Writes the pending changes (the deletion of a record needs no post).
    void applyPendingChanges();

    // Deactivates the main list, then the table.
    void closeBaseDatasets();
};

extern TDM *DM;
