/*
 * MainList is a table model over the rows that listreader::read gives. It holds each row's row id,
 * IndexUn and the place of its shown texts in a set of text parts, and it tracks a current row
 * that it announces through currentChanged. setStatement only stores the table and order; open,
 * setLoadedColumns and readAgain rebuild the rows through loadRows inside a model reset. Whole
 * records are read by row id through a Qt SQL query and kept in a one-record cache, which every
 * change empties by setting m_cachedRowid to -1. An edited row gets its texts appended to the last
 * part, and a removed row is dropped only from m_rows.
 */
#include "bases/mainlist.h"
#include "bases/basetable.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/shownvalue.h"

#include <QSqlError>
#include <cmath>
#include <QSqlQuery>
#include <QSqlRecord>

using basestore::quoteIdentifier;

MainList::MainList(BaseTable *table, QObject *parent)
    : QAbstractTableModel(parent), m_baseTable(table)
{
    // Table indexes of the fields loaded until setLoadedColumns names others.
    m_loaded = {1, 8};
    for (int i = 0; i < fields::TableFieldCount; ++i)
        m_titles[i] = QLatin1String(fields::TableOrder[i].name);
    // Column 0 shows IndexUn itself (see data), so its title is fixed rather than taken from the
    // field's name.
    m_titles[0] = QStringLiteral("Index");
}

void MainList::setStatement(const QString &table, const QString &orderBy)
{
    setStatement(table, parseOrder(orderBy));
}

void MainList::setStatement(const QString &table, const QList<SortKey> &order)
{
    // Stored only: the rows already loaded keep their old order until the next open,
    // setLoadedColumns or readAgain.
    m_table = table;
    m_order = order;
}

QList<MainList::SortKey> MainList::parseOrder(const QString &orderBy)
{
    QList<SortKey> order;
    // Empty terms are skipped, so an empty text gives an empty order. A term of more than two
    // words, an unknown field, or a second word other than ASC or DESC (in any case) throws.
    const QStringList terms = orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &term : terms) {
        const QStringList words = term.simplified().split(QLatin1Char(' '));
        const int index = fields::tableIndexOf(words.value(0));
        bool descending = false;
        bool ok = index >= 0 && words.size() <= 2;
        if (ok && words.size() == 2) {
            descending = words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            ok = descending || words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
        }
        if (!ok)
            throw DatabaseError(QStringLiteral("Ordre de tri invalide : %1").arg(term.trimmed()));
        order.push_back({index, descending});
    }
    return order;
}

QString MainList::orderText(const QList<SortKey> &order)
{
    QStringList terms;
    // ASC is never written, since it is the default; terms are joined by a comma and a space.
    for (const SortKey &k : order)
        terms << QLatin1String(fields::TableOrder[k.tableIndex].name) + (k.descending ? QStringLiteral(" DESC") : QString());
    return terms.join(QStringLiteral(", "));
}

QStringList MainList::statementLines() const
{
    return {QStringLiteral("select * from %1").arg(m_table), QStringLiteral("order by %1").arg(orderBy())};
}

void MainList::setLoadedColumns(const QList<int> &tableIndexes)
{
    if (tableIndexes == m_loaded)
        return;
    m_loaded = tableIndexes;
    if (isActive()) {
        const int current = m_current;
        beginResetModel();
        loadRows();
        // The current row is kept by position, not by row id: with current 7 and 5 rows reloaded
        // it becomes 4, and with no rows it becomes -1.
        m_current = qMin(current, int(m_rows.size()) - 1);
        endResetModel();
    }
}

void MainList::open()
{
    if (isActive())
        return;
    // Opening the list opens the base table first when it is closed.
    if (!m_baseTable->isOpen())
        m_baseTable->open();
    beginResetModel();
    try {
        loadRows();
    } catch (...) {
        // endResetModel must still follow the beginResetModel above, even though the load failed.
        m_rows = {};
        endResetModel();
        // A base whose records cannot be read is not left half open: it
        // would pass for an open base with no record.
        m_baseTable->close();
        throw;
    }
    m_active = true;
    // The first row becomes current, or none (-1) for an empty table.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_cachedRowid = -1;
    endResetModel();
    emit stateChanged();
    emit currentChanged(m_current);
}

