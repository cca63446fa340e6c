// Reading caches: the cache map of one row, the lists (all, filtered, selected, flagged, with a note),
// get_cache and the counts.
#include "util/ascii_text.h"
#include "db/caches/script_cache_rows.h"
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

// Must equal the number of `put` calls in `cache_row_to_map`, which asserts it; it also sizes the
// first map.
constexpr size_t kCacheMapKeys = 44;

using Row = caches::ScriptCacheRow;

// For columns where a missing value should still read as a number: `difficulty` falls back to 0.0,
// `orig_lat` to the current latitude.
Value float_or(const Row& row, Row::Column col, double fallback) {
    return Value::from_float(row.opt_real(col).value_or(fallback));
}

// One row of the base query as the 44-key cache map; a column that does not read strictly fails the row.
// The keys go in in their byte order: the first map of a run adds each at its end, and its key table then
// serves every later map, which only fills in its values. The map's data sizes are kept with it, so neither
// building nor the size check after the call searches or walks the map.
Value cache_row_to_map(const Row& row, SharedTexts& shared) {
    // False only until a first map has left its key table in `shared`; from then on maps start
    // with their keys in place.
    const bool keyed = !shared.cache_keys.empty();
    rhai::Map m = keyed ? rhai::Map(shared.cache_keys) : rhai::map_with_room(kCacheMapKeys);
    // `next` is the slot the following `put` fills in a keyed map; `text_bytes` adds up the text
    // lengths for the size record at the end.
    size_t text_bytes = 0, next = 0;
    // In a keyed map the value goes to the next slot by position and `key` serves only the
    // assertion. All maps must therefore put the same keys in the same order, without a skipped or
    // conditional `put`, or values would land under the wrong keys.
    auto put = [&](const char* key, Value v) {
        if (!keyed) {
            m.emplace(key, std::move(v));
            return;
        }
        // Vanishes in builds with NDEBUG, so the step to the next slot must stay outside it.
        assert(m.key_at(next) == key);
        m.value_at(next++) = std::move(v);
    };
    // The length is counted in full for each map, even when the text itself is shared with an
    // earlier one.
    auto text = [&](std::string_view value) {
        text_bytes += value.size();
        return shared.text(value);
    };
    auto opt_text = [&](Row::Column col) { return text(row.opt_text(col).value_or(std::string_view())); };
    // For columns whose values repeat across many caches, such as type, container or country; each
    // has its own pool.
    auto pooled = [&](SharedTexts::Pool pool, std::string_view value) {
        text_bytes += value.size();
        return shared.pooled(pool, value);
    };
    auto opt_pooled = [&](SharedTexts::Pool pool, Row::Column col) {
        return pooled(pool, row.opt_text(col).value_or(std::string_view()));
    };
    auto flag = [&](Row::Column col) { return Value::from_bool(row.integer(col) != 0); };
    // Read ahead of the puts because the original coordinates further down fall back to them.
    const double lat = row.real(Row::kLat), lon = row.real(Row::kLon);
    const auto elevation = row.opt_real(Row::kElevation);
    const auto found_log_id = row.opt_integer(Row::kFoundLogId);
    const std::string_view note = row.opt_text(Row::kPersonalNote).value_or(std::string_view());
    // A note of blanks alone counts as no note here, while `personal_note` still returns it
    // untrimmed.
    const bool has_note = !trim_white_space(note).empty();

    // A new key belongs at its place in byte order, and `kCacheMapKeys` must grow with it. A name
    // sorts before its own longer forms: `lon`, then `long_description`, then
    // `long_description_html`.
    put("archived", flag(Row::kArchived));
    put("attribute_count", Value::from_int(row.integer(Row::kAttributeCount)));
    put("available", flag(Row::kAvailable));
    put("cache_id", opt_text(Row::kCacheId));
    put("cache_type", pooled(SharedTexts::CacheType, row.text(Row::kCacheType)));
    put("container", pooled(SharedTexts::Container, row.text(Row::kContainer)));
    put("country", opt_pooled(SharedTexts::Country, Row::kCountry));
    put("difficulty", float_or(row, Row::kDifficulty, 0.0));
    // Stays an empty value when unknown, since 0.0 would be a real height; `has_elevation` tells
    // the two apart.
    put("elevation", elevation ? Value::from_float(*elevation) : Value());
    put("encoded_hints", opt_text(Row::kEncodedHints));
    // A missing count reads as 0, whereas a missing `found_log_id` stays an empty value.
    put("favorite_points", Value::from_int(row.opt_integer(Row::kFavoritePoints).value_or(0)));
    put("found", flag(Row::kFound));
    put("found_date", opt_text(Row::kFoundDate));
    put("found_log_id", found_log_id ? Value::from_int(*found_log_id) : Value());
    put("gc_code", text(row.text(Row::kGcCode)));
    put("gpx_desc", opt_text(Row::kGpxDesc));
    put("has_corrected_coords", flag(Row::kHasCorrectedCoords));
    put("has_elevation", Value::from_bool(elevation.has_value()));
    put("has_personal_note", Value::from_bool(has_note));
    put("lat", Value::from_float(lat));
    put("log_count", Value::from_int(row.integer(Row::kLogCount)));
    put("lon", Value::from_float(lon));
    put("long_description", opt_text(Row::kLongDescription));
    put("long_description_html", flag(Row::kLongDescriptionHtml));
    put("name", text(row.text(Row::kName)));
    // A cache at latitude 50.1 without a stored original reports 50.1 here as well, so scripts can
    // compare the two without a special case.
    put("orig_lat", float_or(row, Row::kOrigLat, lat));
    put("orig_lon", float_or(row, Row::kOrigLon, lon));
    put("owner", opt_text(Row::kOwner));
    put("owner_id", opt_text(Row::kOwnerId));
    put("personal_note", text(note));
    put("placed_by", opt_text(Row::kPlacedBy));
    put("placed_date", opt_text(Row::kPlacedDate));
    put("short_description", opt_text(Row::kShortDescription));
    put("short_description_html", flag(Row::kShortDescriptionHtml));
    put("state", opt_pooled(SharedTexts::State, Row::kState));
    put("sym", opt_pooled(SharedTexts::Sym, Row::kSym));
    put("terrain", float_or(row, Row::kTerrain, 0.0));
    put("url", opt_text(Row::kUrl));
    put("user_data_1", opt_text(Row::kUserData1));
    put("user_data_2", opt_text(Row::kUserData2));
    put("user_data_3", opt_text(Row::kUserData3));
    put("user_data_4", opt_text(Row::kUserData4));
    put("user_flag", flag(Row::kUserFlag));
    put("waypoint_count", Value::from_int(row.integer(Row::kWaypointCount)));
    // Taken before the map is moved into its value, after which `m` must not be asked for its
    // size.
    const size_t entries = m.size();
    assert(entries == kCacheMapKeys);
    // Must also happen before the move. Only the first map gives its table away.
    if (!keyed) shared.cache_keys = m.key_table();
    Value map = Value::from_map(std::move(m));
    rhai::SizeCache* sizes = map.size_cache();
    // The values are all plain, so the sizes are known without a walk: 44 entries and the text
    // bytes counted above. A `put` whose text bypasses the two counting helpers would make this
    // record wrong.
    sizes->sizes = {0, entries, text_bytes};
    sizes->valid = true;
    return map;
}

