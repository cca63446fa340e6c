// Reading caches: the cache map of one row, the lists (all, filtered, selected, flagged, with a note),
// get_cache and the counts.
#include "util/ascii_text.h"
#include "db/caches/column_reading.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "macros/shared_texts.h"
#include "util/unicode_text.h"

#include <cassert>
#include <unordered_set>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

constexpr const char* kCacheSelect =
    "SELECT c.gc_code, c.name, c.cache_type, c.container, c.difficulty, c.terrain, c.favorite_points, c.lat, "
    "c.lon, c.has_corrected_coords, c.orig_lat, c.orig_lon, c.owner, c.placed_date, c.country, c.state, "
    "c.available, c.archived, c.found, c.found_date, c.short_description, c.long_description, c.encoded_hints, "
    "c.url, c.user_data_1, c.user_data_2, c.user_data_3, c.user_data_4, "
    "(SELECT COUNT(*) FROM waypoints w WHERE w.parent_gc_code = c.gc_code), "
    "(SELECT COUNT(*) FROM cache_logs l WHERE l.gc_code = c.gc_code), "
    "(SELECT COUNT(*) FROM cache_attributes a WHERE a.gc_code = c.gc_code), c.elevation, c.placed_by, "
    "c.owner_id, c.cache_id, c.found_log_id, c.short_description_html, c.long_description_html, c.gpx_desc, "
    "c.sym, c.user_flag, c.personal_note FROM caches c";

std::string cache_select(std::string_view suffix) { return std::string(kCacheSelect) + std::string(suffix); }

constexpr size_t kCacheMapKeys = 44;

Value float_or(const db::Statement& st, int col, double fallback) {
    return Value::from_float(caches::read_opt_real(st, col).value_or(fallback));
}

// One row of the base query as the 44-key cache map; a column that does not read strictly fails the row.
// The keys go in in their byte order: the first map of a run adds each at its end, and its key table then
// serves every later map, which only fills in its values. The map's data sizes are kept with it, so neither
// building nor the size check after the call searches or walks the map.
Value cache_row_to_map(const db::Statement& st, SharedTexts& shared) {
    using namespace caches;
    const bool keyed = !shared.cache_keys.empty();
    rhai::Map m = keyed ? rhai::Map(shared.cache_keys) : rhai::map_with_room(kCacheMapKeys);
    size_t text_bytes = 0, next = 0;
    auto put = [&](const char* key, Value v) {
        if (!keyed) {
            m.emplace(key, std::move(v));
            return;
        }
        assert(m.key_at(next) == key);
        m.value_at(next++) = std::move(v);
    };
    auto text = [&](std::string_view value) {
        text_bytes += value.size();
        return shared.text(value);
    };
    auto opt_text = [&](int col) { return text(read_opt_text_view(st, col).value_or(std::string_view())); };
    auto pooled = [&](SharedTexts::Pool pool, std::string_view value) {
        text_bytes += value.size();
        return shared.pooled(pool, value);
    };
    auto opt_pooled = [&](SharedTexts::Pool pool, int col) {
        return pooled(pool, read_opt_text_view(st, col).value_or(std::string_view()));
    };
    auto flag = [&](int col) { return Value::from_bool(read_integer(st, col) != 0); };
    const double lat = read_real(st, 7), lon = read_real(st, 8);
    const auto elevation = read_opt_real(st, 31);
    const auto found_log_id = read_opt_integer(st, 35);
    const std::string_view note = read_opt_text_view(st, 41).value_or(std::string_view());
    const bool has_note = !trim_white_space(note).empty();

    put("archived", flag(17));
    put("attribute_count", Value::from_int(read_integer(st, 30)));
    put("available", flag(16));
    put("cache_id", opt_text(34));
    put("cache_type", pooled(SharedTexts::CacheType, read_text_view(st, 2)));
    put("container", pooled(SharedTexts::Container, read_text_view(st, 3)));
    put("country", opt_pooled(SharedTexts::Country, 14));
    put("difficulty", float_or(st, 4, 0.0));
    put("elevation", elevation ? Value::from_float(*elevation) : Value());
    put("encoded_hints", opt_text(22));
    put("favorite_points", Value::from_int(read_opt_integer(st, 6).value_or(0)));
    put("found", flag(18));
    put("found_date", opt_text(19));
    put("found_log_id", found_log_id ? Value::from_int(*found_log_id) : Value());
    put("gc_code", text(read_text_view(st, 0)));
    put("gpx_desc", opt_text(38));
    put("has_corrected_coords", flag(9));
    put("has_elevation", Value::from_bool(elevation.has_value()));
    put("has_personal_note", Value::from_bool(has_note));
    put("lat", Value::from_float(lat));
    put("log_count", Value::from_int(read_integer(st, 29)));
    put("lon", Value::from_float(lon));
    put("long_description", opt_text(21));
    put("long_description_html", flag(37));
    put("name", text(read_text_view(st, 1)));
    put("orig_lat", float_or(st, 10, lat));
    put("orig_lon", float_or(st, 11, lon));
    put("owner", opt_text(12));
    put("owner_id", opt_text(33));
    put("personal_note", text(note));
    put("placed_by", opt_text(32));
    put("placed_date", opt_text(13));
    put("short_description", opt_text(20));
    put("short_description_html", flag(36));
    put("state", opt_pooled(SharedTexts::State, 15));
    put("sym", opt_pooled(SharedTexts::Sym, 39));
    put("terrain", float_or(st, 5, 0.0));
    put("url", opt_text(23));
    put("user_data_1", opt_text(24));
    put("user_data_2", opt_text(25));
    put("user_data_3", opt_text(26));
    put("user_data_4", opt_text(27));
    put("user_flag", flag(40));
    put("waypoint_count", Value::from_int(read_integer(st, 28)));
    const size_t entries = m.size();
    assert(entries == kCacheMapKeys);
    if (!keyed) shared.cache_keys = m.key_table();
    Value map = Value::from_map(std::move(m));
    rhai::SizeCache* sizes = map.size_cache();
    sizes->sizes = {0, entries, text_bytes};
    sizes->valid = true;
    return map;
}

