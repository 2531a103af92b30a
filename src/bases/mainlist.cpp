#include "bases/mainlist.h"
#include "bases/basetable.h"
#include "platform/basestore.h"
#include "platform/errors.h"

#include <QSqlError>
#include <cmath>
#include <QSqlQuery>
#include <QSqlRecord>

using basestore::quoteIdentifier;

MainList::MainList(BaseTable *table, QObject *parent)
    : QAbstractTableModel(parent), m_baseTable(table)
{
    m_loaded = {1, 8};
    for (int i = 0; i < fields::TableFieldCount; ++i)
        m_titles[i] = QLatin1String(fields::TableOrder[i].name);
    m_titles[0] = QStringLiteral("Index");
}

void MainList::setStatement(const QString &table, const QString &orderBy)
{
    setStatement(table, parseOrder(orderBy));
}

void MainList::setStatement(const QString &table, const QList<SortKey> &order)
{
    m_table = table;
    m_order = order;
}

QList<MainList::SortKey> MainList::parseOrder(const QString &orderBy)
{
    QList<SortKey> order;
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
        m_current = qMin(current, int(m_rows.size()) - 1);
        endResetModel();
    }
}

void MainList::open()
{
    if (isActive())
        return;
    if (!m_baseTable->isOpen())
        m_baseTable->open();
    beginResetModel();
    try {
        loadRows();
    } catch (...) {
        m_rows = {};
        endResetModel();
        // A base whose records cannot be read is not left half open: it
        // would pass for an open base with no record.
        m_baseTable->close();
        throw;
    }
    m_state = State::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_pending.clear();
    m_cachedRowid = -1;
    endResetModel();
    emit stateChanged();
    emit currentChanged(m_current);
}

void MainList::loadRows()
{
    listreader::List list = listreader::read(m_table, m_loaded, m_order);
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
    m_pending.clear();
    m_current = -1;
    m_cachedRowid = -1;
    m_state = State::Inactive;
    endResetModel();
    emit stateChanged();
    emit currentChanged(-1);
}

void MainList::setCurrentRow(int row)
{
    if (row < -1 || row >= m_rows.size() || row == m_current)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_current = row;
    emit currentChanged(row);
}

bool MainList::locate(double indexUn)
{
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
    const int i = m_loaded.indexOf(tableIndex);
    if (i < 0)
        return QString();
    return QString::fromUtf8(m_parts[m_rows[row].part].at(m_rows[row].firstText + quint32(i)));
}

CollectionRecord MainList::readRecord(qint64 rowid) const
{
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
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer;
    if (m_current < 0 || m_current >= m_rows.size())
        return CollectionRecord();
    const Row &row = m_rows[m_current];
    if (row.rowid < 0) {
        // A posted insertion not yet written: its values are in the change.
        for (const PendingChange &p : m_pending)
            if (p.kind == PendingChange::Insertion && p.rowid == row.rowid)
                return p.record;
        return CollectionRecord();
    }
    return readRecord(row.rowid);
}

void MainList::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("La liste n'est pas ouverte"));
    edit(currentRecord());
}

void MainList::edit(const CollectionRecord &shown)
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("La liste n'est pas ouverte"));
    if (m_current < 0) {
        insert();
        return;
    }
    m_buffer = shown;
    m_original = shown;
    m_state = State::Edit;
    emit stateChanged();
}

void MainList::insert()
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("La liste n'est pas ouverte"));
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_buffer = CollectionRecord();
    m_state = State::Insert;
    emit stateChanged();
}

void MainList::setFieldValue(const QString &field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        edit();
    m_buffer.setValue(field, value);
}

quint32 MainList::storeTexts(const QStringList &texts)
{
    if (m_parts.isEmpty())
        m_parts.resize(1);
    listreader::TextPart &part = m_parts.last();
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
        texts << r.text(QLatin1String(fields::TableOrder[c].name));
    // A changed row's texts go at the end; the old ones are dropped with
    // the next load.
    row.firstText = storeTexts(texts);
    row.part = quint32(m_parts.size() - 1);
    return row;
}

void MainList::applyToRow(Row &row, const CollectionRecord &r)
{
    row = rowFromRecord(row.rowid, r);
}

