/*
 * Trims, lower-cases, measures and repairs UTF-8 text with ICU. Trimming and measuring share one
 * decoder that passes an ill-formed sequence as one character, so broken input does not stop them.
 * ICU counts in int32_t, so a text has to stay below 2 GiB.
 */
#include "lib/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace sorvane {

namespace {

// The code point at byte `i` (advanced past it); ill-formed bytes read as U+FFFD.
UChar32 next_code_point(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
    i = static_cast<std::size_t>(pos);
    // U8_NEXT reports ill-formed bytes as a negative value. U+FFFD is not white space, so trimming
    // stops there.
    return c < 0 ? 0xFFFD : c;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!u_isUWhiteSpace(next_code_point(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t probe = start;
        // The character must end exactly at `end`; stray continuation bytes fail this and stay.
        // For "a" plus U+3000 (three bytes), start goes from 3 back to 1, probe reaches 4, and end
        // becomes 1.
        if (!u_isUWhiteSpace(next_code_point(text, probe)) || probe != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string lower_case_full(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count, bool& fits) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (i >= text.size()) {
            fits = true;
            return i;
        }
        next_code_point(text, i);
    }
    // For "äb" and count 1, i is 2 of 3 bytes, so fits is false; with count 2 it is true.
    fits = i >= text.size();
    return i;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        int32_t pos = static_cast<int32_t>(i);
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
        i = static_cast<std::size_t>(pos);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(text.substr(start, i - start));
    }
    return out;
}

}  // namespace sorvane
