// The registry of a macro run: every form with its name and parameter types, in registration order.
#include "macros/script_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane::testing {
namespace {

std::string type_text(rhai::ParamType t) {
    switch (t) {
        case rhai::ParamType::Any: return "any";
        case rhai::ParamType::Bool: return "bool";
        case rhai::ParamType::Int: return "int";
        case rhai::ParamType::Float: return "float";
        case rhai::ParamType::String: return "string";
        case rhai::ParamType::Array: return "array";
        case rhai::ParamType::Map: return "map";
        default: return "other";
    }
}

// One line per form: "name(types)". The 125 forms of the macro API, and sleep in seconds beside sleep in ms.
const std::vector<std::string> kExpectedForms = {
    "log(any)",
    "cache_count()", "filtered_count()", "selected_count()", "caches()", "filtered_caches()", "selected_caches()",
    "flagged_caches()", "caches_with_note()", "get_cache(string)",
    "list_filter_presets()", "apply_filter_preset(string)", "set_filter(map)", "set_search(string)",
    "set_filter_codes(array)", "clear_filter()", "set_selection(array)", "clear_selection()",
    "search_description(string)", "search_description(string,string)",
    "search_description_any(array)", "search_description_any(array,string)",
    "search_description_all(array)", "search_description_all(array,string)",
    "description_contains(string,string)", "description_contains(string,string,string)",
    "description_contains_any(string,array)", "description_contains_any(string,array,string)",
    "description_contains_all(string,array)", "description_contains_all(string,array,string)",
    "waypoints(string)", "attributes(string)", "has_attribute(string,int)", "has_attribute(string,int,bool)",
    "logs(string)", "sql_query(string)",
    "set_user_data(string,int,string)", "append_user_data(string,int,string)", "set_user_flag(string,bool)",
    "clear_all_user_flags()", "set_personal_note(string,string)", "append_personal_note(string,string)",
    "clear_personal_note(string)", "set_found(string,bool)", "set_found_date(string,string)",
    "set_status(string,bool,bool)", "set_status(string,string)", "set_name(string,string)",
    "set_favorite_points(string,int)", "set_elevation(string,any)", "set_coords(string,float,float,bool)",
    "set_coords(string,float,float)",
    "create_cache(map)", "create_cache(string,string)", "upsert_cache(map)", "update_cache(string,map)",
    "set_cache_type(string,string)", "set_container(string,string)", "set_difficulty(string,any)",
    "set_terrain(string,any)", "set_owner(string,string)", "set_placed_by(string,string)",
    "set_placed_date(string,string)", "set_country(string,string)", "set_state(string,string)",
    "set_url(string,string)", "set_short_description(string,string)", "set_short_description(string,string,bool)",
    "set_long_description(string,string)", "set_long_description(string,string,bool)",
    "add_waypoint(string,map)", "set_waypoint(string,map)", "delete_waypoint(string)", "add_log(string,map)",
    "delete_log(string)", "set_hint(string,string)", "set_attribute(string,int,bool)",
    "remove_attribute(string,int)", "delete_cache(string)",
    "distance_km(float,float,float,float)", "bearing(float,float,float,float)", "has_home_coords()", "home_lat()",
    "home_lon()", "distance_from_home(float,float)", "bearing_from_home(float,float)", "rot13(string)",
    "strip_html(string)", "round(float,int)", "to_int(any)", "to_float(any)",
    "show_form(map)", "alert(string,string)", "alert(string)", "confirm(string,string)", "confirm(string)",
    "prompt(string,string,string)", "prompt(string,string)",
    "sleep(int)", "sleep(float)",
    "browser_open(string)", "browser_new_tab(string)", "browser_show()", "browser_url()", "browser_title()",
    "browser_tabs()", "browser_select_tab(int)", "browser_close_tab(int)", "browser_reload()", "browser_back()",
    "browser_forward()", "send_to_project_gc(array)", "send_to_project_gc(array,string)",
    "browser_wait_load()", "browser_wait_load(int)", "browser_wait_selector(string)",
    "browser_wait_selector(string,int)", "browser_text()", "browser_text(string)", "browser_texts(string)",
    "browser_html()", "browser_html(string)", "browser_attr(string,string)", "browser_click(string)",
    "browser_fill(string,string)", "browser_eval(string)",
};

TEST(MacroFunctionTable, HoldsEveryFormInRegistrationOrder) {
    std::vector<std::string> forms;
    for (const auto& row : macro_function_table()) {
        std::string form = std::string(row.name) + "(";
        for (size_t i = 0; i < row.params.size(); ++i) form += (i ? "," : "") + type_text(row.params[i]);
        forms.push_back(form + ")");
    }
    EXPECT_EQ(kExpectedForms.size(), 126u);
    EXPECT_EQ(forms, kExpectedForms);
}

}  // namespace
}  // namespace sorvane::testing
