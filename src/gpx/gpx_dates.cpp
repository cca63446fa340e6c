/*
 * Normalises the time texts of GPX files and works out which log is the user's own find. Log dates
 * pass through normalize_gpx_time and, where they are UTC times, through the Pacific offset and
 * the day-number arithmetic. The search for the own log filters by log type and finder, orders the
 * readable candidates and takes the first. resolve_own_found_log then merges that log with the
 * value of a found-date element, which wins unless the log only adds a time of day to the same
 * date.
 */
#include "gpx/gpx_dates.h"

#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"
#include "gpx/wpt_rules.h"
#include "gpx/xml_lookup.h"

#include <fmt/format.h>

#include <algorithm>

namespace sorvane::gpx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool digits_at(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos),
                       text.begin() + static_cast<std::ptrdiff_t>(pos + count), is_digit);
}

// Does no checks of its own; the positions must already be known to hold digits.
int number_at(std::string_view text, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[pos + i] - '0');
    return value;
}

// Rounds down where C++ division rounds towards zero: floor_div(-1, 7) is -1, not 0. Days before
// 1970 and times shifted below midnight depend on it.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// 0 = Sunday.
int weekday(std::int64_t days) { return static_cast<int>(days - 7 * floor_div(days + 4, 7) + 4); }

// Day 0 is a Thursday (4), so the result is 0 + 3, Sunday 4 January 1970. The outer % 7 keeps a
// day that is itself a Sunday instead of moving on a week.
std::int64_t first_sunday_from(std::int64_t days) { return days + (7 - weekday(days)) % 7; }

// Needs ten characters: digits_at checks its own range, but the reads of text[4] and text[7] do
// not.
bool is_date_prefix(std::string_view text) {
    return digits_at(text, 0, 4) && text[4] == '-' && digits_at(text, 5, 2) && text[7] == '-' && digits_at(text, 8, 2);
}

// A sign and at least four digits or colons, such as "+0100" or "+01:00".
bool is_numeric_zone(std::string_view zone) {
    if (zone.size() <= 4 || (zone.front() != '+' && zone.front() != '-')) return false;
    return std::all_of(zone.begin() + 1, zone.end(), [](char c) { return is_digit(c) || c == ':'; });
}

// The finder, trimmed and lower-cased with the full Unicode mapping, equals the name.
bool is_finder(std::string_view finder, std::string_view lowered_name) {
    finder = trim_white_space(finder);
    // A finder in plain ASCII skips the Unicode mapping; only A to Z would change, and the ASCII
    // comparison ignores that difference.
    const bool ascii = std::all_of(finder.begin(), finder.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? equals_ignoring_ascii_case(finder, lowered_name) : lower_case_full(finder) == lowered_name;
}

}  // namespace

// "2024-05-01T10:20:30.5+02:00" becomes "2024-05-01T10:20:30+02:00". The result has either 10
// characters or at least 20, which normalize_log_date and resolve_own_found_log use to tell a date
// from a time.
std::optional<std::string> normalize_gpx_time(std::string_view text) {
    text = trim_white_space(text);
    if (text.size() < 10) return std::nullopt;
    const std::string_view date = text.substr(0, 10);
    if (!is_date_prefix(date) || date == "0000-00-00") return std::nullopt;

    std::string_view rest = trim_white_space(text.substr(10));
    if (rest.empty()) return std::string(date);
    if (rest.front() == ' ' || rest.front() == 'T' || rest.front() == 't') rest = trim_white_space(rest.substr(1));
    // An unreadable time does not spoil the date; the date alone is returned.
    if (rest.size() <= 4 || !digits_at(rest, 0, 2) || rest[2] != ':' || !digits_at(rest, 3, 2))
        return std::string(date);
    const std::string_view hours = rest.substr(0, 2);
    const std::string_view minutes = rest.substr(3, 2);
    std::string_view seconds = "00";
    std::string_view after = rest.substr(5);
    // More than seven characters means that ":SS" fits behind "HH:MM". Without seconds the text
    // gets "00".
    if (rest.size() > 7 && after.front() == ':' && digits_at(after, 1, 2)) {
        seconds = after.substr(1, 2);
        after.remove_prefix(3);
    }
    if (!after.empty() && after.front() == '.') {
        after.remove_prefix(1);
        while (!after.empty() && is_digit(after.front())) after.remove_prefix(1);
    }
    const std::string_view zone_text = trim_white_space(after);
    const std::string_view zone = is_numeric_zone(zone_text) ? zone_text : std::string_view("Z");
    return fmt::format("{}T{}:{}:{}{}", date, hours, minutes, seconds, zone);
}

