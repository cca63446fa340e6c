#pragma once
// The messages the program's own page scripts send from a tab, as the host
// reads them: the page scan, the new-tab hook, the profile reader and the
// Project-GC steps. Every message is a prefix and a payload; malformed fields
// degrade to absent values, and the readers never throw.
#include "browser/browser_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::browser {

// Titles and messages that begin with this belong to the page scripts; such a
// title is never a tab's label.
inline constexpr std::string_view kReservedTitlePrefix = "__SRVN_";
inline constexpr std::string_view kPagePrefix = "__SRVN_PAGE__:";
inline constexpr std::string_view kOpenTabPrefix = "__SRVN_OPEN_TAB__:";
inline constexpr std::string_view kUserProfilePrefix = "__SRVN_USER_PROFILE__:";
inline constexpr std::string_view kPgcPrefix = "__SRVN_PGC__:";

// A listing's note the page scanner cuts to this many UTF-16 units.
inline constexpr std::size_t kPageNoteLimit = 2000;

// The four fields of a page message: fav, gc, gpxKind, noteEnc (everything
// after the third "|"). A missing field is empty.
struct PageFields {
    std::string fav, gc, gpx_kind, note_enc;
};
PageFields split_page_payload(std::string_view payload);

struct PageScrapeResult {
    std::optional<PageFavoriteSnapshot> favorite;
    std::optional<PagePersonalNoteSnapshot> personal_note;
    std::optional<std::string> gc_code;
    bool has_gpx_download = false;
    std::optional<std::string> quick_add_kind;  // "cache" or "list"
};

// "GC…" trimmed and upper-cased, at least 4 bytes; else none.
std::optional<std::string> page_gc_code(std::string_view field);
// Digits grouped by blanks, apostrophes, commas, full stops or (narrow)
// no-break spaces; anything else, no digit or beyond int64 gives none.
std::optional<int64_t> parse_favorite_points(std::string_view field);
// "%XX" becomes the byte; any other "%" stays; invalid UTF-8 becomes U+FFFD.
std::string percent_decode_lossy(std::string_view text);
PageScrapeResult read_page_fields(const PageFields& fields);
// The record's debug form for the log (names in declaration order, optional
// values as None or Some(…), texts in double quotes).
std::string debug_form(const PageScrapeResult& result);

// The JSON payload of the profile reader; keys exactly username, homeLat, homeLon.
struct RawProfile {
    std::optional<std::string> username;
    std::optional<double> home_lat, home_lon;
};
std::optional<RawProfile> parse_raw_profile(std::string_view payload);

// What a profile message offers once checked: a trimmed, non-empty name and a
// home position within range that is not (0, 0). None when it offers nothing.
struct DetectedProfile {
    std::optional<std::string> username;
    std::optional<std::pair<double, double>> home;
};
std::optional<DetectedProfile> detected_profile(const RawProfile& raw);

// The new-tab hook's target: everything after the first "|", trimmed, as an
// absolute http or https URL (its normal text); else none.
std::optional<std::string> open_tab_target(std::string_view payload);

struct PgcMessage {
    std::string kind;
    std::optional<std::string> detail;
};
// kind | [detail with "|"…] | sequence; an empty kind gives none.
std::optional<PgcMessage> parse_pgc_payload(std::string_view payload);
// "None" or "Some(\"…\")".
std::string debug_optional(const std::optional<std::string>& text);

// Number of UTF-16 code units of a UTF-8 text.
std::size_t utf16_length(std::string_view utf8);

}  // namespace sorvane::browser