void MainList::loadRows()
{
    listreader::List list = listreader::read(m_table, m_loaded, m_order);
    // Moved in only after read returns, so a throwing read leaves the old rows in place.
    m_rows = std::move(list.rows);
    m_parts = std::move(list.parts);
    m_cachedRowid = -1;
}

void MainList::close()
{
    if (!isActive())
        return;
    beginResetModel();
    // Assigned empty rather than cleared, so the memory goes back at once.
    m_rows = {};
    m_parts = {};
    m_current = -1;
    m_cachedRowid = -1;
    m_active = false;
    endResetModel();
    emit stateChanged();
    emit currentChanged(-1);
}

void MainList::setCurrentRow(int row)
{
    // -1 means no current row; any other row out of range, or the row already current, is ignored
    // without a signal.
    if (row < -1 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
}

bool MainList::locate(double indexUn)
{
    // Linear search that compares doubles exactly; the first row in list order with that IndexUn
    // wins.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].indexUn == indexUn) {
            if (i != m_current) {
                m_current = i;
                emit currentChanged(i);
            }
            return true;
        }
    }
    return false;
}

bool MainList::locateRowId(qint64 rowid)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].rowid == rowid) {
            if (i != m_current) {
                m_current = i;
                emit currentChanged(i);
            }
            return true;
        }
    }
    return false;
}

double MainList::indexAt(int row) const
{
    // A row out of range gives 0.0 here and -1 from rowIdAt.
    return row >= 0 && row < m_rows.size() ? m_rows[row].indexUn : 0.0;
}

qint64 MainList::rowIdAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].rowid : -1;
}

QString MainList::textAt(int row, int tableIndex) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    // A row's texts are stored in the order of m_loaded, so the field's place in m_loaded is its
    // offset from firstText; a field that is not loaded gives an empty text.
    const int i = m_loaded.indexOf(tableIndex);
    if (i < 0)
        return QString();
    return QString::fromUtf8(m_parts[m_rows[row].part].at(m_rows[row].firstText + quint32(i)));
}

CollectionRecord MainList::readRecord(qint64 rowid) const
{
    // A row id with no record gives an empty CollectionRecord, and that empty record is cached
    // too.
    if (rowid == m_cachedRowid)
        return m_cached;
    CollectionRecord r;
    QSqlQuery q(basestore::Connection::instance().database());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)));
    q.addBindValue(rowid);
    if (!q.exec())
        throw baseError(q.lastError());
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            // Only the record's columns that are fields of the table order are kept; other columns
            // are dropped.
            const int t = fields::tableIndexOf(rec.fieldName(i));
            if (t >= 0)
                r.values[t] = q.value(i);
        }
    }
    m_cached = r;
    m_cachedRowid = rowid;
    return r;
}

CollectionRecord MainList::currentRecord() const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return CollectionRecord();
    return readRecord(m_rows[m_current].rowid);
}

quint32 MainList::storeTexts(const QStringList &texts)
{
    // An empty list has no part to append to, so one is made.
    if (m_parts.isEmpty())
        m_parts.resize(1);
    listreader::TextPart &part = m_parts.last();
    // The index the first appended text will get, which becomes the row's firstText.
    const quint32 first = quint32(part.ends.size());
    for (const QString &t : texts)
        part.append(t.toUtf8());
    return first;
}

MainList::Row MainList::rowFromRecord(qint64 rowid, const CollectionRecord &r)
{
    Row row;
    row.rowid = rowid;
    row.indexUn = r.indexUn();
    QStringList texts;
    for (int c : m_loaded)
        texts << shownvalue::of(r.text(QLatin1String(fields::TableOrder[c].name)));
    // A changed row's texts go at the end; the old ones are dropped with
    // the next load.
    row.firstText = storeTexts(texts);
    // storeTexts wrote into the last part, so the row points there.
    row.part = quint32(m_parts.size() - 1);
    return row;
}

