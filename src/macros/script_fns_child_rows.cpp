// The child rows of a cache (attributes, logs, additional waypoints), its hint, and the deletion of a whole
// cache: the three readers and has_attribute, then the writers.
#include "util/ascii_text.h"
#include "db/caches/child_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/delete_caches_by_code.h"
#include "db/caches/field_writes.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <chrono>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

// The code the readers query: the stored one, or the trimmed upper-case text when no cache has it.
std::string reader_code(MacroRunState& state, std::string_view code) {
    // An unknown code is no error for the readers: the query still runs with the normalized text,
    // and a script gets an empty array when no rows are stored under it.
    if (auto stored = resolve_gc_code(state, code)) return *stored;
    return normalized_gc_code(code);
}

// A reader's rows, each as a map; a row that does not read as expected fails the call.
template <class ReadRows, class RowToMap>
Value read_rows(MacroRunState& state, std::string_view code, ReadRows read, RowToMap to_map) {
    // The code lookup, the query and the conversion of the rows share one step, so a failure in
    // the middle gives the script an error and not a partly filled array. The readers run outside
    // writing_call because they change nothing.
    return db_step([&] {
        rhai::Array rows;
        for (const auto& row : read(state.statements, reader_code(state, code))) rows.push_back(Value::from_map(to_map(row)));
        return Value::from_array(std::move(rows));
    });
}

Value attributes(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return read_rows(r.state, arg_text(a, 0), caches::read_child_attributes, [](const caches::ChildAttribute& row) {
        return rhai::Map{{"attribute_id", Value::from_int(row.attribute_id)},
                         {"inc", Value::from_bool(row.inc)},
                         {"name", Value::from_string(row.name)}};
    });
}

Value logs(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return read_rows(r.state, arg_text(a, 0), caches::read_child_logs, [](const caches::ChildLog& row) {
        return rhai::Map{{"log_id", Value::from_string(row.log_id)},
                         {"log_date", Value::from_string(row.log_date)},
                         {"log_type", Value::from_string(row.log_type)},
                         {"finder", Value::from_string(row.finder)},
                         {"text", Value::from_string(row.text)}};
    });
}

Value waypoints(MacroRunContext& r, rhai::NativeCall&, Args a) {
    // Comment and url are optional in the row but reach the script as an empty string when absent,
    // so the map has the same keys and value types for each waypoint.
    return read_rows(r.state, arg_text(a, 0), caches::read_child_waypoints, [](const caches::ChildWaypoint& row) {
        return rhai::Map{{"code", Value::from_string(row.code)},
                         {"prefix", Value::from_string(row.prefix)},
                         {"name", Value::from_string(row.name)},
                         {"waypoint_type", Value::from_string(row.waypoint_type)},
                         {"lat", Value::from_float(row.lat)},
                         {"lon", Value::from_float(row.lon)},
                         {"comment", Value::from_string(row.comment.value_or(std::string()))},
                         {"url", Value::from_string(row.url.value_or(std::string()))}};
    });
}

// Not resolved: the trimmed code, then its ASCII upper case, each compared exactly.
Value has_attribute(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string_view code = trim_white_space(arg_text(a, 0));
    if (code.empty()) return Value::from_bool(false);
    // None is kept apart from false: without a third argument no value of inc is asked for, while
    // an explicit false is passed on as a condition.
    const std::optional<bool> inc = a.size() > 2 ? std::optional(arg(a, 2).as_bool()) : std::nullopt;
    auto stored_under = [&](std::string_view text) {
        return db_step([&] { return caches::holds_attribute(r.state.statements, text, arg(a, 1).as_int(), inc); });
    };
    if (stored_under(code)) return Value::from_bool(true);
    const std::string upper = ascii_upper(code);
    // The second query runs only if upper-casing changed something. For "gc1ab" both "gc1ab" and
    // "GC1AB" are tried, for "GC1AB" just the one.
    return Value::from_bool(upper != code && stored_under(upper));
}

