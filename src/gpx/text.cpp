/*
 * Handles text as UTF-8 bytes: one routine measures the sequence at a position, and trimming,
 * checking and repair advance by the length it answers, zero meaning ill-formed. Counting and
 * cutting characters look for continuation bytes alone and so rely on text that is already valid.
 * The ASCII case functions leave other bytes as they are, which keeps multi-byte characters
 * intact. The number parsers trim first and answer nothing unless the whole rest is a number.
 */
#include "gpx/text.h"

#include "util/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorvane::gpx {
namespace {

bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the well-formed UTF-8 sequence at text[pos], or 0 when it is
// ill-formed; `subpart` then receives the length of its maximal valid prefix
// (at least 1), the unit that one replacement character stands for.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos, std::size_t& subpart) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    subpart = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 to E0 9F would spell a character that fits in two bytes, so the second byte starts
        // at A0; F0 is narrowed below for the same reason.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) return 0;
        const unsigned char c = byte(pos + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) return 0;
        // Only accepted bytes count: for F0 9F 41 it ends at 2, so the 41 is not swallowed by the
        // replacement.
        subpart = i + 1;
    }
    return length;
}

// Expects a length that utf8_sequence_length answered. The mask drops the length bits of the lead
// byte: for C3 A4 it is 1F, leaving 3, and 3 * 64 + 0x24 gives E4.
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    if (length == 1) return byte(0);
    char32_t cp = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// Ill-formed bytes are not white space and leave length at 0, so trimming stops at them.
bool is_white_space_at(std::string_view text, std::size_t pos, std::size_t& length) {
    std::size_t subpart = 0;
    length = utf8_sequence_length(text, pos, subpart);
    if (length == 0) return false;
    if (length == 1) return is_ascii_white_space(static_cast<unsigned char>(text[pos]));
    return u_isUWhiteSpace(static_cast<UChar32>(decode_at(text, pos, length)));
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    std::size_t length = 0;
    while (begin < text.size() && is_white_space_at(text, begin, length)) begin += length;
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // The length check matters for stray continuation bytes: in "a", space, 80 the walk back
        // lands on the space, whose length 1 does not reach end, so the 80 stays.
        if (!is_white_space_at(text, start, length) || start + length != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool istarts_with_ascii(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequals_ascii(text.substr(0, prefix.size()), prefix);
}

std::string unicode_lower(std::string_view text) {
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return ascii_lower(text);
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

// Counts code points, so a letter with a separate combining accent is two; in valid text a cut
// never falls inside a multi-byte sequence.
std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::optional<double> parse_real(std::string_view text) {
    text = trim_unicode(text);
    // from_chars takes a minus but no plus, so the plus is removed here; the second check keeps
    // "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first foreign character and accepts "inf" and "nan", so "12m" and
    // those two are refused here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    text = trim_unicode(text);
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
        // Tested before multiplying, so magnitude never wraps: at 922337203685477580 a positive
        // number may still take the digit 7, but for 8 the bound drops to 922337203685477579 and
        // the text is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 does not fit the signed type, so the minimum is answered directly instead of by
    // negation.
    if (negative) return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                                : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::size_t find_invalid_utf8(std::string_view text) {
    std::size_t pos = 0;
    std::size_t subpart = 0;
    while (pos < text.size()) {
        // ASCII runs are the bulk of every GPX file.
        pos = ascii_run_end(text, pos);
        if (pos >= text.size()) break;
        const std::size_t length = utf8_sequence_length(text, pos, subpart);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

void repair_utf8(std::string& text) {
    std::size_t pos = find_invalid_utf8(text);
    // Valid text is left as it is, without a copy.
    if (pos == std::string_view::npos) return;
    std::string out(text, 0, pos);
    std::size_t subpart = 0;
    while (pos < text.size()) {
        const std::size_t length = utf8_sequence_length(text, pos, subpart);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by at least one byte, so the loop ends; F0 9F 41 becomes one U+FFFD
            // followed by "A".
            pos += subpart;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    text = std::move(out);
}

}  // namespace sorvane::gpx
