/*
 * Converts between numeric cache ids and GC codes in both directions. Ids up to 0xFFFF use
 * hexadecimal digits, larger ones base 31 with an offset that makes the second range follow on
 * from the first.
 */
#include "gpx/gc_code.h"

#include "util/ascii_text.h"
#include "util/unicode_text.h"

#include <algorithm>
#include <limits>

namespace sorvane::gpx {
namespace {

constexpr std::string_view kBase31Digits = "0123456789ABCDEFGHJKMNPQRTVWXYZ";
constexpr std::uint64_t kBase31Offset = 411120;  // 16 * 31^3 - 65536: base 31 starts at GCG000
constexpr std::int64_t kLargestHexId = 0xFFFF;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> gc_code_from_id(std::int64_t id) {
    if (id <= 0) return std::nullopt;
    std::string digits;
    if (id <= kLargestHexId) {
        constexpr std::string_view hex = "0123456789ABCDEF";
        // Yields the lowest digit first, hence the reversal below. In the other branch 65536 +
        // 411120 = 476656 gives "000G", reversed "G000".
        for (auto rest = static_cast<std::uint64_t>(id); rest > 0; rest /= 16) digits += hex[rest % 16];
    } else {
        for (auto rest = static_cast<std::uint64_t>(id) + kBase31Offset; rest > 0; rest /= 31)
            digits += kBase31Digits[rest % 31];
    }
    std::reverse(digits.begin(), digits.end());
    return "GC" + digits;
}

std::optional<std::int64_t> gc_id_from_code(std::string_view code) {
    std::string digits = ascii_upper(trim_white_space(code));
    if (digits.size() < 3 || digits.compare(0, 2, "GC") != 0) return std::nullopt;
    digits.erase(0, 2);
    // Must come before the digits are judged, since neither letter is a digit in either base:
    // "GCSO" becomes hexadecimal 50, id 80.
    std::replace(digits.begin(), digits.end(), 'O', '0');
    std::replace(digits.begin(), digits.end(), 'S', '5');

    // Length and digits alone decide the base. "GC10000" has five digits and is read in base 31:
    // 923521 - 411120 = 512401.
    const bool hexadecimal =
        digits.size() <= 4 && std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
    if (hexadecimal) {
        std::int64_t id = 0;
        for (const char c : digits) id = id * 16 + hex_value(c);
        if (id == 0) return std::nullopt;
        return id;
    }

    constexpr std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + kBase31Offset;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto pos = kBase31Digits.find(c);
        if (pos == std::string_view::npos) return std::nullopt;
        // Tests before multiplying, so value * 31 + pos cannot exceed largest or wrap around.
        if (value > (largest - pos) / 31) return std::nullopt;
        value = value * 31 + pos;
    }
    // The subtraction is unsigned; a smaller value would wrap to a huge number, and an equal one
    // would give id 0.
    if (value <= kBase31Offset) return std::nullopt;
    return static_cast<std::int64_t>(value - kBase31Offset);
}

}  // namespace sorvane::gpx
