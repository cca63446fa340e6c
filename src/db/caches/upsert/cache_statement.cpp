#include "db/caches/upsert/cache_statement.h"

#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <utility>
#include <string_view>

namespace sorvane::gpx::upsert {
namespace {

// How a column of a stored cache takes the record's value (`excluded`).
enum class Merge {
    Key,          // gc_code: never changes
    Fact,         // the record's value, also NULL; kept when the record is a bare waypoint
    WptFact,      // the record's value, also NULL; a bare waypoint only fills it in
    FillIn,       // the record's value, or the stored one when the record has none
    Position,     // the record's, unless only the stored cache has corrected coordinates
    Original,     // the record's position when only the stored cache is corrected, else fill-in
    Found,        // never back from found to not found
    CorrectedFlag,
    UserFlag,
};

struct Column {
    std::string_view name;
    Merge merge;
    std::string_view value = {};  // the insert's value expression; "?n" in column order when empty
    std::string_view source = {};  // Original: the position column it is refreshed from
};

// In the order of the record's fields (?1 … ?39). The insert's values call no
// SQL function (see build_insert_sql): the personal note comes trimmed, and
// NULL for an empty one, from bind_cache.
constexpr Column kColumns[] = {
    {"gc_code", Merge::Key},
    {"cache_id", Merge::Fact},
    {"name", Merge::Fact},
    {"cache_type", Merge::Fact},
    {"container", Merge::Fact},
    {"difficulty", Merge::Fact},
    {"terrain", Merge::Fact},
    {"favorite_points", Merge::FillIn},
    {"lat", Merge::Position},
    {"lon", Merge::Position},
    {"placed_by", Merge::Fact},
    {"owner", Merge::Fact},
    {"owner_id", Merge::Fact},
    {"placed_date", Merge::WptFact},
    {"country", Merge::Fact},
    {"state", Merge::Fact},
    {"available", Merge::Fact},
    {"archived", Merge::Fact},
    {"found", Merge::Found},
    {"short_description", Merge::Fact},
    {"short_description_html", Merge::Fact},
    {"long_description", Merge::Fact},
    {"long_description_html", Merge::Fact},
    {"encoded_hints", Merge::Fact},
    {"url", Merge::WptFact},
    {"gpx_desc", Merge::WptFact},
    {"sym", Merge::WptFact},
    {"user_data_1", Merge::FillIn},
    {"user_data_2", Merge::FillIn},
    {"user_data_3", Merge::FillIn},
    {"user_data_4", Merge::FillIn},
    {"has_corrected_coords", Merge::CorrectedFlag},
    {"orig_lat", Merge::Original, {}, "lat"},
    {"orig_lon", Merge::Original, {}, "lon"},
    {"found_date", Merge::FillIn},
    {"elevation", Merge::FillIn},
    {"found_log_id", Merge::FillIn},
    {"user_flag", Merge::UserFlag, "COALESCE(?38, 0)"},
    {"personal_note", Merge::FillIn},
};

constexpr std::string_view kImportTime = "?40";
constexpr std::string_view kHasCacheData = "?41";
constexpr std::string_view kOnlyStoredCorrected =
    "caches.has_corrected_coords <> 0 AND excluded.has_corrected_coords = 0";

std::string update_expression(const Column& c) {
    const std::string_view n = c.name;
    switch (c.merge) {
        case Merge::Key: return {};
        case Merge::Fact: return fmt::format("CASE WHEN {} THEN excluded.{} ELSE caches.{} END", kHasCacheData, n, n);
        case Merge::WptFact:
            return fmt::format("CASE WHEN {} THEN excluded.{} ELSE COALESCE(excluded.{}, caches.{}) END", kHasCacheData,
                               n, n, n);
        case Merge::FillIn: return fmt::format("COALESCE(excluded.{}, caches.{})", n, n);
        case Merge::Position:
            return fmt::format("CASE WHEN {} THEN caches.{} ELSE excluded.{} END", kOnlyStoredCorrected, n, n);
        case Merge::Original:
            return fmt::format("CASE WHEN {} THEN excluded.{} ELSE COALESCE(excluded.{}, caches.{}) END",
                               kOnlyStoredCorrected, c.source, n, n);
        case Merge::Found: return "MAX(excluded.found, caches.found)";
        case Merge::CorrectedFlag:
            return "CASE WHEN excluded.has_corrected_coords <> 0 THEN 1 ELSE caches.has_corrected_coords END";
        case Merge::UserFlag: return "CASE WHEN ?38 IS NULL THEN caches.user_flag ELSE excluded.user_flag END";
    }
    return {};
}

// The column list and the values of the record's row, each followed by ", ".
std::pair<std::string, std::string> insert_lists() {
    std::string names, values;
    int parameter = 0;
    for (const Column& c : kColumns) {
        ++parameter;
        names += fmt::format("{}, ", c.name);
        values += c.value.empty() ? fmt::format("?{}, ", parameter) : fmt::format("{}, ", c.value);
    }
    return {names, values};
}

std::string build_upsert_sql() {
    const auto [names, values] = insert_lists();
    std::string updates;
    for (const Column& c : kColumns)
        if (c.merge != Merge::Key) updates += fmt::format("    {} = {},\n", c.name, update_expression(c));
    return fmt::format(
        "INSERT INTO caches ({}imported_at)\nVALUES ({}{})\n"
        "ON CONFLICT(gc_code) DO UPDATE SET\n{}    imported_at = excluded.imported_at",
        names, values, kImportTime, updates);
}

// A statement that writes two tables (the trigger queues the new row for the
// description index) and may stop with an error halfway needs a statement
// journal, into which SQLite copies every page before the statement first
// changes it. This insert needs none: it calls no SQL function (any call may
// fail), and OR FAIL instead of the default ABORT stops it at a NOT NULL
// check, which comes before its first write, so that nothing differs.
std::string build_insert_sql() {
    const auto [names, values] = insert_lists();
    return fmt::format(
        "INSERT OR FAIL INTO caches ({}imported_at)\nVALUES ({}{})\n"
        "ON CONFLICT(gc_code) DO NOTHING",
        names, values, kImportTime);
}

// The elevation as stored: finite and within -500 … 9000 m, whoever built the record.
std::optional<double> storable_elevation(const std::optional<double>& elevation) {
    if (elevation && std::isfinite(*elevation) && *elevation >= -500 && *elevation <= 9000) return elevation;
    return std::nullopt;
}

std::optional<std::int64_t> flag_value(const std::optional<bool>& flag) {
    if (!flag) return std::nullopt;
    return *flag ? 1 : 0;
}

// A view into the record (the statement borrows its texts); none when empty
// once trimmed. The trimmed text neither starts nor ends with a space.
std::optional<std::string_view> note_value(const std::optional<std::string>& note) {
    if (!note) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*note);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

const std::string& cache_upsert_sql() {
    static const std::string sql = build_upsert_sql();
    return sql;
}

const std::string& new_cache_insert_sql() {
    static const std::string sql = build_insert_sql();
    return sql;
}

ImportTime::ImportTime() { text_[0] = '\0'; }

std::string_view ImportTime::now() {
    // Not std::time: glibc reads it from the coarse clock, which can still show the last second a few
    // milliseconds after SQLite's datetime('now') (the precise clock) has moved on.
    timespec precise{};
    clock_gettime(CLOCK_REALTIME, &precise);
    const std::time_t second = precise.tv_sec;
    if (second != second_ || text_[0] == '\0') {
        std::tm utc{};
        gmtime_r(&second, &utc);
        length_ = std::strftime(text_, sizeof text_, "%Y-%m-%d %H:%M:%S", &utc);
        second_ = second;
    }
    return {text_, length_};
}

void bind_cache(db::Statement& s, const GpxCache& c, const std::string& gc_code, std::string_view import_time) {
    s.bind(1, gc_code).bind(2, c.cache_id).bind(3, c.name).bind(4, c.cache_type).bind(5, c.container);
    s.bind(6, c.difficulty).bind(7, c.terrain).bind(8, c.favorite_points).bind(9, c.lat).bind(10, c.lon);
    s.bind(11, c.placed_by).bind(12, c.owner).bind(13, c.owner_id).bind(14, c.placed_date);
    s.bind(15, c.country).bind(16, c.state).bind(17, c.available).bind(18, c.archived).bind(19, c.found);
    s.bind(20, c.short_description).bind(21, c.short_description_html);
    s.bind(22, c.long_description).bind(23, c.long_description_html);
    s.bind(24, c.encoded_hints).bind(25, c.url).bind(26, c.gpx_desc).bind(27, c.sym);
    s.bind(28, c.user_data_1).bind(29, c.user_data_2).bind(30, c.user_data_3).bind(31, c.user_data_4);
    s.bind(32, c.has_corrected_coords).bind(33, c.orig_lat).bind(34, c.orig_lon).bind(35, c.found_date);
    s.bind(36, storable_elevation(c.elevation)).bind(37, c.found_log_id).bind(38, flag_value(c.user_flag));
    const std::optional<std::string_view> note = note_value(c.personal_note);
    if (note) {
        s.bind(39, *note);
    } else {
        s.bind_null(39);
    }
    s.bind(40, import_time);
}

}  // namespace sorvane::gpx::upsert
