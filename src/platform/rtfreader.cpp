#include "platform/rtfreader.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <cctype>
#include <utility>

namespace rtf {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page is Latin-1. The five
// unassigned bytes map to themselves as control characters would.
const ushort High1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Destinations whose content is not text of the document.
bool skippedDestination(const QByteArray &word)
{
    // Checked only for a word right after '{', so {\info ...} is skipped as a whole; the same word
    // anywhere else falls through word_ and changes nothing.
    static const char *const names[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
        "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "mmathPr", "filetbl", "revtbl", "fldinst", "bkmkstart", "bkmkend",
    };
    for (const char *n : names)
        if (word == n)
            return true;
    return false;
}

// The formatting of one group, copied on '{' so that changes made inside it, skip included, vanish
// at its '}'.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;          // 0: the document's own size
    int unicodeSkip = 1;         // bytes that stand in for each \uN
    bool skip = false;           // inside a skipped destination
    Qt::Alignment align = Qt::AlignLeft;
};

class Reader
{
public:
    Reader(const QByteArray &bytes, QTextDocument &doc)
        : m_bytes(bytes)
        , m_cursor(&doc)
    {
    }

    void run()
    {
        m_cursor.document()->clear();
        // The cursor is rebuilt at the start of the now empty document, so no position from
        // earlier content is left.
        m_cursor = QTextCursor(m_cursor.document());
        // The outermost state is never popped (see '}'), so m_stack.back() stays valid even with
        // extra closing braces.
        m_stack.push_back(State());
        m_runFormat = charFormat();
        int pos = 0;
        const int n = int(m_bytes.size());
        while (pos < n) {
            const char c = m_bytes[pos];
            if (c == '{') {
                // The run is written with the outer format before the group can change it.
                flush();
                m_stack.push_back(m_stack.back());
                // Only the first control word of a group can name a destination, so the group's
                // start is marked.
                m_groupStart = true;
                ++pos;
            } else if (c == '}') {
                flush();
                if (m_stack.size() > 1)
                    m_stack.pop_back();
                // The restored group may have another format, so the next run takes it.
                afterFormatChange();
                m_groupStart = false;
                m_pendingSkip = 0;
                ++pos;
            } else if (c == '\\') {
                pos = controlAt(pos + 1);
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are not text; paragraphs come only from \par or an
                // escaped line break.
                ++pos;
            } else {
                m_groupStart = false;
                text(windows1252Char(uchar(c)));
                ++pos;
            }
        }
        flush();
        // The last paragraph takes the alignment in force at the end, as paragraph() gives each
        // earlier one.
        m_cursor.setBlockFormat(blockFormat());
    }

private:
    State &state() { return m_stack.back(); }

    QTextCharFormat charFormat() const
    {
        const State &s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // fs counts half points: \fs24 gives 12 pt, and 0 leaves the size unset.
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat f;
        f.setAlignment(m_stack.back().align);
        return f;
    }

