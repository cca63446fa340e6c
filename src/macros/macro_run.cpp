#include "macros/macro_run.h"

#include "db/instr_function.h"
#include "db/open_connections.h"
#include "db/fts/description_index.h"
#include "macros/browser_call_scanner.h"
#include "macros/script_functions.h"
#include "macros/macro_storage.h"
#include "rhai/rhai.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace sorvane {

void MacroRunState::push_output_line(std::string line) {
    if (output_lines.size() < kMacroOutputLimit) {
        output_lines.push_back(std::move(line));
    } else if (!output_truncated) {
        output_truncated = true;
        output_lines.push_back(fmt::format("... (Ausgabe nach {} Zeilen gekürzt)", kMacroOutputLimit));
    }
}

Json MacroFilterAction::to_json() const {
    Json j = Json::object();
    if (preset_id) j["presetId"] = *preset_id;
    if (custom_filter) j["customFilter"] = *custom_filter;
    if (search_text) j["searchText"] = *search_text;
    j["clearFilter"] = clear_filter;
    if (filter_gc_codes) j["filterGcCodes"] = *filter_gc_codes;
    if (selection_codes) j["selectionCodes"] = *selection_codes;
    return j;
}

Json MacroRunResult::to_json() const {
    Json j = Json::object();
    j["success"] = success;
    j["dryRun"] = dry_run;
    j["output"] = output;
    j["error"] = error ? Json(*error) : Json(nullptr);
    j["errorLine"] = error_line ? Json(*error_line) : Json(nullptr);
    j["cachesUpdated"] = changed_codes.size();
    j["cachesDeleted"] = deleted_codes.size();
    j["durationMs"] = duration_ms;
    j["changedGcCodes"] = changed_codes;
    j["deletedGcCodes"] = deleted_codes;
    if (filter_action) j["filterAction"] = filter_action->to_json();
    return j;
}

void MacroRunContext::wait_outside_snapshot(const std::function<void()>& wait, rhai::Position pos) {
    db::Transaction* transaction = state.transaction;
    const bool released = transaction && transaction->end_if_unwritten();
    wait();
    if (cancel.cancelled()) throw rhai::Error(rhai::ErrorKind::Terminated, "Script terminated", pos);
    if (!released) return;
    try {
        transaction->begin_again();
    } catch (const db::SqliteError& e) {
        throw rhai::ScriptError(fmt::format("Transaktion konnte nicht gestartet werden: {}", e.what()));
    }
}

namespace {

std::vector<ScriptFunctionRow> log_rows() {
    return {{"log", {rhai::ParamType::Any}, [](MacroRunContext& run, rhai::NativeCall&, std::span<rhai::Value> a) {
                 run.state.push_output_line(rhai::to_display(a[0].deref()));
                 return rhai::Value();
             }}};
}

// A setting SQLite refuses leaves the run on SQLite's default for it.
void apply_setting(db::Connection& conn, std::string_view pragma) {
    try {
        conn.exec(pragma);
    } catch (const db::SqliteError&) {
    }
}

void configure_engine(rhai::Engine& engine, MacroRunState& state, const MacroRunInputs& in, RunCancel& cancel) {
    auto& limits = engine.limits();
    limits.max_operations = 5'000'000;
    limits.max_call_levels = 32;
    limits.max_expr_depth = 64;
    limits.max_function_expr_depth = 32;
    limits.max_string_size = kMacroMaxStringBytes;
    limits.max_array_size = kMacroMaxArrayItems;
    limits.max_map_size = kMacroMaxMapEntries;
    engine.set_cancel_flag(cancel.flag());
    engine.on_print([&state](std::string_view text) { state.push_output_line(std::string(text)); });
    engine.on_debug([&state](std::string_view text, std::string_view, rhai::Position pos) {
        if (pos.line != 0 || pos.column != 0)
            state.push_output_line(fmt::format("[Zeile {}] {}", pos.line, text));
        else
            state.push_output_line(std::string(text));
    });
    // Only macros of the macro folder can be imported, by a name the name rule leaves as it is; a path or
    // any other name is not found.
    engine.set_module_resolver([dir = in.module_dir](std::string_view name) -> std::optional<std::string> {
        if (dir.empty()) return std::nullopt;
        auto stored = validate_macro_name(std::string(name));
        if (!stored || *stored != name) return std::nullopt;
        std::ifstream file(dir / (std::string(name) + ".rhai"), std::ios::binary);
        if (!file) return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        if (!file.good() && !file.eof()) return std::nullopt;
        return text.str();
    });
}

}  // namespace

