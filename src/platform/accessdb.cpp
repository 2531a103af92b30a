#include "platform/accessdb.h"
#include "platform/childreader.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <mdbtools.h>

namespace accessdb {

namespace {

// Room for one value as text: far beyond the longest memo that Access lets
// a user type (65,535 characters, at most three bytes each in UTF-8), so
// memos come whole.
constexpr size_t BindSize = 4u << 20;

struct Handle {
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

// Opens the file read only and reads its catalogue of tables. A file that
// is not a whole number of pages has lost its end.
void openDatabase(Handle &h, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw AccessError(AccessError::Missing, path);
    h.mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!h.mdb)
        throw AccessError(AccessError::NotAccess, path);
    const qint64 page = h.mdb->fmt ? h.mdb->fmt->pg_size : 0;
    if (page <= 0 || info.size() % page != 0)
        throw AccessError(AccessError::Damaged, path);
    mdb_set_date_fmt(h.mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(h.mdb);
    mdb_set_bind_size(h.mdb, BindSize);
    if (!mdb_read_catalog(h.mdb, MDB_TABLE))
        throw AccessError(AccessError::Damaged, path);
}

QList<MdbCatalogEntry *> userTables(MdbHandle *mdb)
{
    QList<MdbCatalogEntry *> tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables << entry;
    }
    return tables;
}

// A stored date: days since 30 December 1899, the fraction the time of day
// (also for days before, counted backwards). A date without a time of day
// is written alone, as it was typed.
QString dateText(double stored)
{
    if (!std::isfinite(stored) || std::fabs(stored) > 3.0e6)
        return QString();
    const double days = std::trunc(stored);
    qint64 seconds = qint64(std::llround(std::fabs(stored - days) * 86400.0));
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    if (!date.isValid())
        return QString();
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(date.year(), 4, 10, QLatin1Char('0'))
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (seconds == 0)
        return day;
    return day + QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

// Currency is stored with four decimals and written with all of them
// ("1995.5000"); a user types "1995.5".
QString currencyText(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

class MdbTableReader : public TableReader
{
public:
    MdbTableReader(const QString &path, const QString &name, int columnLimit)
    {
        openDatabase(m_handle, path);
        MdbCatalogEntry *found = nullptr;
        for (MdbCatalogEntry *entry : userTables(m_handle.mdb))
            if (QString::fromUtf8(entry->object_name) == name)
                found = entry;
        if (!found)
            throw AccessError(AccessError::NoTable, name);
        m_table = mdb_read_table(found);
        if (!m_table || !mdb_read_columns(m_table))
            throw AccessError(AccessError::Damaged, path);
        m_path = path;
        for (unsigned c = 0; c < m_table->num_cols; ++c)
            m_columns << QString::fromUtf8(static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c))->name);
        // Only the columns read are bound: the others cost no conversion.
        const unsigned n = std::min(m_table->num_cols, unsigned(std::max(columnLimit, 0)));
        m_buffers.resize(n, nullptr);
        m_lengths.resize(n, 0);
        for (unsigned c = 0; c < n; ++c) {
            // Not touched until written: only the bytes of the values cost.
            m_buffers[c] = static_cast<char *>(std::malloc(BindSize));
            if (!m_buffers[c])
                throw AccessError(AccessError::Damaged, path);
            m_buffers[c][0] = '\0';
            mdb_bind_column(m_table, int(c) + 1, m_buffers[c], &m_lengths[c]);
        }
        mdb_rewind_table(m_table);
    }

    ~MdbTableReader() override
    {
        if (m_table)
            mdb_free_tabledef(m_table);
        for (char *b : m_buffers)
            std::free(b);
    }

    QStringList columns() const override { return m_columns; }
    qint64 recordCount() const override { return m_table->num_rows; }
    int valuesWithoutText() const override { return m_withoutText; }

    bool next(QStringList &values) override
    {
        if (!mdb_fetch_row(m_table)) {
            // The table says how many rows it holds; fewer means lost pages.
            if (m_read < qint64(m_table->num_rows))
                throw AccessError(AccessError::Damaged, m_path);
            return false;
        }
        ++m_read;
        values.clear();
        for (unsigned c = 0; c < m_buffers.size(); ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c));
            const bool null = col->col_type != MDB_BOOL && col->cur_value_len == 0;
            switch (col->col_type) {
            case MDB_OLE:
            case MDB_BINARY:
            case MDB_COMPLEX:
                if (!null)
                    ++m_withoutText;
                values << QString();
                break;
            case MDB_DATETIME:
                // Read from the stored number: the library's own text
                // loses dates before 1900 and after about 2700.
                values << (null || col->cur_value_len != 8
                               ? QString()
                               : dateText(mdb_get_double(m_handle.mdb->pg_buf, col->cur_value_start)));
                break;
            case MDB_MONEY:
                values << (null ? QString() : currencyText(QString::fromUtf8(m_buffers[c], m_lengths[c])));
                break;
            default:
                values << (null ? QString() : QString::fromUtf8(m_buffers[c], m_lengths[c]));
                break;
            }
        }
        return true;
    }

private:
    Handle m_handle;
    MdbTableDef *m_table = nullptr;
    QString m_path;
    QStringList m_columns;
    std::vector<char *> m_buffers;
    std::vector<int> m_lengths;
    qint64 m_read = 0;
    int m_withoutText = 0;
};

} // namespace

