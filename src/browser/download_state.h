#pragma once
// What the browser's downloads keep between a download's request and its end:
// the accepted downloads by target path, quick add's marker and the waiting
// pocket-query worker. Each has its own lock; none is held with another.
#include "browser/download_rules.h"

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sorvane::browser {

struct PendingDownload {
    std::string file_name;  // the display name
    uint64_t tab_id = 0;
    bool auto_import = false;
    bool pq_captured = false;
    DownloadKind kind = DownloadKind::Gpx;
    std::optional<std::string> quick_add_gc_code;  // a cache's quick add: the code the file must hold
};

// A captured tab's finished download, for the pocket-query worker.
struct PqDownloadOutcome {
    std::string file_name;
    std::optional<std::filesystem::path> saved_path;
    bool success = false;
};

// The worker registers one before it clicks a download link in its tab and
// waits on the promise's future; the first finished download of that tab fulfils it.
struct PqDownloadWaiter {
    std::shared_ptr<std::promise<PqDownloadOutcome>> sender;
    uint64_t tab_id = 0;
};

struct DownloadSlots {
    template <typename T>
    struct Locked {
        std::mutex mutex;
        T value{};
    };
    Locked<std::map<std::filesystem::path, PendingDownload>> table;
    Locked<std::optional<QuickAddMarker>> quick_add_marker;
    Locked<std::optional<PqDownloadWaiter>> pq_download_waiter;
};

}  // namespace sorvane::browser