std::vector<ScriptFunctionRow> output_function_rows() { return log_rows(); }

MacroRunResult run_macro_script(const MacroRunInputs& in, const std::shared_ptr<RunCancel>& cancel) {
    const auto started = std::chrono::steady_clock::now();
    MacroRunResult result;
    result.dry_run = in.dry_run;
    auto finish = [&]() -> MacroRunResult {
        result.duration_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        return std::move(result);
    };

    std::optional<db::RegisteredConnection> opened;
    try {
        opened.emplace(db::open_registered_collection(in.database_path, /*create=*/false));
    } catch (const std::exception& e) {
        result.error = fmt::format("Datenbank konnte nicht geöffnet werden: {}", e.what());
        return finish();
    }
    db::Connection& conn = opened->connection;
    apply_setting(conn, "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;");
    // A run often reads the whole collection (caches(), get_cache per code, searches): map the file for
    // reading instead of copying every page through read(). SQLite maps read-only and still writes through
    // the WAL; the setting lives only as long as this run's connection. The size is SQLite's own ceiling
    // (2 GiB less 64 KiB), so that the description index, which lies behind the caches in a large file, is
    // mapped too. (A larger page cache was slower.)
    apply_setting(conn, "PRAGMA mmap_size = 2147418112;");
    // A description search tests its short terms with instr on every indexed text.
    db::install_fast_instr(conn);
    if (in.statement_trace) {
        sqlite3_trace_v2(
            conn.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* trace, void* stmt, void*) {
                if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
                    (*static_cast<const std::function<void(std::string_view)>*>(trace))(sql);
                return 0;
            },
            const_cast<std::function<void(std::string_view)>*>(&in.statement_trace));
    }
    // The script's own queries (sql_query) must not reach the FTS3 tokenizer pointer or load extensions.
    sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    std::optional<db::Transaction> transaction;
    try {
        transaction.emplace(conn);
    } catch (const db::SqliteError& e) {
        result.error = fmt::format("Transaktion konnte nicht gestartet werden: {}", e.what());
        return finish();
    }

    MacroRunState state;
    state.filtered_codes = in.filtered_codes;
    state.selected_codes = in.selected_codes;
    state.saved_presets = in.saved_presets;
    state.connection = &conn;
    state.statements = db::StatementCache(conn);
    state.transaction = &*transaction;
    state.call_savepoints = in.call_savepoints;

    std::optional<rhai::Error> failure;
    {
        MacroRunContext run{state,
                            in.home,
                            in.dry_run,
                            in.allow_browser_control,
                            scan_browser_calls(in.code).privileged_calls,
                            in.ui,
                            in.browser_bridge ? in.browser_bridge(cancel) : nullptr,
                            *cancel};
        rhai::Engine engine;
        configure_engine(engine, state, in, *cancel);
        register_macro_functions(engine, run);
        if (in.extra_functions) in.extra_functions(engine);
        rhai::EvalResult evaluated = engine.eval(in.code);
        if (!evaluated.ok()) failure = evaluated.error();
    }

    state.transaction = nullptr;
    // Ending the transaction without a commit rolls back what the script wrote.
    if (failure) {
        transaction.reset();
        result.error = failure->text();
        if (failure->line() > 0) result.error_line = failure->line();
    } else if (in.dry_run) {
        transaction.reset();
        result.success = true;
    } else if (!transaction->active()) {
        // A wait may have ended the read transaction without a new one beginning (a failed BEGIN ends the
        // script, so this only guards the commit against a missing transaction).
        result.success = true;
    } else {
        try {
            fts::flush_description_index(conn);
        } catch (const std::exception&) {
            // The index catches up at the next flush; the script's work is committed regardless.
        }
        try {
            transaction->commit();
            result.success = true;
        } catch (const db::SqliteError& e) {
            transaction.reset();
            result.error = fmt::format("Transaktion konnte nicht gespeichert werden: {}", e.what());
        }
    }
    result.output = std::move(state.output_lines);
    if (result.success) {
        result.changed_codes.assign(state.changed_codes.begin(), state.changed_codes.end());
        result.deleted_codes.assign(state.deleted_codes.begin(), state.deleted_codes.end());
        if (state.filter_action.any()) result.filter_action = state.filter_action;
    }
    return finish();
}

}  // namespace sorvane
