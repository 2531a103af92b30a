#include "search/watchedprintf.h"

#include "platform/enginestop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace search {

namespace {

// The text one call of printf or format makes, in a buffer of the engine's
// memory: no longer than the connection's longest value, grown as the
// engine's own grows its text, and handed to the engine as the value.
class FormattedText
{
public:
    FormattedText(sqlite3 *db, char *buffer, sqlite3_int64 capacity)
        : m_db(db), m_text(buffer), m_capacity(capacity), m_longest(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))
    {
    }
    ~FormattedText() { sqlite3_free(m_text); }
    FormattedText(const FormattedText &) = delete;
    FormattedText &operator=(const FormattedText &) = delete;

    // SQLITE_OK, or SQLITE_NOMEM or SQLITE_TOOBIG once one part failed:
    // nothing is added after.
    int error() const { return m_error; }
    void fail(int error) { m_error = error; }
    sqlite3_int64 length() const { return m_length; }
    // Whether anything was added, be it empty: the engine's own gives no
    // value only when nothing was.
    bool touched() const { return m_touched; }
    // The buffer, taken by the caller.
    char *take(sqlite3_int64 *capacity)
    {
        *capacity = m_capacity;
        char *text = m_text;
        m_text = nullptr;
        m_capacity = 0;
        return text;
    }
    char *text() { return m_text; }
    // Whether a NUL byte was made (%c of an empty text).
    bool holdsNul() const { return m_holdsNul; }

    void append(const char *bytes, sqlite3_int64 n)
    {
        m_touched = true;
        if (n > 0 && reserve(n)) {
            std::memcpy(m_text + m_length, bytes, size_t(n));
            m_length += n;
        }
    }
    void appendSpaces(sqlite3_int64 n)
    {
        m_touched = true;
        if (n > 0 && reserve(n)) {
            std::memset(m_text + m_length, ' ', size_t(n));
            m_length += n;
        }
    }
    // Room for n more bytes at the end, taken at once: the caller writes
    // all n there. Null once it failed (too long, or no memory).
    char *extend(sqlite3_int64 n)
    {
        m_touched = true;
        if (!reserve(n))
            return nullptr;
        char *at = m_text + m_length;
        m_length += n;
        return at;
    }
    sqlite3_int64 longest() const { return m_longest; }
    // count copies of the bytes one after the other.
    void appendRepeated(const unsigned char *bytes, int n, sqlite3_int64 count)
    {
        m_touched = true;
        m_holdsNul = m_holdsNul || std::memchr(bytes, 0, size_t(n));
        if (count <= 0 || !reserve(sqlite3_int64(n) * count))
            return;
        char *start = m_text + m_length;
        std::memcpy(start, bytes, size_t(n));
        sqlite3_int64 made = n;
        const sqlite3_int64 all = sqlite3_int64(n) * count;
        while (made < all) {
            const sqlite3_int64 copied = std::min(made, all - made);
            std::memcpy(start + made, start, size_t(copied));
            made += copied;
        }
        m_length += all;
    }

