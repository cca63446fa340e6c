#pragma once
// The downloads of the browser's tabs: every request is classified, stored in
// "browser_downloads" and announced at its end to the interface (GPX and CSV
// files at once, ZIP archives after unpacking on a thread of their own), or
// handed to the pocket-query worker when that worker has captured the tab.
// Every accepted download ends with progress "idle"; a failed one also with
// gc-browser-download-failed.
#include "browser/download_state.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane {
class App;
class BrowserState;
}  // namespace sorvane

namespace sorvane::browser {

inline constexpr const char* kProgressEvent = "gc-browser-progress";
inline constexpr const char* kDownloadBlockedEvent = "gc-browser-download-blocked";
inline constexpr const char* kCsvDownloadedEvent = "gc-browser-csv-downloaded";
inline constexpr const char* kGpxDownloadedEvent = "gc-browser-gpx-downloaded";
inline constexpr const char* kZipNoGpxEvent = "gc-browser-zip-no-gpx";
inline constexpr const char* kDownloadFailedEvent = "gc-browser-download-failed";

// A download still running after this long is cancelled and ends as failed.
inline constexpr std::chrono::minutes kDownloadTimeLimit{10};
inline constexpr const char* kDownloadTimedOut = "Zeitlimit von 10 Minuten überschritten";

// A tab's download asks for its destination: the target in browser_downloads,
// or none when it is refused (announced as blocked) or cannot be stored.
std::optional<std::filesystem::path> handle_download_request(App& app, uint64_t tab_id, const std::string& url,
                                                             const std::filesystem::path& proposed_destination);

// A tab's accepted download ended.
void handle_download_finished(App& app, uint64_t tab_id, const std::string& url,
                              const std::optional<std::filesystem::path>& path, bool success,
                              const std::string& error);

// Quick add arms the marker for its tab: `window` from now. With a cache's
// GC code only a file that holds it is imported unasked.
void arm_quick_add_download(BrowserState& state, uint64_t tab_id, std::chrono::seconds window,
                            std::optional<std::string> gc_code = std::nullopt);


// Hands the outcome to the waiter of `tab_id`, consuming it; dropped when no
// worker waits for that tab. True when delivered.
bool deliver_pq_download_outcome(BrowserState& state, uint64_t tab_id, PqDownloadOutcome outcome);

struct ZipHandOver {
    std::filesystem::path archive;
    std::string file_name;
    std::string url;
    bool auto_import = false;
    std::filesystem::path downloads_dir;
    std::optional<std::string> quick_add_gc_code;
};

// Unpacks the archive's GPX files (the GPX import's caps), removes the
// archive and announces the files, waypoint file last, or why there are none.
void process_downloaded_zip(App& app, ZipHandOver input);

// ZIP hand-overs whose thread has not ended yet (tests wait for none).
int running_zip_hand_overs();

}  // namespace sorvane::browser
