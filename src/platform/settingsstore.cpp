/*
 * Reads and writes the settings as the text of a registry export. The constructor of AppPathsKey
 * reads the file through withoutLongLines, which drops overlong lines. decodeFile then picks the
 * text encoding, and RegFile::parse keeps only the values under the KeyPath section. Reads look
 * values up by name, ignoring case. A write sets the values on a copy of the RegFile, serializes
 * it as UTF-8 and writes it whole, and the copy replaces the held one only after the write
 * succeeds. The names of dropped values from both the byte pass and the parse are gathered for
 * droppedMessage.
 */
#include "platform/settingsstore.h"
#include "platform/errors.h"
#include "platform/textcut.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace settings {

const char *const KeyPath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vitrorama_V2.6";

QString settingsFilePath()
{
    // A non-empty variable replaces the whole path, file name included, decoded in the local 8-bit
    // encoding.
    const QByteArray env = qgetenv("VITRORAMA_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // writableLocation may return an empty string, so the path falls back to ~/.config under the
    // home folder.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/Vitrorama/Vitrorama.reg");
}

namespace {

// Reads a quoted string starting at text[pos] == '"'; leaves pos after the
// closing quote. Returns false when the quote is not closed.
bool readQuoted(const QString &text, int &pos, QString &out)
{
    out.clear();
    // pos starts on the opening quote, which is not part of the value.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        // A backslash takes the next character as it is, so "a\"b" reads as a"b; a backslash that
        // is the last character is kept as a plain character.
        if (c == QLatin1Char('\\') && pos + 1 < text.size()) {
            out += text.at(pos + 1);
            pos += 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        out += c;
        ++pos;
    }
    // The partial text is left in out, but every caller skips the value on false.
    return false;
}

QString quoted(const QString &s)
{
    // Escapes only backslash and quote, exactly what readQuoted undoes, so readQuoted(quoted(s))
    // gives back s.
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// A string as a hex(2) value: UTF-16LE bytes and a closing NUL, which the
// reader takes back as text.
QString expandable(const QString &s)
{
    QStringList bytes;
    // The closing NUL is added as a character, and each unit is written low byte first: "A" gives
    // "hex(2):41,00,00,00".
    for (QChar c : s + QChar(0)) {
        bytes << QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'));
        bytes << QStringLiteral("%1").arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("hex(2):") + bytes.join(QLatin1Char(','));
}

QString decodeFile(const QByteArray &bytes)
{
    // A UTF-16 byte-order mark in either order selects UTF-16. The decoder keeps the mark as
    // U+FEFF, which is then removed.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString s = dec(bytes);
        if (!s.isEmpty() && s.front() == QChar(0xFEFF))
            s.remove(0, 1);
        return s;
    }
    // Text that is valid UTF-8, with or without a leading mark, is taken as UTF-8; any decoding
    // error falls back to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError()) {
        if (!s.isEmpty() && s.front() == QChar(0xFEFF))
            s.remove(0, 1);
        return s;
    }
    QStringDecoder cp1252("windows-1252");
    return cp1252(bytes);
}

// The bytes of a hex(2) value: UTF-16LE text, cut at the first NUL.
QString decodeExpandable(const QString &hexList)
{
    QByteArray bytes;
    // Any part that is not hex makes the whole value read as empty rather than partial.
    for (const QString &part : hexList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int b = part.trimmed().toInt(&ok, 16);
        if (!ok)
            return QString();
        bytes.append(char(b));
    }
    QString out;
    // Bytes pair into units low byte first; an odd last byte is ignored, and the text ends at the
    // first NUL unit, so "41,00,00,00" gives "A".
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const ushort u = uchar(bytes[i]) | (ushort(uchar(bytes[i + 1])) << 8);
        if (u == 0)
            break;
        out += QChar(u);
    }
    return out;
}

// The name of the value a line sets: its quoted name, "" for "@".
QString nameOfLine(const QString &line)
{
    // This returns "@" for the default value. A line with no quoted name, or with an unclosed one,
    // is named by its first 40 units in whole characters.
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('@')))
        return QStringLiteral("@");
    QString name;
    int pos = 0;
    if (t.startsWith(QLatin1Char('"')) && readQuoted(t, pos, name))
        return name;
    return textcut::leftWhole(t, 40);
}