// Every row of the base query with `suffix` that `keep` accepts, as maps in the statement's order. A row
// that cannot be read fails the call: a list that silently lacks caches would mislead the script.
template <class Keep>
Value cache_maps(MacroRunState& state, std::string_view suffix, Keep keep) {
    return db_step([&] {
        auto st = state.connection->prepare(cache_select(suffix));
        rhai::Array maps;
        rhai::DataSizes sizes;
        SharedTexts shared;
        while (st.step())
            if (keep(st)) {
                maps.push_back(cache_row_to_map(st, shared));
                sizes += maps.back().size_cache()->sizes;
            }
        sizes.arrays += maps.size();
        Value list = Value::from_array(std::move(maps));
        list.size_cache()->sizes = sizes;
        list.size_cache()->valid = true;
        return list;
    });
}

Value all_rows(MacroRunState& state, std::string_view suffix) {
    return cache_maps(state, suffix, [](const db::Statement&) { return true; });
}

Value maps_for_codes(MacroRunState& state, const std::vector<std::string>& codes) {
    if (codes.empty()) return Value::from_array({});
    std::unordered_set<std::string> wanted;
    for (const auto& code : codes) wanted.insert(ascii_upper(code));
    return cache_maps(state, " ORDER BY c.gc_code ASC", [&](const db::Statement& st) {
        return wanted.contains(ascii_upper(caches::read_text_view(st, 0)));
    });
}

std::optional<Value> cache_by(MacroRunState& state, const std::string& sql, std::string_view code) {
    return db_step([&]() -> std::optional<Value> {
        CachedStatement st(state, sql);
        st->bind(1, code);
        if (!st->step()) return std::nullopt;
        return cache_row_to_map(*st, state.lookup_texts);
    });
}

Value get_cache(MacroRunContext& run, rhai::NativeCall&, Args a) {
    static const std::string kExact = cache_select(" WHERE c.gc_code = ?1 LIMIT 1");
    static const std::string kAnyCase = cache_select(" WHERE UPPER(c.gc_code) = UPPER(?1) LIMIT 1");
    const std::string_view code = trim_white_space(arg_text(a, 0));
    if (code.empty()) return Value();
    if (auto found = cache_by(run.state, kExact, code)) return *found;
    const std::string upper = ascii_upper(code);
    if (upper != code)
        if (auto found = cache_by(run.state, kExact, upper)) return *found;
    return cache_by(run.state, kAnyCase, code).value_or(Value());
}

Value cache_count(MacroRunContext& run, rhai::NativeCall&, Args) {
    return db_step([&] {
        auto st = run.state.connection->prepare("SELECT COUNT(*) FROM caches");
        st.step();
        return Value::from_int(caches::read_integer(st, 0));
    });
}

}  // namespace

std::vector<ScriptFunctionRow> cache_reading_function_rows() {
    return {
        {"cache_count", {}, cache_count},
        {"filtered_count", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return Value::from_int(static_cast<int64_t>(r.state.filtered_codes.size()));
         }},
        {"selected_count", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return Value::from_int(static_cast<int64_t>(r.state.selected_codes.size()));
         }},
        {"caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, " ORDER BY c.gc_code ASC");
         }},
        {"filtered_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return maps_for_codes(r.state, r.state.filtered_codes);
         }},
        {"selected_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return maps_for_codes(r.state, r.state.selected_codes);
         }},
        {"flagged_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, " WHERE c.user_flag != 0 ORDER BY c.gc_code ASC");
         }},
        {"caches_with_note", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, " WHERE TRIM(COALESCE(c.personal_note, '')) != '' ORDER BY c.gc_code ASC");
         }},
        {"get_cache", {ParamType::String}, get_cache},
    };
}

}  // namespace sorvane