AccessError::AccessError(Reason reason, const QString &subject)
    : VitroError(QStringLiteral("%1 : %2")
                     .arg(reason == Missing     ? QStringLiteral("Fichier introuvable")
                          : reason == NotAccess ? QStringLiteral("Pas une base Access")
                          : reason == NoTable   ? QStringLiteral("Table introuvable")
                                                : QStringLiteral("Base Access endommagée"),
                          subject))
    , m_reason(reason)
    , m_subject(subject)
{
}

namespace {

QList<TableEntry> listTablesHere(const QString &path)
{
    Handle h;
    openDatabase(h, path);
    QList<TableEntry> list;
    for (MdbCatalogEntry *entry : userTables(h.mdb)) {
        MdbTableDef *table = mdb_read_table(entry);
        if (!table)
            throw AccessError(AccessError::Damaged, path);
        list << TableEntry{QString::fromUtf8(entry->object_name), qint64(table->num_rows)};
        mdb_free_tabledef(table);
    }
    return list;
}

// The frames between the helper and the program, besides the end frame
// (after the rows: the values without text form) and the error frame.
enum Frame : quint8 {
    TableFrame = 'T',   // name, record count
    ColumnsFrame = 'C', // columns, record count
    RowFrame = 'R',     // values
};

void sendError(childreader::FrameWriter &out, const AccessError &e)
{
    out.send(quint8(childreader::ErrorFrame), qint32(e.reason()), e.subject());
}

// An error frame read back: the reason the helper met.
[[noreturn]] void throwError(childreader::Answer &answer)
{
    qint32 reason = 0;
    QString subject;
    answer.read(childreader::ErrorFrame, reason, subject);
    if (reason < AccessError::Missing || reason > AccessError::NoTable)
        childreader::badOutput();
    throw AccessError(AccessError::Reason(reason), subject);
}

class ChildTableReader : public TableReader
{
public:
    ChildTableReader(const QString &path, const QString &table, int columnLimit, const std::function<bool()> &stop)
        : m_answer({QStringLiteral("access-table"), path, table, QString::number(columnLimit)}, throwError)
    {
        // A helper that ends without a word gave no readable answer.
        m_answer.next(stop, childreader::ChildFailure::BadOutput);
        m_answer.read(ColumnsFrame, m_columns, m_records);
    }

    QStringList columns() const override { return m_columns; }
    qint64 recordCount() const override { return m_records; }
    int valuesWithoutText() const override { return m_withoutText; }
    void whileWaiting(std::function<bool()> stop) override { m_stop = std::move(stop); }

    bool next(QStringList &values) override
    {
        if (m_ended)
            return false;
        if (m_answer.next(m_stop) == childreader::EndFrame) {
            m_answer.read(childreader::EndFrame, m_withoutText);
            m_ended = true;
            return false;
        }
        m_answer.read(RowFrame, values);
        return true;
    }

private:
    childreader::Answer m_answer;
    QStringList m_columns;
    qint64 m_records = 0;
    qint32 m_withoutText = 0;
    bool m_ended = false;
    std::function<bool()> m_stop;
};

} // namespace

QList<TableEntry> listTables(const QString &path, const std::function<bool()> &stop)
{
    childreader::Answer answer({QStringLiteral("access-tables"), path}, throwError);
    QList<TableEntry> list;
    // The end frame is the sign of a whole list.
    while (answer.next(stop) != childreader::EndFrame) {
        TableEntry entry;
        answer.read(TableFrame, entry.name, entry.records);
        list << entry;
    }
    return list;
}

std::unique_ptr<TableReader> openTable(const QString &path, const QString &table, int columnLimit,
                                       const std::function<bool()> &stop)
{
    return std::make_unique<ChildTableReader>(path, table, columnLimit, stop);
}

int serveTables(const QString &path, childreader::FrameWriter &out)
{
    return childreader::serve(
        out,
        [&] {
            for (const TableEntry &entry : listTablesHere(path))
                out.put(quint8(TableFrame), entry.name, entry.records);
            out.put(quint8(childreader::EndFrame), qint32(0));
        },
        sendError);
}

int serveTable(const QString &path, const QString &table, int columnLimit, childreader::FrameWriter &out)
{
    return childreader::serve(
        out,
        [&] {
            MdbTableReader reader(path, table, columnLimit);
            out.put(quint8(ColumnsFrame), reader.columns(), reader.recordCount());
            QStringList values;
            while (reader.next(values))
                out.put(quint8(RowFrame), values);
            out.put(quint8(childreader::EndFrame), qint32(reader.valuesWithoutText()));
        },
        sendError);
}

} // namespace accessdb
