#include "util/json_ascii.h"

#include "util/unicode_text.h"

#include <unicode/utf8.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace sorvane {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Bytes with the high bit set, eight at a time: the upper bound of the growth
// is five bytes per such byte (a lone lead byte becomes six).
size_t count_non_ascii(const std::string& s) {
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        count += static_cast<size_t>(std::popcount(word & kHighBits));
    }
    for (; i < s.size(); ++i) count += static_cast<unsigned char>(s[i]) >> 7;
    return count;
}

char* write_escape(char* out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    *out++ = kHex[(unit >> 12) & 0xF];
    *out++ = kHex[(unit >> 8) & 0xF];
    *out++ = kHex[(unit >> 4) & 0xF];
    *out++ = kHex[unit & 0xF];
    return out;
}

}  // namespace

std::string json_text_as_ascii(std::string json) {
    const size_t non_ascii = count_non_ascii(json);
    // ICU's decoder counts in 32-bit offsets; no answer comes near that size.
    if (non_ascii == 0 || json.size() > INT32_MAX / 2) return json;
    std::string out(json.size() + 5 * non_ascii, '\0');
    char* o = out.data();
    const char* s = json.data();
    const auto n = static_cast<int32_t>(json.size());
    int32_t i = 0;
    while (i < n) {
        const int32_t run = i;
        i = static_cast<int32_t>(ascii_run_end(json, static_cast<size_t>(i)));
        std::memcpy(o, s + run, static_cast<size_t>(i - run));
        o += i - run;
        if (i == n) break;
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            o = write_escape(o, 0xFFFD);
        } else if (c > 0xFFFF) {
            o = write_escape(o, U16_LEAD(c));
            o = write_escape(o, U16_TRAIL(c));
        } else {
            o = write_escape(o, static_cast<uint32_t>(c));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

}  // namespace sorvane
