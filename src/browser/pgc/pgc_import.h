#pragma once
// Sending GC codes to a new Project-GC virtual-GPS list through one browser
// tab. No worker: a small state machine in the `pgc_job` slot, moved on by the
// tab's page loads, by the page scripts' messages and by a step task 2.5 s
// after each submit. Progress goes to the window "main" as
// "gc-browser-pgc-status".
#include "browser/browser_state.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::browser {

inline constexpr const char* kPgcStatusEvent = "gc-browser-pgc-status";
inline constexpr const char* kPgcErrorCategory = "browser.pgc";
inline constexpr std::chrono::milliseconds kPgcStepDelay{2500};

inline constexpr const char* kPgcNoValidCodes =
    "Keine gültigen GC-Codes zum Importieren vorhanden (Adventure Labs werden nicht an Project-GC übergeben).";
inline constexpr const char* kPgcBuildGpxNotFound =
    "Project-GC: Der Menüpunkt zum Erstellen der GPX-Datei wurde nicht gefunden.";
inline constexpr const char* kPgcBuildGpxFailed =
    "Project-GC: Das Skript zum Erstellen der GPX-Datei ist fehlgeschlagen.";
inline constexpr const char* kPgcBuildGpxNotHandedOver =
    "Project-GC: Das Skript zum Erstellen der GPX-Datei konnte nicht an den Browser übergeben werden: ";
inline constexpr const char* kPgcLeftListPage =
    "Project-GC: Die Seite der virtuellen GPS-Liste wurde verlassen, bevor alle Caches übergeben waren.";

const char* default_pgc_error();  // "Project-GC-Import fehlgeschlagen."
const char* pgc_phase_name(PgcPhase phase);

// The start (the command's, and the macro bridge's entry point): cleans the
// codes, registers the job, opens Project-GC's start page in a new active tab
// (or, with no tab yet, leaves it as the pending start page) and returns; the
// import goes on by itself. Throws UserError with the German text. Blocks its
// calling thread while the tab opens; never call it on the main thread.
void start_pgc_virtual_gps_import(App& app, const std::vector<std::string>& codes, const std::string& list_name);

// Takes the job out, stops its page scripts and reports it "cancelled".
void cancel_pgc_virtual_gps_import(App& app);

// The status of `job` at `stage`, keys in the interface's order.
Json pgc_status(bool active, const std::string& stage, const PgcImportJob& job,
                const std::optional<std::string>& error = std::nullopt);
// Sends it to "main"; an error text goes to error.log ("browser.pgc") first.
void emit_pgc_status(App& app, bool active, const std::string& stage, const PgcImportJob& job,
                     const std::optional<std::string>& error = std::nullopt);

// The message step and the page-load step, on the main thread, never waiting.
// Each acts only when the slot holds a job bound to `tab_id`.
void handle_pgc_message(App& app, uint64_t tab_id, const std::string& kind, const std::optional<std::string>& detail);
void handle_pgc_page_load(App& app, uint64_t tab_id, const std::string& label, const std::string& url, bool started);

// The step after a submit: 2.5 s later, when the job still waits after that
// very submit and its tab is not loading, it sends the next piece or opens
// the build-GPX entry. `schedule` starts it on the blocking pool.
void schedule_pgc_next_step(App& app, uint64_t run_id, uint64_t batch_index);
void pgc_step_task(App& app, uint64_t run_id, uint64_t batch_index);

// Plugs the import into the browser: page loads, messages, a closed tab.
void install_pgc_hooks(BrowserState& state);

}  // namespace sorvane::browser
