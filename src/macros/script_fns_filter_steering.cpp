// Filter and selection steering: the run records what the interface is to show after the run (presets, a
// custom filter, the quick search, code lists, the selection) and keeps its own code lists current.
#include "util/ascii_text.h"
#include "db/caches/column_reading.h"
#include "db/caches/script_cache_rows.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "macros/script_values.h"
#include "util/unicode_text.h"

#include <unordered_map>
#include <unordered_set>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

// Each code text once (by its ASCII upper case), trimmed, in the order of first occurrence; elements that
// are not strings are skipped.
std::vector<std::string> collect_code_list(const Value& list) {
    std::vector<std::string> codes;
    std::unordered_set<std::string> seen;
    for (const auto& item : list.deref().as_array()) {
        const Value& v = item.deref();
        if (!v.is_string()) continue;
        const std::string_view code = trim_white_space(v.as_string());
        // The upper case form serves only as the key for finding duplicates; the list keeps the
        // spelling met first. For example [" gc1a ", 5, "GC1A", ""] gives just "gc1a".
        if (code.empty() || !seen.insert(ascii_upper(code)).second) continue;
        codes.emplace_back(code);
    }
    return codes;
}

// Keeps the codes that resolve_gc_code finds, in its returned form, and drops the others silently.
// The counts returned to the script can therefore be lower than the length of the list it passed.
std::vector<std::string> accepted_codes(MacroRunState& state, const Value& list) {
    std::vector<std::string> accepted;
    for (const auto& code : collect_code_list(list))
        if (auto stored = resolve_gc_code(state, code)) accepted.push_back(std::move(*stored));
    return accepted;
}

// Nested values go through rename_nested_filter_keys before they are stored; Plain values are
// stored as converted.
enum class KeyValue { Plain, Nested };

struct FilterKey {
    const char* filter_key;
    KeyValue value;
};

// Built once, on the first call. The string_view keys point at string literals, so they stay valid
// for the whole program; a key made from a temporary string would dangle. Several script names may
// share one filter key, as "owner" and "owner_query" do.
const std::unordered_map<std::string_view, FilterKey>& filter_keys() {
    using enum KeyValue;
    static const std::unordered_map<std::string_view, FilterKey> keys = {
        {"name", {"nameQuery", Plain}},
        {"name_query", {"nameQuery", Plain}},
        {"name_operator", {"nameOperator", Plain}},
        {"name_rules", {"nameRules", Nested}},
        {"name_rule_groups", {"nameRuleGroups", Nested}},
        {"owner", {"ownerQuery", Plain}},
        {"owner_query", {"ownerQuery", Plain}},
        {"region", {"regionQuery", Plain}},
        {"region_query", {"regionQuery", Plain}},
        {"gc_codes", {"gcCodes", Plain}},
        {"map_area", {"mapArea", Nested}},
        {"found_status", {"foundStatus", Plain}},
        {"found_from", {"foundFrom", Plain}},
        {"found_to", {"foundTo", Plain}},
        {"placed_from", {"placedFrom", Plain}},
        {"placed_to", {"placedTo", Plain}},
        {"stale_days", {"staleDays", Plain}},
        {"min_terrain", {"minTerrain", Plain}},
        {"max_terrain", {"maxTerrain", Plain}},
        {"min_difficulty", {"minDifficulty", Plain}},
        {"max_difficulty", {"maxDifficulty", Plain}},
        {"min_favorites", {"minFavorites", Plain}},
        {"max_favorites", {"maxFavorites", Plain}},
        {"min_elevation", {"minElevation", Plain}},
        {"max_elevation", {"maxElevation", Plain}},
        {"min_distance_km", {"minDistanceKm", Plain}},
        {"max_distance_km", {"maxDistanceKm", Plain}},
        {"distance_center_mode", {"distanceCenterMode", Plain}},
        {"distance_center_lat", {"distanceCenterLat", Plain}},
        {"distance_center_lon", {"distanceCenterLon", Plain}},
        {"distance_center_label", {"distanceCenterLabel", Plain}},
        {"only_with_hint", {"onlyWithHint", Plain}},
        {"only_with_waypoints", {"onlyWithWaypoints", Plain}},
        {"only_corrected_coords", {"onlyCorrectedCoords", Plain}},
        {"only_missing_coords", {"onlyMissingCoords", Plain}},
        {"only_no_logs", {"onlyNoLogs", Plain}},
        {"only_needs_maintenance", {"onlyNeedsMaintenance", Plain}},
        {"min_consecutive_dnfs", {"minConsecutiveDnfs", Plain}},
        {"last_found_older_than_days", {"lastFoundOlderThanDays", Plain}},
        {"log_text", {"logTextQuery", Plain}},
        {"log_text_query", {"logTextQuery", Plain}},
        {"log_type", {"logTypeFilter", Plain}},
        {"log_type_filter", {"logTypeFilter", Plain}},
        {"log_text_operator", {"logTextOperator", Plain}},
        {"log_rule_groups", {"logRuleGroups", Nested}},
        {"description_rules", {"descriptionRules", Nested}},
        {"description_rule_groups", {"descriptionRuleGroups", Nested}},
        {"user_data_rules", {"userDataRules", Nested}},
    };
    return keys;
}

