#include "reports/cardhtml.h"
#include "platform/errors.h"
#include "platform/basestore.h"
#include "platform/language.h"
#include "platform/wholefile.h"
#include "reports/htmltext.h"

#include <QSqlDatabase>
#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace reports {

namespace {

struct Tag {
    QByteArray name;
    QList<QByteArray> params; // "Name=Value", quotes around a value taken off
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the tag whose "<#" is at `start`; returns the position after its
// ">", or -1 when there is no complete tag there.
qsizetype readTag(const QByteArray &text, qsizetype start, Tag &tag)
{
    const qsizetype n = text.size();
    qsizetype i = start + 2;
    const qsizetype nameStart = i;
    while (i < n && !isBlank(text[i]) && text[i] != '>' && text[i] != '<')
        ++i;
    if (i == nameStart)
        return -1;
    tag.name = text.mid(nameStart, i - nameStart);
    tag.params.clear();
    for (;;) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            return -1;
        if (text[i] == '>')
            return i + 1;
        QByteArray param;
        while (i < n && !isBlank(text[i]) && text[i] != '>') {
            if (text[i] == '"') {
                const qsizetype close = text.indexOf('"', i + 1);
                if (close < 0)
                    return -1;
                param += text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                param += text[i++];
            }
        }
        tag.params << param;
    }
}

bool hasExtension(const QString &name)
{
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.indexOf(QLatin1Char('.'), slash + 1) >= 0;
}

// A stored picture name as the address of an image beside the file:
// forward slashes, and the characters that would end the path of an
// address written as their escapes.
QString pictureAddress(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1Char('/'); break;
        case u'%': out += QLatin1String("%25"); break;
        case u'#': out += QLatin1String("%23"); break;
        case u'?': out += QLatin1String("%3F"); break;
        default: out += c;
        }
    }
    return out;
}

// Where a filled template goes: the bytes gathered so far, which the file's
// writing hands on as they grow.
class Output
{
public:
    virtual ~Output() = default;
    QByteArray bytes;
    // After each piece of a value, of `amount` units of it.
    virtual void piece(qint64 amount) { Q_UNUSED(amount); }
};

// The pieces a value is written in: a long one is never escaped whole into
// one giant text.
constexpr qsizetype Piece = 1 << 20;

// What the template is filled from, by table index.
class CardValues
{
public:
    virtual ~CardValues() = default;
    // The value whole (a number, a picture's name).
    virtual QVariant value(int field) const = 0;
    virtual bool isEmpty(int field) const = 0;
    // The value as HTML text, piece by piece.
    virtual void appendHtml(Output &out, int field) const = 0;
};

// A record held in memory.
class RecordValues : public CardValues
{
public:
    explicit RecordValues(const CollectionRecord &record) : m_record(record) {}
    QVariant value(int field) const override { return m_record.values[size_t(field)]; }
    bool isEmpty(int field) const override { return storedText(value(field)).isEmpty(); }
    void appendHtml(Output &out, int field) const override
    {
        const QString text = storedText(value(field));
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            qsizetype end = qMin(n, i + Piece);
            // A piece ends on a whole character and never between the CR
            // and the LF of one line break.
            if (end < n && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
                --end;
            if (end < n && text.at(end - 1) == QLatin1Char('\r') && text.at(end) == QLatin1Char('\n'))
                ++end;
            appendHtmlText(out.bytes, QStringView(text).sliced(i, end - i));
            out.piece(end - i);
            i = end;
        }
    }

private:
    const CollectionRecord &m_record;
};

// The current row of a statement that selects the table's fields in table
// order: text values are read as the UTF-8 the base holds, in place.
class RowValues : public CardValues
{
public:
    explicit RowValues(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    QVariant value(int field) const override
    {
        switch (sqlite3_column_type(m_stmt, field)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, field)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, field));
        default: {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, field));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, field)));
        }
        }
    }
    bool isEmpty(int field) const override
    {
        const int type = sqlite3_column_type(m_stmt, field);
        return type == SQLITE_NULL || ((type == SQLITE_TEXT || type == SQLITE_BLOB) && bytes(field) == 0);
    }
    void appendHtml(Output &out, int field) const override
    {
        switch (sqlite3_column_type(m_stmt, field)) {
        case SQLITE_NULL: return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: appendHtmlText(out.bytes, storedText(value(field))); return;
        default: break;
        }
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, field));
        const qsizetype n = bytes(field);
        const auto *b = reinterpret_cast<const uchar *>(text);
        for (qsizetype i = 0; i < n;) {
            qsizetype end = qMin(n, i + Piece);
            // A piece ends before the first byte of a character and never
            // between the CR and the LF of one line break.
            for (int back = 0; back < 3 && end < n && end - 1 > i && (b[end] & 0xC0) == 0x80; ++back)
                --end;
            if (end < n && b[end - 1] == '\r' && b[end] == '\n')
                ++end;
            appendHtmlUtf8(out.bytes, text + i, end - i);
            out.piece(end - i);
            i = end;
        }
    }
    // The bytes of the row's values: what its card's progress counts.
    qint64 totalBytes() const
    {
        qint64 total = 0;
        for (int f = 0; f < fields::TableFieldCount; ++f)
            total += bytes(f);
        return total;
    }

