#pragma once
// The main list: every record of the open base in the list's order, the
// current record, and the changes posted through it until they are written.
// It keeps per row only the row id, IndexUn and the columns that the list
// shows; the current record is read whole when it is needed.

#include "bases/listreader.h"
#include "bases/record.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVector>
#include <array>
#include <functional>

class BaseTable;

// A change of the list not yet written. A row is found by its SQLite row
// id, whatever its IndexUn holds; a row inserted but not yet written has a
// negative id of the list's own.
struct PendingChange {
    enum Kind { Modification, Insertion, Deletion } kind;
    qint64 rowid = -1;
    CollectionRecord original; // the values as they were shown (a modification)
    CollectionRecord record;   // the values the change leaves
};

class MainList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit MainList(BaseTable *table, QObject *parent = nullptr);

    // One field of the list's order.
    using SortKey = listreader::SortField;

    // The statement: "select * from <table>" then "order by <orderBy>".
    // The order names fields of the table only ("Country DESC, Reference");
    // anything else throws DatabaseError, so no outside text reaches SQL.
    void setStatement(const QString &table, const QString &orderBy);
    void setStatement(const QString &table, const QList<SortKey> &order);
    static QList<SortKey> parseOrder(const QString &orderBy);
    static QString orderText(const QList<SortKey> &order);
    QStringList statementLines() const;
    QString table() const { return m_table; }
    QString orderBy() const { return orderText(m_order); }
    QList<SortKey> order() const { return m_order; }

    // Table indexes of the columns loaded for every row (besides IndexUn).
    void setLoadedColumns(const QList<int> &tableIndexes);
    QList<int> loadedColumns() const { return m_loaded; }

    void open();   // throws DatabaseError
    void close();  // drops any pending change
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool locate(double indexUn);   // makes that record current
    bool locateRowId(qint64 rowid);
    double indexAt(int row) const;
    qint64 rowIdAt(int row) const; // -1 when there is no such row
    QString textAt(int row, int tableIndex) const; // loaded columns only

    // The current record: the edit buffer while editing or inserting.
    CollectionRecord currentRecord() const;
    // The table was changed behind the list's back in a field the list
    // neither shows nor orders by: the current record is read anew.
    void forgetCurrentRecord() { m_cachedRowid = -1; }

    void edit();
    // An edit of the current record as the user saw it: the save writes
    // only the fields that differ from shown, and only while the table
    // still holds the shown values there.
    void edit(const CollectionRecord &shown);
    void insert();
    void setFieldValue(const QString &field, const QVariant &value);
    // Ends the edit or insert with a pending change, then runs afterPost.
    void post();
    void cancel();              // drops the edit in progress
    void deleteCurrent();       // a pending deletion; runs no hook
    void cancelUpdates();       // drops every pending change
    const QVector<PendingChange> &pendingChanges() const { return m_pending; }
    // Called by the writer once every pending change is in the table, with
    // the row ids the table gave to the inserted rows (by their list ids).
    void clearWritten(const QHash<qint64, qint64> &insertedRowIds = {});

    std::function<void()> afterPost;

    // Column titles and their colours (the main list shows them).
    void setTitle(int tableIndex, const QString &title);
    QString title(int tableIndex) const { return m_titles[tableIndex]; }
    void setTitleColor(int tableIndex, const QColor &color);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void currentChanged(int row);
    void stateChanged();

private:
    // A row and its loaded texts, in m_loaded order.
    using Row = listreader::Row;
    void loadRows();
    CollectionRecord readRecord(qint64 rowid) const;
    void applyToRow(Row &row, const CollectionRecord &r);
    PendingChange *pendingInsertion(qint64 rowid);
    Row rowFromRecord(qint64 rowid, const CollectionRecord &r);
    // Stores a row's texts in the last part; gives their first span there.
    quint32 storeTexts(const QStringList &texts);

    BaseTable *m_baseTable;
    QString m_table;
    QList<SortKey> m_order;
    QList<int> m_loaded;
    State m_state = State::Inactive;
    QVector<Row> m_rows;
    // The shown texts of every row; texts of changed rows go to the last part.
    QVector<listreader::TextPart> m_parts;
    int m_current = -1;
    CollectionRecord m_buffer;  // while editing or inserting
    CollectionRecord m_original; // the edited record as it was shown
    qint64 m_nextNewRowId = -1;
    QVector<PendingChange> m_pending;
    mutable qint64 m_cachedRowid = -1;
    mutable CollectionRecord m_cached;
    std::array<QString, fields::TableFieldCount> m_titles;
    std::array<QColor, fields::TableFieldCount> m_titleColors;
};
