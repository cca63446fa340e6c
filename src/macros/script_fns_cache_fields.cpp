// The cache field writer: a map of column names and values, every value checked and converted, written
// with one UPDATE composed for the call; and the functions built on it (update_cache, upsert_cache,
// create_cache and the one-field setters).
#include "db/caches/column_writes.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <variant>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

using SqlValue = caches::ColumnValue;
using Assignments = caches::ColumnAssignments;

// How a value is read and what happens when it is empty: the two `Required` readers and `Status`
// raise an error, the other text and number readers write an empty column value. `Status` is the
// one reader that fills two columns.
enum class Reader { Bool, Text, TrimmedText, RequiredText, Number, RequiredNumber, Elevation, Integer, Status };

// The column can differ from the script's key: `hint` writes `encoded_hints`. Messages use the
// key, the statement uses the column.
struct FieldRule {
    const char* column;
    Reader reader;
    // Each rule in the table that reads a `Number`, `RequiredNumber` or `Elevation` gives its own
    // range; the other readers do not look at these two.
    double min = 0, max = 0;  // the range of numbers (both 0: none)
};

// The list of keys a script may write. Column names come from these rules and not from the
// script's map, so a key without a rule cannot reach the statement. The table is built once, on
// first use, and then only read.
const std::map<std::string, FieldRule, std::less<>>& field_rules() {
    using enum Reader;
    static const std::map<std::string, FieldRule, std::less<>> rules = {
        {"archived", {"archived", Bool}},
        {"available", {"available", Bool}},
        {"cache_id", {"cache_id", TrimmedText}},
        {"cache_type", {"cache_type", RequiredText}},
        {"container", {"container", RequiredText}},
        {"country", {"country", TrimmedText}},
        {"difficulty", {"difficulty", Number, 1.0, 5.0}},
        {"elevation", {"elevation", Elevation, -500, 9000}},
        {"encoded_hints", {"encoded_hints", Text}},
        {"favorite_points", {"favorite_points", Integer}},
        {"found", {"found", Bool}},
        {"found_date", {"found_date", TrimmedText}},
        {"found_log_id", {"found_log_id", Integer}},
        {"gpx_desc", {"gpx_desc", Text}},
        {"has_corrected_coords", {"has_corrected_coords", Bool}},
        {"hint", {"encoded_hints", Text}},
        {"lat", {"lat", RequiredNumber, -90, 90}},
        {"lon", {"lon", RequiredNumber, -180, 180}},
        {"long_description", {"long_description", Text}},
        {"long_description_html", {"long_description_html", Bool}},
        {"name", {"name", RequiredText}},
        {"orig_lat", {"orig_lat", Number, -90, 90}},
        {"orig_lon", {"orig_lon", Number, -180, 180}},
        {"owner", {"owner", TrimmedText}},
        {"owner_id", {"owner_id", TrimmedText}},
        {"personal_note", {"personal_note", Text}},
        {"placed_by", {"placed_by", TrimmedText}},
        {"placed_date", {"placed_date", TrimmedText}},
        {"short_description", {"short_description", Text}},
        {"short_description_html", {"short_description_html", Bool}},
        {"state", {"state", TrimmedText}},
        {"status", {"available", Status}},
        {"sym", {"sym", TrimmedText}},
        {"terrain", {"terrain", Number, 1.0, 5.0}},
        {"url", {"url", TrimmedText}},
        {"user_data_1", {"user_data_1", Text}},
        {"user_data_2", {"user_data_2", Text}},
        {"user_data_3", {"user_data_3", Text}},
        {"user_data_4", {"user_data_4", Text}},
        {"user_flag", {"user_flag", Bool}},
    };
    return rules;
}

// The limits stand here a second time as text, so a changed range in the table needs its message
// changed too. The last line serves `lon` and `orig_lon`, and would also catch a new ranged key
// that has no branch of its own.
std::string range_message(std::string_view fn, std::string_view key) {
    if (key == "difficulty" || key == "terrain") return fmt::format("{}(): '{}' muss zwischen 1.0 und 5.0 liegen.", fn, key);
    if (key == "elevation") return fmt::format("{}(): 'elevation' muss zwischen -500 und 9000 Metern liegen.", fn);
    if (key == "lat" || key == "orig_lat") return fmt::format("{}(): '{}' muss zwischen -90 und 90 liegen.", fn, key);
    return fmt::format("{}(): '{}' muss zwischen -180 und 180 liegen.", fn, key);
}


