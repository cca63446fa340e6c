/*
 * Collects the rows of the function families into one list and registers each of them with a
 * script engine. The list is built on the first request and then reused, and its order is the
 * order of the families in the loop. A script call runs through a small closure that puts the
 * macro run in front of the script's arguments.
 */
#include "macros/script_functions.h"

namespace sorvane {

const std::vector<ScriptFunctionRow>& macro_function_table() {
    static const std::vector<ScriptFunctionRow> table = [] {
        std::vector<ScriptFunctionRow> rows;
        for (auto family : {output_function_rows, cache_reading_function_rows, filter_steering_function_rows,
                            description_search_function_rows, child_row_reader_function_rows,
                            sql_query_function_rows, cache_setter_function_rows, cache_field_function_rows,
                            child_row_writer_function_rows, utility_function_rows, dialog_function_rows,
                            sleep_function_rows, browser_function_rows}) {
            auto part = family();
            rows.insert(rows.end(), part.begin(), part.end());
        }
        return rows;
    }();
    return table;
}

void register_macro_functions(rhai::Engine& engine, MacroRunContext& run) {
    for (const auto& row : macro_function_table()) {
        ScriptFn fn = row.fn;
        // The closure stays with the engine after this function returns, so it keeps the run's
        // address.
        MacroRunContext* ctx = &run;
        engine.register_fn(row.name, row.params,
                           [fn, ctx](rhai::NativeCall& call, std::span<rhai::Value> args) { return fn(*ctx, call, args); });
    }
}

}  // namespace sorvane