// The bytes of a file, read a block at a time, without the lines longer
// than MaxLineBytes; only the head of such a line is kept, to name it.
// Lines are told by the file's own units: bytes, or the 16-bit units of a
// file that begins with a UTF-16 byte-order mark.
QByteArray withoutLongLines(QIODevice &in, QStringList &dropped)
{
    // peek leaves the mark in the device, so it stays in the bytes returned and decodeFile still
    // sees it.
    const QByteArray bom = in.peek(2);
    const bool utf16 = bom == QByteArray("\xFF\xFE", 2) || bom == QByteArray("\xFE\xFF", 2);
    const bool bigEndian = bom == QByteArray("\xFE\xFF", 2);
    const int unit = utf16 ? 2 : 1;
    QByteArray out;
    QByteArray line;
    bool tooLong = false;
    QByteArray head;
    // A kept line goes to out with its own terminator. A line that was too long adds nothing to
    // out, only a name taken from its first 1024 bytes.
    auto endLine = [&](const QByteArray &end) {
        if (!tooLong) {
            out += line;
            out += end;
        } else {
            QString text;
            if (utf16)
                text = QStringDecoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE)(head);
            else
                text = QString::fromUtf8(head);
            // When the first line is the long one, its head still starts with the byte-order mark,
            // which would otherwise spoil the name.
            dropped << nameOfLine(text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text);
        }
        line.clear();
        head.clear();
        tooLong = false;
    };
    QByteArray carry; // an odd byte of a 16-bit unit split between blocks
    while (!in.atEnd()) {
        QByteArray block = carry + in.read(1 << 16);
        carry.clear();
        if (block.isEmpty())
            break;
        // A block of odd size in UTF-16 would split a unit, so its last byte is carried to the
        // front of the next block.
        if (block.size() % unit) {
            carry = block.right(1);
            block.chop(1);
        }
        qsizetype from = 0;
        while (from < block.size()) {
            qsizetype nl = -1;
            if (unit == 1) {
                nl = block.indexOf('\n', from);
            } else {
                // A line feed is a whole unit, '\n' then 0 in little-endian order. from stays even
                // because it only ever moves to nl + 2.
                for (qsizetype i = from; i + 1 < block.size(); i += 2) {
                    const char lo = bigEndian ? block[i + 1] : block[i];
                    const char hi = bigEndian ? block[i] : block[i + 1];
                    if (lo == '\n' && hi == 0) {
                        nl = i;
                        break;
                    }
                }
            }
            // Without a line feed, the rest of the block joins the line and the line goes on in
            // the next block.
            const qsizetype stop = nl < 0 ? block.size() : nl;
            if (!tooLong) {
                line.append(block.constData() + from, stop - from);
                // Once the line passes MaxLineBytes (262144 bytes), it is cleared and the rest of
                // it is skipped up to its line feed. Memory per line therefore stays near the
                // limit plus one block.
                if (line.size() > MaxLineBytes) {
                    tooLong = true;
                    head = line.left(1024);
                    line.clear();
                }
            }
            if (nl < 0)
                break;
            // The terminator passed on is the line feed unit alone; a '\r' before it stays in the
            // line and parse removes it.
            endLine(block.mid(nl, unit));
            from = nl + unit;
        }
    }
    // A last line with no line feed is still ended; a long one is still named.
    if (!line.isEmpty() || tooLong)
        endLine(QByteArray());
    return out;
}

} // namespace

