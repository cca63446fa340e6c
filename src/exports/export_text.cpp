/*
 * Turns stored cache data into text that the export formats can hold, and checks stored dates and
 * links. Escaping walks the UTF-8 text once and appends to the caller's buffer. A cache type is
 * matched by substring to a family, and the family picks the marker colour. A link is trimmed,
 * tested, repaired to well-formed UTF-8 and then percent-encoded, with the short link as fallback.
 * The date checks move one position through the text, and the date-time check goes on where the
 * shared date reader stopped. No state is kept between calls.
 */
#include "exports/export_text.h"

#include "util/unicode_text.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <cmath>
#include <limits>

namespace sorvane::exports {

namespace {

// U+FFFD as its three UTF-8 bytes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `pos`; false when one is not a digit.
bool read_digits(std::string_view s, size_t pos, size_t count, int& value) {
    // The length test comes first, so the loop never reads past the end. After a false return
    // `value` may hold a partial number and must not be used.
    if (pos + count > s.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!is_digit(s[pos + i])) return false;
        value = value * 10 + (s[pos + i] - '0');
    }
    return true;
}

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table directly; read_date tests the range first.
// February of 2024 gives 29, of 1900 gives 28, of 2000 gives 29.
int days_in_month(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// "YYYY-MM-DD" (four or more year digits, an optional minus) at the start; sets
// `end` to the first byte after it.
bool read_date(std::string_view s, size_t& end) {
    size_t pos = 0;
    if (pos < s.size() && s[pos] == '-') ++pos;
    // Stopping at 12 digits keeps the year far inside int64_t. A thirteenth digit then stands
    // where the '-' is expected, so the date is refused.
    size_t digits = 0;
    int64_t year = 0;
    while (pos < s.size() && is_digit(s[pos]) && digits < 12) year = year * 10 + (s[pos++] - '0'), ++digits;
    // `pos - digits` is the first digit, after an optional minus. A year longer than four digits
    // must not be padded: "12024" passes, "02024" does not.
    if (digits < 4 || (digits > 4 && s[pos - digits] == '0')) return false;
    int month = 0, day = 0;
    if (pos >= s.size() || s[pos] != '-' || !read_digits(s, pos + 1, 2, month)) return false;
    pos += 3;
    if (pos >= s.size() || s[pos] != '-' || !read_digits(s, pos + 1, 2, day)) return false;
    pos += 3;
    // The month range is tested before days_in_month is called, which relies on it. "2024-02-29"
    // passes and "2023-02-29" fails, because 29 is more than 28.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    end = pos;
    return true;
}

}  // namespace

// `text` must not point into `out`, as appending can move the buffer.
void append_xml_escaped(std::string& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // U8_NEXT works with int32_t indices, so the length is capped at what that type can hold.
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    int32_t i = 0;
    while (i < length) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            switch (b) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': case '\n': case '\r': out += static_cast<char>(b); break;
                // Control characters below 0x20 end here without output, which drops them; 0x7F is
                // kept.
                default:
                    if (b >= 0x20) out += static_cast<char>(b);
            }
            continue;
        }
        // U8_NEXT moves `i` past the sequence, so its start is kept to copy the original bytes
        // unchanged. An ill-formed sequence gives a negative `c` but still advances `i`, so the
        // loop goes on.
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) out += kReplacement;
        else if (c != 0xFFFE && c != 0xFFFF) out.append(text.data() + start, static_cast<size_t>(i - start));
    }
}

std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_xml_escaped(out, text);
    return out;
}

std::string clean_utf8(std::string_view text) {
    return is_valid_utf8(text) ? std::string(text) : valid_utf8(text);
}

// The order of the tests decides, not the position of the words in the text: "Collaboration Event"
// also holds "lab", yet is an Event because that is tested earlier.
TypeFamily type_family(std::string_view cache_type) {
    const std::string t = lower_case_full(cache_type);
    auto has = [&t](std::string_view word) { return t.find(word) != std::string::npos; };
    if (has("traditional")) return TypeFamily::Traditional;
    if (has("multi")) return TypeFamily::Multi;
    if (has("unknown") || has("mystery")) return TypeFamily::Mystery;
    if (has("earth")) return TypeFamily::Earth;
    if (has("virtual") || has("webcam")) return TypeFamily::Virtual;
    if (has("letterbox")) return TypeFamily::Letterbox;
    if (has("wherigo")) return TypeFamily::Wherigo;
    if (has("event") || has("cito")) return TypeFamily::Event;
    if (has("lab")) return TypeFamily::Lab;
    return TypeFamily::Other;
}

// Other leaves the switch and shares the grey below it. A new family needs its own case here, or
// it turns grey too.
std::string cache_type_marker_color(std::string_view cache_type) {
    switch (type_family(cache_type)) {
        case TypeFamily::Traditional: return "#10b981";
        case TypeFamily::Multi: return "#f59e0b";
        case TypeFamily::Mystery: return "#3b82f6";
        case TypeFamily::Earth: return "#06b6d4";
        case TypeFamily::Virtual: return "#a855f7";
        case TypeFamily::Letterbox: return "#ec4899";
        case TypeFamily::Wherigo: return "#6366f1";
        case TypeFamily::Event: return "#ef4444";
        case TypeFamily::Lab: return "#f97316";
        case TypeFamily::Other: break;
    }
    return "#94a3b8";
}

