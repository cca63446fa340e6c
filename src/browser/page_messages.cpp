/*
 * Turns the text payloads of the page scripts into typed records, and records into text for the
 * log. A page scan is split at its bars by split_page_payload and then interpreted by
 * read_page_fields, which keeps the usable fields when others are malformed. A profile goes
 * through two steps instead: parse_raw_profile checks the JSON types and detected_profile the
 * values. The functions share no state, and bad input comes back as an empty optional or an empty
 * field.
 */
#include "browser/page_messages.h"

#include "browser/browser_url.h"
#include "util/json.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace sorvane::browser {

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters stay
// intact.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The separators a favourite count may be grouped with, as UTF-8.
bool starts_with_separator(std::string_view text, std::size_t& length) {
    // No separator is the start of another, so their order does not matter. The last two take two
    // and three bytes, which is why the caller needs the length.
    for (std::string_view sep : {" ", "'", ",", ".", "\u00A0", "\u202F"}) {
        if (text.substr(0, sep.size()) == sep) {
            length = sep.size();
            return true;
        }
    }
    return false;
}

// The JSON writer escapes quotes and control characters, so a text with line breaks stays on one
// log line.
std::string json_quoted(std::string_view text) { return to_json_text(Json(std::string(text))); }

// JSON null becomes an absent value here; parse_raw_profile has already turned away other wrong
// types.
std::optional<std::string> optional_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

std::optional<double> optional_number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

}  // namespace

// Cuts at the first three bars only. "12|GC1AB" gives fav "12" and gc "GC1AB" and leaves the other
// two fields empty.
PageFields split_page_payload(std::string_view payload) {
    PageFields f;
    std::string* fields[] = {&f.fav, &f.gc, &f.gpx_kind};
    for (std::string* field : fields) {
        const std::size_t bar = payload.find('|');
        *field = std::string(payload.substr(0, bar));
        if (bar == std::string_view::npos) return f;
        payload.remove_prefix(bar + 1);
    }
    f.note_enc = std::string(payload);
    return f;
}

std::optional<std::string> page_gc_code(std::string_view field) {
    // Upper-casing before the prefix test lets " gc1ab " through as "GC1AB", while "GC1" is too
    // short.
    std::string code = upper_ascii(trim_white_space(field));
    if (code.size() < 4 || code.rfind("GC", 0) != 0) return std::nullopt;
    return code;
}

// Separators are skipped wherever they stand, without checking groups of three: "1,234" and "12
// 34" both give 1234. A text such as "1.2k" is rejected at the letter.
std::optional<int64_t> parse_favorite_points(std::string_view field) {
    std::string_view text = trim_white_space(field);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    bool any_digit = false;
    while (!text.empty()) {
        const char c = text.front();
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            // Tests before multiplying, because signed overflow is undefined. At
            // 922337203685477580 a further 7 still fits and gives the int64 maximum, while an 8 is
            // refused.
            if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
            any_digit = true;
            text.remove_prefix(1);
            continue;
        }
        std::size_t length = 0;
        if (!starts_with_separator(text, length)) return std::nullopt;
        text.remove_prefix(length);
    }
    // Separators alone, such as ",", are no number and must not read as 0.
    if (!any_digit) return std::nullopt;
    return value;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, so a cut-off "%4" at the end stays as it is.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            // Together with the loop's own step this passes the three characters of the escape.
            i += 2;
            continue;
        }
        bytes.push_back(text[i]);
    }
    // Validity is checked only once all bytes are there, because one character may span several
    // escapes: "%C3%A4" is a single "ä".
    return valid_utf8(bytes);
}

// Favourite points and note are kept even without a cache code, with an empty code beside them.
// handle_page_scan still shows them on the tab but starts no database update for them.
PageScrapeResult read_page_fields(const PageFields& fields) {
    PageScrapeResult r;
    r.gc_code = page_gc_code(fields.gc);
    if (auto points = parse_favorite_points(fields.fav))
        r.favorite = PageFavoriteSnapshot{r.gc_code.value_or(""), *points};
    // Trimming has to follow decoding, since blanks at the ends arrive as "%20" or "%0A".
    std::string note(trim_white_space(percent_decode_lossy(fields.note_enc)));
    if (!note.empty()) r.personal_note = PagePersonalNoteSnapshot{r.gc_code.value_or(""), std::move(note)};
    const std::string_view kind = trim_white_space(fields.gpx_kind);
    // A list needs no code, but a single cache does. Other kinds, such as the scanner's "none",
    // leave the value absent.
    if (kind == "list") r.quick_add_kind = "list";
    else if ((kind == "cache" || kind == "1") && r.gc_code) r.quick_add_kind = "cache";
    r.has_gpx_download = r.quick_add_kind.has_value();
    return r;
}