PendingChange *MainList::pendingInsertion(qint64 rowid)
{
    for (PendingChange &p : m_pending)
        if (p.kind == PendingChange::Insertion && p.rowid == rowid)
            return &p;
    return nullptr;
}

void MainList::post()
{
    if (m_state == State::Edit) {
        const qint64 rowid = m_rows[m_current].rowid;
        if (PendingChange *inserted = rowid < 0 ? pendingInsertion(rowid) : nullptr) {
            // A row not yet written is written with its newest values.
            inserted->record = m_buffer;
        } else {
            // One pending modification per row, compared with the values
            // shown before the first of them: a save tried again after a
            // failure changes the same fields from the same values.
            PendingChange p{PendingChange::Modification, rowid, m_original, m_buffer};
            for (int i = 0; i < m_pending.size(); ++i) {
                if (m_pending[i].kind == PendingChange::Modification && m_pending[i].rowid == rowid) {
                    p.original = m_pending[i].original;
                    m_pending.remove(i);
                    break;
                }
            }
            m_pending.push_back(p);
        }
        applyToRow(m_rows[m_current], m_buffer);
        if (m_rows[m_current].rowid >= 0) {
            m_cached = m_buffer;
            m_cachedRowid = m_rows[m_current].rowid;
        }
        m_state = State::Browse;
        emit dataChanged(index(m_current, 0), index(m_current, fields::TableFieldCount - 1));
    } else if (m_state == State::Insert) {
        const qint64 rowid = m_nextNewRowId--;
        m_pending.push_back({PendingChange::Insertion, rowid, CollectionRecord(), m_buffer});
        const int at = m_current < 0 ? 0 : m_current;
        beginInsertRows(QModelIndex(), at, at);
        m_rows.insert(at, rowFromRecord(rowid, m_buffer));
        endInsertRows();
        m_current = at;
        m_state = State::Browse;
    } else {
        return;
    }
    emit stateChanged();
    if (afterPost)
        afterPost();
}

void MainList::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer = CollectionRecord();
    m_original = CollectionRecord();
    emit stateChanged();
    emit currentChanged(m_current);
}

void MainList::deleteCurrent()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    if (m_current < 0 || m_current >= m_rows.size())
        throw DatabaseError(QStringLiteral("Aucune fiche à supprimer"));
    const Row row = m_rows[m_current];
    if (row.rowid >= 0) {
        const CollectionRecord stored = readRecord(row.rowid);
        m_pending.push_back({PendingChange::Deletion, row.rowid, stored, stored});
    } else {
        // A row not yet written is simply not written.
        for (int i = int(m_pending.size()) - 1; i >= 0; --i)
            if (m_pending[i].rowid == row.rowid)
                m_pending.remove(i);
    }
    // A view may move the current row while the row goes away; the record
    // after the deleted one (or the new last one) becomes current whatever
    // it did.
    const int at = m_current;
    m_cachedRowid = -1;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.remove(at);
    endRemoveRows();
    m_current = qMin(at, int(m_rows.size()) - 1);
    m_cachedRowid = -1;
    emit currentChanged(m_current);
}

void MainList::cancelUpdates()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    // The current record is read from the table again when next asked for.
    m_cachedRowid = -1;
    if (m_pending.isEmpty() || !isActive())
        return;
    const qint64 currentRowId = rowIdAt(m_current);
    beginResetModel();
    m_pending.clear();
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

void MainList::clearWritten(const QHash<qint64, qint64> &insertedRowIds)
{
    // Every change is in the table: rows inserted meanwhile get their row ids.
    m_pending.clear();
    if (insertedRowIds.isEmpty())
        return;
    for (Row &row : m_rows)
        if (row.rowid < 0)
            row.rowid = insertedRowIds.value(row.rowid, row.rowid);
}

void MainList::setTitle(int tableIndex, const QString &title)
{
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MainList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fields::TableFieldCount;
}

QVariant MainList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    if (index.column() == 0) {
        const double d = std::trunc(m_rows[index.row()].indexUn);
        return isWholeInt64(d) ? QString::number(qint64(d)) : numberText(d);
    }
    return textAt(index.row(), index.column());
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
    if (role == Qt::BackgroundRole && m_titleColors[section].isValid())
        return m_titleColors[section];
    return QVariant();
}
