#include "search/watchedtext.h"

#include "platform/enginestop.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <sqlite3.h>

namespace search {

namespace {

// The place (from 1, in characters of a text or bytes of two blobs) of the
// first needle in the haystack, 0 when it is not there; null when either is.
void instrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int haystackType = sqlite3_value_type(argv[0]);
    const int needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL)
        return;
    int haystackLength = sqlite3_value_bytes(argv[0]);
    int needleLength = sqlite3_value_bytes(argv[1]);
    int place = 1;
    if (needleLength > 0) {
        const unsigned char *haystack;
        const unsigned char *needle;
        const bool text = haystackType != SQLITE_BLOB || needleType != SQLITE_BLOB;
        if (text) {
            haystack = sqlite3_value_text(argv[0]);
            haystackLength = sqlite3_value_bytes(argv[0]);
            needle = sqlite3_value_text(argv[1]);
            needleLength = sqlite3_value_bytes(argv[1]);
        } else {
            haystack = static_cast<const unsigned char *>(sqlite3_value_blob(argv[0]));
            needle = static_cast<const unsigned char *>(sqlite3_value_blob(argv[1]));
        }
        if (!needle || (haystackLength && !haystack)) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        enginestop::Pace pace(ctx);
        try {
            while (needleLength <= haystackLength
                   && (haystack[0] != needle[0] || std::memcmp(haystack, needle, size_t(needleLength)) != 0)) {
                pace.spend(haystack[0] == needle[0] ? size_t(needleLength) : 1);
                ++place;
                do {
                    --haystackLength;
                    ++haystack;
                } while (text && haystackLength > 0 && (haystack[0] & 0xC0) == 0x80);
            }
        } catch (const enginestop::Stopped &) {
            enginestop::resultStopped(ctx);
            return;
        }
        if (needleLength > haystackLength)
            place = 0;
    }
    sqlite3_result_int(ctx, place);
}

// Every pattern of the text put in the replacement's place, from the left;
// the text as it is for an empty pattern.
void replaceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const sqlite3_int64 textLength = sqlite3_value_bytes(argv[0]);
    const unsigned char *pattern = sqlite3_value_text(argv[1]);
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const sqlite3_int64 patternLength = sqlite3_value_bytes(argv[1]);
    const unsigned char *replacement = sqlite3_value_text(argv[2]);
    if (!replacement)
        return;
    const sqlite3_int64 replacementLength = sqlite3_value_bytes(argv[2]);
    const sqlite3_int64 longest = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    sqlite3_int64 room = textLength + 1;
    if (room > longest) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    auto *out = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(room)));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    enginestop::Pace pace(ctx);
    sqlite3_int64 i = 0;
    sqlite3_int64 j = 0;
    sqlite3_int64 grown = 0;
    try {
        for (; i <= textLength - patternLength; ++i) {
            if (text[i] != pattern[0] || std::memcmp(text + i, pattern, size_t(patternLength)) != 0) {
                pace.spend(text[i] == pattern[0] ? size_t(patternLength) : 1);
                out[j++] = text[i];
                continue;
            }
            pace.spend(size_t(patternLength + replacementLength));
            if (replacementLength > patternLength) {
                room += replacementLength - patternLength;
                if (room - 1 > longest) {
                    sqlite3_result_error_toobig(ctx);
                    sqlite3_free(out);
                    return;
                }
                // Grown on the replacements whose count is a power of two.
                ++grown;
                if ((grown & (grown - 1)) == 0) {
                    auto *larger = static_cast<unsigned char *>(
                        sqlite3_realloc64(out, sqlite3_uint64(room + (room - textLength - 1))));
                    if (!larger) {
                        sqlite3_result_error_nomem(ctx);
                        sqlite3_free(out);
                        return;
                    }
                    out = larger;
                }
            }
            std::memcpy(out + j, replacement, size_t(replacementLength));
            j += replacementLength;
            i += patternLength - 1;
        }
    } catch (const enginestop::Stopped &) {
        sqlite3_free(out);
        enginestop::resultStopped(ctx);
        return;
    }
    std::memcpy(out + j, text + i, size_t(textLength - i));
    j += textLength - i;
    out[j] = 0;
    sqlite3_result_text64(ctx, reinterpret_cast<char *>(out), sqlite3_uint64(j), sqlite3_free, SQLITE_UTF8);
}