    // One conversion of the engine's printf, spec the conversion written
    // for C values, values those values. longest is the most it can make,
    // quick whether it makes it without memory of its own: then it is
    // written in place, else through a text of the engine whose failure is
    // told.
    template<typename... Values>
    void convert(bool quick, sqlite3_int64 longest, const char *spec, Values... values)
    {
        m_touched = true;
        if (m_error)
            return;
        if (quick && m_length + longest + 2 <= m_longest) {
            if (!reserve(longest + 1))
                return;
            const int room = int(std::min<sqlite3_int64>(m_capacity - m_length, INT32_MAX));
            char *at = m_text + m_length;
            sqlite3_snprintf(room, at, spec, values...);
            // The conversions make no NUL of their own.
            const sqlite3_int64 made = sqlite3_int64(std::strlen(at));
            if (made < room - 1) {
                m_length += made;
                return;
            }
        }
        sqlite3_str *made = sqlite3_str_new(m_db);
        sqlite3_str_appendf(made, spec, values...);
        const int error = sqlite3_str_errcode(made);
        const sqlite3_int64 madeLength = sqlite3_str_length(made);
        char *madeText = sqlite3_str_finish(made);
        if (error != SQLITE_OK) {
            m_error = error;
        } else if (m_length == 0 && madeText) {
            // The first part, which may be the whole value: its buffer
            // becomes the value's.
            sqlite3_free(m_text);
            m_text = madeText;
            m_capacity = sqlite3_msize(madeText);
            m_length = madeLength;
            return;
        } else {
            append(madeText, madeLength);
        }
        sqlite3_free(madeText);
    }

private:
    // Room for n more bytes and the terminator.
    bool reserve(sqlite3_int64 n)
    {
        if (m_error)
            return false;
        const sqlite3_int64 needed = m_length + n + 1;
        if (needed > m_longest) {
            m_error = SQLITE_TOOBIG;
            return false;
        }
        if (needed <= m_capacity)
            return true;
        sqlite3_int64 grown = std::max(needed + m_length, MinimumCapacity);
        if (grown > m_longest)
            grown = needed;
        auto *larger = static_cast<char *>(sqlite3_realloc64(m_text, sqlite3_uint64(grown)));
        if (!larger) {
            m_error = SQLITE_NOMEM;
            return false;
        }
        m_text = larger;
        m_capacity = grown;
        return true;
    }

    static constexpr sqlite3_int64 MinimumCapacity = 256;

    sqlite3 *m_db;
    char *m_text;
    sqlite3_int64 m_capacity;
    sqlite3_int64 m_length = 0;
    sqlite3_int64 m_longest;
    int m_error = SQLITE_OK;
    bool m_touched = false;
    bool m_holdsNul = false;
};

// The arguments after the format, taken in turn as the engine's printf
// takes them: a missing one is 0, 0.0 or no text.
class FormatArguments
{
public:
    FormatArguments(sqlite3_value **values, int count) : m_values(values), m_count(count) {}

    sqlite3_int64 integer() { return m_used < m_count ? sqlite3_value_int64(m_values[m_used++]) : 0; }
    double real() { return m_used < m_count ? sqlite3_value_double(m_values[m_used++]) : 0.0; }
    // The text, or null for a null value; *bytes its length.
    const char *text(sqlite3_int64 *bytes)
    {
        *bytes = 0;
        if (m_used >= m_count)
            return nullptr;
        sqlite3_value *value = m_values[m_used++];
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        if (!text && sqlite3_value_type(value) != SQLITE_NULL)
            m_outOfMemory = true;
        if (text)
            *bytes = sqlite3_value_bytes(value);
        return text;
    }
    // A value that could not be made a text for want of memory.
    bool outOfMemory() const { return m_outOfMemory; }

private:
    sqlite3_value **m_values;
    int m_count;
    int m_used = 0;
    bool m_outOfMemory = false;
};

// The largest output of a conversion with no buffer of its own: past it
// the engine's printf takes memory of its own for the number, which it may
// not get, and says nothing of it outside.
constexpr sqlite3_int64 QuickConversion = 30;

// %c as the engine's printf makes it from a text: the text's first
// character (its first byte and the continuation bytes after it, four at
// most; a NUL byte for no text), precision times, the width counted in
// characters.
void appendCharacter(FormattedText &out, const char *text, bool leftJustify, sqlite3_int64 width,
                     sqlite3_int64 precision)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    int length = 1;
    if (text) {
        const auto *t = reinterpret_cast<const unsigned char *>(text);
        bytes[0] = t[0];
        if ((t[0] & 0xC0) == 0xC0)
            while (length < 4 && (t[length] & 0xC0) == 0x80) {
                bytes[length] = t[length];
                ++length;
            }
    }
    if (precision > 1) {
        width -= precision - 1;
        if (width > 1 && !leftJustify) {
            out.appendSpaces(width - 1);
            width = 0;
        }
        out.appendRepeated(bytes, length, precision - 1);
    }
    if (width > 0)
        for (int i = 0; i < length; ++i)
            if ((bytes[i] & 0xC0) == 0x80)
                ++width;
    width -= length;
    if (width > 0 && !leftJustify)
        out.appendSpaces(width);
    out.appendRepeated(bytes, length, 1);
    if (width > 0 && leftJustify)
        out.appendSpaces(width);
}

