// The fixed table of the interface's commands with their kinds and argument
// readers. Each subsystem replaces the placeholder handler of its commands.
#include "core/command.h"
#include "core/user_error.h"

#include <algorithm>
#include <stdexcept>

namespace sorvane {

namespace {

using K = CommandKind;
using T = ArgType;

ArgSpec a(const char* key, ArgType type) { return ArgSpec{key, type, {}}; }

Json not_yet_available(CommandCall&) { throw UserError(kNotYetAvailable); }

}  // namespace

std::optional<std::string> CommandCall::opt_str(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}
std::optional<std::vector<std::string>> CommandCall::opt_strings(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::vector<std::string>>();
}
std::optional<bool> CommandCall::opt_bool(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<bool>();
}
std::optional<int64_t> CommandCall::opt_i64(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<int64_t>();
}

void CommandTable::declare(std::string name, CommandKind kind, std::vector<ArgSpec> args) {
    if (find(name)) throw std::logic_error("command declared twice: " + name);
    commands_.push_back(CommandSpec{std::move(name), kind, std::move(args), not_yet_available});
}

CommandSpec& CommandTable::must_find(std::string_view name) {
    for (auto& c : commands_)
        if (c.name == name) return c;
    throw std::logic_error("unknown command: " + std::string(name));
}

void CommandTable::implement(std::string_view name, CommandHandler handler) {
    must_find(name).handler = std::move(handler);
}

void CommandTable::set_record_reader(std::string_view name, std::string_view key, RecordReader reader) {
    for (auto& arg : must_find(name).args) {
        if (arg.key == key) {
            arg.record = std::move(reader);
            return;
        }
    }
    throw std::logic_error("unknown argument " + std::string(key) + " of " + std::string(name));
}

const CommandSpec* CommandTable::find(std::string_view name) const {
    // The names of the application are 9 to 33 bytes long; anything else is
    // refused before any comparison.
    if (name.size() < 9 || name.size() > 33) return nullptr;
    for (const auto& c : commands_)
        if (c.name.size() == name.size() && c.name == name) return &c;
    return nullptr;
}

CommandTable CommandTable::with_all_commands() {
    CommandTable t;
    // Application core, collections and cache store.
    t.declare("get_app_settings", K::Sync, {});
    t.declare("save_app_settings", K::Sync, {a("settings", T::Record)});
    t.declare("get_table_columns", K::Sync, {});
    t.declare("save_table_columns", K::Sync, {a("configJson", T::String)});
    t.declare("get_saved_filters", K::Sync, {});
    t.declare("save_filter_preset", K::Sync, {a("preset", T::Record)});
    t.declare("delete_filter_preset", K::Sync, {a("id", T::String)});
    t.declare("get_pq_housekeeping_settings", K::Sync, {});
    t.declare("save_pq_housekeeping_settings", K::Sync, {a("settings", T::Record)});
    t.declare("log_frontend_error", K::Sync, {a("source", T::String), a("message", T::String), a("details", T::OptString)});
    t.declare("get_error_log_info", K::Sync, {});
    t.declare("open_error_log", K::Sync, {});
    t.declare("clear_error_log", K::Sync, {});
    t.declare("focus_main_window", K::Async, {});
    t.declare("get_db_status", K::Sync, {});
    t.declare("open_database", K::Sync, {a("path", T::String)});
    t.declare("create_database", K::Sync, {a("name", T::String)});
    t.declare("delete_database", K::Sync, {a("path", T::String)});
    t.declare("rename_database", K::Sync, {a("path", T::String), a("newName", T::String)});
    t.declare("remove_recent_database", K::Sync, {a("path", T::String)});
    t.declare("backup_database", K::Blocking, {a("sourcePath", T::String), a("targetPath", T::String)});
    t.declare("match_description_rules", K::Blocking, {a("groups", T::ListRecord)});
    t.declare("match_log_filter", K::Blocking, {a("groups", T::ListRecord)});
    t.declare("get_caches", K::Blocking, {});
    t.declare("get_cache_detail", K::Sync, {a("gcCode", T::String)});
    t.declare("get_cache_logs", K::Sync, {a("gcCode", T::String)});
    t.declare("get_cache_attributes", K::Sync, {a("gcCode", T::String)});
    t.declare("get_waypoints", K::Sync, {a("parentGcCode", T::String)});
    t.declare("create_cache", K::Sync, {a("data", T::Record)});
    t.declare("update_cache", K::Sync, {a("data", T::Record)});
    t.declare("bulk_update_caches", K::Sync, {a("request", T::Record)});
    t.declare("set_cache_user_flag", K::Sync, {a("gcCode", T::String), a("userFlag", T::Bool)});
    t.declare("clear_all_user_flags", K::Sync, {});
    t.declare("set_cache_personal_note", K::Sync, {a("gcCode", T::String), a("personalNote", T::OptString)});
    t.declare("delete_cache", K::Sync, {a("gcCode", T::String)});
    t.declare("delete_caches", K::Sync, {a("gcCodes", T::ListString)});
    t.declare("save_waypoint", K::Sync, {a("data", T::Record)});
    // parentGcCode (optional) keeps the deletion to that cache's waypoints.
    t.declare("delete_waypoint", K::Sync, {a("code", T::String), a("parentGcCode", T::OptString)});

    // GPX import.
    t.declare("import_gpx_files", K::Blocking,
              {a("paths", T::ListString), a("fromBrowser", T::OptBool), a("pageFavoritePoints", T::OptI64),
               a("pageFavoriteGcCode", T::OptString)});
    t.declare("import_gc_codes", K::Sync, {a("gcCodes", T::ListString), a("userData1", T::OptString)});

    // Map, statistics and geo tools.
    // On the blocking pool: a large collection would freeze the windows on
    // every filter change if it ran on the main thread.
    t.declare("get_own_log_stats", K::Blocking, {a("cacherName", T::OptString), a("gcCodes", T::OptListString)});
    t.declare("open_detached_map_window", K::Async, {a("title", T::OptString)});
    t.declare("set_detached_map_title", K::Async, {a("title", T::String)});
    t.declare("close_detached_map_window", K::Async, {});
    t.declare("is_detached_map_open", K::Sync, {});

    // Exports.
    t.declare("export_gpx_file", K::Blocking,
              {a("path", T::String), a("gcCodes", T::ListString), a("includeWaypoints", T::OptBool),
               a("separateWaypointsFile", T::OptBool), a("asZip", T::OptBool)});
    t.declare("export_ggz_file", K::Blocking, {a("path", T::String), a("gcCodes", T::ListString)});
    t.declare("export_kml_file", K::Blocking,
              {a("path", T::String), a("gcCodes", T::ListString), a("docName", T::String), a("lang", T::String)});
    t.declare("export_geojson_file", K::Blocking, {a("path", T::String), a("gcCodes", T::ListString)});
    t.declare("export_garmin_poi_csv_file", K::Blocking, {a("path", T::String), a("gcCodes", T::ListString)});
    t.declare("export_html_tour_file", K::Blocking,
              {a("path", T::String), a("gcCodes", T::ListString), a("title", T::String), a("lang", T::String)});
    t.declare("export_csv_file", K::Blocking, {a("path", T::String), a("content", T::String)});
    t.declare("export_stats_html_file", K::Blocking, {a("path", T::String), a("content", T::String)});

    // Other imports and transfer.
    t.declare("import_gsak_database", K::Blocking, {a("path", T::String)});
    t.declare("import_project_gc_csv", K::Blocking, {a("path", T::String)});
    t.declare("import_field_notes", K::Blocking, {a("paths", T::ListString)});
    t.declare("transfer_caches_to_database", K::Blocking, {a("request", T::Record)});

    // Macros.
    t.declare("run_macro", K::Blocking,
              {a("code", T::String), a("dryRun", T::Bool), a("filteredGcCodes", T::ListString),
               a("selectedGcCodes", T::ListString), a("allowBrowserControl", T::OptBool)});
    t.declare("list_macros", K::Sync, {});
    t.declare("save_macro", K::Sync, {a("name", T::String), a("code", T::String)});
    t.declare("delete_macro", K::Sync, {a("name", T::String)});
    t.declare("export_macro_file", K::Sync, {a("path", T::String), a("code", T::String)});
    t.declare("import_macro_files", K::Sync, {a("paths", T::ListString)});
    t.declare("get_example_macro_code", K::Sync, {});
    t.declare("get_gui_example_macro_code", K::Sync, {});
    t.declare("inspect_macro_capabilities", K::Sync, {a("code", T::String)});
    t.declare("submit_macro_ui_response", K::Sync, {a("requestId", T::String), a("response", T::Record)});

    // Embedded browser.
    t.declare("gc_browser_sync", K::Async, {a("visible", T::Bool), a("topOffset", T::F64)});
    t.declare("gc_browser_open_url", K::Async, {a("url", T::String)});
    t.declare("gc_browser_open_preset", K::Async, {a("site", T::String)});
    t.declare("gc_browser_new_tab", K::Async, {a("url", T::OptString)});
    t.declare("gc_browser_reload", K::Async, {});
    t.declare("gc_browser_go_back", K::Async, {});
    t.declare("gc_browser_go_forward", K::Async, {});
    t.declare("gc_browser_close_tab", K::Async, {a("tabId", T::U64)});
    t.declare("gc_browser_select_tab", K::Async, {a("tabId", T::U64)});
    t.declare("gc_browser_quick_add_cache", K::Async, {});
    t.declare("gc_browser_quick_add_list", K::Async, {});
    t.declare("cleanup_browser_download", K::Sync, {a("path", T::String)});

    // Site imports.
    t.declare("gc_browser_start_pq_import", K::Blocking, {a("settings", T::Record)});
    t.declare("gc_browser_cancel_pq_import", K::Async, {});
    t.declare("gc_browser_start_labs_import", K::Blocking, {});
    t.declare("gc_browser_cancel_labs_import", K::Async, {});
    t.declare("gc_browser_start_pgc_vgps_import", K::Async, {a("listName", T::String), a("gcCodes", T::ListString)});
    t.declare("gc_browser_cancel_pgc_vgps_import", K::Async, {});

    // Elevation.
    t.declare("fetch_elevations", K::Blocking, {a("request", T::Record)});
    t.declare("download_dem_region", K::Blocking, {a("regionId", T::String)});
    t.declare("get_dem_status", K::Blocking, {a("neededTiles", T::ListString)});
    t.declare("clear_dem_tiles", K::Blocking, {});
    t.declare("cancel_elevation_fetch", K::Sync, {});

    // Update.
    t.declare("check_for_updates", K::Async, {});
    t.declare("download_and_install_update", K::Async, {});
    return t;
}

}  // namespace sorvane