// trim, ltrim and rtrim with the characters to take off: the characters of
// the second text taken off the start (1), the end (2) or both (3) of the
// first, as long as one of them stands there.
void trimFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char *in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    sqlite3_int64 inLength = sqlite3_value_bytes(argv[0]);
    const unsigned char *set = sqlite3_value_text(argv[1]);
    if (!set)
        return;
    // The characters of the set, each as its bytes.
    sqlite3_int64 characters = 0;
    for (const unsigned char *z = set; *z;) {
        ++characters;
        if (*z++ >= 0xC0)
            while ((*z & 0xC0) == 0x80)
                ++z;
    }
    if (characters > 0) {
        auto **starts = static_cast<const unsigned char **>(
            sqlite3_malloc64(sqlite3_uint64(characters) * (sizeof(unsigned char *) + sizeof(unsigned))));
        if (!starts) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        auto *lengths = reinterpret_cast<unsigned *>(&starts[characters]);
        sqlite3_int64 k = 0;
        for (const unsigned char *z = set; *z; ++k) {
            starts[k] = z;
            if (*z++ >= 0xC0)
                while ((*z & 0xC0) == 0x80)
                    ++z;
            lengths[k] = unsigned(z - starts[k]);
        }
        const int ends = static_cast<int>(reinterpret_cast<std::uintptr_t>(sqlite3_user_data(ctx)));
        enginestop::Pace pace(ctx);
        // The length of the first character of the set standing at the
        // start or the end of what is left, 0 when none does.
        const auto standing = [&](bool atEnd) -> unsigned {
            for (sqlite3_int64 c = 0; c < characters; ++c) {
                pace.spend(lengths[c]);
                const unsigned length = lengths[c];
                if (length <= inLength && std::memcmp(atEnd ? in + inLength - length : in, starts[c], length) == 0)
                    return length;
            }
            return 0;
        };
        try {
            if (ends & 1) {
                while (inLength > 0) {
                    const unsigned length = standing(false);
                    if (length == 0)
                        break;
                    in += length;
                    inLength -= length;
                }
            }
            if (ends & 2) {
                while (inLength > 0) {
                    const unsigned length = standing(true);
                    if (length == 0)
                        break;
                    inLength -= length;
                }
            }
        } catch (const enginestop::Stopped &) {
            sqlite3_free(starts);
            enginestop::resultStopped(ctx);
            return;
        }
        sqlite3_free(starts);
    }
    sqlite3_result_text64(ctx, reinterpret_cast<const char *>(in), sqlite3_uint64(inLength), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// printf and format, whose one call makes a value as long as the width it
// is given: a hundred megabytes take a second that no look at the stop
// request interrupts, and a row of many such calls is one step of the
// statement. The request is looked at before each call, and the call is
// the engine's own, made on a connection of its own in memory (the
// program's names hide the engine's on the base's connection); the value,
// or the engine's error, comes back as the call's. Where the engine's own
// would run out of memory quietly, giving an empty value and leaving the
// statement to go on with the next call, this one ends the statement at
// once with the engine's memory error.
class EngineCall
{
public:
    explicit EngineCall(const char *name) : m_name(name) {}
    ~EngineCall()
    {
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(m_engine);
    }
    EngineCall(const EngineCall &) = delete;
    EngineCall &operator=(const EngineCall &) = delete;

    static void call(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        try {
            enginestop::Pace(ctx).spend(enginestop::CheckEvery);
        } catch (const enginestop::Stopped &) {
            enginestop::resultStopped(ctx);
            return;
        }
        static_cast<EngineCall *>(sqlite3_user_data(ctx))->callEngine(ctx, argc, argv);
    }

    static void destroy(void *call) { delete static_cast<EngineCall *>(call); }

private:
    // The statement that calls the engine's function with argc values.
    sqlite3_stmt *statement(int argc)
    {
        if (!m_engine && sqlite3_open_v2(":memory:", &m_engine, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                             != SQLITE_OK) {
            sqlite3_close_v2(m_engine);
            m_engine = nullptr;
            return nullptr;
        }
        const std::size_t slot = std::size_t(argc);
        if (slot < m_statements.size() && m_statements[slot])
            return m_statements[slot];
        std::string sql = std::string("SELECT ") + m_name + "(";
        for (int i = 0; i < argc; ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt *made = nullptr;
        if (sqlite3_prepare_v2(m_engine, sql.c_str(), int(sql.size()), &made, nullptr) != SQLITE_OK)
            return nullptr;
        if (slot >= m_statements.size())
            m_statements.resize(slot + 1, nullptr);
        m_statements[slot] = made;
        return made;
    }

    void callEngine(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        sqlite3_stmt *call = statement(argc);
        if (!call) {
            if (m_engine && sqlite3_errcode(m_engine) != SQLITE_NOMEM)
                sqlite3_result_error(ctx, sqlite3_errmsg(m_engine), -1);
            else
                sqlite3_result_error_nomem(ctx);
            return;
        }
        // The longest value the base's connection allows, as the engine's
        // own call on it would.
        sqlite3_limit(m_engine, SQLITE_LIMIT_LENGTH,
                      sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
        for (int i = 0; i < argc; ++i) {
            const int bound = sqlite3_bind_value(call, i + 1, argv[i]);
            if (bound != SQLITE_OK) {
                sqlite3_clear_bindings(call);
                if (bound == SQLITE_TOOBIG)
                    sqlite3_result_error_toobig(ctx);
                else
                    sqlite3_result_error_nomem(ctx);
                return;
            }
        }
        // The largest allocation asked for during the call, counted afresh.
        sqlite3_int64 current = 0;
        sqlite3_int64 largest = 0;
        sqlite3_status64(SQLITE_STATUS_MALLOC_SIZE, &current, &largest, 1);
        const int rc = sqlite3_step(call);
        const bool text = rc == SQLITE_ROW && sqlite3_column_type(call, 0) == SQLITE_TEXT;
        // The engine's printf gives no value, and says nothing, when it
        // could not have the memory it asked for: a request past what the
        // engine's bound leaves tells it.
        bool dropped = false;
        if (rc == SQLITE_ROW && !text) {
            sqlite3_status64(SQLITE_STATUS_MALLOC_SIZE, &current, &largest, 0);
            const sqlite3_int64 bound = sqlite3_hard_heap_limit64(-1);
            dropped = bound > 0 && sqlite3_memory_used() + largest > bound;
        }
        if (text)
            // A copy that fails ends the statement, where the engine's own
            // copy of a value would leave the call empty and go on.
            sqlite3_result_text64(ctx, reinterpret_cast<const char *>(sqlite3_column_text(call, 0)),
                                  sqlite3_uint64(sqlite3_column_bytes(call, 0)), SQLITE_TRANSIENT, SQLITE_UTF8);
        else if (rc == SQLITE_ROW && !dropped)
            sqlite3_result_value(ctx, sqlite3_column_value(call, 0));
        else if (rc == SQLITE_NOMEM || dropped)
            sqlite3_result_error_nomem(ctx);
        else if (rc == SQLITE_TOOBIG)
            sqlite3_result_error_toobig(ctx);
        else
            sqlite3_result_error(ctx, sqlite3_errmsg(m_engine), -1);
        sqlite3_reset(call);
        sqlite3_clear_bindings(call);
    }

    const char *m_name;
    sqlite3 *m_engine = nullptr;
    std::vector<sqlite3_stmt *> m_statements; // by argc
};

} // namespace

bool registerWatchedTextFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const auto made = [](int rc) { return rc == SQLITE_OK || rc == SQLITE_BUSY; };
    const auto ends = [](std::uintptr_t which) { return reinterpret_cast<void *>(which); };
    return made(sqlite3_create_function_v2(db, "instr", 2, flags, nullptr, instrFunction, nullptr, nullptr, nullptr))
           && made(sqlite3_create_function_v2(db, "replace", 3, flags, nullptr, replaceFunction, nullptr, nullptr,
                                              nullptr))
           && made(sqlite3_create_function_v2(db, "ltrim", 2, flags, ends(1), trimFunction, nullptr, nullptr, nullptr))
           && made(sqlite3_create_function_v2(db, "rtrim", 2, flags, ends(2), trimFunction, nullptr, nullptr, nullptr))
           && made(sqlite3_create_function_v2(db, "trim", 2, flags, ends(3), trimFunction, nullptr, nullptr, nullptr))
           && made(sqlite3_create_function_v2(db, "printf", -1, flags, new EngineCall("printf"), EngineCall::call,
                                              nullptr, nullptr, EngineCall::destroy))
           && made(sqlite3_create_function_v2(db, "format", -1, flags, new EngineCall("format"), EngineCall::call,
                                              nullptr, nullptr, EngineCall::destroy));
}

} // namespace search