std::optional<std::string> normalize_log_date(std::string_view text) {
    std::optional<std::string> normalized = normalize_gpx_time(text);
    // Plain dates and times with a numeric offset are returned as they are; only a time ending in
    // "Z" is converted.
    if (!normalized || normalized->size() < 20 || normalized->back() != 'Z') return normalized;
    const std::string& t = *normalized;
    const int year = number_at(t, 0, 4), month = number_at(t, 5, 2), day = number_at(t, 8, 2);
    const int hour = number_at(t, 11, 2), minute = number_at(t, 14, 2), second = number_at(t, 17, 2);
    // Midnight keeps its date; subtracting seven or eight hours would move it to the day before.
    if (hour == 0 && minute == 0 && second == 0) return normalized;

    const int offset = pacific_utc_offset(year, month, day, hour);
    // hour + offset may be negative. For 2024-07-01T03:00:00Z it is 3 - 7 = -4, and floor_div
    // below turns that into 2024-06-30T20:00:00-07:00.
    const std::int64_t seconds =
        days_from_civil(year, month, day) * 86400 + std::int64_t{hour + offset} * 3600 + minute * 60 + second;
    const std::int64_t days = floor_div(seconds, 86400);
    const std::int64_t time_of_day = seconds - days * 86400;
    const CivilDate local = civil_from_days(days);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}-{:02}:00", local.year, local.month, local.day,
                       time_of_day / 3600, time_of_day / 60 % 60, time_of_day % 60, -offset);
}

// Compares whole hours since 1970 in UTC, so neither the limits nor the tested hour depend on
// local time.
int pacific_utc_offset(std::int64_t year, int month, int day, int hour) {
    const std::int64_t hours = days_from_civil(year, month, day) * 24 + hour;
    std::int64_t start = 0, end = 0;
    if (year <= 2006) {
        start = first_sunday_from(days_from_civil(year, 4, 1));
        const std::int64_t october_31 = days_from_civil(year, 10, 31);
        // Stepping back by the weekday gives the last Sunday of October: 31 October 2006 was a
        // Tuesday (2), so the 29th.
        end = october_31 - weekday(october_31);
    } else {
        // The first Sunday of March plus a week is the second Sunday; for 2024 that is 3 + 7 = 10
        // March.
        start = first_sunday_from(days_from_civil(year, 3, 1)) + 7;
        end = first_sunday_from(days_from_civil(year, 11, 1));
    }
    // The clocks change at 2:00 local time, which is 10:00 UTC under -8 in spring and 9:00 UTC
    // under -7 in autumn. The start hour belongs to daylight saving time, the end hour no longer
    // does.
    const bool daylight_saving = start * 24 + 10 <= hours && hours < end * 24 + 9;
    return daylight_saving ? -7 : -8;
}

// Counts days from 1 January 1970, negative before it. Years are taken to start in March, which
// puts the leap day at the end of the year, and are grouped into eras of 400 years with 146097
// days.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    const std::int64_t y = year - (month <= 2);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;
    // Months count from March = 0, and (153 * m + 2) / 5 is the number of days before month m. For
    // January, m = 10 gives 306.
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the day number of 1 January 1970 counted from 1 March of year 0: 4 * 146097 +
    // 135080 = 719468, so that date gives 0.
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;
    // Takes out the leap days passed so far within the era, so that dividing by 365 gives the
    // right year on the last day of a leap year too.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    // mp 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year, hence the + 1 on the year below.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {year_of_era + era * 400 + (month <= 2), month, day};
}