    // One character of the text: a \uN's stand-in bytes are dropped here.
    void text(QChar ch)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (state().skip)
            return;
        m_run += ch;
    }

    void flush()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, m_runFormat);
        m_run.clear();
    }

    // Ends the current run before the format changes.
    void formatChanging()
    {
        flush();
    }

    void afterFormatChange()
    {
        m_runFormat = charFormat();
    }

    void paragraph()
    {
        if (state().skip)
            return;
        flush();
        // The finished paragraph takes the current alignment before the new block opens with the
        // same formats.
        m_cursor.setBlockFormat(blockFormat());
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    // A control word or symbol whose backslash stood at pos - 1; returns the
    // position after it.
    int controlAt(int pos)
    {
        const int n = int(m_bytes.size());
        if (pos >= n)
            return pos;
        const char c = m_bytes[pos];
        // Read and cleared at once: only the first control after '{' can name a destination.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        if (c == '\'') {
            bool ok = false;
            // \'hh gives two hex digits read as a Windows-1252 byte; bad digits add nothing, but
            // three bytes are still passed over.
            const int byte = m_bytes.mid(pos + 1, 2).toInt(&ok, 16);
            if (ok)
                text(windows1252Char(uchar(byte)));
            return pos + 3;
        }
        if (c == '\\' || c == '{' || c == '}') {
            text(QLatin1Char(c));
            return pos + 1;
        }
        if (c == '~') {
            text(QChar(0x00A0));
            return pos + 1;
        }
        if (c == '_') {
            text(QChar(0x2011));
            return pos + 1;
        }
        if (c == '*') {
            // An ignorable destination: nothing of it is text here.
            state().skip = true;
            return pos + 1;
        }
        if (c == '\r' || c == '\n') {
            paragraph();
            return pos + 1;
        }
        if (!std::isalpha(uchar(c))) {
            if (m_pendingSkip > 0)
                --m_pendingSkip;
            return pos + 1; // "\-" and other symbols show nothing
        }
        int end = pos;
        while (end < n && std::isalpha(uchar(m_bytes[end])))
            ++end;
        const QByteArray word = m_bytes.mid(pos, end - pos);
        bool hasParam = false;
        int param = 0;
        int numStart = end;
        // A parameter is an optional '-' followed by digits; a lone '-' fails toInt, which leaves
        // hasParam false and param 0.
        if (end < n && (m_bytes[end] == '-' || std::isdigit(uchar(m_bytes[end])))) {
            ++end;
            while (end < n && std::isdigit(uchar(m_bytes[end])))
                ++end;
            param = m_bytes.mid(numStart, end - numStart).toInt(&hasParam);
        }
        // One space after a control word is its delimiter and belongs to it, not to the text.
        if (end < n && m_bytes[end] == ' ')
            ++end;
        if (word == "bin") {
            // Raw bytes that may hold braces: jump over them.
            return param >= n - end ? n : end + qMax(0, param);
        }
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return end;
        }
        if (atGroupStart && skippedDestination(word)) {
            state().skip = true;
            return end;
        }
        word_(word, hasParam, param);
        return end;
    }

    void word_(const QByteArray &word, bool hasParam, int param)
    {
        State &s = state();
        // A bare word or a nonzero parameter turns a toggle on; \b0 turns it off.
        const bool on = !hasParam || param != 0;
        if (word == "par") {
            paragraph();
        } else if (word == "line") {
            text(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            text(QLatin1Char('\t'));
        } else if (word == "u") {
            if (hasParam && !s.skip) {
                text(QChar(ushort(param < 0 ? param + 65536 : param)));
                m_pendingSkip = s.unicodeSkip;
            }
        } else if (word == "uc") {
            s.unicodeSkip = qMax(0, param);
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "plain"
                   || word == "fs") {
            formatChanging();
            if (word == "b")
                s.bold = on;
            else if (word == "i")
                s.italic = on;
            else if (word == "ul")
                s.underline = on;
            else if (word == "ulnone")
                s.underline = false;
            else if (word == "fs")
                s.halfPoints = hasParam ? param : 0;
            else {
                // \plain resets the character properties only; alignment belongs to the paragraph
                // and stays.
                s.bold = s.italic = s.underline = false;
                s.halfPoints = 0;
            }
            afterFormatChange();
        } else if (word == "pard") {
            s.align = Qt::AlignLeft;
        } else if (word == "ql") {
            s.align = Qt::AlignLeft;
        } else if (word == "qc") {
            s.align = Qt::AlignHCenter;
        } else if (word == "qr") {
            s.align = Qt::AlignRight;
        } else if (word == "qj") {
            s.align = Qt::AlignJustify;
        } else {
            static const std::pair<const char *, char16_t> marks[] = {
                {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022},    {"lquote", 0x2018},
                {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            };
            for (const auto &mark : marks) {
                if (word == mark.first) {
                    text(QChar(mark.second));
                    break;
                }
            }
        }
        // Every other word (fonts, colours, page layout) changes nothing here.
    }

    // A reference, so the bytes must outlive the Reader, as they do inside read().
    const QByteArray &m_bytes;
    QTextCursor m_cursor;
    QVector<State> m_stack;
    QString m_run;
    QTextCharFormat m_runFormat;
    int m_pendingSkip = 0;
    bool m_groupStart = false;
};

} // namespace

QChar windows1252Char(uchar byte)
{
    // Only 0x80..0x9F differ from Latin-1, so the table covers those 32 bytes and every other byte
    // is its own code point.
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(High1252[byte - 0x80]);
    return QChar(ushort(byte));
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += windows1252Char(uchar(c));
    return out;
}

bool isRtf(const QByteArray &bytes)
{
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    // Leading whitespace is allowed, and only the prefix is tested, so a cut-off file still counts
    // as RTF.
    return bytes.mid(i, 5) == "{\\rtf";
}

bool read(const QByteArray &bytes, QTextDocument &doc)
{
    // Input that is not RTF returns false before the document is cleared, so doc keeps its
    // content.
    if (!isRtf(bytes))
        return false;
    Reader reader(bytes, doc);
    reader.run();
    return true;
}

} // namespace rtf
