#pragma once
// The rows of a search or query result, shown by the result grids: 24
// columns in slot order, titled by the field captions. Every row of the
// result is in the grid, so the grid and the hit count always agree.

#include "bases/fields.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSharedPointer>
#include <QSqlQuery>
#include <QVector>
#include <array>

struct ResultRow {
    QString indexUn;         // as text; empty when the field is empty
    QVector<QString> values; // 24, slot order
};
using ResultRows = QVector<ResultRow>;
class ResultSet;

// Reads every row of an executed query; columns are matched to the slots
// by field name.
ResultRows readResultRows(QSqlQuery &query);
// A stored value as the grids and the detail show it: a whole number
// without decimals, an empty field as an empty text.
QString resultText(const QVariant &value);

class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultModel(QObject *parent = nullptr);

    // Loads every row of an executed query. Returns the number of rows.
    int load(QSqlQuery &query);
    // Shows rows already read (they are shared, not copied).
    void show(const ResultRows &rows);
    // Shows a result dataset's rows, read as they are shown.
    void show(const QSharedPointer<const ResultSet> &results);
    // No rows (the grid is detached from its data).
    void clear();
    bool isAttached() const { return m_attached; }

    QString value(int row, int slot) const;    // slot 1..24
    double indexUn(int row) const;             // the row's IndexUn, 0 if absent
    QString indexText(int row) const;          // empty if absent

    void setTitleColor(int section, const QColor &color);
    QColor titleColor(int section) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

private:
    ResultRow rowAt(int row) const;
    // What a copy of the cell takes (shownvalue::WholeRole), while the
    // grid shows only the start of a long value.
    QString wholeValue(int row, int slot) const;

    ResultRows m_rows;
    QSharedPointer<const ResultSet> m_set;
    std::array<QString, fields::SlotCount> m_titles;
    std::array<QColor, fields::SlotCount> m_titleColors;
    bool m_attached = false;
};