// %q, %Q and %w as the engine's printf makes them: the text up to its
// first NUL byte, or its first precision bytes (characters with the !
// flag), each quote in it doubled (' for %q and %Q, " for %w); %Q puts the
// text between quotes and a missing one as NULL, %q and %w as (NULL). With
// the ! flag the width counts characters. The engine's would make a text
// of any length in one call that looks at no stop, and hold it twice:
// here it is read and written in pieces of CheckEvery bytes, the stop
// looked at between them, straight into the value.
void appendQuoted(FormattedText &out, enginestop::Pace &pace, const char *text, sqlite3_int64 bytes,
                  char conversion, bool leftJustify, bool characters, sqlite3_int64 width,
                  sqlite3_int64 precision)
{
    const char quote = conversion == 'w' ? '"' : '\'';
    const bool enclosed = text && conversion == 'Q';
    if (!text) {
        text = conversion == 'Q' ? "NULL" : "(NULL)";
        bytes = sqlite3_int64(std::strlen(text));
    }
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    // The bytes taken, the quotes among them and, for a width in
    // characters, the bytes that continue a character.
    sqlite3_int64 used = 0;
    sqlite3_int64 quotes = 0;
    sqlite3_int64 continuing = 0;
    const bool countContinuing = characters && width > 0;
    const auto isContinuing = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (characters && precision >= 0) {
        // precision characters: a byte that starts one and the bytes that
        // continue it, or a byte alone.
        sqlite3_int64 left = precision;
        bool ended = false;
        while (left > 0 && used < bytes && !ended) {
            const sqlite3_int64 start = used;
            const sqlite3_int64 pieceEnd = std::min(bytes, used + sqlite3_int64(enginestop::CheckEvery));
            while (left > 0 && used < pieceEnd) {
                const unsigned char b = t[used];
                if (b == 0) {
                    ended = true;
                    break;
                }
                quotes += b == static_cast<unsigned char>(quote);
                continuing += isContinuing(b);
                ++used;
                --left;
                if ((b & 0xC0) == 0xC0)
                    while (used < bytes && isContinuing(t[used])) {
                        ++used;
                        ++continuing;
                    }
            }
            pace.spend(std::size_t(used - start));
        }
    } else {
        const sqlite3_int64 last = precision >= 0 ? std::min(bytes, precision) : bytes;
        while (used < last) {
            const sqlite3_int64 n = std::min(last - used, sqlite3_int64(enginestop::CheckEvery));
            const auto *piece = t + used;
            const auto *nul = static_cast<const unsigned char *>(std::memchr(piece, 0, std::size_t(n)));
            const auto *pieceEnd = nul ? nul : piece + n;
            quotes += std::count(piece, pieceEnd, static_cast<unsigned char>(quote));
            if (countContinuing)
                continuing += std::count_if(piece, pieceEnd, isContinuing);
            used += pieceEnd - piece;
            pace.spend(std::size_t(n));
            if (nul)
                break;
        }
    }
    // The engine makes the conversion in a buffer of its own first, with
    // room for two quotes and a terminator.
    if (used + quotes + 3 > out.longest()) {
        out.fail(SQLITE_TOOBIG);
        return;
    }
    const sqlite3_int64 length = used + quotes + (enclosed ? 2 : 0);
    const sqlite3_int64 padding = width + (countContinuing ? continuing : 0) - length;
    if (padding > 0 && !leftJustify)
        out.appendSpaces(padding);
    char *at = out.extend(length);
    if (!at)
        return;
    if (enclosed)
        *at++ = quote;
    // Runs between quotes copied whole where they are long, else byte by
    // byte: a call for each run of a few bytes would cost more.
    const bool sparse = quotes < used / 16;
    for (sqlite3_int64 start = 0; start < used;) {
        const char *piece = text + start;
        const char *pieceEnd = text + std::min(used, start + sqlite3_int64(enginestop::CheckEvery));
        if (!sparse) {
            for (; piece < pieceEnd; ++piece) {
                *at++ = *piece;
                if (*piece == quote)
                    *at++ = quote;
            }
        }
        while (piece < pieceEnd) {
            const auto *found = static_cast<const char *>(std::memchr(piece, quote, std::size_t(pieceEnd - piece)));
            const char *copied = found ? found + 1 : pieceEnd;
            std::memcpy(at, piece, std::size_t(copied - piece));
            at += copied - piece;
            if (found)
                *at++ = quote;
            piece = copied;
        }
        pace.spend(std::size_t(pieceEnd - (text + start)));
        start = pieceEnd - text;
    }
    if (enclosed)
        *at = quote;
    if (padding > 0 && leftJustify)
        out.appendSpaces(padding);
}