// An absent text becomes the empty column value and must be handled before the dereference below.
// Untrimmed text is moved on as it is, so leading and trailing blanks of notes and descriptions
// survive.
SqlValue text_value(std::optional<std::string> text, bool trim) {
    if (!text) return std::monostate{};
    return trim ? std::string(trim_white_space(*text)) : std::move(*text);
}

// Checks one entry and appends its assignment(s).
void assign_field(Assignments& out, std::string_view fn, const std::string& key, const FieldRule& rule, const Value& v) {
    using enum Reader;
    // Each case raises its error before it adds an assignment. The caller writes only after the
    // last entry, so an error here leaves the row as it was.
    switch (rule.reader) {
        // Flags are stored as the integers 1 and 0.
        case Bool: out.add(rule.column, int64_t{map_bool_field(v, key) ? 1 : 0}); return;
        case Text: out.add(rule.column, text_value(map_text_field(v, key), false)); return;
        case TrimmedText: out.add(rule.column, text_value(map_text_field(v, key), true)); return;
        case RequiredText: {
            auto text = map_text_field(v, key);
            if (!text) raise(fmt::format("{}(): '{}' darf nicht leer sein.", fn, key));
            out.add(rule.column, text_value(std::move(text), true));
            return;
        }
        case Number:
        case RequiredNumber:
        case Elevation: {
            // The three number readers share this path and differ only in how they treat an empty
            // value and in the rounding.
            auto x = map_number_field(v, key);
            if (!x) {
                // Coordinates may not be emptied, while `difficulty`, `orig_lat` or `elevation`
                // may.
                if (rule.reader == RequiredNumber) raise(fmt::format("{}(): '{}' darf nicht leer sein.", fn, key));
                out.add(rule.column, std::monostate{});
                return;
            }
            // Both limits are allowed values, so a terrain of 1.0 or 5.0 passes. The check sees
            // the number before rounding: an elevation of 9000.04 is refused although it would
            // round to 9000.0.
            if (*x < rule.min || *x > rule.max) raise(range_message(fn, key));
            out.add(rule.column, rule.reader == Elevation ? round_to_tenth(*x) : *x);
            return;
        }
        case Integer: {
            auto n = map_integer_field(v, key);
            // A limit for this one key, with 0 allowed. `found_log_id` uses the same reader and
            // may be negative.
            if (n && key == "favorite_points" && *n < 0)
                raise(fmt::format("{}(): 'favorite_points' darf nicht negativ sein.", fn));
            // Both branches are wrapped because the conditional operator needs one common type.
            out.add(rule.column, n ? SqlValue(*n) : SqlValue(std::monostate{}));
            return;
        }
        case Status: {
            auto text = map_text_field(v, key);
            // An empty value and an unknown word both end without flags and get the same message.
            auto flags = text ? status_flags(*text) : std::nullopt;
            if (!flags) raise(fmt::format("{}(): 'status' muss \"active\", \"disabled\" oder \"archived\" sein.", fn));
            // The columns are named here because one status sets both; the rule's own column is
            // not used. `first` is the available flag, `second` the archived one.
            out.add("available", int64_t{flags->first ? 1 : 0});
            out.add("archived", int64_t{flags->second ? 1 : 0});
            return;
        }
    }
}

// Writes the fields of one existing cache with one UPDATE after every value passed its check; answers the
// number of rows changed (0 without a writable key, when no statement runs).
int64_t update_cache_fields(db::Connection& conn, const std::string& code, const rhai::Map& fields, std::string_view fn) {
    // Collects the assignments of all entries first, so that one bad value stops the whole update
    // and not just its own field.
    Assignments set;
    for (const auto& [key, item] : fields) {  // ascending byte order of the keys
        // The code names the row and is not a field to write. Skipping it lets create and upsert
        // pass on their map unchanged.
        if (key == "gc_code") continue;
        auto rule = field_rules().find(key);
        // The first unknown key in byte order is the one reported: with `zzz` and `abc` in the map
        // the message names `abc`. A map from `get_cache` cannot be passed back whole, as it holds
        // computed keys such as `attribute_count` that have no rule.
        if (rule == field_rules().end()) raise(fmt::format("{}(): Unbekanntes Cache-Feld '{}'.", fn, key));
        assign_field(set, fn, key, rule->second, item.deref());
    }
    // `code` is used as given, so callers look up the stored spelling first.
    return db_step([&] { return caches::write_columns(conn, code, set); });
}

