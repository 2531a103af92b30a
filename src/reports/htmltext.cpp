#include "reports/htmltext.h"
#include "platform/rtfreader.h"
#include "platform/utf8.h"

#include <array>

namespace reports {

namespace {

// The byte of each character of 0x80..0x9F in the code page, by the
// character; the five bytes the code page leaves unassigned read as the
// control characters of the same number and go back to them.
struct HighBytes {
    std::array<char16_t, 32> chars{};
    HighBytes()
    {
        for (int b = 0x80; b <= 0x9F; ++b)
            chars[size_t(b - 0x80)] = rtf::windows1252Char(uchar(b)).unicode();
    }
    int byteFor(char16_t c) const
    {
        for (size_t i = 0; i < chars.size(); ++i)
            if (chars[i] == c)
                return int(0x80 + i);
        return -1;
    }
};

const HighBytes &highBytes()
{
    static const HighBytes table;
    return table;
}

void appendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(uint(codePoint));
    out += ';';
}

// Appends one character that is not ASCII.
void appendCodePoint(QByteArray &out, char32_t c)
{
    if (c >= 0xA0 && c <= 0xFF) {
        out += char(c);
        return;
    }
    if (c <= 0xFFFF) {
        if (const int b = highBytes().byteFor(char16_t(c)); b >= 0) {
            out += char(b);
            return;
        }
    }
    appendReference(out, c);
}

// Appends the character at text[i] that is not ASCII; a surrogate pair
// moves i past its second half.
void appendWide(QByteArray &out, QStringView text, qsizetype &i)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        appendCodePoint(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
        ++i;
        return;
    }
    if (QChar::isSurrogate(c)) {
        appendReference(out, 0xFFFD);
        return;
    }
    appendCodePoint(out, c);
}

// The ASCII bytes written as they are: not the markup characters, the line
// breaks, nor the zero byte. A table, as the lookup of every byte of a
// whole base's values shows in the HTML table's profile.
constexpr std::array<bool, 128> PlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 1; c < 128; ++c)
        plain[size_t(c)] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && c != '\r' && c != '\n';
    return plain;
}();

// Appends the ASCII character at text[i], escaped; a CR LF pair counts as
// one line break and moves i past the LF.
template <class Char> void appendAscii(QByteArray &out, const Char *text, qsizetype n, qsizetype &i)
{
    const char c = char(text[i]);
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    case '\r':
        if (i + 1 < n && text[i + 1] == '\n')
            ++i;
        out += "<BR>";
        break;
    case '\n': out += "<BR>"; break;
    default: out += c;
    }
}

} // namespace

void appendHtmlText(QByteArray &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].unicode() >= 0x80)
            appendWide(out, text, i);
        else
            appendAscii(out, text.utf16(), n, i);
    }
}

void appendHtmlUtf8(QByteArray &out, const char *utf8, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(utf8);
    qsizetype i = 0;
    while (i < size) {
        // A run that needs no change goes in whole.
        qsizetype plain = i;
        while (plain < size && bytes[plain] < 0x80 && PlainAscii[bytes[plain]])
            ++plain;
        out.append(utf8 + i, plain - i);
        i = plain;
        if (i == size)
            return;
        if (bytes[i] < 0x80) {
            appendAscii(out, bytes, size, i);
            ++i;
            continue;
        }
        char32_t c;
        const int length = utf8::decode(bytes + i, bytes + size, c);
        if (length == 0) {
            // Broken UTF-8: from here on as Qt reads it, as the page always had it.
            appendHtmlText(out, QString::fromUtf8(utf8 + i, size - i));
            return;
        }
        appendCodePoint(out, c);
        i += length;
    }
}

QByteArray htmlText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    appendHtmlText(out, text);
    return out;
}

QByteArray htmlBytes(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            out += char(text[i].unicode());
        else
            appendWide(out, text, i);
    }
    return out;
}

} // namespace reports