private:
    // The size of the value's text, taken after the text: a value the
    // engine turns into text (a blob in a base kept as UTF-16) has the size
    // it is stored in before.
    qsizetype bytes(int field) const
    {
        sqlite3_column_text(m_stmt, field);
        return sqlite3_column_bytes(m_stmt, field);
    }
    sqlite3_stmt *m_stmt;
};

void appendImage(Output &out, const Tag &tag, const CardValues &values, const CardHtmlSetup &setup)
{
    if (tag.params.isEmpty())
        return;
    const QByteArray &first = tag.params.first();
    QString name;
    if (first == "ImageID=1" && setup.photo1)
        name = storedText(values.value(fields::tableIndexOf(QStringLiteral("Picture1"))));
    else if (first == "ImageID=2" && setup.photo2)
        name = storedText(values.value(fields::tableIndexOf(QStringLiteral("Picture2"))));
    if (name.isEmpty() || !hasExtension(name))
        return;
    out.bytes += "<IMG SRC=\"";
    appendHtmlText(out.bytes, pictureAddress(name));
    out.bytes += "\" ALT=\"";
    appendHtmlText(out.bytes, name);
    out.bytes += "\">";
}

// The card's field whose caption label is named `name`, as one table row.
void appendFieldRow(Output &out, const QByteArray &name, const CardValues &values, const CardHtmlSetup &setup)
{
    for (int position = 1; position <= fields::SlotCount; ++position) {
        const fields::Slot &slot = *fields::slotByField(QLatin1String(fields::CardOrder[position - 1]));
        if (name != slot.cardTag)
            continue;
        const QString &caption = setup.captions[slot.number];
        if (caption.isEmpty() || setup.privateField[position])
            return;
        const QString field = QLatin1String(slot.field);
        const int f = fields::tableIndexOf(field);
        const bool empty = values.isEmpty(f);
        if (field == QLatin1String("Quantity")) {
            // A quantity that rounds to nothing is not shown (halves to the
            // even number).
            if (empty || std::nearbyint(values.value(f).toDouble()) == 0)
                return;
        } else if (field == QLatin1String("Note")) {
            if (empty || !setup.note)
                return;
        } else if (field != QLatin1String("Reference") && empty) {
            return;
        }
        out.bytes += "<TR><TD><I><FONT SIZE=2 COLOR=\"#0000FF\">";
        appendHtmlText(out.bytes, caption);
        out.bytes += "</FONT></I></TD><TD>";
        values.appendHtml(out, f);
        out.bytes += "</TD></TR>";
        return;
    }
}

void appendTag(Output &out, const Tag &tag, const CardValues &values, const CardHtmlSetup &setup)
{
    const QString name = QString::fromLatin1(tag.name);
    if (name.compare(QLatin1String("IMAGE"), Qt::CaseInsensitive) == 0) {
        appendImage(out, tag, values, setup);
        return;
    }
    const int field = fields::tableIndexOf(name);
    if (field >= 0) {
        // A field's own name, without parameters, gives its value.
        if (tag.params.isEmpty())
            values.appendHtml(out, field);
        return;
    }
    appendFieldRow(out, tag.name, values, setup);
}

void fillInto(Output &out, const QByteArray &cardTemplate, const CardValues &values, const CardHtmlSetup &setup)
{
    qsizetype from = 0;
    Tag tag;
    for (;;) {
        const qsizetype start = cardTemplate.indexOf("<#", from);
        if (start < 0)
            break;
        const qsizetype end = readTag(cardTemplate, start, tag);
        if (end < 0) {
            // Not a tag: copied as it stands.
            out.bytes += cardTemplate.mid(from, start + 2 - from);
            from = start + 2;
            continue;
        }
        out.bytes += cardTemplate.mid(from, start - from);
        appendTag(out, tag, values, setup);
        from = end;
    }
    out.bytes += cardTemplate.mid(from);
}