// Formats as the engine's printf does when called from SQL (SQLite 3.40):
// the format is read as the engine reads it, its flags, width, precision
// and size taken the same way, and each conversion then made by the
// engine's own printf with the C values it would have taken from the
// arguments. %c takes the first character of a text, %q, %Q and %w are
// made here in pieces, %n makes nothing, and a conversion the engine does
// not know (or one of its own, %T and %S) ends the formatting there.
// The format read and the value made are counted as work as they go,
// whatever the conversions: a format of millions of short ones is a
// single call, as long as one quoting a long text. Throws
// enginestop::Stopped once a stop was asked.
void formatLikeTheEngine(sqlite3_context *ctx, FormattedText &out, const char *format, FormatArguments &args)
{
    // Made once the call has done CheckEvery of work, or at its first
    // quoting conversion: most calls are far shorter, and cost no more.
    std::optional<enginestop::Pace> pace;
    const auto paced = [&pace, ctx]() -> enginestop::Pace & {
        if (!pace)
            pace.emplace(ctx);
        return *pace;
    };
    // The work done, the format read up to read and the value made, told
    // to the pace once it reaches the mark, CheckEvery past what it was
    // told last. A quoting conversion has told its own pieces already:
    // this adds a look at most.
    sqlite3_int64 told = 0;
    sqlite3_int64 mark = sqlite3_int64(enginestop::CheckEvery);
    const auto tell = [&](const char *read) {
        const sqlite3_int64 done = (read - format) + out.length();
        if (done >= mark) {
            paced().spend(std::size_t(done - told));
            told = done;
            mark = done + sqlite3_int64(enginestop::CheckEvery);
        }
    };
    const char *f = format;
    while (!out.error()) {
        const char *literal = f;
        f = strchrnul(f, '%');
        if (f > literal) {
            // A long text between two conversions is copied in pieces.
            while (f - literal > sqlite3_int64(enginestop::CheckEvery) && !out.error()) {
                out.append(literal, sqlite3_int64(enginestop::CheckEvery));
                literal += enginestop::CheckEvery;
                tell(literal);
            }
            out.append(literal, f - literal);
        }
        if (!*f)
            return;
        char c = *++f;
        if (!c) {
            out.append("%", 1);
            return;
        }
        bool leftJustify = false;
        char prefix = 0;
        bool alternate = false;
        bool alternate2 = false;
        bool zeroPad = false;
        bool thousands = false;
        // Read as the engine reads them, as its C int: at most INT32_MAX.
        // What is made of them is counted in 64 bits.
        sqlite3_int64 width = 0;
        sqlite3_int64 precision = -1;
        bool done = false;
        do {
            switch (c) {
            case '-': leftJustify = true; break;
            case '+': prefix = '+'; break;
            case ' ': prefix = ' '; break;
            case '#': alternate = true; break;
            case '!': alternate2 = true; break;
            case '0': zeroPad = true; break;
            case ',': thousands = true; break;
            default: done = true; break;
            case 'l':
                // The size of a C argument: the values come from SQL.
                c = *++f;
                if (c == 'l')
                    c = *++f;
                done = true;
                break;
            case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
                unsigned digits = unsigned(c - '0');
                while ((c = *++f) >= '0' && c <= '9')
                    digits = digits * 10 + unsigned(c - '0');
                width = digits & 0x7fffffff;
                if (c != '.' && c != 'l')
                    done = true;
                else
                    --f;
                break;
            }
            case '*': {
                const int given = int(args.integer());
                width = given;
                if (given < 0) {
                    leftJustify = true;
                    width = given >= -INT32_MAX ? -width : 0;
                }
                if ((c = f[1]) != '.' && c != 'l') {
                    c = *++f;
                    done = true;
                }
                break;
            }
            case '.':
                c = *++f;
                if (c == '*') {
                    const int given = int(args.integer());
                    precision = given;
                    if (given < 0)
                        precision = given >= -INT32_MAX ? -precision : -1;
                    c = *++f;
                } else {
                    unsigned digits = 0;
                    while (c >= '0' && c <= '9') {
                        digits = digits * 10 + unsigned(c - '0');
                        c = *++f;
                    }
                    precision = digits & 0x7fffffff;
                }
                if (c == 'l')
                    --f;
                else
                    done = true;
                break;
            }
        } while (!done && (c = *++f) != 0);

        // The conversion written again for C values: its flags, the width
        // and the precision given as arguments, 64-bit integers.
        char spec[16];
        int n = 0;
        spec[n++] = '%';
        if (leftJustify)
            spec[n++] = '-';
        if (prefix)
            spec[n++] = prefix;
        if (alternate)
            spec[n++] = '#';
        if (alternate2)
            spec[n++] = '!';
        if (zeroPad)
            spec[n++] = '0';
        if (thousands)
            spec[n++] = ',';
        spec[n++] = '*';
        if (precision >= 0) {
            spec[n++] = '.';
            spec[n++] = '*';
        }
        const sqlite3_int64 given = precision < 0 ? 0 : precision;
        // As the engine's printf takes them, within its int.
        const int cWidth = int(width);
        const int cPrecision = int(precision);
        switch (c) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'p': case 'r': {
            spec[n++] = 'l';
            spec[n++] = 'l';
            spec[n++] = c;
            spec[n] = 0;
            const sqlite3_int64 value = args.integer();
            const sqlite3_int64 digits = std::max<sqlite3_int64>(given, zeroPad ? width : 0);
            const sqlite3_int64 longest = width + digits + digits / 3 + 40;
            const bool quick = digits < QuickConversion;
            if (precision >= 0)
                out.convert(quick, longest, spec, cWidth, cPrecision, value);
            else
                out.convert(quick, longest, spec, cWidth, value);
            break;
        }
        case 'f': case 'e': case 'E': case 'g': case 'G': {
            spec[n++] = c;
            spec[n] = 0;
            const double value = args.real();
            const sqlite3_int64 digits = precision < 0 ? 6 : precision;
            // The digits before the point, and their separators.
            const sqlite3_int64 whole = std::fabs(value) < 1e15 ? 24 : 450;
            const sqlite3_int64 longest = width + digits + whole + 40;
            const bool quick = width + digits + whole < QuickConversion + 10;
            if (precision >= 0)
                out.convert(quick, longest, spec, cWidth, cPrecision, value);
            else
                out.convert(quick, longest, spec, cWidth, value);
            break;
        }
        case 's': case 'z': {
            spec[n++] = 's';
            spec[n] = 0;
            sqlite3_int64 bytes = 0;
            const char *text = args.text(&bytes);
            if (!text)
                bytes = 6; // "(NULL)"
            else if (precision >= 0 && !alternate2)
                bytes = std::min(bytes, given);
            if (precision >= 0)
                out.convert(true, width + bytes, spec, cWidth, cPrecision, text);
            else
                out.convert(true, width + bytes, spec, cWidth, text);
            break;
        }
        case 'q': case 'Q': case 'w': {
            sqlite3_int64 bytes = 0;
            const char *text = args.text(&bytes);
            appendQuoted(out, paced(), text, bytes, c, leftJustify, alternate2, width, precision);
            break;
        }
        case 'c': {
            sqlite3_int64 bytes = 0;
            appendCharacter(out, args.text(&bytes), leftJustify, width, precision);
            break;
        }
        case '%':
            spec[n++] = '%';
            spec[n] = 0;
            if (precision >= 0)
                out.convert(true, width + 1, spec, cWidth, cPrecision);
            else
                out.convert(true, width + 1, spec, cWidth);
            break;
        case 'n':
            out.append("", 0);
            break;
        default:
            return;
        }
        if (args.outOfMemory())
            out.fail(SQLITE_NOMEM);
        ++f;
        tell(f);
    }
}

