/*
 * Reads a GSAK SQLite file into caches with their attributes and logs attached, plus a separate
 * waypoint list. read_gsak_database starts two tasks that fill the side tables' data, keyed by
 * normalized code, while the calling thread reads the rows of Caches. The data is joined after
 * both tasks have ended, so the shared containers need no lock. Side tables are optional and may
 * end early, whereas a Caches statement that fails before its first row throws UserError.
 */
#include "imports/gsak_reader.h"

#include "db/sqlite.h"
#include "util/ascii_text.h"
#include "util/number_text.h"
#include "db/caches/upsert/cache_upsert.h"
#include "core/user_error.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <future>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sorvane::imports {
namespace {

using gpx::GpxAttribute;
using gpx::GpxCache;
using gpx::GpxLog;
using gpx::GpxWaypoint;

// The reading kinds: a value of another storage class (or text that is not
// UTF-8) takes the kind's default.
// The view lives until the statement steps on.
std::optional<std::string_view> opt_text_view(const db::Statement& s, int col) {
    // SQLite's getters convert between types, so the stored type is tested first: an integer 5
    // reads as absent here, not as "5".
    if (s.column_type(col) != SQLITE_TEXT) return std::nullopt;
    const std::string_view text = s.get_text_view(col);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}
std::optional<std::string> opt_text(const db::Statement& s, int col) {
    const std::optional<std::string_view> text = opt_text_view(s, col);
    if (!text) return std::nullopt;
    return std::string(*text);
}
std::string text(const db::Statement& s, int col) { return opt_text(s, col).value_or(""); }
std::optional<std::int64_t> opt_integer(const db::Statement& s, int col) {
    if (s.column_type(col) != SQLITE_INTEGER) return std::nullopt;
    return s.get_int(col);
}
std::int64_t integer(const db::Statement& s, int col) { return opt_integer(s, col).value_or(0); }
double real(const db::Statement& s, int col) {
    const int type = s.column_type(col);
    // Both number classes count, since a whole rating such as 2 may be stored as an integer. Text
    // gives 0.0, which read_cache_row takes as no rating.
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? s.get_double(col) : 0.0;
}

// The non-empty trimmed value, or absent.
std::optional<std::string> non_empty_trimmed(const std::optional<std::string_view>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}
std::optional<std::string> non_empty_trimmed_at(const db::Statement& s, int col) {
    return non_empty_trimmed(opt_text_view(s, col));
}
std::string trimmed_or(const std::string& value, std::string_view fallback) {
    const std::string_view trimmed = trim_white_space(value);
    // Returns a copy, because the trimmed view points into value.
    return std::string(trimmed.empty() ? fallback : trimmed);
}
std::optional<double> parsed(const std::optional<std::string>& value) {
    return value ? parse_real(*value) : std::nullopt;
}

bool table_exists(db::Connection& conn, const char* name) {
    try {
        // The = comparison respects letter case, unlike has_column. A query that fails counts as
        // no table, so the caller takes its route without it.
        db::Statement s = conn.prepare("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)");
        s.bind(1, name);
        return s.step() && s.get_int(0) != 0;
    } catch (const db::SqliteError&) {
        return false;
    }
}

// Every row of an optional table's statement; a failure ends the table and
// keeps the rows read before it.
template <class Row>
void for_each_row(db::Connection& conn, const char* sql, Row&& row) {
    // A column the table lacks makes prepare fail, and the table then gives no rows at all.
    // SqliteError alone is swallowed; other exceptions from the callback go on to the caller.
    try {
        db::Statement s = conn.prepare(sql);
        while (s.step()) row(s);
    } catch (const db::SqliteError&) {
    }
}

// The table's column names; none when they cannot be read.
std::vector<std::string> column_names(db::Connection& conn, const char* table) {
    std::vector<std::string> names;
    try {
        db::Statement s = conn.prepare(fmt::format("PRAGMA table_info({})", table));
        while (s.step()) names.push_back(text(s, 1));
    } catch (const db::SqliteError&) {
        // All or nothing: a half-read list would make existing columns look absent.
        names.clear();
    }
    return names;
}

// SQLite ignores ASCII case in column names, so "userflag" in the file must match "UserFlag" here.
bool has_column(const std::vector<std::string>& names, std::string_view column) {
    for (const std::string& name : names)
        if (equals_ignoring_ascii_case(name, column)) return true;
    return false;
}

// The coordinates before a correction, which with_lookups puts into orig_lat and orig_lon. Either
// one can be absent by itself.
struct Correction {
    std::optional<double> lat, lon;
};

// The entries the caches take out by their code, each at most once.
struct Lookups {
    std::unordered_map<std::string, std::vector<GpxAttribute>> attributes;
    std::unordered_map<std::string, std::vector<GpxLog>> logs;
    std::unordered_map<std::string, Correction> corrections;

