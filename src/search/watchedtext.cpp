#include "search/watchedtext.h"

#include "platform/enginestop.h"
#include "search/watchedprintf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    sqlite3_int64 haystackLength = sqlite3_value_bytes(argv[0]);
    sqlite3_int64 needleLength = sqlite3_value_bytes(argv[1]);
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
        const unsigned char first = needle[0];
        enginestop::Pace pace(ctx);
        bool found = false;
        try {
            // The search goes in chunks of CheckEvery of work, counted once
            // at the end of each, so that a byte costs what it costs the
            // engine. A chunk ends once fewer bytes than its floor are left,
            // between two characters; each compare of the needle raises the
            // floor by the needle's length, so that a long needle tried at
            // many places is bounded between two looks at the stop as well.
            while (needleLength <= haystackLength) {
                const sqlite3_int64 chunkStart = haystackLength;
                const sqlite3_int64 startFloor =
                    std::max(needleLength, haystackLength - sqlite3_int64(enginestop::CheckEvery));
                sqlite3_int64 chunkFloor = startFloor;
                while (chunkFloor <= haystackLength) {
                    if (haystack[0] == first) {
                        if (std::memcmp(haystack, needle, size_t(needleLength)) == 0) {
                            found = true;
                            break;
                        }
                        chunkFloor += needleLength;
                    }
                    ++place;
                    do {
                        --haystackLength;
                        ++haystack;
                    } while (text && haystackLength > 0 && (haystack[0] & 0xC0) == 0x80);
                }
                if (found)
                    break;
                pace.spend(size_t(chunkStart - haystackLength + (chunkFloor - startFloor)));
            }
        } catch (const enginestop::Stopped &) {
            enginestop::resultStopped(ctx);
            return;
        }
        if (!found)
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
    const unsigned char first = pattern[0];
    const sqlite3_int64 lastPlace = textLength - patternLength;
    enginestop::Pace pace(ctx);
    sqlite3_int64 i = 0;
    sqlite3_int64 j = 0;
    sqlite3_int64 grown = 0;
    try {
        // In chunks of CheckEvery of work, counted once at the end of each,
        // so that a byte costs what it costs the engine. Each compare of the
        // pattern and each replacement made bring the chunk's end closer by
        // their length, so that a long pattern tried at many places is
        // bounded between two looks at the stop as well.
        while (i <= lastPlace) {
            const sqlite3_int64 chunkStart = i;
            const sqlite3_int64 chunkEnd = std::min(lastPlace, i + sqlite3_int64(enginestop::CheckEvery) - 1);
            sqlite3_int64 end = chunkEnd;
            for (; i <= end; ++i) {
                if (text[i] != first) {
                    out[j++] = text[i];
                    continue;
                }
                end -= patternLength;
                if (std::memcmp(text + i, pattern, size_t(patternLength)) != 0) {
                    out[j++] = text[i];
                    continue;
                }
                end -= replacementLength;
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
            pace.spend(size_t(i - chunkStart + (chunkEnd - end)));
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
           && registerWatchedPrintf(db);
}

} // namespace search
