#pragma once
// The main list: every record of the open base in the list's order and the
// current record. It keeps per row only the row id, IndexUn and the columns
// that the list shows; the current record is read whole when it is needed.
// The list writes nothing: the data module stores and deletes records, and
// the creation inserts them, in the table; the list is then told, or reads
// again, what the table now holds.

#include "bases/listreader.h"
#include "bases/record.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>
#include <array>

class BaseTable;
class DataModule;

class MainList : public QAbstractTableModel
{
    Q_OBJECT
public:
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
    void close();
    bool isActive() const { return m_active; }

    int recordCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool locate(double indexUn);   // makes that record current
    bool locateRowId(qint64 rowid);
    double indexAt(int row) const;
    qint64 rowIdAt(int row) const; // -1 when there is no such row
    // Loaded columns only; a long value as much of its start as a cell
    // can show (shownvalue::utf8Bytes).
    QString textAt(int row, int tableIndex) const;
    // textAt's value whole, as a copy of the cell takes it
    // (shownvalue::WholeRole): a long value is read from the table.
    QString wholeTextAt(int row, int tableIndex) const;

    // The current record as the table holds it (read once, then kept
    // until the list moves or the table changes).
    CollectionRecord currentRecord() const;
    // The table was changed behind the list's back in a field the list
    // neither shows nor orders by: the current record is read anew.
    void forgetCurrentRecord() { m_cachedRowid = -1; }
    // The table was changed behind the list's back (another program, say):
    // every row is read again and the same record stays current.
    void readAgain();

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
    // What the data module tells the list once a change is in the table:
    // the current record was stored (the row shows it anew and keeps its
    // place until the next load), or the current record is gone.
    friend class DataModule;
    void readCurrentAgain();
    void removeCurrentRow();

    // A row and its loaded texts, in m_loaded order.
    using Row = listreader::Row;
    void loadRows();
    CollectionRecord readRecord(qint64 rowid) const;
    void applyToRow(Row &row, const CollectionRecord &r);
    Row rowFromRecord(qint64 rowid, const CollectionRecord &r);
    // Stores a row's texts in the last part; gives their first span there.
    quint32 storeTexts(const QStringList &texts);

    BaseTable *m_baseTable;
    QString m_table;
    QList<SortKey> m_order;
    QList<int> m_loaded;
    bool m_active = false;
    QVector<Row> m_rows;
    // The shown texts of every row; texts of changed rows go to the last part.
    QVector<listreader::TextPart> m_parts;
    int m_current = -1;
    mutable qint64 m_cachedRowid = -1;
    mutable CollectionRecord m_cached;
    std::array<QString, fields::TableFieldCount> m_titles;
    std::array<QColor, fields::TableFieldCount> m_titleColors;
};
