#pragma once
// The data module: the open base's table, the main list and the statements
// through which the main list writes its changes.

#include "bases/basetable.h"
#include "bases/mainlist.h"
#include "bases/updatesql.h"

#include <QObject>

class DataModule : public QObject
{
    Q_OBJECT
public:
    explicit DataModule(QObject *parent = nullptr);
    ~DataModule() override;

    // The open base's table, and the main list over it.
    BaseTable &table() { return m_table; }
    const BaseTable &table() const { return m_table; }
    MainList &mainList() { return m_mainList; }
    const MainList &mainList() const { return m_mainList; }
    // The statements of the table now open (buildUpdateStatements).
    const UpdateStatements &updates() const { return m_updates; }
    // False while the data-aware controls must not follow the main list.
    bool cardFollowsList() const { return m_cardFollowsList; }
    void setCardFollowsList(bool follows) { m_cardFollowsList = follows; }

    // The kind of the record command whose change the main list posts
    // next: 1 modification, 2 insertion, 3 deletion. Set by the editing
    // pages before they post.
    int lastPostOperation() const { return m_lastPostOperation; }
    void setLastPostOperation(int operation) { m_lastPostOperation = operation; }

    // Runs after every post of the main list: the modification just posted
    // (when the last record command was a modification), then every other
    // pending change, all in one transaction. On failure nothing is written,
    // the changes stay pending and the error goes to the command that posted.
    void afterMainListPost();
    // Writes every pending change in one transaction. A deletion goes
    // through here without any post, so that deleting the last record
    // never writes a record of its own.
    void applyPendingChanges();

    // Tells datasetsClosing, then deactivates the main list, then the table.
    void closeBaseDatasets();
    // The statements follow the table now open (its name comes from the
    // base number that opened it).
    void buildUpdateStatements();

signals:
    // The base's datasets are about to close: what was read from them
    // closes first.
    void datasetsClosing();

private:
    void writePendingChanges(bool lastIsPostedModification);

    BaseTable m_table;
    MainList m_mainList{&m_table};
    UpdateStatements m_updates;
    bool m_cardFollowsList = true;
    int m_lastPostOperation = 0;
};
