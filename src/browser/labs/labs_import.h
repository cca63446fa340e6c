#pragma once
// The import of the user's found Adventure Lab stages: the start and cancel
// commands' steps, the job's status event, and the worker that reads the log
// list in the import's tab and saves the finds into the collection.
#include "db/caches/lab_finds.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser::labs {

inline constexpr const char* kLabsStatusEvent = "gc-browser-labs-status";
inline constexpr const char* kLabsTabNotBound = "Browser-Tab konnte nicht initialisiert werden.";
inline constexpr const char* kLabsListNotLoaded = "Adventure-Lab-Logs-Seite konnte nicht geladen werden.";
inline constexpr const char* kLabsCollectionSwitched =
    "Die aktive Datenbank wurde während des Lab-Imports gewechselt.";

// Sends gc-browser-labs-status {active, stage, pagesVisited, scrapedCount,
// importedCount, skippedCount, error} to "main"; an error text also goes to
// the error log under "browser.labs".
void emit_labs_status(App& app, bool active, const char* stage, const caches::LabsImportSummary& counts = {},
                      const std::optional<std::string>& error = std::nullopt);

// The worker ends with this when its job was cancelled or replaced.
struct LabsRunCancelled {};

struct LabsRun {
    uint64_t run_id = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    // The collection the run was started for; the save refuses any other.
    std::filesystem::path collection;
};

// The whole run on the calling thread (a blocking-pool thread). Throws
// LabsRunCancelled or UserError.
caches::LabsImportSummary labs_import_worker(App& app, const LabsRun& run);

// The commands' steps. Start throws UserError; cancel never fails.
void start_labs_import(App& app);
void cancel_labs_import(App& app);

}  // namespace sorvane::browser::labs
