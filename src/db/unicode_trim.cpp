/*
 * Narrows a view from both ends past white space, decoding UTF-8 with ICU; the result points into
 * the caller's text.
 */
#include "db/unicode_trim.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace sorvane::db {

std::string_view trim_unicode_white_space(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < n) {
        int32_t at = begin;
        UChar32 c = 0;
        U8_NEXT(s, at, n, c);
        // A negative c marks ill-formed UTF-8: trimming stops there and the bytes stay.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = at;
    }
    int32_t end = n;
    while (end > begin) {
        int32_t at = end;
        UChar32 c = 0;
        U8_PREV(s, begin, at, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = at;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

}  // namespace sorvane::db
