/*
 * Answers SQLite's two-argument instr() with a fast byte search whose hit is then converted to a
 * character position. install_fast_instr registers instr_sql on a connection; instr_sql unpacks
 * the SQL values and hands two byte views to instr_position, which chooses the search. Blobs, and
 * text needles that begin on a character boundary, go through find_bytes, while a text needle that
 * begins with a continuation byte takes the slower walk.
 */
#include "db/instr_function.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvane::db {
namespace {

constexpr size_t kNotFound = static_cast<size_t>(-1);

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first byte offset at which `needle` (not empty) occurs, or kNotFound. Sixteen offsets at a time are
// tested on the needle's first and last byte; only where both agree are the bytes compared.
size_t find_bytes(std::string_view haystack, std::string_view needle) {
    const size_t h = haystack.size(), n = needle.size();
    if (n > h) return kNotFound;
    const char* text = haystack.data();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // The second load reads 16 bytes from i + n - 1, so the block must end inside the haystack.
    // With h = 20 and n = 3 only i = 0 qualifies, and the loop below tries offsets 16 and 17.
    for (; i + n - 1 + 16 <= h; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + n - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            // The lowest set bit is the earliest candidate, so the first one confirmed is the
            // leftmost match.
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (std::memcmp(text + at, needle.data(), n) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    // Covers the offsets too near the end for a full block, or the whole search without SSE2.
    for (; i + n <= h; ++i) {
        if (text[i] == needle.front() && std::memcmp(text + i, needle.data(), n) == 0) return i;
    }
    return kNotFound;
}

// SQLite's own walk: the needle is tried at the first byte and at every byte that starts a character.
int64_t walked_text_position(std::string_view haystack, std::string_view needle) {
    const char* at = haystack.data();
    size_t left = haystack.size();
    int64_t position = 1;
    // The length test comes first: the needle is not empty, so the loop ends before reading a byte
    // once nothing is left.
    while (needle.size() <= left && (*at != needle.front() || std::memcmp(at, needle.data(), needle.size()) != 0)) {
        ++position;
        do {
            --left;
            ++at;
        } while (left > 0 && is_continuation(*at));
    }
    return needle.size() > left ? 0 : position;
}

void instr_sql(sqlite3_context* context, int, sqlite3_value** argv) {
    const int haystack_type = sqlite3_value_type(argv[0]);
    const int needle_type = sqlite3_value_type(argv[1]);
    // Returning without setting a result makes the SQL answer NULL.
    if (haystack_type == SQLITE_NULL || needle_type == SQLITE_NULL) return;
    sqlite3_value* haystack_value = argv[0];
    sqlite3_value* needle_value = argv[1];
    sqlite3_value* copies[2] = {nullptr, nullptr};
    const bool blobs = haystack_type == SQLITE_BLOB && needle_type == SQLITE_BLOB;
    if (!blobs && (haystack_type == SQLITE_BLOB || needle_type == SQLITE_BLOB)) {
        // A blob beside a text is read as text; copies keep the arguments' own types unchanged.
        copies[0] = haystack_value = sqlite3_value_dup(argv[0]);
        copies[1] = needle_value = sqlite3_value_dup(argv[1]);
        // Either copy may fail alone; sqlite3_value_free accepts null, so both are freed
        // regardless.
        if (!haystack_value || !needle_value) {
            sqlite3_value_free(copies[0]);
            sqlite3_value_free(copies[1]);
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    const void* haystack = blobs ? sqlite3_value_blob(haystack_value) : sqlite3_value_text(haystack_value);
    // Ask for the length after the pointer, since fetching the text may convert the value and
    // change its byte count.
    const int haystack_bytes = sqlite3_value_bytes(haystack_value);
    const void* needle = blobs ? sqlite3_value_blob(needle_value) : sqlite3_value_text(needle_value);
    const int needle_bytes = sqlite3_value_bytes(needle_value);
    // A null pointer beside a positive length means the value could not be fetched for want of
    // memory; an empty value may have a null pointer legitimately.
    if (needle_bytes > 0 && (!needle || (haystack_bytes > 0 && !haystack))) {
        sqlite3_value_free(copies[0]);
        sqlite3_value_free(copies[1]);
        sqlite3_result_error_nomem(context);
        return;
    }
    const std::string_view haystack_text(static_cast<const char*>(haystack), haystack ? haystack_bytes : 0);
    const std::string_view needle_text(static_cast<const char*>(needle), needle ? needle_bytes : 0);
    sqlite3_result_int64(context, instr_position(haystack_text, needle_text, !blobs));
    sqlite3_value_free(copies[0]);
    sqlite3_value_free(copies[1]);
}

}  // namespace

int64_t instr_position(std::string_view haystack, std::string_view needle, bool text) {
    // Both searches read the needle's first byte, so the empty needle has to be answered before
    // them.
    if (needle.empty()) return 1;
    // A needle that starts inside a character can only be found where SQLite's walk tries it.
    if (text && is_continuation(needle.front())) return walked_text_position(haystack, needle);
    const size_t at = find_bytes(haystack, needle);
    if (at == kNotFound) return 0;
    if (!text) return static_cast<int64_t>(at) + 1;
    int64_t characters = 1;
    // Starts at 1 for the first byte and adds one per later character start. For "b" in "äb" the
    // hit is byte offset 2, byte 1 is a continuation, and the answer is 2.
    for (size_t i = 1; i <= at; ++i) characters += is_continuation(haystack[i]) ? 0 : 1;
    return characters;
}

bool install_fast_instr(Connection& conn) {
    return sqlite3_create_function_v2(conn.handle(), "instr", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, instr_sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace sorvane::db