bool RegFile::parse(const QString &text)
{
    m_values.clear();
    m_order.clear();
    m_dropped.clear();
    // Join continuation lines (a hex list may run over several lines).
    QStringList lines;
    QString pending;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!pending.isEmpty()) {
            line = pending + line.trimmed();
            pending.clear();
        }
        // A line that ends in a backslash is joined to the next, trimmed, line. A line with a
        // quoted name is joined only when its value is a hex list.
        if (line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('"'))) {
            pending = line.left(line.size() - 1);
            continue;
        }
        if (line.endsWith(QLatin1Char('\\')) && line.contains(QLatin1String("=hex"))) {
            pending = line.left(line.size() - 1);
            continue;
        }
        lines << line;
    }
    // A continuation left open at the end of the text is kept as a line of its own.
    if (!pending.isEmpty())
        lines << pending;

    bool header = false;
    bool inKey = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A value spread over many lines is bounded as one.
        if (line.size() > MaxLineBytes) {
            m_dropped << nameOfLine(line);
            continue;
        }
        if (!header) {
            // Either header form is accepted. Any other first line that is neither blank nor a
            // comment makes parse return false.
            if (line != QLatin1String("Windows Registry Editor Version 5.00") && line != QLatin1String("REGEDIT4"))
                return false;
            header = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Only the section named by KeyPath, in any case, is kept. serialize writes no other
            // section, so values of other sections are lost at the next save.
            inKey = line.compare(QLatin1Char('[') + QLatin1String(KeyPath) + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        QString name;
        int pos = 0;
        // The default value "@" is stored under the empty name.
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            if (!readQuoted(line, pos, name))
                continue;
        } else {
            continue;
        }
        // The '=' must follow the name at once: "a" = "b" with spaces is skipped.
        if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
            continue;
        ++pos;
        const QString rest = line.mid(pos);
        Value v;
        if (rest.startsWith(QLatin1Char('"'))) {
            int p = 0;
            if (!readQuoted(rest, p, v.text))
                continue;
            // A string is cut at an embedded NUL.
            const int nul = v.text.indexOf(QChar(0));
            if (nul >= 0)
                v.text.truncate(nul);
            v.kind = Value::String;
        } else if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // Parsed as unsigned hex and stored as qint32, so dword:ffffffff reads as -1. A number
            // that does not parse is kept as Other, raw.
            const quint32 n = rest.mid(6).trimmed().toUInt(&ok, 16);
            if (!ok) {
                v.kind = Value::Other;
                v.raw = rest;
            } else {
                v.kind = Value::Dword;
                v.number = qint32(n);
            }
        } else if (rest.startsWith(QLatin1String("hex(2):"), Qt::CaseInsensitive)) {
            // A hex(2) value reads as a String but keeps its raw text, so serialize writes it back
            // unchanged until a write replaces the Value.
            v.kind = Value::String;
            v.text = decodeExpandable(rest.mid(7));
            v.raw = rest;
        } else {
            v.kind = Value::Other;
            v.raw = rest;
        }
        set(name, v);
    }
    // Text with no header at all, such as empty text or only comments, returns false.
    return header;
}