void MainList::applyToRow(Row &row, const CollectionRecord &r)
{
    row = rowFromRecord(row.rowid, r);
}

void MainList::readCurrentAgain()
{
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    // Read from the table rather than taken from the edit: a field the edit
    // left alone shows what the table holds, also when another program
    // changed it since the record was shown.
    m_cachedRowid = -1;
    try {
        applyToRow(m_rows[m_current], readRecord(m_rows[m_current].rowid));
    } catch (const VitroError &) {
        // The change is stored all the same; the row shows it after the
        // next load, and the card reads the record when it next asks.
        return;
    }
    // All columns are announced as changed, since any loaded field may have been rewritten.
    emit dataChanged(index(m_current, 0), index(m_current, fields::TableFieldCount - 1));
}

void MainList::removeCurrentRow()
{
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    // A view may move the current row while the row goes away; the record
    // after the removed one (or the new last one) becomes current whatever
    // it did.
    const int at = m_current;
    m_cachedRowid = -1;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.remove(at);
    endRemoveRows();
    // The row that followed the removed one now sits at `at`. Removing row 2 of three makes row 1
    // current, and removing the only row gives -1.
    m_current = qMin(at, int(m_rows.size()) - 1);
    m_cachedRowid = -1;
    emit currentChanged(m_current);
}

void MainList::readAgain()
{
    m_cachedRowid = -1;
    if (!isActive())
        return;
    // With no current row this is -1, which matches no row, so the first row becomes current.
    const qint64 currentRowId = rowIdAt(m_current);
    beginResetModel();
    loadRows();
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowid == currentRowId) {
            m_current = i;
            break;
        }
    endResetModel();
    emit currentChanged(m_current);
}

void MainList::setTitle(int tableIndex, const QString &title)
{
    // Out-of-range indexes and unchanged titles emit nothing.
    if (tableIndex < 0 || tableIndex >= fields::TableFieldCount || m_titles[tableIndex] == title)
        return;
    m_titles[tableIndex] = title;
    emit headerDataChanged(Qt::Horizontal, tableIndex, tableIndex);
}

void MainList::setTitleColor(int tableIndex, const QColor &color)
{
    m_titleColors[tableIndex] = color;
    emit headerDataChanged(Qt::Horizontal, tableIndex, tableIndex);
}

int MainList::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MainList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fields::TableFieldCount;
}

QVariant MainList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != shownvalue::WholeRole))
        return QVariant();
    if (index.column() == 0) {
        // The shown index is IndexUn truncated toward zero, so 12.7 shows as 12 when isWholeInt64
        // accepts it; any other value goes through numberText.
        const double d = std::trunc(m_rows[index.row()].indexUn);
        return isWholeInt64(d) ? QString::number(qint64(d)) : numberText(d);
    }
    if (role == shownvalue::WholeRole)
        return wholeTextAt(index.row(), index.column());
    // The display role gives shownvalue::of applied to the stored start of the value.
    return shownvalue::of(textAt(index.row(), index.column()));
}

QString MainList::wholeTextAt(int row, int tableIndex) const
{
    const QString start = textAt(row, tableIndex);
    // A start shorter than shownvalue::Length is the whole value, so no record needs to be read.
    if (start.size() < shownvalue::Length)
        return start;
    // The list keeps only the start of a long value: the record's is read.
    // Nothing here may throw, since a view asks; a record that cannot be
    // read gives no value, as a grid shows it.
    try {
        return readRecord(m_rows[row].rowid).text(QLatin1String(fields::TableOrder[tableIndex].name));
    } catch (const VitroError &) {
        return QString();
    }
}

QVariant MainList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row indicator marks the current record rather than numbering rows.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section == m_current ? QStringLiteral("\u25B8") : QString();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= fields::TableFieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles[section];
    // A colour that is not valid leaves the header with no background role.
    if (role == Qt::BackgroundRole && m_titleColors[section].isValid())
        return m_titleColors[section];
    return QVariant();
}
