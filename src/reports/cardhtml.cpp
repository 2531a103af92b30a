#include "reports/cardhtml.h"
#include "platform/errors.h"
#include "platform/wholefile.h"
#include "reports/htmltext.h"

#include <cmath>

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

void appendImage(QByteArray &out, const Tag &tag, const CollectionRecord &record, const CardHtmlSetup &setup)
{
    if (tag.params.isEmpty())
        return;
    const QByteArray &first = tag.params.first();
    QString name;
    if (first == "ImageID=1" && setup.photo1)
        name = record.text(QStringLiteral("Picture1"));
    else if (first == "ImageID=2" && setup.photo2)
        name = record.text(QStringLiteral("Picture2"));
    if (name.isEmpty() || !hasExtension(name))
        return;
    out += "<IMG SRC=\"";
    appendHtmlText(out, pictureAddress(name));
    out += "\" ALT=\"";
    appendHtmlText(out, name);
    out += "\">";
}

// The card's field whose caption label is named `name`, as one table row.
void appendFieldRow(QByteArray &out, const QByteArray &name, const CollectionRecord &record,
                    const CardHtmlSetup &setup)
{
    for (int position = 1; position <= fields::SlotCount; ++position) {
        const fields::Slot &slot = *fields::slotByField(QLatin1String(fields::CardOrder[position - 1]));
        if (name != slot.cardTag)
            continue;
        const QString &caption = setup.captions[slot.number];
        if (caption.isEmpty() || setup.privateField[position])
            return;
        const QString field = QLatin1String(slot.field);
        const QVariant value = record.value(field);
        const QString text = storedText(value);
        if (field == QLatin1String("Quantity")) {
            // A quantity that rounds to nothing is not shown (halves to the
            // even number).
            if (text.isEmpty() || std::nearbyint(value.toDouble()) == 0)
                return;
        } else if (field == QLatin1String("Note")) {
            if (text.isEmpty() || !setup.note)
                return;
        } else if (field != QLatin1String("Reference") && text.isEmpty()) {
            return;
        }
        out += "<TR><TD><I><FONT SIZE=2 COLOR=\"#0000FF\">";
        appendHtmlText(out, caption);
        out += "</FONT></I></TD><TD>";
        appendHtmlText(out, text);
        out += "</TD></TR>";
        return;
    }
}

void appendTag(QByteArray &out, const Tag &tag, const CollectionRecord &record, const CardHtmlSetup &setup)
{
    const QString name = QString::fromLatin1(tag.name);
    if (name.compare(QLatin1String("IMAGE"), Qt::CaseInsensitive) == 0) {
        appendImage(out, tag, record, setup);
        return;
    }
    const int field = fields::tableIndexOf(name);
    if (field >= 0) {
        // A field's own name, without parameters, gives its value.
        if (tag.params.isEmpty())
            appendHtmlText(out, storedText(record.values[size_t(field)]));
        return;
    }
    appendFieldRow(out, tag.name, record, setup);
}

} // namespace

QString cardTemplateName() { return QStringLiteral("Vitrorama_Ref.htm"); }

QString cardHtmlFileName(int base) { return QStringLiteral("Vitrorama_%1.htm").arg(base); }

QByteArray fillCardTemplate(const QByteArray &cardTemplate, const CollectionRecord &record,
                            const CardHtmlSetup &setup)
{
    QByteArray out;
    out.reserve(cardTemplate.size() + 2048);
    qsizetype from = 0;
    Tag tag;
    for (;;) {
        const qsizetype start = cardTemplate.indexOf("<#", from);
        if (start < 0)
            break;
        const qsizetype end = readTag(cardTemplate, start, tag);
        if (end < 0) {
            // Not a tag: copied as it stands.
            out += cardTemplate.mid(from, start + 2 - from);
            from = start + 2;
            continue;
        }
        out += cardTemplate.mid(from, start - from);
        appendTag(out, tag, record, setup);
        from = end;
    }
    out += cardTemplate.mid(from);
    return out;
}

int writeCardHtmlFile(const QString &path, const QByteArray &cardTemplate, int count,
                      const std::function<CollectionRecord(int)> &source, const CardHtmlSetup &setup)
{
    wholefile::removeStoppedWrites(path);
    wholefile::Writer file(path);
    if (!file.open())
        throw VitroError(file.errorString());
    for (int i = 0; i < count; ++i)
        if (!file.append(fillCardTemplate(cardTemplate, source(i), setup)))
            throw VitroError(file.errorString());
    if (!file.commit())
        throw VitroError(file.errorString());
    return count;
}

} // namespace reports
