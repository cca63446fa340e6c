#pragma once
// One macro run: its own connection and transaction, a fresh script engine with the macro functions, and the
// result the interface receives.
#include "macros/macro_run_state.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rhai {
class Engine;
}

namespace sorvane {

struct MacroRunInputs {
    std::filesystem::path database_path;
    std::string code;
    bool dry_run = false;
    std::vector<std::string> filtered_codes;
    std::vector<std::string> selected_codes;
    HomeCoords home;
    Json saved_presets = Json::array();
    MacroUiHandle ui;               // empty: no interface
    // Makes the run's browser bridge from the run's stop signal; empty: the run has no browser.
    std::function<std::shared_ptr<MacroBrowserBridge>(const std::shared_ptr<RunCancel>&)> browser_bridge;
    bool allow_browser_control = false;
    // Folder that `import` resolves module names in (`<data>/macros`); empty: imports find nothing.
    std::filesystem::path module_dir;
    // Each writing call runs in a savepoint of its own; only benchmarks turn this off, to measure its cost.
    bool call_savepoints = true;
    // Called with the text of every statement the run connection starts (for tests of the statement texts).
    std::function<void(std::string_view sql)> statement_trace;
    // Registers more native functions on the run's engine after the macro functions (benchmarks only: they
    // measure the engine with natives that hand over prepared values).
    std::function<void(rhai::Engine&)> extra_functions;
};

struct MacroRunResult {
    bool success = false;
    bool dry_run = false;
    std::vector<std::string> output;
    std::optional<std::string> error;
    std::optional<int> error_line;
    int64_t duration_ms = 0;
    std::vector<std::string> changed_codes;  // ascending byte order
    std::vector<std::string> deleted_codes;
    std::optional<MacroFilterAction> filter_action;

    Json to_json() const;
};

// Carries out the run; blocks until it is over and never throws. `cancel` stops it from another thread.
MacroRunResult run_macro_script(const MacroRunInputs& inputs, const std::shared_ptr<RunCancel>& cancel);

// The interpreter's size caps of a run: far above the largest value a native function hands over
// (all caches of a 100,000-cache collection as maps), far below what would exhaust memory.
inline constexpr size_t kMacroMaxStringBytes = size_t{1} << 30;
inline constexpr size_t kMacroMaxArrayItems = 10'000'000;
inline constexpr size_t kMacroMaxMapEntries = 10'000'000;

}  // namespace sorvane