std::string debug_optional(const std::optional<std::string>& text) {
    return text ? "Some(" + json_quoted(*text) + ")" : "None";
}

std::string debug_form(const PageScrapeResult& r) {
    // An empty code stands for no code in the snapshots, so it is logged as None.
    const auto code = [](const std::string& c) { return debug_optional(c.empty() ? std::nullopt : std::optional(c)); };
    const std::string favorite =
        r.favorite ? fmt::format("Some(PageFavoriteSnapshot {{ favorite_points: {}, gc_code: {} }})",
                                 r.favorite->favorite_points, code(r.favorite->gc_code))
                   : "None";
    const std::string note =
        r.personal_note ? fmt::format("Some(PagePersonalNoteSnapshot {{ personal_note: {}, gc_code: {} }})",
                                      json_quoted(r.personal_note->note), code(r.personal_note->gc_code))
                        : "None";
    return fmt::format(
        "PageScrapeResult {{ favorite: {}, personal_note: {}, gc_code: {}, has_gpx_download: {}, quick_add_kind: {} }}",
        favorite, note, debug_optional(r.gc_code), r.has_gpx_download, debug_optional(r.quick_add_kind));
}

// Missing keys and nulls count as absent, but a value of the wrong type rejects the whole payload,
// the valid keys included.
std::optional<RawProfile> parse_raw_profile(std::string_view payload) {
    Json value;
    try {
        value = parse_json_strict(payload);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;
    RawProfile p;
    if (value.contains("username")) {
        const Json& name = value["username"];
        if (!name.is_string() && !name.is_null()) return std::nullopt;
        p.username = optional_text(name);
    }
    for (auto [key, slot] : {std::pair{"homeLat", &p.home_lat}, std::pair{"homeLon", &p.home_lon}}) {
        if (!value.contains(key)) continue;
        const Json& number = value[key];
        if (!number.is_number() && !number.is_null()) return std::nullopt;
        *slot = optional_number(number);
    }
    return p;
}

// Name and home are judged separately, so a bad position does not cost the name. A latitude
// without a longitude counts as no home.
std::optional<DetectedProfile> detected_profile(const RawProfile& raw) {
    DetectedProfile d;
    if (raw.username) {
        const std::string_view name = trim_white_space(*raw.username);
        if (!name.empty()) d.username = std::string(name);
    }
    if (raw.home_lat && raw.home_lon) {
        const double lat = *raw.home_lat, lon = *raw.home_lon;
        const bool in_range = std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
        // Only a position with both values near zero is dropped: (0, 0) goes, (0, 13.4) on the
        // equator stays.
        if (in_range && (std::abs(lat) > 0.000001 || std::abs(lon) > 0.000001)) d.home = std::pair{lat, lon};
    }
    if (!d.username && !d.home) return std::nullopt;
    return d;
}

std::optional<std::string> open_tab_target(std::string_view payload) {
    const std::size_t bar = payload.find('|');
    // Cutting at the first bar keeps later bars inside the URL; a payload without a bar is taken
    // as the URL itself.
    const std::string_view url = trim_white_space(bar == std::string_view::npos ? payload : payload.substr(bar + 1));
    auto parsed = parse_absolute_url(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
    return parsed->text;
}

// Traced: "step|a|b|7" gives kind "step" and detail "a|b", and the closing 7 is dropped. "step|7"
// has no detail, while "step||7" has an empty one.
std::optional<PgcMessage> parse_pgc_payload(std::string_view payload) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t bar = payload.find('|');
        fields.push_back(payload.substr(0, bar));
        if (bar == std::string_view::npos) break;
        payload.remove_prefix(bar + 1);
    }
    PgcMessage m;
    // The loop pushes a field before it can stop, so front() exists even for an empty payload.
    m.kind = std::string(trim_white_space(fields.front()));
    if (m.kind.empty()) return std::nullopt;
    if (fields.size() >= 3) {
        std::string detail;
        for (std::size_t i = 1; i + 1 < fields.size(); ++i) {
            if (i > 1) detail += '|';
            detail += fields[i];
        }
        m.detail = std::move(detail);
    }
    return m;
}

// Counts in the unit of JavaScript's slice, so the result can be compared with kPageNoteLimit: "ä"
// is two bytes and one unit, an emoji of four bytes is two units. Expects valid UTF-8.
std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    // unsigned char matters: as a signed char, bytes from 0x80 up would be negative and never
    // reach 0xF0.
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
    }
    return units;
}

}  // namespace sorvane::browser