    template <class Map>
    static std::optional<typename Map::mapped_type> take(Map& map, const std::string& code) {
        const auto found = map.find(code);
        if (found == map.end()) return std::nullopt;
        auto value = std::move(found->second);
        // Erasing the entry means a second Caches row with the same code gets nothing, and its
        // logs are not attached twice.
        map.erase(found);
        return value;
    }
};

void read_attributes(db::Connection& conn, Lookups& lookups) {
    for_each_row(conn, "SELECT aCode, aId, aInc FROM Attributes", [&](const db::Statement& s) {
        const auto code = opt_text(s, 0);
        const auto id = opt_integer(s, 1), inc = opt_integer(s, 2);
        // Without a usable code, id or inc the row is dropped. An id of 1 with inc 0 is kept as
        // "Dogs" with the flag false.
        if (!code || !id || !inc) return;
        lookups.attributes[normalized_gc_code(*code)].push_back(GpxAttribute{*id, *inc != 0, gsak_attribute_name(*id)});
    });
}

// The column may hold a number or text: 123 and " 123 " both become "123". Zero, negative numbers
// and blank text count as no id.
std::optional<std::string> finder_id(const db::Statement& s, int col) {
    switch (s.column_type(col)) {
        case SQLITE_INTEGER: {
            const std::int64_t id = s.get_int(col);
            return id > 0 ? std::optional<std::string>(std::to_string(id)) : std::nullopt;
        }
        case SQLITE_TEXT: return non_empty_trimmed_at(s, col);
        default: return std::nullopt;
    }
}

void read_logs(db::Connection& conn, Lookups& lookups) {
    // Both statements give the same eleven columns, so the row code needs no second version. The
    // LEFT JOIN keeps logs that have no memo row, and their NULL text becomes an empty string.
    const char* sql = table_exists(conn, "LogMemo")
                          ? "SELECT l.lParent, l.lLogId, l.lType, l.lBy, l.lDate, l.lTime, l.lLat, l.lLon, l.lEncoded,"
                            " l.lownerid, m.lText FROM Logs l LEFT JOIN LogMemo m ON m.lParent = l.lParent AND"
                            " m.lLogId = l.lLogId"
                          : "SELECT lParent, lLogId, lType, lBy, lDate, lTime, lLat, lLon, lEncoded, lownerid, ''"
                            " FROM Logs";
    for_each_row(conn, sql, [&](const db::Statement& s) {
        GpxLog log;
        log.gc_code = normalized_gc_code(text(s, 0));
        log.log_id = std::to_string(integer(s, 1));
        // integer() gives 0 for NULL and for other storage classes, so this one test drops a log
        // without an id as well as one stored with id 0.
        if (log.gc_code.empty() || log.log_id == "0") return;
        const std::string date = text(s, 4), time = text(s, 5);
        log.log_date = std::string(trim_white_space(date));
        // Date and time are joined as "{date}T{time}". A time without a date is dropped, which
        // leaves log_date empty.
        if (!date.empty() && !time.empty()) {
            log.log_date += 'T';
            log.log_date += trim_white_space(time);
        }
        log.log_type = trimmed_or(text(s, 2), "Write note");
        log.finder = trimmed_or(text(s, 3), "Unknown");
        log.finder_id = finder_id(s, 9);
        log.text = opt_text(s, 10).value_or("");
        log.encoded = integer(s, 8) != 0;
        log.log_lat = parse_real(text(s, 6));
        log.log_lon = parse_real(text(s, 7));
        // Copied first, so the map key does not depend on the log that is moved away in the next
        // statement.
        std::string key = log.gc_code;
        lookups.logs[key].push_back(std::move(log));
    });
}

void read_waypoints(db::Connection& conn, std::vector<GpxWaypoint>& waypoints) {
    // The memo row must match in parent and in code. Without the WayMemo table two empty literals
    // hold columns 7 and 8, which then read as absent.
    const char* sql = table_exists(conn, "WayMemo")
                          ? "SELECT w.cParent, w.cCode, w.cPrefix, w.cName, w.cType, w.cLat, w.cLon, m.cComment,"
                            " m.cUrl FROM Waypoints w LEFT JOIN WayMemo m ON m.cParent = w.cParent AND"
                            " m.cCode = w.cCode"
                          : "SELECT cParent, cCode, cPrefix, cName, cType, cLat, cLon, '', '' FROM Waypoints";
    for_each_row(conn, sql, [&](const db::Statement& s) {
        const auto lat = parse_real(text(s, 5)), lon = parse_real(text(s, 6));
        GpxWaypoint waypoint;
        waypoint.code = std::string(trim_white_space(text(s, 1)));
        waypoint.parent_gc_code = normalized_gc_code(text(s, 0));
        // A waypoint needs both coordinates, its own code and a parent code. Rows dropped here are
        // not added to the result's skipped count.
        if (!lat || !lon || waypoint.code.empty() || waypoint.parent_gc_code.empty()) return;
        waypoint.prefix = std::string(trim_white_space(text(s, 2)));
        waypoint.name = trimmed_or(text(s, 3), waypoint.code);
        waypoint.waypoint_type = trimmed_or(text(s, 4), "Waypoint");
        waypoint.comment = non_empty_trimmed_at(s, 7);
        waypoint.url = non_empty_trimmed_at(s, 8);
        waypoint.lat = *lat;
        waypoint.lon = *lon;
        waypoints.push_back(std::move(waypoint));
    });
}

void read_corrections(db::Connection& conn, Lookups& lookups) {
    for_each_row(conn, "SELECT kCode, kBeforeLat, kBeforeLon FROM Corrected", [&](const db::Statement& s) {
        const std::string code = normalized_gc_code(text(s, 0));
        if (code.empty()) return;
        // A later row for the same code replaces the earlier one. The entry is stored even when
        // neither coordinate parses, because its mere presence marks the cache as corrected.
        lookups.corrections[code] = Correction{parsed(opt_text(s, 1)), parsed(opt_text(s, 2))};
    });
}

// The optional columns of Caches with their select items when present and absent.
struct OptionalColumn {
    const char* name;
    const char* present;
    const char* absent;
};
// The order fixes the result columns: these seven follow 31 earlier items, so HasCorrected is 31
// and UserFlag is 37, as read_cache_row expects. A new entry shifts what follows it. Elevation is
// cast to text because opt_text would turn down a stored number.
constexpr std::array<OptionalColumn, 7> kOptionalColumns{{
    {"HasCorrected", "c.HasCorrected", "0"},
    {"LatOriginal", "c.LatOriginal", "''"},
    {"LonOriginal", "c.LonOriginal", "''"},
    {"FoundByMeDate", "c.FoundByMeDate", "''"},
    {"Elevation", "CAST(c.Elevation AS TEXT)", "''"},
    {"Resolution", "c.Resolution", "''"},
    {"UserFlag", "c.UserFlag", "0"},
}};
// The position of UserFlag in the array above; it has to move along with that entry.
constexpr std::size_t kUserFlagColumn = 6;

// has_user_flag tells a stored 0 from the 0 selected in place of a column the file does not have.
struct CachesStatement {
    std::string sql;
    bool has_user_flag = false;
};

// Only fixed fragments: no name read from the file becomes part of the SQL.
CachesStatement caches_statement(db::Connection& conn) {
    const bool memo = table_exists(conn, "CacheMemo");
    const std::vector<std::string> names = column_names(conn, "Caches");
    CachesStatement statement;
    std::string items =
        "c.Code, c.CacheId, c.Name, c.CacheType, c.Container, c.Difficulty, c.Terrain, c.FavPoints, c.Latitude, "
        "c.Longitude, c.PlacedBy, c.OwnerName, c.OwnerId, c.PlacedDate, c.Country, c.State, c.Archived, "
        "c.TempDisabled, c.Status, c.Found, c.ShortHtm, c.LongHtm, c.Symbol, c.UserData, c.User2, c.User3, c.User4, ";
    // Literals stand in for the four memo columns, so the later items keep their numbers with or
    // without CacheMemo.
    items += memo ? "m.ShortDescription, m.LongDescription, m.Hints, m.Url" : "'', '', '', ''";
    for (std::size_t i = 0; i < kOptionalColumns.size(); ++i) {
        const bool present = has_column(names, kOptionalColumns[i].name);
        items += ", ";
        items += present ? kOptionalColumns[i].present : kOptionalColumns[i].absent;
        if (i == kUserFlagColumn) statement.has_user_flag = present;
    }
    // The note belongs to CacheMemo, so its columns are looked up only when that table is there.
    // Either way the item is column 38.
    items += memo && has_column(column_names(conn, "CacheMemo"), "GcNote") ? ", m.GcNote" : ", ''";
    // The LEFT JOIN keeps a cache that has no memo row; its memo columns are NULL and read as
    // absent.
    statement.sql = "SELECT " + items + (memo ? " FROM Caches c LEFT JOIN CacheMemo m ON m.Code = c.Code" : " FROM Caches c");
    return statement;
}

std::string cache_type(const std::string& stored) {
    static constexpr std::array<const char*, 26> kLetters{
        "Project APE Cache", "Letterbox Hybrid", "Cache In Trash Out Event", "Geocaching HQ Celebration",
        "Event Cache", "Community Celebration Event", "Benchmark", "Geocaching HQ", "Wherigo Cache",
        "Giga-Event Cache", nullptr, "Locationless (Reverse) Cache", "Multi-cache", nullptr, "Other",
        "Geocaching HQ Block Party", nullptr, "Earthcache", nullptr, "Traditional Cache", "Unknown Cache",
        "Virtual Cache", "Webcam Cache", "GPS Adventures Exhibit", nullptr, "Mega-Event Cache"};
    const std::string_view type = trim_white_space(stored);
    if (type.empty()) return "Unknown";
    // The letter's distance from 'A' is the index: 'T' is 19 and gives "Traditional Cache".
    // Letters with a null slot, such as 'K', are returned as they are, and so are lower-case
    // letters and longer texts.
    if (type.size() == 1 && type[0] >= 'A' && type[0] <= 'Z' && kLetters[static_cast<std::size_t>(type[0] - 'A')])
        return kLetters[static_cast<std::size_t>(type[0] - 'A')];
    return std::string(type);
}

void apply_status(GpxCache& cache, std::int64_t archived, std::int64_t temp_disabled, const std::string& status) {
    // The Archived column outranks the status letter. A cache is never left both archived and
    // available.
    if (archived != 0) {
        cache.archived = true;
        cache.available = false;
        return;
    }
    const char letter = status.size() == 1 ? ascii_lower(status)[0] : '\0';
    // With Archived at 0 the letter still decides: "X" archives the cache, and "T" makes it
    // unavailable even when TempDisabled is 0. A status that is not exactly one byte long has no
    // influence.
    cache.archived = letter == 'x';
    cache.available = !cache.archived && temp_disabled == 0 && letter != 't';
}

std::optional<std::string> found_date(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    const std::string_view date = trim_white_space(*stored);
    // Fewer than ten bytes cannot hold a full date. What follows the tenth character, such as a
    // time, is cut off, and an all-zero date counts as none.
    if (date.size() < 10) return std::nullopt;
    const std::string_view first = first_characters(date, 10);
    if (first == "0000-00-00") return std::nullopt;
    return std::string(first);
}

std::optional<double> elevation(const std::optional<std::string>& stored, const std::optional<std::string>& resolution) {
    const std::optional<double> value = parsed(stored);
    // The finite test is needed because NaN would pass both comparisons. Heights from -500 to 9000
    // are accepted, both ends included.
    if (!value || !std::isfinite(*value) || *value < -500 || *value > 9000) return std::nullopt;
    const bool resolved = resolution && !trim_white_space(*resolution).empty();
    // A zero counts as unset unless Resolution has text: "0" with a blank Resolution gives
    // nothing, "0" with a filled one gives 0, and "12.5" is kept in both cases.
    if (!resolved && std::fabs(*value) <= 0.000001) return std::nullopt;
    return value;
}

// A row of the caches statement before the lookups are attached: what the
// row itself says about corrected coordinates.
struct CacheRow {
    GpxCache cache;
    bool corrected = false;  // HasCorrected
    std::optional<double> orig_lat, orig_lon;  // LatOriginal, LonOriginal
};

// One row of the caches statement, or absent when it gives no cache.
std::optional<CacheRow> read_cache_row(const db::Statement& s, bool has_user_flag) {
    CacheRow row;
    GpxCache& c = row.cache;
    c.gc_code = normalized_gc_code(text(s, 0));
    // A row needs a code and two readable coordinates. Otherwise it gives no cache, and the caller
    // counts it as skipped; the other fields can be absent or take a default.
    if (c.gc_code.empty()) return std::nullopt;
    const auto lat = parse_real(text(s, 8)), lon = parse_real(text(s, 9));
    if (!lat || !lon) return std::nullopt;
    c.lat = *lat;
    c.lon = *lon;

    c.cache_id = non_empty_trimmed_at(s, 1);
    c.name = trimmed_or(text(s, 2), c.gc_code);
    c.cache_type = cache_type(text(s, 3));
    c.container = trimmed_or(text(s, 4), "Not chosen");
    // real() gives 0 for an unusable value, so testing for more than 0 leaves the field at its
    // initial value then.
    if (const double d = real(s, 5); d > 0) c.difficulty = d;
    if (const double t = real(s, 6); t > 0) c.terrain = t;
    // Zero favorites is a real value, so opt_integer is used here to keep it apart from an absent
    // one.
    if (const auto fav = opt_integer(s, 7); fav && *fav >= 0) c.favorite_points = fav;
    c.placed_by = non_empty_trimmed_at(s, 10);
    c.owner = non_empty_trimmed_at(s, 11);
    if (!c.owner) c.owner = c.placed_by;
    c.owner_id = non_empty_trimmed_at(s, 12);
    if (const auto placed = non_empty_trimmed_at(s, 13)) c.placed_date = std::string(first_characters(*placed, 10));
    c.country = non_empty_trimmed_at(s, 14);
    c.state = non_empty_trimmed_at(s, 15);
    apply_status(c, integer(s, 16), integer(s, 17), text(s, 18));
    c.found = integer(s, 19) != 0;
    c.short_description_html = integer(s, 20) != 0;
    c.long_description_html = integer(s, 21) != 0;
    c.sym = non_empty_trimmed_at(s, 22);
    c.user_data_1 = non_empty_trimmed_at(s, 23);
    c.user_data_2 = non_empty_trimmed_at(s, 24);
    c.user_data_3 = non_empty_trimmed_at(s, 25);
    c.user_data_4 = non_empty_trimmed_at(s, 26);
    c.short_description = non_empty_trimmed_at(s, 27);
    c.long_description = non_empty_trimmed_at(s, 28);
    c.encoded_hints = non_empty_trimmed_at(s, 29);
    c.url = non_empty_trimmed_at(s, 30);
    // From here on the column numbers follow kOptionalColumns and must change together with it.
    row.corrected = integer(s, 31) != 0;
    row.orig_lat = parsed(opt_text(s, 32));
    row.orig_lon = parsed(opt_text(s, 33));
    c.found_date = found_date(opt_text(s, 34));
    c.elevation = elevation(opt_text(s, 35), opt_text(s, 36));
    // Without the column the file says nothing about the flag: the stored one stays.
    if (has_user_flag) c.user_flag = integer(s, 37) != 0;
    c.personal_note = non_empty_trimmed_at(s, 38);
    return row;
}

// The row's cache with the entries of its code that no row before took.
GpxCache with_lookups(CacheRow&& row, Lookups& lookups) {
    GpxCache c = std::move(row.cache);
    c.attributes = Lookups::take(lookups.attributes, c.gc_code).value_or(std::vector<GpxAttribute>{});
    c.logs = Lookups::take(lookups.logs, c.gc_code).value_or(std::vector<GpxLog>{});
    const std::optional<Correction> correction = Lookups::take(lookups.corrections, c.gc_code);
    // Either source is enough: a row in Corrected or the HasCorrected flag. Without both, the
    // row's original coordinates are not passed on.
    c.has_corrected_coords = correction.has_value() || row.corrected;
    if (c.has_corrected_coords) {
        // The two coordinates fall back separately: if the Corrected row has a latitude but no
        // readable longitude, the longitude comes from LonOriginal.
        c.orig_lat = correction && correction->lat ? correction->lat : row.orig_lat;
        c.orig_lon = correction && correction->lon ? correction->lon : row.orig_lon;
    }
    return c;
}

db::Connection open_gsak_file(const std::filesystem::path& path) {
    std::error_code ec;
    // status() follows links, so a link to a regular file is accepted. An error while asking is
    // reported like a file that does not exist.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        throw UserError(fmt::format("GSAK-Datei '{}' wurde nicht gefunden.", path.string()));
    const auto fail_open = [&](const std::string& reason) {
        return UserError(fmt::format("GSAK-Datenbank '{}' konnte nicht geöffnet werden: {}", path.string(), reason));
    };
    // A folder, device or pipe is no database; SQLite would block on a pipe.
    if (!std::filesystem::is_regular_file(status)) throw fail_open("Der Pfad ist keine gewöhnliche Datei.");
    try {
        return db::Connection::open_read_only(path);
    } catch (const db::SqliteError& e) {
        throw fail_open(e.what());
    }
}

}  // namespace