// The trimmed, ASCII upper-cased `gc_code` of a map; `fn` names the caller in the messages.
std::string required_code(const rhai::Map& map, std::string_view fn) {
    // A missing key and a key without a text get different messages.
    const Value* v = map_find(map, "gc_code");
    if (!v) raise(fmt::format("{}(): Feld 'gc_code' ist erforderlich.", fn));
    auto code = map_text_field(*v, "gc_code");
    if (!code) raise(fmt::format("{}(): 'gc_code' darf nicht leer sein.", fn));
    return normalized_gc_code(*code);
}

// Works in two steps: a row is inserted with the columns it needs, using fallbacks, and then the
// same map goes through `update_cache_fields`, which checks and writes all its keys. A bad value
// in another field therefore raises only after the insert. Callers run this inside `writing_call`.
std::string create_cache_from_map(MacroRunState& state, const rhai::Map& map, std::string_view fn) {
    const std::string code = required_code(map, fn);
    if (resolve_gc_code(state, code))
        raise(fmt::format("{}(): Cache '{}' existiert bereits (nutze update_cache oder upsert_cache).", fn, code));
    // The fallback lasts only for a missing key. A `name` that is present without a text passes
    // here, but the update further down refuses it.
    auto text_or = [&](const char* key, std::string fallback) {
        const Value* v = map_find(map, key);
        auto text = v ? map_text_field(*v, key) : std::nullopt;
        return text ? std::string(trim_white_space(*text)) : fallback;
    };
    // Likewise for the coordinates: a missing `lat` stays 0.0, one that is present without a
    // number is refused by the update.
    auto number_or_zero = [&](const char* key) {
        const Value* v = map_find(map, key);
        return (v ? map_number_field(*v, key) : std::nullopt).value_or(0.0);
    };
    // A cache created without a name is called by its code.
    const std::string name = text_or("name", code);
    const std::string type = text_or("cache_type", "Traditional Cache");
    const std::string container = text_or("container", "Other");
    const double lat = number_or_zero("lat"), lon = number_or_zero("lon");
    // Written as a negated "in range" so that NaN fails too: every comparison with NaN is false,
    // and a plain "greater than" test would let it through.
    if (!(std::abs(lat) <= 90 && std::abs(lon) <= 180))
        raise(fmt::format("{}(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).", fn));
    try {
        // Only errors of the database are caught and given the code in their message.
        caches::insert_cache_row(*state.connection, {code, name, type, container, lat, lon});
    } catch (const db::SqliteError& e) {
        raise(fmt::format("DB-Fehler beim Erstellen von '{}': {}", code, e.what()));
    }
    // Writes name, type and coordinates a second time when the map has them, which keeps one set
    // of checks for create and update.
    update_cache_fields(*state.connection, code, map, fn);
    // Only once the row is written: a code deleted earlier in the run and created again must no
    // longer be listed as deleted.
    state.deleted_codes.erase(code);
    record_changed(state, code);
    return code;
}

Value create_cache(MacroRunContext& r, rhai::NativeCall&, Args a) {
    rhai::Map fields;
    // One argument is a complete map. The two-argument form builds a map from code and name, so
    // both take the same path.
    if (a.size() == 1) fields = arg(a, 0).as_map();
    else fields = {{"gc_code", arg(a, 0)}, {"name", arg(a, 1)}};
    return writing_call(r.state, [&] { return Value::from_string(create_cache_from_map(r.state, fields, "create_cache")); });
}