// printf and format, whose one call makes a value as long as the width it
// is given, and a row may hold many such calls in one step of the
// statement: the stop request is looked at before a call once the calls
// before it made enough, and inside a call as its value grows. The value
// is made in one buffer and handed to the engine as it is. Where the
// engine's own would run out of memory quietly, giving no value and
// leaving the statement to go on with the next call, this one ends the
// statement at once with the engine's memory error.
class Formatter
{
public:
    ~Formatter() { sqlite3_free(m_kept); }

    static void call(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        if (enginestop::stoppedBeforeCall(ctx)) {
            enginestop::resultStopped(ctx);
            return;
        }
        if (argc < 1)
            return;
        const auto *format = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        if (!format) {
            if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
                sqlite3_result_error_nomem(ctx);
            return;
        }
        const int formatBytes = sqlite3_value_bytes(argv[0]);
        static_cast<Formatter *>(sqlite3_user_data(ctx))->format(ctx, format, formatBytes, argc, argv);
    }

    static void destroy(void *formatter) { delete static_cast<Formatter *>(formatter); }

private:
    void format(sqlite3_context *ctx, const char *format, int formatBytes, int argc, sqlite3_value **argv)
    {
        FormattedText out(sqlite3_context_db_handle(ctx), m_kept, m_keptCapacity);
        m_kept = nullptr;
        m_keptCapacity = 0;
        FormatArguments args(argv + 1, argc - 1);
        try {
            formatLikeTheEngine(ctx, out, format, args);
        } catch (const enginestop::Stopped &) {
            enginestop::resultStopped(ctx);
            return;
        }
        enginestop::spentInCall(std::size_t(formatBytes + out.length()) + CallCost);
        if (out.error() == SQLITE_NOMEM) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        // Longer than a value may be: no value, as the engine's own.
        if (out.error() != SQLITE_OK || !out.touched())
            return;
        const sqlite3_int64 length = out.length();
        if (length > KeptCapacity) {
            sqlite3_int64 capacity = 0;
            char *text = out.take(&capacity);
            text[length] = 0;
            // Told that it ends with its terminator, the engine hands the
            // value out as it is; else it would copy it whole to add one
            // as it is read.
            if (!out.holdsNul() && length <= INT32_MAX)
                sqlite3_result_text(ctx, text, -1, sqlite3_free);
            else
                sqlite3_result_text64(ctx, text, sqlite3_uint64(length), sqlite3_free, SQLITE_UTF8);
            return;
        }
        // A short value is copied into the engine's own quick memory, and
        // the buffer serves the next call.
        sqlite3_result_text64(ctx, length ? out.text() : "", sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
        char *buffer = out.take(&m_keptCapacity);
        if (m_keptCapacity <= KeptCapacity) {
            m_kept = buffer;
        } else {
            sqlite3_free(buffer);
            m_keptCapacity = 0;
        }
    }

    // The work a call counts besides its format and its value.
    static constexpr std::size_t CallCost = 64;
    // The largest buffer kept from one call to the next.
    static constexpr sqlite3_int64 KeptCapacity = 4096;

    char *m_kept = nullptr;
    sqlite3_int64 m_keptCapacity = 0;
};

} // namespace

bool registerWatchedPrintf(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const auto made = [](int rc) { return rc == SQLITE_OK || rc == SQLITE_BUSY; };
    return made(sqlite3_create_function_v2(db, "printf", -1, flags, new Formatter, Formatter::call, nullptr, nullptr,
                                           Formatter::destroy))
           && made(sqlite3_create_function_v2(db, "format", -1, flags, new Formatter, Formatter::call, nullptr,
                                              nullptr, Formatter::destroy));
}

} // namespace search
