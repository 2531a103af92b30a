/*
 * Holds result rows for the grids in one of two forms: a vector read all at once from a QSqlQuery,
 * or a shared ResultSet that reads rows as they are shown. Each accessor checks m_set first and
 * falls back to m_rows. show and clear reset the model, so attached views read everything again.
 * Column titles start as the slots' design captions and can be renamed through setHeaderData;
 * title colors stay invalid until they are set.
 */
#include "search/resultmodel.h"
#include "search/resultquery.h"
#include "platform/basestore.h"
#include "platform/shownvalue.h"

#include <QSqlRecord>

QString resultText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A double with no fraction, such as 12.0, is written as "12"; 12.5 goes through toString
        // unchanged.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

ResultRows readResultRows(QSqlQuery &query)
{
    ResultRows rows;
    const QSqlRecord rec = query.record();
    QVector<int> slotOfColumn(rec.count(), -1);
    int indexColumn = -1;
    for (int i = 0; i < rec.count(); ++i) {
        // IndexUn is matched without regard to case and before the slot lookup, so that column
        // never also fills a slot. Columns left at -1 belong to neither.
        if (rec.fieldName(i).compare(QLatin1String("IndexUn"), Qt::CaseInsensitive) == 0)
            indexColumn = i;
        else if (const fields::Slot *s = fields::slotByField(rec.fieldName(i)))
            slotOfColumn[i] = s->number - 1;
    }
    while (query.next()) {
        ResultRow r;
        // Every row gets all slot values, and slots with no column in the query stay empty.
        r.values.resize(fields::SlotCount);
        for (int i = 0; i < slotOfColumn.size(); ++i)
            if (slotOfColumn[i] >= 0)
                r.values[slotOfColumn[i]] = resultText(query.value(i));
        if (indexColumn >= 0)
            r.indexUn = resultText(query.value(indexColumn));
        rows.push_back(std::move(r));
    }
    return rows;
}

ResultModel::ResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int s = 1; s <= fields::SlotCount; ++s)
        m_titles[s - 1] = QString::fromUtf8(fields::slot(s).designCaption);
}

int ResultModel::load(QSqlQuery &query)
{
    show(readResultRows(query));
    return int(m_rows.size());
}

void ResultModel::show(const ResultRows &rows)
{
    beginResetModel();
    m_set.reset();
    m_rows = rows;
    m_attached = true;
    endResetModel();
}

void ResultModel::show(const QSharedPointer<const ResultSet> &results)
{
    beginResetModel();
    m_rows.clear();
    m_set = results;
    m_attached = true;
    endResetModel();
}

ResultRow ResultModel::rowAt(int row) const
{
    if (m_set)
        return m_set->row(row);
    // A row outside the vector gives an empty ResultRow, so value and indexText return empty text
    // for it.
    return row >= 0 && row < m_rows.size() ? m_rows[row] : ResultRow();
}

void ResultModel::clear()
{
    beginResetModel();
    m_set.reset();
    m_rows.clear();
    m_attached = false;
    endResetModel();
}

QString ResultModel::value(int row, int slot) const
{
    if (slot < 1 || slot > fields::SlotCount)
        return QString();
    return rowAt(row).values.value(slot - 1);
}

double ResultModel::indexUn(int row) const
{
    // An empty index text reads as 0.
    return indexText(row).toDouble();
}

QString ResultModel::indexText(int row) const
{
    if (m_set)
        return m_set->indexText(row);
    return row >= 0 && row < m_rows.size() ? m_rows[row].indexUn : QString();
}

void ResultModel::setTitleColor(int section, const QColor &color)
{
    if (section < 0 || section >= fields::SlotCount)
        return;
    m_titleColors[section] = color;
    emit headerDataChanged(Qt::Horizontal, section, section);
}

QColor ResultModel::titleColor(int section) const
{
    return section >= 0 && section < fields::SlotCount ? m_titleColors[section] : QColor();
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_set ? m_set->size() : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fields::SlotCount;
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // Only the display role and the whole-value role are answered; any other role gets an invalid
    // QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != shownvalue::WholeRole))
        return QVariant();
    const int slot = index.column() + 1;
    if (role == shownvalue::WholeRole)
        return wholeValue(index.row(), slot);
    if (m_set)
        return m_set->shownValue(index.row(), slot);
    return shownvalue::of(value(index.row(), slot));
}

QString ResultModel::wholeValue(int row, int slot) const
{
    if (!m_set)
        return value(row, slot);
    // A value the grid shows whole is the one it read; a longer one is read
    // with its row alone, not with the rows around it.
    const QString shown = m_set->shownValue(row, slot);
    // A shown value shorter than shownvalue::Length was not cut. A value at that length may have
    // been cut, so it is read again.
    if (shown.size() < shownvalue::Length)
        return shown;
    return m_set->row(row, basestore::Connection::instance().handle()).values.value(slot - 1);
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < fields::SlotCount) {
        if (role == Qt::DisplayRole)
            return m_titles[section];
        if (role == Qt::BackgroundRole && m_titleColors[section].isValid())
            return m_titleColors[section];
    }
    // The row headers only mark the current row; they carry no numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ResultModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Only horizontal titles can be renamed, and only through the edit or display role.
    if (orientation != Qt::Horizontal || section < 0 || section >= fields::SlotCount
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