QString RegFile::serialize() const
{
    // serialize always writes the version 5.00 header and the one KeyPath section, whatever header
    // the file was read with.
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\n\n[%1]\n").arg(QLatin1String(KeyPath));
    for (const QString &name : m_order) {
        const Value &v = m_values[name.toLower()];
        out += name.isEmpty() ? QStringLiteral("@") : quoted(name);
        out += QLatin1Char('=');
        switch (v.kind) {
        case Value::String:
            // A non-empty raw field here comes from a parsed hex(2) value.
            if (!v.raw.isEmpty())
                out += v.raw;
            else if (v.text.contains(QLatin1Char('\n')) || v.text.contains(QLatin1Char('\r')))
                out += expandable(v.text); // a quoted string cannot hold a line break
            else
                out += quoted(v.text);
            break;
        case Value::Dword:
            // Eight hex digits of the unsigned value: 10 gives dword:0000000a, and -1 gives
            // dword:ffffffff.
            out += QStringLiteral("dword:%1").arg(quint32(v.number), 8, 16, QLatin1Char('0'));
            break;
        case Value::Other:
            out += v.raw;
            break;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

const Value *RegFile::find(const QString &name) const
{
    // The pointer stays valid only until the next set or remove.
    auto it = m_values.constFind(name.toLower());
    return it == m_values.constEnd() ? nullptr : &it.value();
}

void RegFile::set(const QString &name, const Value &value)
{
    const QString key = name.toLower();
    // Only a new name enters m_order, so set("Path") then set("PATH") keeps "Path" as the written
    // spelling.
    if (!m_values.contains(key))
        m_order << name;
    m_values[key] = value;
}

void RegFile::remove(const QString &name)
{
    m_values.remove(name.toLower());
    // Walks backwards so that removing an entry does not skip the one after it.
    for (int i = m_order.size() - 1; i >= 0; --i)
        if (m_order[i].compare(name, Qt::CaseInsensitive) == 0)
            m_order.removeAt(i);
}

bool writeRegFile(const QString &path, const RegFile &file)
{
    // The result of mkpath is not checked; only the result of the write is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return wholefile::write(path, file.serialize().toUtf8());
}

AppPathsKey::AppPathsKey(const QString &path)
    : m_path(path)
{
    QFile f(path);
    // A file that cannot be opened leaves the key closed: reads give empty strings or throw, and
    // every write throws, since nothing here creates the file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QStringList dropped;
    const QByteArray kept = withoutLongLines(f, dropped);
    m_open = m_file.parse(decodeFile(kept));
    // Names dropped in the byte pass come first, then those found too long after lines are joined.
    m_dropped = dropped + m_file.dropped();
}

QString AppPathsKey::droppedMessage(bool french) const
{
    if (m_dropped.isEmpty())
        return QString();
    // MaxLineBytes >> 10 gives the limit in KiB, 256.
    return (french ? QStringLiteral("Le fichier des réglages %1 contient des valeurs trop longues pour être lues (plus de %2 Ko) : %3.\n"
                                     "Elles sont ignorées et seront retirées du fichier à son prochain enregistrement.")
                   : QStringLiteral("The settings file %1 holds values too long to be read (more than %2 KB): %3.\n"
                                     "They are ignored and will be left out of the file when it is next saved."))
        .arg(QDir::toNativeSeparators(m_path))
        .arg(MaxLineBytes >> 10)
        .arg(m_dropped.join(QStringLiteral(", ")));
}

QString AppPathsKey::readFailedMessage(const QString &name)
{
    return QStringLiteral("Echec à l'obtention des données pour '%1'").arg(name);
}

QString AppPathsKey::wrongKindMessage(const QString &name)
{
    return QStringLiteral("Type de données incorrect pour '%1'").arg(name);
}

QString AppPathsKey::writeFailedMessage(const QString &name)
{
    return QStringLiteral("Echec à la définition des données pour '%1'").arg(name);
}

bool AppPathsKey::valueExists(const QString &name) const
{
    return m_open && m_file.find(name);
}

QString AppPathsKey::readString(const QString &name) const
{
    // Unlike readInteger, a closed key or a missing value reads as an empty string, but a value of
    // another kind, Other included, throws.
    if (!m_open)
        return QString();
    const Value *v = m_file.find(name);
    if (!v)
        return QString();
    if (v->kind != Value::String)
        throw StoreError(wrongKindMessage(name));
    return v->text;
}

qint32 AppPathsKey::readInteger(const QString &name) const
{
    if (!m_open)
        throw StoreError(readFailedMessage(name));
    const Value *v = m_file.find(name);
    if (!v)
        throw StoreError(readFailedMessage(name));
    if (v->kind != Value::Dword)
        throw StoreError(wrongKindMessage(name));
    return v->number;
}

void AppPathsKey::writeString(const QString &name, const QString &text)
{
    // One string is written as a batch of one, so it also costs one replace of the file.
    writeStrings({{name, text}});
}

void AppPathsKey::writeStrings(const QList<QPair<QString, QString>> &values)
{
    QList<QPair<QString, Value>> written;
    for (const auto &[name, text] : values) {
        Value v;
        v.kind = Value::String;
        v.text = text;
        written.append({name, v});
    }
    write(written);
}

void AppPathsKey::writeInteger(const QString &name, qint32 number)
{
    Value v;
    v.kind = Value::Dword;
    v.number = number;
    write({{name, v}});
}

void AppPathsKey::write(const QList<QPair<QString, Value>> &values)
{
    // An empty batch writes nothing and throws nothing, even when the key is closed.
    if (values.isEmpty())
        return;
    if (!m_open)
        throw StoreError(writeFailedMessage(values.first().first));
    // The values are kept only once the file holds them, as the file is.
    RegFile changed = m_file;
    for (const auto &[name, value] : values)
        changed.set(name, value);
    if (!writeRegFile(m_path, changed))
        throw StoreError(writeFailedMessage(values.first().first));
    // After a failed write, the held values stay as they were before the call.
    m_file = changed;
}

} // namespace settings
