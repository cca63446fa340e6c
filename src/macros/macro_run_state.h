#pragma once
// The state one macro run shares with its script functions, and the run's constants.
#include "db/sqlite.h"
#include "db/statement_cache.h"
#include "macros/macro_ui.h"
#include "macros/run_cancel.h"
#include "macros/shared_texts.h"
#include "rhai/rhai.h"
#include "util/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane {

class MacroBrowserBridge;

// The filter change a run asks the interface for; members never set stay absent.
struct MacroFilterAction {
    std::optional<std::string> preset_id;
    std::optional<Json> custom_filter;
    std::optional<std::string> search_text;
    bool clear_filter = false;
    std::optional<std::vector<std::string>> filter_gc_codes;
    std::optional<std::vector<std::string>> selection_codes;

    bool any() const {
        return preset_id || custom_filter || search_text || clear_filter || filter_gc_codes || selection_codes;
    }
    Json to_json() const;
};

inline constexpr size_t kMacroOutputLimit = 2000;

struct MacroRunState {
    std::vector<std::string> filtered_codes;
    std::vector<std::string> selected_codes;
    Json saved_presets = Json::array();  // SavedFilter objects as config.json holds them
    std::vector<std::string> output_lines;
    bool output_truncated = false;
    MacroFilterAction filter_action;
    db::Connection* connection = nullptr;
    // The run's transaction on that connection; a wait for the user or a timer ends it while it has
    // written nothing.
    db::Transaction* transaction = nullptr;
    std::set<std::string> changed_codes;
    std::set<std::string> deleted_codes;
    // Prepared statements of the cache functions' lookups, readers and writers on the run's connection;
    // released before the connection closes.
    db::StatementCache statements;
    // The shared texts of the maps that single lookups (get_cache) hand out during the run.
    SharedTexts lookup_texts;
    // The last default log id's microseconds: two default ids of one run never share a number.
    int64_t last_default_log_micros = 0;
    bool call_savepoints = true;
    // A dry run said once that its browser steps take effect all the same.
    bool dry_run_browser_noted = false;

    // One line of output; after 2,000 lines one notice, then nothing.
    void push_output_line(std::string line);
};

using HomeCoords = std::optional<std::pair<double, double>>;  // latitude, longitude

// Everything a script function may use: the changing state and the run's constants.
struct MacroRunContext {
    MacroRunState& state;
    HomeCoords home;
    bool dry_run = false;
    bool allow_browser_control = false;
    // The privileged browser names the run's own text calls (what the user consented to).
    std::vector<std::string> consented_calls;
    MacroUiHandle ui;  // empty: no interface to ask
    // The run's browser; none: the run has no browser.
    std::shared_ptr<MacroBrowserBridge> browser_bridge;
    RunCancel& cancel;

    // Runs a wait of the script (a popup, `sleep`). While the run has written nothing it gives up its read
    // snapshot meanwhile, so that edits made in the program during the wait do not make its first write fail
    // with "database is locked"; a new deferred transaction begins after the wait.
    // A stop of the run during the wait ends the script ("Script terminated") at `pos`.
    void wait_outside_snapshot(const std::function<void()>& wait, rhai::Position pos);
};

}  // namespace sorvane