// The English attribute names of the geocaching site by id; 16 and 68 have none.
std::string attribute_name(int64_t id) {
    // The position in the table is the attribute id, so the entries must keep their order and the
    // ids without a name need their nullptr. Removing such a gap would shift every later name by
    // one.
    static constexpr const char* kNames[] = {
        nullptr, "Dogs", "Access or parking fee", "Climbing gear required", "Boat required", "Scuba gear required",
        "Recommended for kids", "Takes less than one hour", "Scenic view", "Significant hike", "Difficult climb",
        "May require wading", "May require swimming", "Available 24/7", "Recommended at night",
        "Available in winter", nullptr, "Poisonous plants", "Dangerous animals", "Ticks", "Abandoned mine",
        "Cliff / falling rocks", "Hunting area", "Dangerous area", "Wheelchair accessible", "Parking nearby",
        "Public transit nearby", "Drinking water nearby", "Public restrooms nearby", "Telephone nearby",
        "Picnic tables nearby", "Camping nearby", "Bicycles", "Motorcycles", "Quads", "Off-road vehicles",
        "Snowmobiles", "Horses", "Campfires", "Thorns", "Stealth required", "Stroller accessible",
        "Needs maintenance", "Watch for livestock", "Flashlight required", "Lost and Found Tour", "Trucks / RVs",
        "Field puzzle", "UV light required", "Snowshoes required", "Cross country skis required",
        "Special tool required", "Night cache", "Park and grab", "Abandoned structure", "Short hike (< 1 km)",
        "Medium hike (1 km\u201310 km)", "Long hike (> 10 km)", "Fuel nearby", "Food nearby", "Wireless beacon",
        "Partnership cache", "Seasonal access", "Recommended for tourists", "Tree climbing required",
        "Front yard (private residence)", "Teamwork cache", "GeoTour", nullptr, "Bonus cache", "Power trail",
        "Challenge cache", "Solution checker"};
    // Catches an entry added or lost by mistake, though not two that are swapped. A new name at
    // the end needs this count and the bound in the next test raised together.
    static_assert(std::size(kNames) == 73);
    // The range is tested before the table is read, so negative and large ids never index it. Id 1
    // gives "Dogs"; 0, 16 and 73 fall through to "Attribute #0", "Attribute #16" and "Attribute
    // #73".
    if (id > 0 && id < 73 && kNames[id]) return kNames[id];
    return fmt::format("Attribute #{}", id);
}

void record_all(MacroRunState& state, const std::vector<std::string>& codes) {
    // An empty list is fine and records nothing, which is the usual case for a log or waypoint
    // that had no earlier holder.
    for (const auto& code : codes) record_changed(state, code);
}

Value delete_cache(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        if (!code) return Value::from_bool(false);
        // If no row went, the answer is false and no deletion is recorded, so the run does not
        // report a cache it did not remove.
        if (db_step([&] { return caches::delete_cache_rows(*r.state.connection, *code); }) == 0)
            return Value::from_bool(false);
        // Recorded as deleted and not as changed, unlike in the other writers, because the cache
        // itself is gone.
        record_deleted(r.state, *code);
        return Value::from_bool(true);
    });
}

Value set_hint(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        if (!code) return Value::from_bool(false);
        const std::string_view hint = arg_text(a, 1);
        // Only a blank hint is turned into none. Any other text is handed over untrimmed, so line
        // breaks and indents in it survive.
        const auto stored = trim_white_space(hint).empty() ? std::nullopt : std::optional(hint);
        db_step([&] { caches::write_encoded_hints(*r.state.connection, *code, stored); });
        record_changed(r.state, *code);
        return Value::from_bool(true);
    });
}

Value set_attribute(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        if (!code) return Value::from_bool(false);
        const int64_t id = arg(a, 1).as_int();
        // The name stored with the attribute is derived from the id, not given by the script. Any
        // id is accepted, because attribute_name has a fallback for those outside its table.
        db_step([&] { caches::write_attribute(r.state.statements, *code, id, arg(a, 2).as_bool(), attribute_name(id)); });
        record_changed(r.state, *code);
        return Value::from_bool(true);
    });
}

Value remove_attribute(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        if (!code) return Value::from_bool(false);
        const int64_t removed =
            db_step([&] { return caches::remove_attribute(r.state.statements, *code, arg(a, 1).as_int()); });
        // Nothing matched the id, so the cache is not recorded as changed and the script can tell
        // this from a real removal.
        if (removed == 0) return Value::from_bool(false);
        record_changed(r.state, *code);
        return Value::from_bool(true);
    });
}

// A text value of a writer's map: absent, `()` and blank give none; `trim` drops the white space around it.
std::optional<std::string> map_text(const rhai::Map& map, std::string_view key, bool trim = true) {
    const Value* v = map_find(map, key);
    // A missing key and a value without text both end as none, so callers can supply their default
    // with a single value_or.
    if (!v) return std::nullopt;
    auto text = map_text_field(*v, key);
    if (text && trim) return std::string(trim_white_space(*text));
    return text;
}

std::optional<double> map_number(const rhai::Map& map, std::string_view key) {
    const Value* v = map_find(map, key);
    // None stands for a missing key here too; what a present value may be is decided by
    // map_number_field.
    return v ? map_number_field(*v, key) : std::nullopt;
}

