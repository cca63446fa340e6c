#pragma once
// The script functions of a macro run: one row per registered form, in registration order. Each family of
// functions lives in its own file and hands its rows to the one table (script_function_table.cpp).
#include "macros/macro_run_state.h"
#include "rhai/rhai.h"

#include <span>
#include <string>
#include <vector>

namespace sorvane {

using ScriptFn = rhai::Value (*)(MacroRunContext& run, rhai::NativeCall& call, std::span<rhai::Value> args);

struct ScriptFunctionRow {
    const char* name;
    std::vector<rhai::ParamType> params;
    ScriptFn fn;
};

// The whole table in registration order.
const std::vector<ScriptFunctionRow>& macro_function_table();

// Registers every row, each bound to `run` (which outlives the engine).
void register_macro_functions(rhai::Engine& engine, MacroRunContext& run);

// The families, each in its own file.
std::vector<ScriptFunctionRow> output_function_rows();    // log
std::vector<ScriptFunctionRow> cache_reading_function_rows();     // cache_count ... get_cache
std::vector<ScriptFunctionRow> filter_steering_function_rows();   // list_filter_presets ... clear_selection
std::vector<ScriptFunctionRow> description_search_function_rows();  // search_description ... description_contains_all
std::vector<ScriptFunctionRow> child_row_reader_function_rows();  // waypoints, attributes, has_attribute, logs
std::vector<ScriptFunctionRow> sql_query_function_rows();         // sql_query
std::vector<ScriptFunctionRow> cache_setter_function_rows();      // set_user_data ... set_coords
std::vector<ScriptFunctionRow> cache_field_function_rows();       // create_cache ... set_long_description
std::vector<ScriptFunctionRow> child_row_writer_function_rows();  // add_waypoint ... delete_cache
std::vector<ScriptFunctionRow> utility_function_rows();   // distance_km ... to_float
std::vector<ScriptFunctionRow> dialog_function_rows();    // show_form, alert, confirm, prompt
std::vector<ScriptFunctionRow> sleep_function_rows();     // sleep
std::vector<ScriptFunctionRow> browser_function_rows();   // browser_open ... browser_eval

}  // namespace sorvane