// Every row of the list that `keep` accepts, as maps in the list's order. A row that cannot be read fails
// the call: a list that silently lacks caches would mislead the script.
template <class Keep>
Value cache_maps(MacroRunState& state, caches::ScriptCacheSet set, Keep keep) {
    return db_step([&] {
        rhai::Array maps;
        rhai::DataSizes sizes;
        // Lives for one list, whose maps share their keys and repeated texts through it.
        SharedTexts shared;
        caches::visit_script_caches(*state.connection, set, [&](const Row& row) {
            // Tested before the map is built, so a row that is not wanted costs no conversion.
            if (!keep(row)) return;
            maps.push_back(cache_row_to_map(row, shared));
            // Adds up the records of the maps: three caches give 132 map entries.
            sizes += maps.back().size_cache()->sizes;
        });
        // The list's own elements come on top, 3 in that example. This must precede the move,
        // which leaves `maps` without a dependable size.
        sizes.arrays += maps.size();
        Value list = Value::from_array(std::move(maps));
        list.size_cache()->sizes = sizes;
        list.size_cache()->valid = true;
        return list;
    });
}

// Here the set given to the query makes the whole choice.
Value all_rows(MacroRunState& state, caches::ScriptCacheSet set) {
    return cache_maps(state, set, [](const Row&) { return true; });
}

// Visits all caches and keeps the wanted ones, so the result has the order of the visit, not that
// of `codes`. A code listed twice gives one map, and a code without a row gives none.
Value maps_for_codes(MacroRunState& state, const std::vector<std::string>& codes) {
    // Saves the walk through all caches when nothing is filtered or selected.
    if (codes.empty()) return Value::from_array({});
    std::unordered_set<std::string> wanted;
    // Both sides are upper-cased, so `gc1ab` finds a row stored as `GC1AB`.
    for (const auto& code : codes) wanted.insert(ascii_upper(code));
    return cache_maps(state, caches::ScriptCacheSet::All,
                      [&](const Row& row) { return wanted.contains(ascii_upper(row.text(Row::kGcCode))); });
}

Value get_cache(MacroRunContext& run, rhai::NativeCall&, Args a) {
    return db_step([&] {
        // Stays the empty value when no row is visited, which is the script's answer for an
        // unknown code.
        Value found;
        // Uses the texts kept in the run's state, so a script that looks up caches in a loop
        // builds the key table only once.
        caches::visit_script_cache(run.state.statements, arg_text(a, 0),
                                   [&](const Row& row) { found = cache_row_to_map(row, run.state.lookup_texts); });
        return found;
    });
}

Value cache_count(MacroRunContext& run, rhai::NativeCall&, Args) {
    // Counted by the database, without building any map.
    return db_step([&] { return Value::from_int(caches::count_caches(*run.state.connection)); });
}

}  // namespace

std::vector<ScriptFunctionRow> cache_reading_function_rows() {
    return {
        {"cache_count", {}, cache_count},
        {"filtered_count", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             // The length of the code list, without a look at the database. It can exceed the
             // length of `filtered_caches()` when a code is listed twice or has no row; the same
             // holds for the selected ones.
             return Value::from_int(static_cast<int64_t>(r.state.filtered_codes.size()));
         }},
        {"selected_count", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return Value::from_int(static_cast<int64_t>(r.state.selected_codes.size()));
         }},
        {"caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, caches::ScriptCacheSet::All);
         }},
        {"filtered_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return maps_for_codes(r.state, r.state.filtered_codes);
         }},
        {"selected_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return maps_for_codes(r.state, r.state.selected_codes);
         }},
        {"flagged_caches", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, caches::ScriptCacheSet::Flagged);
         }},
        {"caches_with_note", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             return all_rows(r.state, caches::ScriptCacheSet::WithNote);
         }},
        {"get_cache", {ParamType::String}, get_cache},
    };
}

}  // namespace sorvane
