/*
 * Reads trimmed text as a number by consuming it to its end: a stray character, an empty text or a
 * value out of range gives nullopt, never a partial result.
 */
#include "util/number_text.h"

#include "util/unicode_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sorvane {

std::optional<double> parse_real(std::string_view text) {
    text = trim_white_space(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // std::from_chars takes no plus but does take a minus, so `+-5` would otherwise read as
        // -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts `inf` and `nan`, which isfinite turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    text = trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests the next step without overflowing: with limit 9223372036854775807 and magnitude
        // 922337203685477580, a digit 7 passes and 8 is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 has no positive int64_t to negate, so the minimum is returned directly.
    if (negative) return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                                : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace sorvane