// Rule lists and areas written in snake_case reach the interface's readers under their camelCase names.
void rename_nested_filter_keys(Json& value) {
    static constexpr std::pair<const char*, const char*> kRenames[] = {
        {"log_type", "logType"}, {"radius_km", "radiusKm"}, {"attribute_id", "attributeId"}};
    if (value.is_array()) {
        for (auto& item : value) rename_nested_filter_keys(item);
    } else if (value.is_object()) {
        // Keys of an object can't be changed in place, so a new object is built and swapped in.
        // Children are renamed before they are moved, which covers any depth: {"rules":
        // [{"radius_km": 5}]} becomes {"rules": [{"radiusKm": 5}]}.
        Json renamed = Json::object();
        for (auto& [key, item] : value.items()) {
            rename_nested_filter_keys(item);
            std::string name = key;
            for (const auto& [from, to] : kRenames)
                if (key == from) name = to;
            renamed[name] = std::move(item);
        }
        value = std::move(renamed);
    }
}

// The search text is kept apart from the filter because it goes to its own field of the action. No
// value means the script gave no usable "search" entry and the current search stays; an empty
// string clears it.
struct NormalizedFilter {
    Json filter = Json::object();
    std::optional<std::string> search_text;
};

// Translates the script's map into the filter object of the interface. When two script names lead
// to the same filter key, the later one in key order wins: with both "name" and "name_query"
// given, "name_query" is visited second and sets nameQuery.
NormalizedFilter normalize_macro_filter(const rhai::Map& map) {
    NormalizedFilter out;
    for (const auto& [key, item] : map) {  // ascending byte order of the keys
        Json value = script_value_to_json(item);
        // A string sets the search and null clears it; a value of another type is ignored. In each
        // case the key stays out of the filter object.
        if (key == "search") {
            if (value.is_string()) out.search_text = value.get<std::string>();
            else if (value.is_null()) out.search_text = "";
            continue;
        }
        // Shorthand for a single rule: "cave" becomes one descriptionRules entry that looks for
        // "cave" in field "both". A blank or non-string value adds nothing. A "description_rules"
        // entry in the same map is visited later and replaces this rule.
        if (key == "description") {
            if (value.is_string() && !trim_white_space(value.get_ref<const std::string&>()).empty())
                out.filter["descriptionRules"] = Json::array(
                    {Json{{"field", "both"}, {"operator", "contains"}, {"term", value}, {"combinator", "and"}}});
            continue;
        }
        auto known = filter_keys().find(key);
        // An unknown key is passed on under its own name, but its inner keys are still renamed. So
        // "min_terrain" arrives as minTerrain, while an unlisted "foo_bar" stays "foo_bar".
        if (known == filter_keys().end() || known->second.value == KeyValue::Nested) rename_nested_filter_keys(value);
        out.filter[known == filter_keys().end() ? key : std::string(known->second.filter_key)] = std::move(value);
    }
    return out;
}

// The preset whose name equals `name` with ASCII letters compared without regard to case.
const Json* find_preset(const Json& presets, std::string_view name) {
    // Entries without a string name are passed over, and the first match wins. The result points
    // into presets, so it is valid only as long as that list is not changed.
    for (const auto& preset : presets) {
        auto it = preset.find("name");
        if (it != preset.end() && it->is_string() && equals_ignoring_ascii_case(it->get_ref<const std::string&>(), name))
            return &preset;
    }
    return nullptr;
}