// Microseconds since 1970 by the system clock, never below the previous default id of the run plus one.
int64_t default_log_micros(MacroRunState& state) {
    using namespace std::chrono;
    // The template argument is spelled out because count() may return another integer type than
    // the literal. A clock set before 1970 gives 0 instead of a negative number.
    const int64_t now = std::max<int64_t>(0, duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    // Keeps default ids distinct and rising within a run, even if two logs fall in one microsecond
    // or the clock is set back: with 1000 as the last value, a clock reading of 990 or 1000 gives
    // 1001, and one of 5000 gives 5000.
    state.last_default_log_micros = std::max(now, state.last_default_log_micros + 1);
    return state.last_default_log_micros;
}

std::string current_utc_date(MacroRunState& state) {
    return db_step([&] {
        CachedStatement st(state, "SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now')");
        st->step();
        // The text is copied into a string because the view refers to memory of the statement,
        // which is released when this lambda ends.
        return std::string(caches::read_text_view(*st, 0));
    });
}

Value add_log(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        // Raises where other writers answer false, since the result of add_log is the id of the
        // log and has no value for failure.
        if (!code) raise(fmt::format("add_log(): Cache '{}' existiert nicht.", arg_text(a, 0)));
        const rhai::Map& map = arg(a, 1).as_map();
        auto log_id = map_text(map, "log_id");
        auto log_date = map_text(map, "log_date");
        auto log_type = map_text(map, "log_type");
        auto finder = map_text(map, "finder");
        auto finder_id = map_text(map, "finder_id");
        // The log text keeps its outer white space, whereas the short fields above are trimmed.
        auto text = map_text(map, "text", false);
        const Value* encoded_value = map_find(map, "encoded");
        // A missing key counts as false, and map_bool_field is called only for a value that is
        // there.
        const bool encoded = encoded_value && map_bool_field(*encoded_value, "encoded");
        auto log_lat = map_number(map, "log_lat");
        auto log_lon = map_number(map, "log_lon");
        // The default id is built from the stored cache code and the counter, for example
        // MACRO_GC1AB_5000. The counter advances only when the script gave no id of its own.
        const std::string id = log_id ? *log_id : fmt::format("MACRO_{}_{}", *code, default_log_micros(r.state));
        const std::string date = log_date ? *log_date : current_utc_date(r.state);
        // A log id of another cache moves that log here: its old cache changes too.
        const auto old_parents = db_step([&] { return caches::log_holders(r.state.statements, id); });
        // The former holders were read just above, before this write: once the row belongs to the
        // new cache, the old parent could no longer be found.
        db_step([&] {
            caches::write_log(r.state.statements, caches::NewLog{id, *code, date, log_type.value_or("Write note"),
                                                                 finder.value_or(""), text.value_or(""), finder_id,
                                                                 encoded, log_lat, log_lon});
        });
        record_all(r.state, old_parents);
        record_changed(r.state, *code);
        // The script gets the id back, which for a generated one is its only direct way to address
        // the log later, for instance in delete_log.
        return Value::from_string(id);
    });
}

Value delete_log(MacroRunContext& r, rhai::NativeCall&, Args a) {
    // The log is found by its id alone, so no cache code is resolved. A blank id answers false
    // without starting a writing call.
    const std::string_view id = trim_white_space(arg_text(a, 0));
    if (id.empty()) return Value::from_bool(false);
    return writing_call(r.state, [&] {
        // The removal itself reports which cache held the log, as this cannot be looked up
        // afterwards. That cache is the one to record as changed.
        const auto holder = db_step([&] { return caches::remove_log(r.state.statements, id); });
        if (!holder) return Value::from_bool(false);
        record_changed(r.state, *holder);
        return Value::from_bool(true);
    });
}

bool waypoint_code_taken(MacroRunState& state, const std::string& candidate) {
    return db_step([&] { return caches::waypoint_code_taken(state.statements, candidate); });
}

// WP (or the prefix) and the parent code without its first two characters; numbered on when taken.
std::string generate_waypoint_code(MacroRunState& state, std::string_view fn, const std::string& parent,
                                   const std::string& prefix) {
    // A code of one or two characters is kept whole, so that the suffix never becomes empty for a
    // parent that has a code.
    const std::string suffix = parent.size() > 2 ? parent.substr(2) : parent;
    // For the parent GC1AB the base is "WP1AB" without a prefix and "PK1AB" with the prefix "PK".
    const std::string base = (prefix.empty() ? std::string("WP") : prefix) + suffix;
    if (!waypoint_code_taken(state, base)) return base;
    // Each try costs a query, and the first free number wins: if WP1AB and WP1AB_1 are taken, the
    // result is WP1AB_2. The upper limit makes the search end.
    for (int n = 1; n <= 9999; ++n) {
        std::string candidate = fmt::format("{}_{}", base, n);
        if (!waypoint_code_taken(state, candidate)) return candidate;
    }
    // Reached only when the base and all 9999 numbered codes are taken. Raising here avoids
    // falling back on a taken code, which would move or overwrite an existing waypoint.
    raise(fmt::format("{}(): Kein freier Wegpunkt-Code für '{}'.", fn, parent));
}

