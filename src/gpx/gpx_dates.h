#pragma once
// Time texts of GPX files, US Pacific log dates, and which log is the user's
// own found log, for found, found_date and found_log_id of a cache.
#include "db/caches/imported_records.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

// "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a numeric offset
// (fractions of seconds dropped); absent when the text does not begin with a date.
std::optional<std::string> normalize_gpx_time(std::string_view text);

// As normalize_gpx_time, but a UTC time of day other than midnight (also a time
// without zone) is turned into US Pacific time ("-08:00" or "-07:00").
std::optional<std::string> normalize_log_date(std::string_view text);

// The Pacific offset (-8 or -7) at a UTC hour, by the US rules before and from 2007.
int pacific_utc_offset(std::int64_t year, int month, int day, int hour);

// Proleptic Gregorian calendar, exact inverses of each other.
std::int64_t days_from_civil(std::int64_t year, int month, int day);
struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};
CivilDate civil_from_days(std::int64_t days);

// A log id as a number greater than 0; absent for anything else.
std::optional<std::int64_t> parse_log_id(std::string_view text);

// "Found it", "Attended" or "Webcam Photo Taken" (trimmed, ASCII case ignored).
bool is_found_log_type(std::string_view log_type);

struct FoundLogCandidate {
    std::string date;  // normalize_log_date of the log's date
    std::optional<std::int64_t> log_id;
};

// The next found-type log at or after `position` whose finder is the user
// (`lowered_cacher_name`: trimmed, Unicode lower-case) and whose date reads;
// `position` moves past it.
std::optional<FoundLogCandidate> next_own_found_log(const std::vector<GpxLog>& logs, std::size_t& position,
                                                    std::string_view lowered_cacher_name);

// By date (byte order), then by id; an absent id after every id. Stable.
void sort_found_log_candidates(std::vector<FoundLogCandidate>& candidates);

// The user's earliest own found log; none without a usable cacher name.
std::optional<FoundLogCandidate> pick_own_found_log(const std::vector<GpxLog>& logs, std::string_view cacher_name);

struct OwnFoundLog {
    std::optional<std::string> found_date;
    std::optional<std::int64_t> found_log_id;
    bool from_own_log = false;  // a log of the cache was taken as the user's own found log
};

// The normalised text of a "found_date" or "userfound" element (ASCII case
// ignored; `local_name` is the element's) when `element` is one and its text
// reads as a time; else absent.
std::optional<std::string> found_date_element_value(pugi::xml_node element, std::string_view local_name);

// found_date and found_log_id of a cache from a found-date element (the first
// one of the wpt's subtree that reads), the found flag, its logs and the
// user's name.
OwnFoundLog find_own_found_log(pugi::xml_node wpt, bool found, const std::vector<GpxLog>& logs,
                               const std::optional<std::string>& cacher_name);
// The same with the found-date element's value already looked up.
OwnFoundLog resolve_own_found_log(const std::optional<std::string>& found_date_element, bool found,
                                  const std::vector<GpxLog>& logs, const std::optional<std::string>& cacher_name);

}  // namespace sorvane::gpx