GsakReadResult read_gsak_database(const std::filesystem::path& path) {
    db::Connection conn = open_gsak_file(path);
    bool has_caches = false;
    try {
        has_caches = conn.query_int("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name='Caches')")
                         .value_or(0) != 0;
    } catch (const db::SqliteError&) {
        // SQLite looks at a file's content when the first query runs, so a file that is no
        // database can get as far as this and is reported as having no Caches table.
        has_caches = false;
    }
    if (!has_caches) throw UserError("Die ausgewählte Datei ist keine gültige GSAK-Datenbank (Tabelle 'Caches' fehlt).");

    // The tables are read at once, each group on a connection and thread of
    // its own (they are independent until the rows take their entries); the
    // caches' rows are read here meanwhile and take their entries afterwards,
    // in row order, as if everything had been read one table after the other.
    GsakReadResult result;
    // Declared, like result, before the futures. A future from std::async waits in its destructor,
    // so the tasks cannot outlive what they refer to.
    Lookups lookups;
    auto attributes_and_corrections = std::async(std::launch::async, [&path, &lookups] {
        db::Connection own = open_gsak_file(path);
        if (table_exists(own, "Attributes")) read_attributes(own, lookups);
        if (table_exists(own, "Corrected")) read_corrections(own, lookups);
    });
    // This task writes result.waypoints while the calling thread counts in result.skipped; they
    // are separate members, so neither disturbs the other.
    auto logs_and_waypoints = std::async(std::launch::async, [&path, &lookups, &result] {
        db::Connection own = open_gsak_file(path);
        if (table_exists(own, "Logs")) read_logs(own, lookups);
        if (table_exists(own, "Waypoints")) read_waypoints(own, result.waypoints);
    });
    std::vector<CacheRow> rows;
    const auto read_rows = [&] {
        const CachesStatement statement = caches_statement(conn);
        // Optional so that the statement can be made inside the try block, with its own error
        // text, and still be used in the loop after it.
        std::optional<db::Statement> caches;
        try {
            caches.emplace(conn.prepare(statement.sql));
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Lesen der GSAK-Tabelle 'Caches': {}", e.what()));
        }
        bool first = true;
        for (;;) {
            bool row = false;
            try {
                row = caches->step();
            } catch (const db::SqliteError& e) {
                // A failure before the first row means nothing could be read, so it is an error.
                // After that, the rows already read are kept and the break counts as one skipped
                // row, however many were still to come.
                if (first) throw UserError(fmt::format("Fehler beim Auslesen der GSAK-Caches: {}", e.what()));
                ++result.skipped;  // a row that cannot be fetched ends the reading
                break;
            }
            first = false;
            if (!row) break;
            if (auto cache = read_cache_row(*caches, statement.has_user_flag)) {
                rows.push_back(std::move(*cache));
            } else {
                ++result.skipped;
            }
        }
    };
    std::exception_ptr failure;
    try {
        read_rows();
    } catch (...) {
        failure = std::current_exception();
    }
    // Both are waited for whatever happened here; the lookups' own failures
    // (opening the file again) come after one of the caches statement.
    for (auto* lookup : {&attributes_and_corrections, &logs_and_waypoints}) {
        try {
            // get() waits for the task and rethrows its exception. Once it has returned, what the
            // task wrote can be read here without a lock.
            lookup->get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    result.caches.reserve(rows.size());
    // Entries whose code no row asks for stay behind in lookups and are dropped with it. Waypoints
    // are not matched against the caches here.
    for (CacheRow& row : rows) result.caches.push_back(with_lookups(std::move(row), lookups));
    return result;
}

}  // namespace sorvane::imports