Value write_waypoint(MacroRunContext& r, rhai::NativeCall& call, Args a) {
    // add_waypoint and set_waypoint share this handler, so the name of the call is fetched for the
    // messages.
    const std::string_view fn = call.fn_name();
    return writing_call(r.state, [&] {
        auto parent = resolve_gc_code(r.state, arg_text(a, 0));
        if (!parent) raise(fmt::format("{}(): Eltern-Cache '{}' existiert nicht.", fn, arg_text(a, 0)));
        const rhai::Map& map = arg(a, 1).as_map();
        const std::string prefix = ascii_upper(map_text(map, "prefix").value_or(""));
        // A missing or blank code becomes the empty string, which the next line takes as the
        // request to generate one. A given code is upper-cased and used even if it exists already.
        const std::string given = ascii_upper(map_text(map, "code").value_or(""));
        const std::string code = given.empty() ? generate_waypoint_code(r.state, fn, *parent, prefix) : given;
        // The defaults are filled in from the map alone: a field left out gets its default here
        // and not the value of an existing waypoint of that code. The name falls back to the final
        // code, generated or given.
        const std::string name = map_text(map, "name").value_or(code);
        const std::string type = map_text(map, "waypoint_type").value_or("Waypoint");
        const double lat = map_number(map, "lat").value_or(0.0);
        const double lon = map_number(map, "lon").value_or(0.0);
        // Runs before the first write, so a waypoint refused for its range leaves the stored rows
        // untouched. The limits 90 and 180 themselves are accepted.
        if (std::abs(lat) > 90 || std::abs(lon) > 180)
            raise(fmt::format("{}(): Ungültige Wegpunkt-Koordinaten (Lat -90..90, Lon -180..180).", fn));
        auto comment = map_text(map, "comment", false);
        auto url = map_text(map, "url");
        // A code of another cache's waypoint moves it here: its old cache changes too.
        const auto old_parents = db_step([&] { return caches::waypoint_holders(r.state.statements, code); });
        // The earlier holders of this code have been read by now. After the write the row names
        // the new parent, and the old caches would go unrecorded.
        db_step([&] {
            caches::write_waypoint(r.state.statements,
                                   caches::NewWaypoint{code, *parent, prefix, name, type, lat, lon, comment, url});
        });
        // The earlier holders come first, then the parent that now has the waypoint.
        record_all(r.state, old_parents);
        record_changed(r.state, *parent);
        // Returns the code in its stored form, which can differ from the given one: "pk1ab" comes
        // back as "PK1AB".
        return Value::from_string(code);
    });
}

Value delete_waypoint(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string_view code = trim_white_space(arg_text(a, 0));
    if (code.empty()) return Value::from_bool(false);
    return writing_call(r.state, [&] {
        // Every parent of the rows that go, not only the first.
        const auto parents = db_step([&] { return caches::remove_waypoints_any_case(r.state.statements, code); });
        // An empty list means that no row was removed, so false is given and nothing is recorded.
        if (parents.empty()) return Value::from_bool(false);
        record_all(r.state, parents);
        return Value::from_bool(true);
    });
}

constexpr auto S = ParamType::String;
constexpr auto I = ParamType::Int;
constexpr auto B = ParamType::Bool;
constexpr auto M = ParamType::Map;

}  // namespace

std::vector<ScriptFunctionRow> child_row_reader_function_rows() {
    // has_attribute appears twice because its handler tells the two forms apart by the argument
    // count.
    return {
        {"waypoints", {S}, waypoints},
        {"attributes", {S}, attributes},
        {"has_attribute", {S, I}, has_attribute},
        {"has_attribute", {S, I, B}, has_attribute},
        {"logs", {S}, logs},
    };
}

std::vector<ScriptFunctionRow> child_row_writer_function_rows() {
    // The writers of logs and waypoints take a Map, whose fields the handlers check themselves.
    // The first two rows differ in their name alone.
    return {
        {"add_waypoint", {S, M}, write_waypoint},
        {"set_waypoint", {S, M}, write_waypoint},
        {"delete_waypoint", {S}, delete_waypoint},
        {"add_log", {S, M}, add_log},
        {"delete_log", {S}, delete_log},
        {"set_hint", {S, S}, set_hint},
        {"set_attribute", {S, I, B}, set_attribute},
        {"remove_attribute", {S, I}, remove_attribute},
        {"delete_cache", {S}, delete_cache},
    };
}

}  // namespace sorvane