std::optional<std::int64_t> parse_log_id(std::string_view text) {
    const std::optional<std::int64_t> value = parse_integer(text);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

bool is_found_log_type(std::string_view log_type) {
    const std::string lowered = ascii_lower(trim_white_space(log_type));
    return lowered == "found it" || lowered == "attended" || lowered == "webcam photo taken";
}

std::optional<FoundLogCandidate> next_own_found_log(const std::vector<GpxLog>& logs, std::size_t& position,
                                                    std::string_view lowered_cacher_name) {
    while (position < logs.size()) {
        // The position moves on before any test, so a caller can go on after a returned log
        // without meeting it again.
        const GpxLog& log = logs[position++];
        if (!is_found_log_type(log.log_type)) continue;
        if (!is_finder(log.finder, lowered_cacher_name)) continue;
        std::optional<std::string> date = normalize_log_date(log.log_date);
        if (!date) continue;
        return FoundLogCandidate{std::move(*date), parse_log_id(log.log_id)};
    }
    return std::nullopt;
}

void sort_found_log_candidates(std::vector<FoundLogCandidate>& candidates) {
    // A plain date is a prefix of the same day's times and therefore sorts before them. Two
    // candidates with equal dates and no ids compare as equal and keep the order of the logs.
    std::stable_sort(candidates.begin(), candidates.end(), [](const FoundLogCandidate& a, const FoundLogCandidate& b) {
        if (a.date != b.date) return a.date < b.date;
        if (!a.log_id || !b.log_id) return a.log_id.has_value() && !b.log_id.has_value();
        return *a.log_id < *b.log_id;
    });
}

std::optional<FoundLogCandidate> pick_own_found_log(const std::vector<GpxLog>& logs, std::string_view cacher_name) {
    const std::string lowered = lower_case_full(trim_white_space(cacher_name));
    // An empty name would otherwise match logs whose finder is empty.
    if (lowered.empty()) return std::nullopt;
    std::vector<FoundLogCandidate> candidates;
    std::size_t position = 0;
    while (auto candidate = next_own_found_log(logs, position, lowered)) candidates.push_back(std::move(*candidate));
    if (candidates.empty()) return std::nullopt;
    sort_found_log_candidates(candidates);
    return std::move(candidates.front());
}

std::optional<std::string> found_date_element_value(pugi::xml_node element, std::string_view name) {
    if (!equals_ignoring_ascii_case(name, "found_date") && !equals_ignoring_ascii_case(name, "userfound")) return std::nullopt;
    const std::optional<std::string> text = element_text(element);
    return text ? normalize_gpx_time(*text) : std::nullopt;
}

OwnFoundLog find_own_found_log(pugi::xml_node wpt, bool found, const std::vector<GpxLog>& logs,
                               const std::optional<std::string>& cacher_name) {
    std::optional<std::string> found_date;
    for_each_element_of_wpt(wpt, [&](pugi::xml_node element, std::string_view name) {
        // Keeps the first element that reads; an element with an unreadable text leaves the way
        // open for a later one.
        if (!found_date) found_date = found_date_element_value(element, name);
    });
    return resolve_own_found_log(found_date, found, logs, cacher_name);
}

namespace {

// Without the user's name: the cache's only found-type log, when it is found.
std::optional<FoundLogCandidate> only_found_log(const std::vector<GpxLog>& logs) {
    const GpxLog* only = nullptr;
    for (const GpxLog& log : logs) {
        if (!is_found_log_type(log.log_type)) continue;
        // With a second found-type log it cannot be told which is the user's. The type is tested
        // before the date, so a log with an unreadable date counts here as well.
        if (only) return std::nullopt;
        only = &log;
    }
    if (!only) return std::nullopt;
    std::optional<std::string> date = normalize_log_date(only->log_date);
    if (!date) return std::nullopt;
    return FoundLogCandidate{std::move(*date), parse_log_id(only->log_id)};
}

}  // namespace

OwnFoundLog resolve_own_found_log(const std::optional<std::string>& found_date_element, bool found,
                                  const std::vector<GpxLog>& logs, const std::optional<std::string>& cacher_name) {
    // With a name, only logs by that finder count, and the found flag is not consulted. The flag
    // matters only without one.
    const bool has_name = cacher_name && !trim_white_space(*cacher_name).empty();
    std::optional<FoundLogCandidate> own;
    if (has_name)
        own = pick_own_found_log(logs, *cacher_name);
    else if (found)
        own = only_found_log(logs);

    if (!own) return {found_date_element, std::nullopt, false};
    if (!found_date_element) return {std::move(own->date), own->log_id, true};
    const std::string& element_date = *found_date_element;
    // An element "2024-05-01" and a log "2024-05-01T10:00:00-07:00" give the log's text. If the
    // element has a time or names another day, its date stays, while the id still comes from the
    // log.
    const bool own_date_refines = element_date.size() == 10 && own->date.size() > 10 &&
                                  own->date.compare(0, element_date.size(), element_date) == 0;
    return {own_date_refines ? std::move(own->date) : element_date, own->log_id, true};
}

}  // namespace sorvane::gpx
