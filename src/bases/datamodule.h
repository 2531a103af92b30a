#pragma once
// The data module: the open base's table, the main list over it, and the
// record commands that change the table: each writes at once, in a
// transaction of its own, and says what became of it.

#include "bases/basetable.h"
#include "bases/emptying.h"
#include "bases/mainlist.h"
#include "bases/updatesql.h"

#include <QObject>
#include <QPair>
#include <QVector>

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

    // What became of a record command: stored, refused because another
    // program changed the record since it was shown, or failed. Unless it
    // is stored, nothing was written and the list is as it was: what the
    // user typed is the caller's to keep.
    enum class Outcome { Stored, ChangedElsewhere, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // The engine's error when the command failed.
        QString error;
    };
    // Stores an edit of the current record: the fields given take their
    // new values, written only where the table still holds the values
    // shown. A save tried again after a failure gives the same shown record
    // and the newest changes.
    Result storeEdit(const CollectionRecord &shown, const QVector<QPair<QString, QVariant>> &changes);
    // Deletes the current record; the next one (or the new last one)
    // becomes current. On failure the engine's error is shown at once and
    // the record stays in the list, current.
    Result deleteCurrent();

    // Empties a field in every record of the open table. However it ends,
    // the list then reads again the field when it shows it or orders by it
    // (else it reads the current record anew), stands on its first record,
    // and changesWritten shows that record as stored. Throws as
    // bases::emptyFieldEverywhere does, every record left as it was.
    void emptyField(const QString &field, const bases::EmptyingStep &step = {});

    // Tells datasetsClosing, then deactivates the main list, then the table.
    void closeBaseDatasets();
    // The statements follow the table now open (its name comes from the
    // base number that opened it).
    void buildUpdateStatements();

signals:
    // A record command changed the table: what shows the current record
    // shows it as stored.
    void changesWritten();
    // The base's datasets are about to close: what was read from them
    // closes first.
    void datasetsClosing();

private:
    // Runs one statement for the change in a transaction of its own: all
    // of it reaches the table or nothing.
    void writeChange(const QStringList &statement, const RecordChange &change);
    void rereadAfterEmptying(const QString &field);

    BaseTable m_table;
    MainList m_mainList{&m_table};
    UpdateStatements m_updates;
    bool m_cardFollowsList = true;
};