namespace {

// One half of format_ddm: whole degrees and thousandths of minutes, both from
// the value rounded to a thousandth of a minute.
std::string ddm_half(double value, char positive, char negative, int width) {
    const char letter = value < 0 ? negative : positive;
    // Works in whole thousandths of a minute, 60000 to a degree. 50.12345 gives 3007407, so 50
    // degrees and 7407 thousandths, printed as 07.407. 49.9999999 rounds to 3000000 and prints as
    // 50° 00.000.
    double scaled = std::round(std::fabs(value) * 60000.0);
    // NaN and infinity are printed as zero degrees, since they cannot be cast to an integer.
    if (!std::isfinite(scaled)) scaled = 0;
    // The cap keeps the cast to uint64_t in range for huge input; the degrees then stop at
    // 4294967295.
    constexpr double kMaxScaled = 4294967295.0 * 60000.0;
    if (scaled > kMaxScaled) scaled = kMaxScaled;
    const auto total = static_cast<uint64_t>(scaled);
    const uint64_t degrees = total / 60000;
    const uint64_t thousandths = total % 60000;
    return fmt::format("{} {:0{}}° {:02}.{:03}", letter, degrees, width, thousandths / 1000, thousandths % 1000);
}

}  // namespace

std::string format_ddm(double lat, double lon) {
    return ddm_half(lat, 'N', 'S', 2) + "  " + ddm_half(lon, 'E', 'W', 3);
}

std::string format_decimal_int(int64_t n) { return fmt::format("{}", n); }

std::string shortest_number(double value) { return fmt::format("{}", value); }

std::string shortest_number_with_point(double value) {
    std::string text = fmt::format("{}", value);
    // An exponent form such as "1e+20" already reads as a floating value and gets no ".0"; neither
    // do "inf" and "nan".
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string fixed_number(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

std::string format_rating(const std::optional<double>& value) {
    if (!value) return "\xE2\x80\x93";
    return shortest_number_with_point(*value);
}

namespace {

// Percent-encodes what a URI cannot hold: blanks, quotes, angle brackets and
// the like, non-ASCII bytes, and square brackets outside the host part.
std::string uri_encoded(std::string_view text, size_t path_start) {
    // '%' is not in the set, so escapes already present in a stored link are not encoded twice.
    static constexpr std::string_view kEncoded = " \"<>\\^`{|}";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Brackets before `path_start` stay, because an IPv6 host is written in them. A
        // `path_start` of 0 encodes every bracket.
        const bool bracket_in_path = (b == '[' || b == ']') && i >= path_start;
        if (b >= 0x80 || kEncoded.find(static_cast<char>(b)) != std::string_view::npos || bracket_in_path)
            out += fmt::format("%{:02X}", b);
        else
            out += static_cast<char>(b);
    }
    return out;
}

}  // namespace

std::optional<std::string> web_link(std::string_view stored) {
    const std::string_view url = trim_white_space(stored);
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return std::nullopt;
    }
    size_t scheme = 0;
    // The strict size test refuses a bare scheme with nothing after it. `scheme` becomes 7 or 8,
    // the offset where the host begins.
    for (std::string_view s : {std::string_view("http://"), std::string_view("https://")})
        if (url.size() > s.size() && equals_ignoring_ascii_case(url.substr(0, s.size()), s)) scheme = s.size();
    if (scheme == 0) return std::nullopt;
    // The host ends at the first '/', '?' or '#'. Without one, npos is cut to the length and the
    // whole rest counts as host.
    const size_t path = std::min(url.find_first_of("/?#", scheme), url.size());
    return uri_encoded(clean_utf8(url), path);
}

std::string listing_url(const caches::CacheRecord& record) {
    // Must come before web_link, which refuses an empty text and would lead to the short link. A
    // url of blanks only is not empty here and does get the short link.
    if (record.url && record.url->empty()) return {};
    if (record.url)
        if (auto link = web_link(*record.url)) return *link;
    return std::string(kShortLinkBase) + uri_encoded(record.gc_code, 0);
}

// The length of 10 leaves room for a four-digit year only, so a minus sign or a longer year is
// refused.
bool is_plain_date(std::string_view text) {
    size_t end = 0;
    return text.size() == 10 && read_date(text, end) && end == 10;
}

bool is_xsd_date_time(std::string_view s) {
    size_t pos = 0;
    if (!read_date(s, pos)) return false;
    int hour = 0, minute = 0, second = 0;
    if (pos >= s.size() || s[pos] != 'T' || !read_digits(s, pos + 1, 2, hour)) return false;
    pos += 3;
    if (pos >= s.size() || s[pos] != ':' || !read_digits(s, pos + 1, 2, minute)) return false;
    pos += 3;
    if (pos >= s.size() || s[pos] != ':' || !read_digits(s, pos + 1, 2, second)) return false;
    pos += 3;
    bool fraction_zero = true;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const size_t first = pos;
        while (pos < s.size() && is_digit(s[pos])) fraction_zero = fraction_zero && s[pos++] == '0';
        if (pos == first) return false;
    }
    if (minute > 59 || second > 59) return false;
    // Hour 24 is allowed only as the end of the day: 24:00:00 passes, 24:00:01 does not.
    if (hour > 24 || (hour == 24 && (minute != 0 || second != 0 || !fraction_zero))) return false;
    if (pos == s.size()) return true;
    if (s[pos] == 'Z') return pos + 1 == s.size();
    if (s[pos] != '+' && s[pos] != '-') return false;
    int zone_hour = 0, zone_minute = 0;
    // From the sign at `pos`, the hours are at +1, the colon at +3, the minutes at +4, and the
    // text must end at +6. read_digits checks its own bounds; the colon needs the explicit test.
    if (!read_digits(s, pos + 1, 2, zone_hour) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !read_digits(s, pos + 4, 2, zone_minute) || pos + 6 != s.size())
        return false;
    // Offsets reach 14:00 at most, so +14:00 passes and +14:30 fails.
    return zone_minute <= 59 && (zone_hour < 14 || (zone_hour == 14 && zone_minute == 0));
}

}  // namespace sorvane::exports
