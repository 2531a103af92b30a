#pragma once
// The data module: the open base's table, the main list and the statements
// through which the main list writes its changes.

#include "bases/basetable.h"
#include "bases/emptying.h"
#include "bases/mainlist.h"
#include "bases/updatesql.h"

#include <QObject>
#include <QPair>
#include <QVector>

#include <optional>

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

    // The kind of the record command whose change the main list writes
    // next. A list moved while an edit is open posts the edit by itself;
    // its write then counts as the last command's.
    // None before the first command.
    std::optional<PendingChange::Kind> lastRecordCommand() const { return m_lastCommand; }
    void setLastRecordCommand(PendingChange::Kind kind) { m_lastCommand = kind; }

    // What became of a record command: stored (with every older pending
    // change), refused because another program changed the record since it
    // was shown (nothing written, the change stays pending), or failed
    // (nothing written).
    enum class Outcome { Stored, ChangedElsewhere, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // The engine's error when the command failed.
        QString error;
    };
    // Stores an edit of the current record: the fields given take their
    // new values, compared with the values shown. The edit is kept pending
    // when it is not stored, so that a save tried again finds it.
    Result storeEdit(const CollectionRecord &shown, const QVector<QPair<QString, QVariant>> &changes);
    // Deletes the current record. On failure the record comes back in the
    // list, current again.
    Result deleteCurrent();

    // Runs after every post of the main list: the modification just posted
    // (when the last record command was a modification), then every other
    // pending change, all in one transaction. On failure nothing is written,
    // the changes stay pending and the error goes to the command that posted.
    void afterMainListPost();
    // Writes every pending change in one transaction. A deletion goes
    // through here without any post, so that deleting the last record
    // never writes a record of its own.
    void applyPendingChanges();

    // Empties a field in every record of the open table, the list's pending
    // changes written first so that its reading cannot drop them. However
    // it ends, the list then reads again the field when it shows it or
    // orders by it (else it reads the current record anew), stands on its
    // first record, and changesWritten shows that record as stored. Throws
    // as bases::emptyFieldEverywhere does, every record left as it was.
    void emptyField(const QString &field, const bases::EmptyingStep &step = {});

    // Tells datasetsClosing, then deactivates the main list, then the table.
    void closeBaseDatasets();
    // The statements follow the table now open (its name comes from the
    // base number that opened it).
    void buildUpdateStatements();

signals:
    // Every pending change is in the table: what shows the current record
    // shows it as stored.
    void changesWritten();
    // The base's datasets are about to close: what was read from them
    // closes first.
    void datasetsClosing();

private:
    void writePendingChanges(bool lastIsPostedModification);
    void rereadAfterEmptying(const QString &field);

    BaseTable m_table;
    MainList m_mainList{&m_table};
    UpdateStatements m_updates;
    bool m_cardFollowsList = true;
    std::optional<PendingChange::Kind> m_lastCommand;
};