// Thrown from within a card when the step asks to stop.
struct Stopped {
};

// The file being written: what the cards gather goes to it once it has
// grown to a piece, and the step hears how far the writing is, in
// thousandths of a card.
class FileOutput : public Output
{
public:
    FileOutput(wholefile::Writer &file, const CardHtmlStep &step, int cards)
        : m_file(file), m_step(step), m_total(qint64(cards) * 1000)
    {
    }
    void startCard(int index, qint64 cardBytes)
    {
        m_card = index;
        m_cardBytes = qMax<qint64>(1, cardBytes);
        m_cardDone = 0;
        tell(qint64(index) * 1000);
    }
    void piece(qint64 amount) override
    {
        m_cardDone += amount;
        if (bytes.size() >= Piece)
            flush();
        tell(qint64(m_card) * 1000 + qMin<qint64>(999, m_cardDone * 1000 / m_cardBytes));
    }
    void flush()
    {
        if (!m_file.append(bytes))
            throw VitroError(m_file.errorString());
        bytes.truncate(0);
    }
    void end() { tell(m_total); }

private:
    // The step hears each new hundredth of the whole, so that thousands of
    // short cards do not each wait for the window.
    void tell(qint64 done)
    {
        if (!m_step)
            return;
        const qint64 hundredth = m_total > 0 ? done * 100 / m_total : 100;
        if (hundredth == m_told)
            return;
        m_told = hundredth;
        if (!m_step(done, m_total))
            throw Stopped();
    }

    wholefile::Writer &m_file;
    const CardHtmlStep &m_step;
    qint64 m_total;
    int m_card = 0;
    qint64 m_cardBytes = 1;
    qint64 m_cardDone = 0;
    qint64 m_told = -1;
};

struct Finalize {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

} // namespace

QString cardTemplateName() { return QStringLiteral("Vitrorama_Ref.htm"); }

QString cardHtmlFileName(int base) { return QStringLiteral("Vitrorama_%1.htm").arg(base); }

QByteArray fillCardTemplate(const QByteArray &cardTemplate, const CollectionRecord &record,
                            const CardHtmlSetup &setup)
{
    Output out;
    out.bytes.reserve(cardTemplate.size() + 2048);
    fillInto(out, cardTemplate, RecordValues(record), setup);
    return out.bytes;
}

CardHtmlWritten writeCardHtmlFile(const QString &path, const QByteArray &cardTemplate, const QSqlDatabase &base,
                                  const CardRange &range, const CardHtmlSetup &setup, const CardHtmlStep &step)
{
    sqlite3 *db = base.isOpen() ? basestore::rawHandle(base) : nullptr;
    if (!db)
        throw DatabaseError(language::tr2(QStringLiteral("Aucune base n'est ouverte."), QStringLiteral("No database is open.")));
    QStringList columns;
    for (const fields::TableField &f : fields::TableOrder)
        columns << basestore::quoteIdentifier(QLatin1String(f.name));
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                               .arg(columns.join(QStringLiteral(", ")), basestore::quoteIdentifier(range.table()))
                               .toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    const std::unique_ptr<sqlite3_stmt, Finalize> stmt(raw);

    wholefile::removeStoppedWrites(path);
    wholefile::Writer file(path);
    if (!file.open())
        throw VitroError(file.errorString());
    FileOutput out(file, step, range.size());
    CardHtmlWritten written;
    try {
        for (int i = 0; i < range.size(); ++i) {
            sqlite3_reset(stmt.get());
            sqlite3_bind_int64(stmt.get(), 1, range.rowid(i));
            const int rc = sqlite3_step(stmt.get());
            // A card gone from the base since the range was chosen is an
            // empty card, as the printed range has it.
            if (rc == SQLITE_ROW) {
                const RowValues values(stmt.get());
                out.startCard(i, values.totalBytes());
                fillInto(out, cardTemplate, values, setup);
            } else if (rc == SQLITE_DONE) {
                out.startCard(i, 0);
                fillInto(out, cardTemplate, RecordValues(CollectionRecord()), setup);
            } else {
                throw DatabaseError::fromEngine(db);
            }
            out.piece(0);
        }
        out.end();
    } catch (const Stopped &) {
        // The part written goes with the writer; any older file stays.
        written.stopped = true;
        return written;
    }
    out.flush();
    if (!file.commit())
        throw VitroError(file.errorString());
    written.cards = range.size();
    return written;
}

} // namespace reports