Value upsert_cache(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const rhai::Map& fields = arg(a, 0).as_map();
    return writing_call(r.state, [&] {
        const std::string code = required_code(fields, "upsert_cache");
        auto stored = resolve_gc_code(r.state, code);
        // The create path reads the code and looks it up once more itself, so it also holds when
        // called directly.
        if (!stored) return Value::from_string(create_cache_from_map(r.state, fields, "upsert_cache"));
        update_cache_fields(*r.state.connection, *stored, fields, "upsert_cache");
        // Recorded whatever number of rows the update reports, unlike in `update_cache`. The
        // answer is the stored spelling of the code, or for a new cache the normalized one.
        record_changed(r.state, *stored);
        return Value::from_string(*stored);
    });
}

Value update_cache(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        // An unknown cache is answered with false and raises no error, whereas an unknown field or
        // a bad value does raise.
        if (!code) return Value::from_bool(false);
        // With an empty map no statement runs and the cache is not recorded as changed, yet the
        // script still gets true, which means that the cache exists.
        if (update_cache_fields(*r.state.connection, *code, arg(a, 1).as_map(), "update_cache") > 0)
            record_changed(r.state, *code);
        return Value::from_bool(true);
    });
}

// A one-field setter: its value (and an html flag) under its key, through the same writer.
template <const char* Key, const char* FlagKey = nullptr>
Value set_field(MacroRunContext& r, rhai::NativeCall& call, Args a) {
    return writing_call(r.state, [&] {
        auto code = resolve_gc_code(r.state, arg_text(a, 0));
        if (!code) return Value::from_bool(false);
        rhai::Map fields{{Key, arg(a, 1)}};
        // Without a third argument the stored html flag stays as it is; it is not reset to false.
        // Setters without a flag key never get here.
        if (FlagKey && a.size() > 2) fields.emplace(FlagKey, arg(a, 2));
        // The name the script called goes into the messages, so an error reads `set_difficulty():
        // ...`.
        update_cache_fields(*r.state.connection, *code, fields, call.fn_name());
        record_changed(r.state, *code);
        return Value::from_bool(true);
    });
}

// Named arrays because a template argument may not point to a string literal.
constexpr char kCacheType[] = "cache_type", kContainer[] = "container", kDifficulty[] = "difficulty",
               kTerrain[] = "terrain", kOwner[] = "owner", kPlacedBy[] = "placed_by", kPlacedDate[] = "placed_date",
               kCountry[] = "country", kState[] = "state", kUrl[] = "url", kShort[] = "short_description",
               kShortHtml[] = "short_description_html", kLong[] = "long_description",
               kLongHtml[] = "long_description_html";

constexpr auto S = ParamType::String;
constexpr auto B = ParamType::Bool;
constexpr auto M = ParamType::Map;
// Lets `set_difficulty` and `set_terrain` accept whole numbers, decimals or an empty value; the
// field's reader decides what is valid.
constexpr auto Any = ParamType::Any;

}  // namespace

// Overloads that differ in length share one function, which looks at the number of its arguments:
// `create_cache` and the two description setters.
std::vector<ScriptFunctionRow> cache_field_function_rows() {
    return {
        {"create_cache", {M}, create_cache},
        {"create_cache", {S, S}, create_cache},
        {"upsert_cache", {M}, upsert_cache},
        {"update_cache", {S, M}, update_cache},
        {"set_cache_type", {S, S}, set_field<kCacheType>},
        {"set_container", {S, S}, set_field<kContainer>},
        {"set_difficulty", {S, Any}, set_field<kDifficulty>},
        {"set_terrain", {S, Any}, set_field<kTerrain>},
        {"set_owner", {S, S}, set_field<kOwner>},
        {"set_placed_by", {S, S}, set_field<kPlacedBy>},
        {"set_placed_date", {S, S}, set_field<kPlacedDate>},
        {"set_country", {S, S}, set_field<kCountry>},
        {"set_state", {S, S}, set_field<kState>},
        {"set_url", {S, S}, set_field<kUrl>},
        {"set_short_description", {S, S}, set_field<kShort, kShortHtml>},
        {"set_short_description", {S, S, B}, set_field<kShort, kShortHtml>},
        {"set_long_description", {S, S}, set_field<kLong, kLongHtml>},
        {"set_long_description", {S, S, B}, set_field<kLong, kLongHtml>},
    };
}

}  // namespace sorvane
