// The macro commands: the run, the popup answers, the macro folder and the capability check.
#include "core/app.h"
#include "macros/macro_commands.h"
#include "core/error_log.h"
#include "core/user_error.h"
#include "db/collection_paths.h"
#include "macros/browser_call_scanner.h"
#include "macros/macro_run.h"
#include "macros/macro_storage.h"
#include "macros/macro_ui.h"
#include "db/fts/description_drainer.h"

#include <fmt/format.h>

#include <cmath>

namespace sorvane {

namespace {

HomeCoords home_coords(const PersistedConfig& config) {
    if (!config.home_lat || !config.home_lon) return std::nullopt;
    const double lat = *config.home_lat, lon = *config.home_lon;
    // The finite test is needed beside the ranges because every comparison with NaN is false and
    // would let it pass. The limits themselves, such as latitude 90, are accepted.
    if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90 || lat > 90 || lon < -180 || lon > 180) return std::nullopt;
    return std::make_pair(lat, lon);
}

// Copies the presets into JSON, so the run holds its own snapshot and later changes to the
// settings do not reach it.
Json presets_json(const std::vector<SavedFilter>& presets) {
    Json out = Json::array();
    for (const auto& p : presets) out.push_back(Json{{"id", p.id}, {"name", p.name}, {"filter", p.filter}});
    return out;
}

// Gathers the inputs, runs the script to its end on this thread and returns the result as JSON. A
// failing script is still a normal answer with success false; a missing active database throws a
// UserError instead.
Json run_macro(CommandCall& c) {
    App& app = c.app;
    MacroRunInputs in;
    std::string list_name;
    {
        // The lock covers only this block. Everything the run needs from the settings is copied
        // out, so the script does not hold the application state while it works or waits for a
        // popup.
        auto state = app.state().lock();
        if (!state->config.active_db) throw UserError(kNoActiveDbLong);
        in.database_path = *state->config.active_db;
        in.home = home_coords(state->config);
        const std::string active_name = db::database_display_name(in.database_path);
        // A collection displayed as "Hessen" gives "SRVN_Hessen".
        list_name = active_name.empty() ? "SRVN_Macro" : "SRVN_" + active_name;
        in.saved_presets = presets_json(state->config.saved_filters);
    }
    in.code = c.str("code");
    in.dry_run = c.boolean("dryRun");
    in.filtered_codes = c.strings("filteredGcCodes");
    in.selected_codes = c.strings("selectedGcCodes");
    // Leaving the argument out means no browser control.
    in.allow_browser_control = c.opt_bool("allowBrowserControl").value_or(false);
    in.module_dir = macro_folder(app.data_dir());

    // One cancel object is shared by the registration, the popups, the browser bridge and the
    // script engine, so cancelling it reaches all of them. The registration lasts until this
    // function returns.
    auto cancel = std::make_shared<RunCancel>();
    MacroUiState::RunRegistration registration(app.subsystem<MacroUiState>(), cancel);
    in.ui = [&app, cancel](const MacroUiRequest& request) { return request_macro_ui(app, *cancel, request); };
    // Without a factory in.browser_bridge stays empty, and the run then gets a null bridge.
    if (const auto& factory = app.subsystem<MacroUiState>().browser_bridge_factory())
        in.browser_bridge = [&](const std::shared_ptr<RunCancel>& run) { return factory(app, list_name, run); };

    // The run's own connection writes without the AppState lock: the index's
    // background drain waits for it (the run indexes what it queued itself).
    const fts::DescriptionDrainer::Hold drain_held(fts::description_drainer(app));
    MacroRunResult result = run_macro_script(in, cancel);
    if (!result.success && result.error) {
        const char* category = in.dry_run ? "macro.dry_run" : "macro.run";
        // The line is set only for script errors with a known position, giving for example "Zeile
        // 12: ..."; a database that cannot be opened is logged without that prefix.
        write_error_log(category, result.error_line ? fmt::format("Zeile {}: {}", *result.error_line, *result.error)
                                                    : *result.error);
    }
    return result.to_json();
}

Json entries_json(const std::vector<MacroEntry>& entries) {
    Json out = Json::array();
    for (const auto& e : entries) out.push_back(e.to_json());
    return out;
}

}  // namespace

void add_macro_commands(CommandTable& t) {
    // The run can wait for a popup whose answer arrives through submit_macro_ui_response, a
    // separate command, so the two must be able to overlap.
    t.add("run_macro", CommandKind::Blocking,
          {{"code", ArgType::String}, {"dryRun", ArgType::Bool}, {"filteredGcCodes", ArgType::ListString},
           {"selectedGcCodes", ArgType::ListString}, {"allowBrowserControl", ArgType::OptBool}},
          run_macro);
    t.add("submit_macro_ui_response", CommandKind::Sync,
          {{"requestId", ArgType::String}, {"response", ArgType::Record, macro_ui_response_reader()}},
          [](CommandCall& c) -> Json {
        // The request id links the answer to the popup that asked for it.
        c.app.subsystem<MacroUiState>().answer(c.str("requestId"), macro_ui_response_from(c.record("response")));
        return nullptr;
    });
    t.add("list_macros", CommandKind::Sync, {},
          [](CommandCall& c) -> Json { return entries_json(list_macros(c.app.data_dir())); });
    t.add("save_macro", CommandKind::Sync,
          {{"name", ArgType::String}, {"code", ArgType::String}},
          [](CommandCall& c) -> Json {
        return save_macro_file(c.app.data_dir(), c.str("name"), c.str("code")).to_json();
    });
    t.add("delete_macro", CommandKind::Sync, {{"name", ArgType::String}}, [](CommandCall& c) -> Json {
        delete_macro(c.app.data_dir(), c.str("name"));
        return nullptr;
    });
    // The path comes from the caller and the data directory is not involved, unlike save_macro,
    // which works by name inside it.
    t.add("export_macro_file", CommandKind::Sync,
          {{"path", ArgType::String}, {"code", ArgType::String}},
          [](CommandCall& c) -> Json { return export_macro_file(c.str("path"), c.str("code")); });
    t.add("import_macro_files", CommandKind::Sync, {{"paths", ArgType::ListString}}, [](CommandCall& c) -> Json {
        return entries_json(import_macro_files(c.app.data_dir(), c.strings("paths")));
    });
    t.add("get_example_macro_code", CommandKind::Sync, {}, [](CommandCall&) -> Json { return example_macro_code(); });
    t.add("get_gui_example_macro_code", CommandKind::Sync, {},
          [](CommandCall&) -> Json { return gui_example_macro_code(); });
    t.add("inspect_macro_capabilities", CommandKind::Sync, {{"code", ArgType::String}}, [](CommandCall& c) -> Json {
        // The text is scanned, not run. run_macro_script scans the code it receives once more, so
        // this answer informs the editor but does not itself permit anything. The two flags follow
        // from the lists: one privileged call is enough to set usesPrivilegedBrowser.
        const BrowserCallScan scan = scan_browser_calls(c.str("code"));
        Json j = Json::object();
        j["usesSafeBrowser"] = !scan.safe_calls.empty();
        j["usesPrivilegedBrowser"] = !scan.privileged_calls.empty();
        j["safeBrowserCalls"] = scan.safe_calls;
        j["privilegedBrowserCalls"] = scan.privileged_calls;
        return j;
    });
}

}  // namespace sorvane