// A blank or unknown name returns false before the action is touched, so an earlier filter stays
// in force. On success the preset's id replaces a custom filter and a code list, while the
// recorded search text stays. The preset is not evaluated here, so filtered_codes keeps its
// content.
Value apply_filter_preset(MacroRunContext& run, rhai::NativeCall&, Args a) {
    const std::string_view name = trim_white_space(arg_text(a, 0));
    if (name.empty()) return Value::from_bool(false);
    const Json* preset = find_preset(run.state.saved_presets, name);
    if (!preset) return Value::from_bool(false);
    auto& action = run.state.filter_action;
    action.clear_filter = false;
    action.preset_id = preset->value("id", std::string());
    action.custom_filter.reset();
    action.filter_gc_codes.reset();
    return Value::from_bool(true);
}

Value set_filter(MacroRunContext& run, rhai::NativeCall&, Args a) {
    // Converted before the action is changed, so an exception in the conversion leaves the
    // recorded steering as it was.
    NormalizedFilter normalized = normalize_macro_filter(arg(a, 0).as_map());
    auto& action = run.state.filter_action;
    action.clear_filter = false;
    action.preset_id.reset();
    action.custom_filter = std::move(normalized.filter);
    // Without a usable "search" entry an earlier set_search stays in effect.
    if (normalized.search_text) action.search_text = std::move(normalized.search_text);
    return Value::from_bool(true);
}

// Records the codes for the interface and makes them the run's own filtered list at once, so both
// hold the same codes. The result is the number of codes accepted, which is 0 for an empty list or
// one with only unknown codes.
Value set_filter_codes(MacroRunContext& run, rhai::NativeCall&, Args a) {
    auto codes = accepted_codes(run.state, arg(a, 0));
    auto& action = run.state.filter_action;
    action.clear_filter = false;
    action.preset_id.reset();
    // This has to be the copy, since the next line moves codes away; for the same reason the
    // returned count is read from filtered_codes.
    action.filter_gc_codes = codes;
    run.state.filtered_codes = std::move(codes);
    return Value::from_int(static_cast<int64_t>(run.state.filtered_codes.size()));
}

Value clear_filter(MacroRunContext& run, rhai::NativeCall&, Args) {
    // Read before anything is changed, so a failing database step leaves both the run's list and
    // the recorded action untouched.
    std::vector<std::string> all = db_step([&] { return caches::codes_in_row_order(*run.state.connection); });
    run.state.filtered_codes = std::move(all);
    auto& action = run.state.filter_action;
    action.clear_filter = true;
    action.preset_id.reset();
    action.custom_filter.reset();
    // An empty text, not a reset: the search is to be cleared, whereas no value would leave it
    // alone.
    action.search_text = "";
    action.filter_gc_codes.reset();
    return Value::from_bool(true);
}

// Works like set_filter_codes but on the selection pair alone; the filter and filtered_codes are
// not affected.
Value set_selection(MacroRunContext& run, rhai::NativeCall&, Args a) {
    auto codes = accepted_codes(run.state, arg(a, 0));
    run.state.filter_action.selection_codes = codes;
    run.state.selected_codes = std::move(codes);
    return Value::from_int(static_cast<int64_t>(run.state.selected_codes.size()));
}

}  // namespace

std::vector<ScriptFunctionRow> filter_steering_function_rows() {
    return {
        {"list_filter_presets", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             rhai::Array names;
             // A preset without a name still adds an entry, "", so positions in the result match
             // those in saved_presets.
             for (const auto& preset : r.state.saved_presets)
                 names.push_back(Value::from_string(preset.value("name", std::string())));
             return Value::from_array(std::move(names));
         }},
        {"apply_filter_preset", {ParamType::String}, apply_filter_preset},
        {"set_filter", {ParamType::Map}, set_filter},
        {"set_search", {ParamType::String}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             r.state.filter_action.search_text = std::string(arg_text(a, 0));
             return Value::from_bool(true);
         }},
        {"set_filter_codes", {ParamType::Array}, set_filter_codes},
        {"clear_filter", {}, clear_filter},
        {"set_selection", {ParamType::Array}, set_selection},
        {"clear_selection", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) {
             // Empties the same two lists that set_selection fills, so the run and the interface
             // agree on the selection.
             r.state.selected_codes.clear();
             r.state.filter_action.selection_codes = std::vector<std::string>();
             return Value::from_bool(true);
         }},
    };
}

}  // namespace sorvane
